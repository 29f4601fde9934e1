#pragma once
// Normalisation of a head mesh: every head is scaled about the top of the neck to one face
// width and lifted so that its widest slice (taken as the eye line) sits at one height.
#include <string_view>

#include "render/math/builder.h"

namespace zorv::fighter {

struct HeadFit {
    double halfWidth = 0.139;  // target face half-width
    double eyeLine = 1.985;    // target height of the widest slice
    Vec3 pivot{0, 1.89, -0.015};
    // Per-head corrections after the measured fit.
    double adjust(std::string_view key) const;
    double seat(std::string_view key) const;
};

inline constexpr HeadFit HEAD_FIT{};

struct HeadFitResult {
    double wide;   // largest half-width in the measured band (0 when none)
    double eye;    // measured eye line
    double scale;  // applied uniform scale
    double lift;   // applied vertical lift
};

// Measures the head and scales and lifts its vertices in place (normals are unchanged: the
// scale is uniform).
HeadFitResult normaliseHead(MeshData& head, std::string_view key);

}  // namespace zorv::fighter
