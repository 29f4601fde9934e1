/*
 * Turns a signed distance field into a triangle mesh by surface nets. The field is evaluated
 * exactly only in grid blocks near the surface; every other sample is given its block centre's
 * value, which keeps its sign. Each cell whose corners change sign gets one vertex at the mean of
 * its edge crossings. The four cells around each sign-changing grid edge are then joined by a
 * quad, split into two triangles. Finally each vertex is pulled onto the zero set by two capped
 * Newton steps and given a normal from the field's gradient. cellVertex links the vertex pass to
 * the quad pass.
 */
#include "mesher.h"

#include <array>
#include <cmath>

namespace content {

// base is this mesh's vertex count before the copy, so an index t in other becomes t + base here.
// The normals are copied alongside, so they stay matched to pos only while both meshes keep nrm
// the same length as pos.
void RawMesh::append(const RawMesh& other) {
    const auto base = static_cast<std::uint32_t>(pos.size());
    pos.insert(pos.end(), other.pos.begin(), other.pos.end());
    nrm.insert(nrm.end(), other.nrm.begin(), other.nrm.end());
    for (std::uint32_t t : other.tri) tri.push_back(t + base);
}

// Returns f(p+e) - f(p-e) on each axis without dividing by 2e, so the vector is 2e times the true
// gradient. Callers rescale it or normalise it.
P3 gradient(const Field& f, P3 p, double e) {
    return {f({p.x + e, p.y, p.z}) - f({p.x - e, p.y, p.z}), f({p.x, p.y + e, p.z}) - f({p.x, p.y - e, p.z}),
            f({p.x, p.y, p.z + e}) - f({p.x, p.y, p.z - e})};
}

RawMesh polygonise(const Field& f, P3 lo, P3 hi, double h) {
    // Samples per axis are ceil(extent / h) + 1, so the grid reaches hi or slightly beyond it. For
    // example, an extent of 1.0 with h = 0.3 gives 5 samples, at 0, 0.3, 0.6, 0.9 and 1.2.
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / h)) + 1;
    const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / h)) + 1;
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / h)) + 1;
    // The x index varies fastest, then y, then z.
    const auto at = [&](int i, int j, int k) { return (static_cast<std::size_t>(k) * ny + j) * nx + i; };
    const auto point = [&](int i, int j, int k) { return P3{lo.x + i * h, lo.y + j * h, lo.z + k * h}; };
    std::vector<float> d(static_cast<std::size_t>(nx) * ny * nz);
    std::vector<std::uint8_t> exact(d.size(), 0);

    // Narrow band: a block whose centre lies farther from the surface than its own radius holds
    // no crossing, and every sample in it has the centre's sign.
    constexpr int B = 8;
    // This is half the diagonal of a B-cell cube. With h = 0.01 it is about 0.069, and the test
    // below skips a block only when its centre is farther than about 0.110 from the surface. The
    // 1.3 factor and the 2h pad make the band wider than the bare radius.
    const double radius = B * h * std::sqrt(3.0) / 2;
    struct Block {
        int i0, j0, k0;
        double centre;
    };
    std::vector<Block> far;
    // Blocks start every B samples but span B + 1 samples inclusive, so neighbouring blocks share
    // a face. The exact flag stops those shared samples from being evaluated twice.
    for (int k0 = 0; k0 < nz - 1; k0 += B) {
        for (int j0 = 0; j0 < ny - 1; j0 += B) {
            for (int i0 = 0; i0 < nx - 1; i0 += B) {
                const double c = f(point(i0, j0, k0) + P3{B * h / 2, B * h / 2, B * h / 2});
                if (std::abs(c) > radius * 1.3 + 2 * h) {
                    far.push_back({i0, j0, k0, c});
                    continue;
                }
                for (int k = k0; k <= std::min(k0 + B, nz - 1); ++k) {
                    for (int j = j0; j <= std::min(j0 + B, ny - 1); ++j) {
                        for (int i = i0; i <= std::min(i0 + B, nx - 1); ++i) {
                            const std::size_t s = at(i, j, k);
                            if (exact[s]) continue;
                            d[s] = static_cast<float>(f(point(i, j, k)));
                            exact[s] = 1;
                        }
                    }
                }
            }
        }
    }
    // This fill runs after every near block has been evaluated, and it skips exact samples. A face
    // shared with a near block therefore keeps its true values.
    for (const Block& b : far) {
        for (int k = b.k0; k <= std::min(b.k0 + B, nz - 1); ++k) {
            for (int j = b.j0; j <= std::min(b.j0 + B, ny - 1); ++j) {
                for (int i = b.i0; i <= std::min(b.i0 + B, nx - 1); ++i) {
                    const std::size_t s = at(i, j, k);
                    if (!exact[s]) d[s] = static_cast<float>(b.centre);
                }
            }
        }
    }

    RawMesh mesh;
    // Indexed by the sample at a cell's lower corner; -1 means that cell has no vertex.
    std::vector<std::int32_t> cellVertex(d.size(), -1);
    // In corner q, bit 0 is the x offset, bit 1 the y offset and bit 2 the z offset. The twelve
    // pairs are the four edges along x, then four along y, then four along z.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k < nz - 1; ++k) {
        for (int j = 0; j < ny - 1; ++j) {
            for (int i = 0; i < nx - 1; ++i) {
                std::array<double, 8> c;
                int inside = 0;
                for (int q = 0; q < 8; ++q) {
                    c[q] = d[at(i + (q & 1), j + ((q >> 1) & 1), k + ((q >> 2) & 1))];
                    inside += c[q] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                P3 sum;
                int crossings = 0;
                for (const auto& e : kEdges) {
                    const double a = c[e[0]], b = c[e[1]];
                    if ((a < 0) == (b < 0)) continue;
                    // Linear zero crossing. For example, a = -0.2 and b = 0.6 give t = 0.25. The
                    // signs differ, so a - b is never zero.
                    const double t = a / (a - b);
                    const P3 pa{double(e[0] & 1), double((e[0] >> 1) & 1), double((e[0] >> 2) & 1)};
                    const P3 pb{double(e[1] & 1), double((e[1] >> 1) & 1), double((e[1] >> 2) & 1)};
                    sum = sum + mix(pa, pb, t);
                    ++crossings;
                }
                cellVertex[at(i, j, k)] = static_cast<std::int32_t>(mesh.pos.size());
                // With mixed corner signs at least one edge crosses, so crossings is at least 1.
                // The mean crossing lies in unit-cube coordinates and is scaled by h.
                mesh.pos.push_back(point(i, j, k) + sum * (h / crossings));
            }
        }
    }

    // The four cells around one grid edge. The quad is skipped if any of them has no vertex, which
    // is the case at the grid border. flip reverses the winding when the edge's first end is
    // outside.
    auto quad = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t e, bool flip) {
        std::array<std::int32_t, 4> v{cellVertex[a], cellVertex[b], cellVertex[c], cellVertex[e]};
        for (auto x : v) {
            if (x < 0) return;
        }
        if (flip) std::swap(v[1], v[3]);
        // Split along the shorter diagonal.
        const double d02 = len(mesh.pos[v[0]] - mesh.pos[v[2]]), d13 = len(mesh.pos[v[1]] - mesh.pos[v[3]]);
        const auto u = [&](int q) { return static_cast<std::uint32_t>(v[q]); };
        if (d02 <= d13) {
            mesh.tri.insert(mesh.tri.end(), {u(0), u(1), u(2), u(0), u(2), u(3)});
        } else {
            mesh.tri.insert(mesh.tri.end(), {u(0), u(1), u(3), u(1), u(2), u(3)});
        }
    };
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                const bool in = d[at(i, j, k)] < 0;
                // The edge from (i,j,k) to (i+1,j,k) is shared by the cells with lower corners
                // (i,j-1,k-1), (i,j,k-1), (i,j,k) and (i,j-1,k). The j > 0 and k > 0 tests keep
                // those indices in range.
                if (i + 1 < nx && j > 0 && k > 0 && in != (d[at(i + 1, j, k)] < 0)) {
                    quad(at(i, j - 1, k - 1), at(i, j, k - 1), at(i, j, k), at(i, j - 1, k), !in);
                }
                if (j + 1 < ny && i > 0 && k > 0 && in != (d[at(i, j + 1, k)] < 0)) {
                    quad(at(i - 1, j, k - 1), at(i - 1, j, k), at(i, j, k), at(i, j, k - 1), !in);
                }
                if (k + 1 < nz && i > 0 && j > 0 && in != (d[at(i, j, k + 1)] < 0)) {
                    quad(at(i - 1, j - 1, k), at(i, j - 1, k), at(i, j, k), at(i - 1, j, k), !in);
                }
            }
        }
    }

    // Pull vertices onto the zero set (bounded steps keep them near their cell).
    mesh.nrm.resize(mesh.pos.size());
    for (std::size_t v = 0; v < mesh.pos.size(); ++v) {
        P3 p = mesh.pos[v];
        for (int it = 0; it < 2; ++it) {
            // Sampling at ±h/2 spans h, so dividing by h yields the actual gradient. Each step
            // -f·g/|g|² is capped at h/2, and a near-zero gradient stops the iteration.
            const P3 g = gradient(f, p, h * 0.5) * (1 / h);
            const double g2 = dot(g, g);
            if (g2 < 1e-12) break;
            P3 step = g * (-f(p) / g2);
            const double sl = len(step);
            if (sl > 0.5 * h) step = step * (0.5 * h / sl);
            p = p + step;
        }
        mesh.pos[v] = p;
        // The normal is normalised, so the unscaled difference does not matter here.
        mesh.nrm[v] = unit(gradient(f, p, h * 0.75));
    }
    return mesh;
}

}  // namespace content
