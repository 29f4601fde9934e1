#pragma once
// Preparation of the shared body mesh for the rig and the tunic: re-weighting into one or two
// bones per vertex, thicker forearms, the torso fitted under the fitted tunic, and the index
// lists that hide what the tunic and the separate hands replace. GL-free.
#include <array>
#include <cstdint>
#include <vector>

#include "render/math/builder.h"

namespace zorv::fighter {

struct SkinWeights {
    std::array<int, 4> joints{};
    std::array<double, 4> weights{};
};

// The torso's two-bone blend at rest height y (bone 0 below the waist, then 0-1, then 1-2).
SkinWeights bodyWeight(double y);

// The torso's cross-section with cloth ease: half-width, front z and back z.
struct ClothSection {
    double rx, front, back;
};
ClothSection clothProfile(double y);

// Height of the fitted tunic's upper edge at normalised half-width ax (0 centre, 1 armhole);
// side 1 is the front, -1 the back.
double garmentTop(double ax, int side = 1);

// The body mesh after preparation: `v` fitted under the tunic and `i` without the covered and
// distal triangles; `vBare` the vertices before the fitting and `bareI` every triangle but the
// distal ones, for garments that leave the chest bare.
struct PreparedBody : MeshData {
    std::vector<float> vBare;
    std::vector<std::uint32_t> bareI;
};

PreparedBody prepareBody(MeshData data);

}  // namespace zorv::fighter
