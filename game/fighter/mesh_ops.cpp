/*
 * Recomputes the normal slot (floats 3 to 5) of every vertex from the triangles that use it,
 * summing in double precision before normalising.
 */
#include "fighter/mesh_ops.h"

#include <cmath>
#include <vector>

namespace zorv::fighter {

void recalcNormals(MeshData& data) {
    const std::size_t n = data.vertexCount();
    std::vector<double> sum(n * 3, 0.0);
    auto at = [&](std::uint32_t k) { return Vec3{data.v[k * kVertexFloats], data.v[k * kVertexFloats + 1], data.v[k * kVertexFloats + 2]}; };
    // A trailing group of fewer than three indices is skipped.
    for (std::size_t t = 0; t + 2 < data.i.size(); t += 3) {
        const std::uint32_t ia = data.i[t], ib = data.i[t + 1], ic = data.i[t + 2];
        const Vec3 a = at(ia);
        // The cross product is left unnormalised and has twice the triangle's area, so larger
        // triangles pull harder on shared vertices.
        const Vec3 face = V::cross(V::sub(at(ib), a), V::sub(at(ic), a));
        for (std::uint32_t k : {ia, ib, ic}) {
            sum[k * 3] += face.x;
            sum[k * 3 + 1] += face.y;
            sum[k * 3 + 2] += face.z;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double x = sum[k * 3], y = sum[k * 3 + 1], z = sum[k * 3 + 2];
        const double len = std::sqrt(x * x + y * y + z * z);
        // A vertex used by no triangle, or only by degenerate ones, keeps a zero normal.
        const double s = len > 0 ? 1 / len : 1;
        data.v[k * kVertexFloats + 3] = static_cast<float>(x * s);
        data.v[k * kVertexFloats + 4] = static_cast<float>(y * s);
        data.v[k * kVertexFloats + 5] = static_cast<float>(z * s);
    }
}

}  // namespace zorv::fighter
