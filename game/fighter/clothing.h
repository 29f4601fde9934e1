#pragma once
// The fitted garments every fighter wears over the body: the upper tunic (front and back
// panels following the chest, shoulder seams), its trims (neckline, brooches, belt edges,
// buckle plate) and the leather (belt, buckle, forearm cuffs). Built once at load in rest
// space and skinned to the rig like the body. GL-free.
#include <array>
#include <vector>

#include "fighter/body_prep.h"
#include "render/math/builder.h"

namespace zorv::fighter {

// Surface depth of the chest under the tunic, front and back, on a regular grid over
// x -0.29..0.29 and y 1.20..1.82 (row-major, kChestRows rows of kChestColumns).
inline constexpr int kChestColumns = 43;
inline constexpr int kChestRows = 39;

struct ChestFit {
    std::array<double, kChestColumns * kChestRows> front{}, back{};
};

// Measures the grids from the body's rest vertices (the chest before it is fitted under the
// tunic), then smooths them with three passes of a 3 x 3 box over the interior cells. Cells
// the body does not reach take the cloth profile's ellipse.
ChestFit measureChestFit(const std::vector<float>& restVertices);

// Bilinear depth of the fitted tunic at (x, y): the front grid for side > 0, the back one
// otherwise, pushed 0.021 outward.
double fittedChestZ(const ChestFit& fit, double x, double y, int side);

// Skin weights of a garment point: the chest blends into the upper arm over the shoulders;
// elsewhere the torso's height blend.
SkinWeights garmentWeight(const Vec3& p);

struct GarmentSet {
    MeshData cloth;    // upper tunic: palette colour, cloth material
    MeshData trim;     // neckline, brooches, belt edges, buckle plate: gilt
    MeshData leather;  // belt, buckle, forearm cuffs
};

GarmentSet createClothing(const ChestFit& fit);

}  // namespace zorv::fighter
