#pragma once
// Texture atlas for generated meshes: triangles are grouped into charts by their dominant
// (smoothed) normal direction and connectivity, each chart is projected flat along its axis
// (so a face seen from the front keeps its proportions), charts are shelf-packed, and the
// texture is baked by evaluating a 3D colour function at every covered texel.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "mesher.h"

namespace content {

inline constexpr int kAttrs = 10;
using Attrs = std::array<float, kAttrs>;

struct AtlasMesh {
    std::vector<P3> pos, nrm;
    std::vector<double> u, v;          // texture coordinates, v = 0 on the top row
    std::vector<Attrs> attrs;
    std::vector<std::uint32_t> source;  // vertex of the input mesh each vertex copies
    std::vector<std::uint32_t> tri;
    std::vector<std::uint8_t> axis;     // per triangle: the chart's projection axis (+X -X +Y -Y +Z -Z)
};

struct AtlasOptions {
    int size = 1024;
    int gutter = 4;                       // texels between charts
    std::array<double, 6> axisBias{1, 1, 1, 1, 1, 1};  // +X -X +Y -Y +Z -Z preference
};

AtlasMesh buildAtlas(const RawMesh& mesh, const std::vector<Attrs>& attrs, const AtlasOptions& options);

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows top first
};

using ColourFn = std::function<RGB(P3 p, P3 n, const Attrs& a)>;

// Evaluates the colour at every texel a triangle covers (front-most surface wins where two
// triangles of a chart overlap), then spreads colours into the gutters.
Image bake(const AtlasMesh& mesh, int size, const ColourFn& colour);

// A box-filtered half-size copy.
Image halve(const Image& image);

}  // namespace content
