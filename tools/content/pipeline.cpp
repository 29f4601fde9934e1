/*
 * Turns a Model into shipped mesh data. The signed-distance field is polygonised, optionally
 * decimated, given its extra parts and reshaped. Per-vertex attributes are then sampled and their
 * occlusion smoothed, and a texture atlas is built and baked. Triangles are reordered along a
 * Morton curve, and each vertex becomes a record of position, normal, UV and four joint and weight
 * pairs. preview rasterises such records in three turned views so the results can be looked at.
 */
#include "pipeline.h"

#include <cmath>
#include <algorithm>
#include <limits>

#include "decimate.h"
#include "mesher.h"

namespace content {

namespace {

// Spreads the low 21 bits of x so that bit i lands at bit 3i. Three spread values shifted by 0, 1
// and 2 then interleave into a 63-bit Morton code. The first mask drops any bits above 21.
std::uint64_t spread(std::uint64_t x) {
    x &= 0x1fffff;
    x = (x | x << 32) & 0x1f00000000ffffull;
    x = (x | x << 16) & 0x1f0000ff0000ffull;
    x = (x | x << 8) & 0x100f00f00f00f00full;
    x = (x | x << 4) & 0x10c30c30c30c30c3ull;
    x = (x | x << 2) & 0x1249249249249249ull;
    return x;
}

// Orders triangles along a space-filling curve and numbers vertices by first use, so that the
// delta-coded indices stay small and the shipped mesh compresses well.
void localise(AtlasMesh& m) {
    const std::size_t nt = m.tri.size() / 3;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys(nt);
    for (std::size_t t = 0; t < nt; ++t) {
        const P3 c = (m.pos[m.tri[3 * t]] + m.pos[m.tri[3 * t + 1]] + m.pos[m.tri[3 * t + 2]]) * (1.0 / 3);
        // Shifts by 4 and scales by 2000, so -4 to about 1044.6 fills the 21-bit range at 0.5 mm
        // steps; for example, y = 1.9 gives 5.9 × 2000 = 11800. Coordinates outside that range
        // clamp to the ends.
        auto q = [](double v) { return static_cast<std::uint64_t>(std::clamp((v + 4) * 2000, 0.0, 2097151.0)); };
        keys[t] = {spread(q(c.x)) | spread(q(c.y)) << 1 | spread(q(c.z)) << 2, static_cast<std::uint32_t>(t)};
    }
    // Pairs sort by Morton key and then by triangle index, so triangles with equal keys keep their
    // original order.
    std::sort(keys.begin(), keys.end());
    // -1 marks a vertex that has not been emitted yet. A vertex used by no triangle is never
    // emitted, so it drops out of the result.
    std::vector<std::int64_t> remap(m.pos.size(), -1);
    AtlasMesh out;
    for (const auto& [key, t] : keys) {
        // axis has one entry per triangle, so it follows the triangle into its new order.
        out.axis.push_back(m.axis[t]);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = m.tri[3 * t + k];
            if (remap[v] < 0) {
                remap[v] = static_cast<std::int64_t>(out.pos.size());
                out.pos.push_back(m.pos[v]);
                out.nrm.push_back(m.nrm[v]);
                out.u.push_back(m.u[v]);
                out.v.push_back(m.v[v]);
                out.attrs.push_back(m.attrs[v]);
                out.source.push_back(m.source[v]);
            }
            out.tri.push_back(static_cast<std::uint32_t>(remap[v]));
        }
    }
    // Replaces the whole mesh, so every per-vertex array of m needs one entry per position and
    // axis needs one per triangle.
    m = std::move(out);
}

// Occlusion sampled from the field flickers between neighbouring vertices on thin features
// (lids, nostrils); a few rounds of neighbour averaging keep the shading and lose the speckle.
void smoothOcclusion(const RawMesh& mesh, std::vector<Attrs>& attrs) {
    // Slot 4 is the occlusion slot that the models fill from fieldOcclusion.
    constexpr int kOcclusion = 4;
    std::vector<double> sum(attrs.size()), count(attrs.size());
    for (int round = 0; round < 3; ++round) {
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(count.begin(), count.end(), 0.0);
        for (std::size_t t = 0; t + 2 < mesh.tri.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t v = mesh.tri[t + k];
                // Each corner gathers all three corners of its triangle, itself included, so a
                // vertex in six triangles averages 18 samples, six of them its own. The pass reads
                // only the previous round's values, because attrs is written after the pass.
                for (int o = 0; o < 3; ++o) sum[v] += attrs[mesh.tri[t + o]][kOcclusion], count[v] += 1;
            }
        }
        for (std::size_t v = 0; v < attrs.size(); ++v) {
            // A vertex in no triangle keeps its sampled value.
            if (count[v] > 0) attrs[v][kOcclusion] = static_cast<float>(sum[v] / count[v]);
        }
    }
}

}  // namespace

// Vertices below fieldVertices come from the field and are counted before the extra parts are
// appended. This lets reshape and attributes tell them apart: attributes gets -1 for field
// vertices and 0 for the others.
Built buildModel(const Model& model, int textureSize, const std::function<void(RawMesh&, std::size_t)>& reshape) {
    P3 lo, hi;
    model.bounds(lo, hi);
    const Field f = [&](P3 p) { return model.sdf(p); };
    RawMesh mesh = polygonise(f, lo, hi, model.cell());
    // A triangleTarget of zero skips decimation.
    if (model.triangleTarget()) decimate(mesh, model.triangleTarget(), f, model.cell());
    Built out;
    out.fieldVertices = mesh.pos.size();
    mesh.append(model.extraParts());
    if (reshape) reshape(mesh, out.fieldVertices);
    std::vector<Attrs> attrs(mesh.pos.size());
    for (std::size_t v = 0; v < mesh.pos.size(); ++v) attrs[v] = model.attributes(mesh.pos[v], mesh.nrm[v], v < out.fieldVertices ? -1 : 0);
    smoothOcclusion(mesh, attrs);
    // Keeps the model's atlas options except size, which the caller sets.
    AtlasOptions opt = model.atlas();
    opt.size = textureSize;
    out.atlas = buildAtlas(mesh, attrs, opt);
    // The texture is baked before localise reorders the mesh. localise carries each vertex's u and
    // v along with it, so the texture still matches.
    out.texture = bake(out.atlas, textureSize, [&](P3 p, P3 n, const Attrs& a) { return model.colour(p, n, a); });
    localise(out.atlas);
    const AtlasMesh& a = out.atlas;
    out.mesh.v.resize(a.pos.size() * zorv::kVertexFloats);
    for (std::size_t v = 0; v < a.pos.size(); ++v) {
        float* r = &out.mesh.v[v * zorv::kVertexFloats];
        const P3 p = a.pos[v], n = a.nrm[v];
        r[0] = float(p.x), r[1] = float(p.y), r[2] = float(p.z);
        r[3] = float(n.x), r[4] = float(n.y), r[5] = float(n.z);
        r[6] = float(a.u[v]), r[7] = float(a.v[v]);
        // Skin weights are taken at each vertex's final position, after reshape has run.
        const SkinBinding s = model.skin(p);
        for (int j = 0; j < 4; ++j) r[8 + j] = float(s.joints[j]), r[12 + j] = float(s.weights[j]);
    }
    out.mesh.i = a.tri;
    return out;
}

// Draws three size × size panels side by side on a background of value 24, turned by 0, 0.6 and
// about π/2 radians about Y around centre. A point halfHeight above centre lands on the panel's
// top edge.
Image preview(const zorv::MeshData& m, const Image& tex, P3 centre, double halfHeight, int size) {
    const int views = 3;
    Image img{size * views, size, std::vector<std::uint8_t>(std::size_t(size) * views * size * 3, 24)};
    const double yaw[views] = {0, 0.6, 1.5708};
    for (int view = 0; view < views; ++view) {
        std::vector<float> zb(std::size_t(size) * size, -1e9f);
        const double c = std::cos(yaw[view]), s = std::sin(yaw[view]);
        auto proj = [&](std::size_t k, double& x, double& y, double& z) {
            const float* r = &m.v[k * zorv::kVertexFloats];
            const double px = r[0] - centre.x, py = r[1] - centre.y, pz = r[2] - centre.z;
            const double rx = c * px + s * pz, rz = -s * px + c * pz;
            x = (rx / halfHeight * 0.5 + 0.5) * size;
            y = (0.5 - py / halfHeight * 0.5) * size;
            z = rz;
        };
        const P3 light = unit({-0.4, 0.5, 0.8});
        for (std::size_t t = 0; t + 2 < m.i.size(); t += 3) {
            double X[3], Y[3], Z[3];
            for (int q = 0; q < 3; ++q) proj(m.i[t + q], X[q], Y[q], Z[q]);
            const double area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
            if (std::abs(area) < 1e-9) continue;
            // The triangle's box is clipped to the panel, and the +1 covers truncation on the high
            // side.
            const int x0 = std::max(0, int(std::min({X[0], X[1], X[2]}))), x1 = std::min(size - 1, int(std::max({X[0], X[1], X[2]})) + 1);
            const int y0 = std::max(0, int(std::min({Y[0], Y[1], Y[2]}))), y1 = std::min(size - 1, int(std::max({Y[0], Y[1], Y[2]})) + 1);
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    const double w0 = ((X[1] - px) * (Y[2] - py) - (X[2] - px) * (Y[1] - py)) / area;
                    const double w1 = ((X[2] - px) * (Y[0] - py) - (X[0] - px) * (Y[2] - py)) / area;
                    const double w2 = 1 - w0 - w1;
                    // Dividing by the signed area makes the weights independent of winding, so
                    // both windings are drawn and nothing is culled.
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const double z = w0 * Z[0] + w1 * Z[1] + w2 * Z[2];
                    float& zz = zb[std::size_t(y) * size + x];
                    // A larger rotated z is nearer, so each pixel keeps the triangle with the
                    // greatest z.
                    if (z <= zz) continue;
                    zz = float(z);
                    double u = 0, v = 0;
                    P3 n;
                    const double w[3] = {w0, w1, w2};
                    for (int q = 0; q < 3; ++q) {
                        const float* r = &m.v[std::size_t(m.i[t + q]) * zorv::kVertexFloats];
                        u += w[q] * r[6], v += w[q] * r[7];
                        n = n + P3{r[3], r[4], r[5]} * w[q];
                    }
                    n = unit(n);
                    const P3 nv{c * n.x + s * n.z, n.y, -s * n.x + c * n.z};
                    // The normal is turned by the same yaw. Ambient 0.35 plus diffuse 0.75 can
                    // exceed 1, which is why each channel is capped at 255.
                    const double lit = 0.35 + 0.75 * std::max(0.0, dot(nv, light));
                    // Uses the nearest texel; u or v of 1.0 clamps to the last texel.
                    const int tx = std::clamp(int(u * tex.width), 0, tex.width - 1), ty = std::clamp(int(v * tex.height), 0, tex.height - 1);
                    for (int ch = 0; ch < 3; ++ch) {
                        const double col = tex.rgb[(std::size_t(ty) * tex.width + tx) * 3 + ch] * lit;
                        img.rgb[(std::size_t(y) * img.width + view * size + x) * 3 + ch] = std::uint8_t(std::min(255.0, col));
                    }
                }
            }
        }
    }
    return img;
}

}  // namespace content
