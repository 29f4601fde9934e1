/*
 * Builds a texture atlas for a mesh by projecting it along six axis directions, packing the
 * resulting flat charts into a square, baking colours into the square and shrinking images.
 * buildAtlas labels each triangle with its best axis and merges small connected pieces into their
 * neighbours' labels. Each connected same-label piece becomes a chart with planar bounds. A search
 * then finds the largest texel density at which shelf packing fits, and the output mesh duplicates
 * vertices per chart and gives each copy a UV. bake rasterises that mesh in UV space, calls the
 * colour callback per texel and bleeds colour into empty texels; halve averages 2x2 blocks.
 */
#include "atlas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace content {

namespace {

// The index order +x, -x, +y, -y, +z, -z is shared by project, opt.axisBias and the axis stored
// per output triangle.
const std::array<P3, 6> kAxes{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

// Planar coordinates of p seen along axis a (u to the right, w up, depth toward the viewer).
void project(int a, P3 p, double& u, double& w, double& depth) {
    switch (a) {
        // Case 0 (+x) maps z to -u and y to w, with depth x; case 4 (+z) uses x and y directly,
        // with depth z.
        case 0: u = -p.z, w = p.y, depth = p.x; break;
        case 1: u = p.z, w = p.y, depth = -p.x; break;
        case 2: u = p.x, w = -p.z, depth = p.y; break;
        case 3: u = p.x, w = p.z, depth = -p.y; break;
        case 4: u = p.x, w = p.y, depth = p.z; break;
        default: u = -p.x, w = p.y, depth = -p.z; break;
    }
}

struct Chart {
    int axis;
    std::vector<std::uint32_t> tris;
    double u0, w0, u1, w1;  // planar bounds, metres
    double x = 0, y = 0;    // placement in texels
};

}  // namespace

AtlasMesh buildAtlas(const RawMesh& mesh, const std::vector<Attrs>& attrs, const AtlasOptions& opt) {
    const std::size_t nt = mesh.triangles();
    // Smoothed per-triangle direction: the mean of its vertex normals.
    std::vector<int> label(nt);
    for (std::size_t t = 0; t < nt; ++t) {
        // The sum is not normalised, since the argmax of biased dot products needs no unit length.
        // A zero sum scores 0 on every axis and falls to axis 0.
        const P3 n = mesh.nrm[mesh.tri[3 * t]] + mesh.nrm[mesh.tri[3 * t + 1]] + mesh.nrm[mesh.tri[3 * t + 2]];
        int best = 0;
        double bestScore = -1e9;
        for (int a = 0; a < 6; ++a) {
            // The bias scales each axis's score. For example, with n=(1,1,0) and a bias of 1.2 on
            // +y, +y scores 1.2 against 1 for +x and wins.
            const double s = dot(n, kAxes[a]) * opt.axisBias[a];
            if (s > bestScore) bestScore = s, best = a;
        }
        label[t] = best;
    }
    // Triangle adjacency through shared edges.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> edgeOwner;
    // -1 marks an edge slot with no neighbour found.
    std::vector<std::array<std::int64_t, 3>> adj(nt, {-1, -1, -1});
    for (std::size_t t = 0; t < nt; ++t) {
        for (int e = 0; e < 3; ++e) {
            std::uint32_t a = mesh.tri[3 * t + e], b = mesh.tri[3 * t + (e + 1) % 3];
            // Sorting the pair makes both windings of a shared edge map to one key.
            if (a > b) std::swap(a, b);
            auto [it, fresh] = edgeOwner.emplace(std::make_pair(a, b), static_cast<std::uint32_t>(t));
            if (!fresh) {
                const std::uint32_t o = it->second;
                // The new triangle records the owner in slot e. The owner gets the link in its
                // first free slot, so its slot index need not match the edge.
                adj[t][e] = o;
                for (int f = 0; f < 3; ++f) {
                    if (adj[o][f] < 0) {
                        adj[o][f] = static_cast<std::int64_t>(t);
                        break;
                    }
                }
            }
        }
    }
    // Connected same-label components; small ones join their most common neighbour label.
    std::vector<std::int32_t> comp(nt);
    // Depth-first flood fill over adjacency, restricted to equal labels. It returns the triangle
    // lists and leaves comp holding each triangle's component id.
    auto components = [&]() {
        std::fill(comp.begin(), comp.end(), -1);
        std::vector<std::vector<std::uint32_t>> out;
        for (std::size_t s = 0; s < nt; ++s) {
            if (comp[s] >= 0) continue;
            const auto id = static_cast<std::int32_t>(out.size());
            out.emplace_back();
            std::vector<std::uint32_t> stack{static_cast<std::uint32_t>(s)};
            comp[s] = id;
            while (!stack.empty()) {
                const std::uint32_t t = stack.back();
                stack.pop_back();
                out.back().push_back(t);
                for (auto o : adj[t]) {
                    // Marking comp before pushing keeps a triangle from entering the stack twice.
                    if (o >= 0 && comp[o] < 0 && label[o] == label[t]) comp[o] = id, stack.push_back(static_cast<std::uint32_t>(o));
                }
            }
        }
        return out;
    };
    // Runs at most four relabel passes. Relabelling can join pieces into new ones, so components
    // are recomputed at the start of each pass.
    for (int pass = 0; pass < 4; ++pass) {
        auto comps = components();
        bool changed = false;
        for (auto& c : comps) {
            // Components of 300 triangles or more keep their label.
            if (c.size() >= 300) continue;
            std::array<int, 6> votes{};
            for (auto t : c) {
                for (auto o : adj[t]) {
                    // A vote is cast for each edge bordering a differently labelled triangle, so
                    // the label sharing the most border edges wins. max_element breaks ties toward
                    // the lower axis index.
                    if (o >= 0 && label[o] != label[t]) ++votes[label[o]];
                }
            }
            const int best = static_cast<int>(std::max_element(votes.begin(), votes.end()) - votes.begin());
            // A piece with no differently labelled neighbour stays as it is.
            if (votes[best] == 0) continue;
            // Labels change at once, so later components in the same pass vote against the updated
            // labels.
            for (auto t : c) label[t] = best;
            changed = true;
        }
        if (!changed) break;
    }
    auto comps = components();

    std::vector<Chart> charts;
    for (auto& c : comps) {
        // Bounds start inverted so the first projected vertex sets them.
        Chart ch{label[c.front()], std::move(c), 1e9, 1e9, -1e9, -1e9};
        for (auto t : ch.tris) {
            for (int k = 0; k < 3; ++k) {
                double u, w, dd;
                project(ch.axis, mesh.pos[mesh.tri[3 * t + k]], u, w, dd);
                ch.u0 = std::min(ch.u0, u), ch.u1 = std::max(ch.u1, u);
                ch.w0 = std::min(ch.w0, w), ch.w1 = std::max(ch.w1, w);
            }
        }
        charts.push_back(std::move(ch));
    }
    std::vector<std::size_t> order(charts.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorted tallest first, so each shelf's height is set by the first chart placed on it.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return charts[a].w1 - charts[a].w0 > charts[b].w1 - charts[b].w0;
    });
    // Largest texel density (texels per metre) at which the shelves fit the square.
    const double S = opt.size, g = opt.gutter;
    // Simulates shelf packing at one density: charts go left to right with gutter g around each,
    // and a new shelf starts when the next chart would cross S. Positions are written only when
    // place is true.
    auto fits = [&](double density, bool place) {
        double x = g, y = g, shelf = 0;
        for (auto idx : order) {
            Chart& c = charts[idx];
            // Adding one texel keeps a zero-width chart from taking no space; for example, a 0.5 m
            // chart at 100 texels per metre takes 51.
            const double w = (c.u1 - c.u0) * density + 1, hgt = (c.w1 - c.w0) * density + 1;
            if (x + w + g > S) x = g, y += shelf + g, shelf = 0;
            // A chart too wide for an empty shelf can never fit at this density.
            if (x + w + g > S) return false;
            if (place) c.x = x, c.y = y;
            x += w + g;
            shelf = std::max(shelf, hgt);
        }
        // Packing fits only if the last shelf's bottom plus a gutter stays within S.
        return y + shelf + g <= S;
    };
    // Bisects in log space between 1 and 1e5 texels per metre: sqrt(lo*hi) is the geometric
    // midpoint, and 40 steps shrink the ratio hi/lo to nearly 1. lo only ever moves to densities
    // that fit.
    double lo = 1, hi = 1e5;
    for (int it = 0; it < 40; ++it) {
        const double mid = std::sqrt(lo * hi);
        (fits(mid, false) ? lo : hi) = mid;
    }
    // Placement is written at lo, the same density the UVs below use.
    fits(lo, true);

    AtlasMesh out;
    // Keyed by (source vertex, chart): a vertex shared by several charts is copied once per chart,
    // since each needs its own UV, and reused within one chart.
    std::map<std::pair<std::uint32_t, std::size_t>, std::uint32_t> copy;
    for (std::size_t ci = 0; ci < charts.size(); ++ci) {
        const Chart& c = charts[ci];
        for (auto t : c.tris) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t src = mesh.tri[3 * t + k];
                auto [it, fresh] = copy.emplace(std::make_pair(src, ci), static_cast<std::uint32_t>(out.pos.size()));
                if (fresh) {
                    double u, w, dd;
                    project(c.axis, mesh.pos[src], u, w, dd);
                    out.pos.push_back(mesh.pos[src]);
                    out.nrm.push_back(mesh.nrm[src]);
                    out.attrs.push_back(attrs[src]);
                    out.source.push_back(src);
                    // Converts metres to texels at density lo, adds a half-texel offset and
                    // divides by S to get 0..1. For example, with S=1024, c.x=10, u-u0=0.2 and
                    // lo=100: (10+0.5+20)/1024 ≈ 0.0298.
                    out.u.push_back((c.x + 0.5 + (u - c.u0) * lo) / S);
                    // Higher w is higher on the model: nearer the top row of the texture.
                    out.v.push_back((c.y + 0.5 + (c.w1 - w) * lo) / S);
                }
                out.tri.push_back(it->second);
            }
            // One axis entry per output triangle; bake reads it to choose its depth direction.
            out.axis.push_back(static_cast<std::uint8_t>(c.axis));
        }
    }
    return out;
}

Image bake(const AtlasMesh& m, int size, const ColourFn& colour) {
    // The image starts black, and depth starts at minus infinity so that the first write to each
    // texel passes.
    Image img{size, size, std::vector<std::uint8_t>(std::size_t(size) * size * 3, 0)};
    std::vector<float> depth(std::size_t(size) * size, -std::numeric_limits<float>::infinity());
    std::vector<std::uint8_t> filled(std::size_t(size) * size, 0);
    // t steps over index triples, so the triangle's axis entry is at t/3.
    for (std::size_t t = 0; t + 2 < m.tri.size(); t += 3) {
        const std::uint32_t ia = m.tri[t], ib = m.tri[t + 1], ic = m.tri[t + 2];
        const double ax = m.u[ia] * size, ay = m.v[ia] * size, bx = m.u[ib] * size, by = m.v[ib] * size;
        const double cx = m.u[ic] * size, cy = m.v[ic] * size;
        // Twice the signed area in texels. Its sign depends on winding and cancels in the
        // divisions below.
        const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
        // Triangles that collapse to a point or line in UV space are skipped.
        if (std::abs(area) < 1e-12) continue;
        // Depth along the chart's projection axis, so the outermost of two overlapping layers wins.
        const P3 fn = kAxes[m.axis[t / 3]];
        // The bounding box grows by a texel on each side, clamped to the image, to reach texels in
        // the slack band.
        const int x0 = std::max(0, int(std::floor(std::min({ax, bx, cx}) - 1)));
        const int x1 = std::min(size - 1, int(std::ceil(std::max({ax, bx, cx}) + 1)));
        const int y0 = std::max(0, int(std::floor(std::min({ay, by, cy}) - 1)));
        const int y1 = std::min(size - 1, int(std::ceil(std::max({ay, by, cy}) + 1)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Barycentric weights of the texel centre; wa belongs to vertex a.
                double wa = ((bx - px) * (cy - py) - (cx - px) * (by - py)) / area;
                double wb = ((cx - px) * (ay - py) - (ax - px) * (cy - py)) / area;
                double wc = 1 - wa - wb;
                // Half a texel of slack so that edges shared by two triangles leave no holes.
                const double slack = 0.75 / std::sqrt(std::abs(area));
                if (wa < -slack || wb < -slack || wc < -slack) continue;
                // Clamping and renormalising keeps slack-band texels from extrapolating position,
                // normal or attributes beyond the triangle.
                wa = std::max(wa, 0.0), wb = std::max(wb, 0.0), wc = std::max(wc, 0.0);
                const double s = wa + wb + wc;
                wa /= s, wb /= s, wc /= s;
                const P3 p = m.pos[ia] * wa + m.pos[ib] * wb + m.pos[ic] * wc;
                const auto k = std::size_t(y) * size + x;
                const float dd = static_cast<float>(dot(p, fn));
                // filled holds 0 for empty, 1 for written from the slack band and 2 for written
                // from a strictly interior point.
                const bool inside = wa > 0 && wb > 0 && wc > 0;
                if (filled[k] == 2 && !inside) continue;
                // A write of the same kind replaces the texel only if it lies further out along
                // the axis. An interior write always replaces a slack one, whatever its depth.
                if (filled[k] && filled[k] == 1 + inside && dd <= depth[k]) continue;
                const P3 n = unit(m.nrm[ia] * wa + m.nrm[ib] * wb + m.nrm[ic] * wc);
                Attrs a;
                for (int q = 0; q < kAttrs; ++q) a[q] = float(m.attrs[ia][q] * wa + m.attrs[ib][q] * wb + m.attrs[ic][q] * wc);
                const RGB c = colour(p, n, a);
                // Adding 0.5 rounds to nearest after clamping to 0..1.
                img.rgb[k * 3] = std::uint8_t(clampd(c.x, 0, 1) * 255 + 0.5);
                img.rgb[k * 3 + 1] = std::uint8_t(clampd(c.y, 0, 1) * 255 + 0.5);
                img.rgb[k * 3 + 2] = std::uint8_t(clampd(c.z, 0, 1) * 255 + 0.5);
                depth[k] = dd;
                filled[k] = 1 + inside;
            }
        }
    }
    // Spread into the gutters so that filtering and mipmaps never pick up black.
    for (int pass = 0; pass < 8; ++pass) {
        // Checks read the old filled while marks go into next, so each pass grows the border by
        // exactly one texel and eight passes reach eight texels out.
        std::vector<std::uint8_t> next = filled;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const auto k = std::size_t(y) * size + x;
                if (filled[k]) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= size || yy >= size) continue;
                        const auto o = std::size_t(yy) * size + xx;
                        if (!filled[o]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += img.rgb[o * 3 + c];
                        ++n;
                    }
                }
                if (!n) continue;
                // Truncated integer mean of the filled neighbours.
                for (int c = 0; c < 3; ++c) img.rgb[k * 3 + c] = std::uint8_t(sum[c] / n);
                next[k] = 1;
            }
        }
        filled.swap(next);
    }
    return img;
}

Image halve(const Image& src) {
    // An odd width or height drops the last column or row.
    Image out{src.width / 2, src.height / 2, {}};
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int s = 0;
                // The bits of q pick the position in the 2x2 block: bit 0 the column, bit 1 the
                // row.
                for (int q = 0; q < 4; ++q) s += src.rgb[((std::size_t(2 * y + (q >> 1)) * src.width) + 2 * x + (q & 1)) * 3 + c];
                // Adding 2 rounds the mean of four to nearest.
                out.rgb[(std::size_t(y) * out.width + x) * 3 + c] = std::uint8_t((s + 2) / 4);
            }
        }
    }
    return out;
}

}  // namespace content
