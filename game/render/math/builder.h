#pragma once
// Procedural mesh builder and the vertex layout every GPU mesh shares. GL-free.
//
// A vertex is 16 floats (64 bytes), interleaved:
//   0-2 position (model / rest space), 3-5 normal, 6-7 UV,
//   8-11 four bone indices (0..24, stored as floats), 12-15 four skin weights summing to 1.
// Triangles are wound counter-clockwise seen from their front; the two-sided materials flip
// their normals on back faces by that rule.
#include <array>
#include <cstdint>
#include <vector>

#include "render/math/math.h"

namespace zorv {

inline constexpr int kVertexFloats = 16;

// A mesh ready for upload: 16 floats per vertex, three 32-bit indices per triangle.
struct MeshData {
    std::vector<float> v;
    std::vector<std::uint32_t> i;

    std::uint32_t vertexCount() const { return static_cast<std::uint32_t>(v.size() / kVertexFloats); }
};

using UV = std::array<float, 2>;
using Joints = std::array<float, 4>;
using Weights = std::array<float, 4>;

// Grows a vertex list `v` and an index list `i`. Primitives append and return the builder so
// calls chain. Vertices default to joint 0 with weight 1, so an unskinned mesh drawn with a
// bone palette follows bone 0.
class Builder {
public:
    std::vector<float> v;
    std::vector<std::uint32_t> i;

    std::uint32_t vertexCount() const { return static_cast<std::uint32_t>(v.size() / kVertexFloats); }

    // Appends one vertex and returns its index.
    std::uint32_t vertex(const Vec3& p, const Vec3& n, const UV& uv = {0, 0}, const Joints& j = {0, 0, 0, 0},
                         const Weights& w = {1, 0, 0, 0});
    Builder& tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // The triangles (a, b, c) and (a, c, d).
    Builder& quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    // Another builder's vertices with positions through M::point(m) and normals through
    // M::vector(m); UVs, joints and weights kept, indices offset.
    Builder& append(const Builder& other, const Mat4& m = M::id());

    // Unit cube (corners at +-0.5) under trs(p, rotation, size): 24 vertices, faces +X, -X,
    // +Y, -Y, +Z, -Z, each with its flat normal and UVs (0,0) (1,0) (1,1) (0,1).
    Builder& box(const Vec3& p, const Vec3& size, const Vec3& rotation = {});
    // Latitude-longitude ellipsoid of (rings+1)*(segments+1) vertices, not rotated.
    Builder& sphere(const Vec3& p, double r, int segments = 16, int rings = 10, const Vec3& scale = {1, 1, 1});
    // Frustum along Y under trs(p, rotation): bottom ring radius rb at -h/2, top ring rt at
    // +h/2, each seg+1 vertices; with caps, a bottom then a top cap, each a centre vertex and
    // its own rim ring.
    Builder& cylinder(const Vec3& p, double rt, double rb, double h, int seg = 16, const Vec3& rotation = {},
                      bool caps = true);
    // Ring in the XZ plane under trs(p, rotation): (seg+1)*(rings+1) vertices.
    Builder& torus(const Vec3& p, double r, double tube, int seg = 48, int rings = 7, const Vec3& rotation = {});

    MeshData data() const { return {v, i}; }
};

}  // namespace zorv
