/*
 * Builds the meshes for garments other than the chiton from the prepared body and the chiton's
 * cloth and trims. The body is moved back toward its bare shape wherever the garment exposes skin,
 * and regains bare-only triangles there. The tunic and trims are cut by triangle centroid, against
 * the slanted exomis line or a fixed chest height. The exomis then gains a hem strip along its cut
 * edge, and the sash gains a generated ribbon with a knot and two hanging ends, skinned to nearby
 * torso vertices. GarmentCache builds each garment once per cache, keeps failures as empty
 * entries, and reports them through an optional warning callback. Lookups map ids and roster slots
 * to garments.
 */
#include "fighter/garments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

namespace zorv::fighter {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Sash plane y = 1.47 + 0.95 x and its band.
constexpr double kSashY0 = 1.47, kSashSlope = 0.95;
// Ribbon half-width, its gap from the body, and how far the back face sits inside the front, all
// in mesh units.
constexpr double kSashHalfWidth = 0.068, kSashClearance = 0.02, kSashBackInset = 0.006;
// Vertices within the wider reach count toward the band's centre depth; only those within the
// narrower reach shape the per-bin radius.
constexpr double kSashSampleReach = 0.098, kSashBinReach = 0.080;
// Bins on each side that are blended when smoothing the radius.
constexpr int kSashSmoothSpan = 6;

// Exomis hem strip.
constexpr double kHemReach = 0.035, kHemDrop = 0.02, kHemLift = 0.0025;

// Vertex records hold position in floats 0 to 2, normal in 3 to 5, joints in 8 to 11 and weights
// in 12 to 15.
Vec3 positionOf(const std::vector<float>& v, std::uint32_t k) {
    const float* r = &v[std::size_t(k) * kVertexFloats];
    return {r[0], r[1], r[2]};
}
Vec3 normalOf(const std::vector<float>& v, std::uint32_t k) {
    const float* r = &v[std::size_t(k) * kVertexFloats];
    return {r[3], r[4], r[5]};
}
Joints jointsOf(const float* r) { return {r[8], r[9], r[10], r[11]}; }
Weights weightsOf(const float* r) { return {r[12], r[13], r[14], r[15]}; }

// Throws on a partial triangle or any index past the vertex count, naming the mesh in the message.
void checkIndices(const std::vector<std::uint32_t>& indices, std::uint32_t vertices, const char* what) {
    if (indices.size() % 3 != 0) throw std::runtime_error(std::string(what) + ": index count not a multiple of 3");
    for (const std::uint32_t k : indices)
        if (k >= vertices)
            throw std::runtime_error(std::string(what) + ": index " + std::to_string(k) + " beyond " +
                                     std::to_string(vertices) + " vertices");
}

void checkMesh(const MeshData& m, const char* what) {
    if (m.v.size() % kVertexFloats != 0) throw std::runtime_error(std::string(what) + ": partial vertex record");
    checkIndices(m.i, m.vertexCount(), what);
}

// A quad wound so that its face looks the way its vertex normals point.
void facingQuad(Builder& b, std::uint32_t a, std::uint32_t c1, std::uint32_t c2, std::uint32_t d) {
    const Vec3 pa = positionOf(b.v, a), pb = positionOf(b.v, c1), pc = positionOf(b.v, c2), pd = positionOf(b.v, d);
    // The sum of the two triangle cross products is the quad's area-weighted normal; it is
    // compared with the summed vertex normals.
    const Vec3 face = V::add(V::cross(V::sub(pb, pa), V::sub(pc, pa)), V::cross(V::sub(pc, pa), V::sub(pd, pa)));
    Vec3 normals{};
    for (const std::uint32_t k : {a, c1, c2, d}) normals = V::add(normals, normalOf(b.v, k));
    // Reverses the winding when the geometric face points against the normals.
    if (V::dot(face, normals) < 0) b.quad(a, d, c2, c1);
    else b.quad(a, c1, c2, d);
}

// The mesh without triangles whose centroid fails `keep`, and without the vertices no kept
// triangle uses (the rest keep their order).
template <class Keep>
MeshData keepByCentroid(const MeshData& m, Keep keep) {
    // Only the centroid's x and y are tested. Surviving vertices are renumbered in their original
    // order: if the kept triangles use vertices 1 and 3 of five, they become 0 and 1.
    const std::uint32_t n = m.vertexCount();
    std::vector<std::uint32_t> kept;
    kept.reserve(m.i.size());
    for (std::size_t t = 0; t + 2 < m.i.size(); t += 3) {
        const Vec3 a = positionOf(m.v, m.i[t]), b = positionOf(m.v, m.i[t + 1]), c = positionOf(m.v, m.i[t + 2]);
        if (keep((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3)) kept.insert(kept.end(), {m.i[t], m.i[t + 1], m.i[t + 2]});
    }
    constexpr std::uint32_t unused = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> remap(n, unused);
    // 0 only marks a vertex as used here; the loop below replaces it with the new index.
    for (const std::uint32_t k : kept) remap[k] = 0;
    MeshData out;
    std::uint32_t next = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        if (remap[k] == unused) continue;
        remap[k] = next++;
        const float* r = &m.v[std::size_t(k) * kVertexFloats];
        out.v.insert(out.v.end(), r, r + kVertexFloats);
    }
    out.i.reserve(kept.size());
    for (const std::uint32_t k : kept) out.i.push_back(remap[k]);
    return out;
}

void appendMesh(MeshData& to, const MeshData& from) {
    // Appended indices are offset by the vertex count the target had before the append.
    const std::uint32_t base = to.vertexCount();
    to.v.insert(to.v.end(), from.v.begin(), from.v.end());
    for (const std::uint32_t k : from.i) to.i.push_back(base + k);
}

MeshData bodyVariant(Garment g, const PreparedBody& body) {
    checkMesh(body, "body");
    // The fitted and bare copies must line up vertex for vertex, because exposure is read from the
    // bare copy and applied to the fitted one.
    if (body.vBare.size() != body.v.size())
        throw std::runtime_error("body: unfitted copy has " + std::to_string(body.vBare.size() / kVertexFloats) +
                                 " vertices, fitted " + std::to_string(body.vertexCount()));
    const std::uint32_t n = body.vertexCount();
    checkIndices(body.bareI, n, "body bare triangles");
    MeshData out;
    out.v = body.v;
    std::vector<double> exposure(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        const Vec3 bare = positionOf(body.vBare, k);
        const double e = garmentExposure(g, bare.x, bare.y);
        exposure[k] = e;
        // Covered vertices (exposure 0, or NaN) keep their fitted position and normal.
        if (!(e > 0)) continue;
        const Vec3 p = V::lerp(positionOf(body.v, k), bare, e);
        // Blended normals are renormalised because a lerp of two unit vectors is shorter than unit
        // length.
        const Vec3 nrm = V::norm(V::lerp(normalOf(body.v, k), normalOf(body.vBare, k), e));
        float* r = &out.v[std::size_t(k) * kVertexFloats];
        r[0] = float(p.x), r[1] = float(p.y), r[2] = float(p.z);
        r[3] = float(nrm.x), r[4] = float(nrm.y), r[5] = float(nrm.z);
    }
    std::set<std::array<std::uint32_t, 3>> drawn;
    for (std::size_t t = 0; t + 2 < body.i.size(); t += 3) drawn.insert({body.i[t], body.i[t + 1], body.i[t + 2]});
    out.i.reserve(body.bareI.size());
    for (std::size_t t = 0; t + 2 < body.bareI.size(); t += 3) {
        const std::array<std::uint32_t, 3> tri{body.bareI[t], body.bareI[t + 1], body.bareI[t + 2]};
        const double most = std::max({exposure[tri[0]], exposure[tri[1]], exposure[tri[2]]});
        // A bare triangle is drawn if any corner is more than 2% exposed, or if it also appears in
        // the fitted index list as the exact same ordered triple.
        if (most > 0.02 || drawn.count(tri)) out.i.insert(out.i.end(), tri.begin(), tri.end());
    }
    return out;
}

// Perpendicular distance to the line y = exomisEdge(x). Its slope is 0.75, so the vertical gap is
// divided by 1.25.
double distanceToExomisLine(const Vec3& p) { return std::abs(p.y - exomisEdge(p.x)) / std::hypot(1.0, 0.75); }

// Along the exomis cut: every boundary edge of the cut tunic (used by one triangle only) whose
// ends both lie near the line becomes a quad hanging below it, lifted off the cloth.
void appendHemStrip(const MeshData& cutTunic, MeshData& trim) {
    // Edges are keyed unordered, so a count of 1 marks a boundary edge of the cut tunic.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    auto key = [](std::uint32_t a, std::uint32_t b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    for (std::size_t t = 0; t + 2 < cutTunic.i.size(); t += 3)
        for (int e = 0; e < 3; ++e) ++uses[key(cutTunic.i[t + e], cutTunic.i[t + (e + 1) % 3])];
    Builder b;
    // The trim is moved into the builder so the strip's vertices follow the existing trim
    // vertices, then moved back.
    b.v = std::move(trim.v);
    b.i = std::move(trim.i);
    for (std::size_t t = 0; t + 2 < cutTunic.i.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t ia = cutTunic.i[t + e], ib = cutTunic.i[t + (e + 1) % 3];
            if (uses[key(ia, ib)] != 1) continue;
            const Vec3 pa = positionOf(cutTunic.v, ia), pb = positionOf(cutTunic.v, ib);
            if (distanceToExomisLine(pa) > kHemReach || distanceToExomisLine(pb) > kHemReach) continue;
            std::uint32_t top[2], bottom[2];
            int s = 0;
            for (const std::uint32_t k : {ia, ib}) {
                const float* r = &cutTunic.v[std::size_t(k) * kVertexFloats];
                const Vec3 n = normalOf(cutTunic.v, k);
                // Each strip vertex copies the tunic vertex's skin, so the hem bends with the
                // cloth. The top is pushed out along the normal, and the bottom sits kHemDrop
                // lower in y.
                const Vec3 lifted = V::add(positionOf(cutTunic.v, k), V::mul(n, kHemLift));
                top[s] = b.vertex(lifted, n, {0, 0}, jointsOf(r), weightsOf(r));
                bottom[s] = b.vertex(V::sub(lifted, {0, kHemDrop, 0}), n, {0, 0}, jointsOf(r), weightsOf(r));
                ++s;
            }
            facingQuad(b, top[0], top[1], bottom[1], bottom[0]);
        }
    trim.v = std::move(b.v);
    trim.i = std::move(b.i);
}

struct SashSample {
    std::uint32_t vertex;
    double x, z, distance;
};

Vec3 radialAt(double theta) { return {std::sin(theta), 0, std::cos(theta)}; }

}  // namespace

// Indexed directly by the enum's value.
const GarmentInfo& garmentInfo(Garment g) { return GARMENTS[static_cast<std::size_t>(g)]; }

// Linear search; the first entry with a matching id wins.
std::optional<Garment> garmentById(std::string_view id) {
    for (std::size_t k = 0; k < GARMENTS.size(); ++k)
        if (id == GARMENTS[k].id) return static_cast<Garment>(k);
    return std::nullopt;
}

Garment defaultGarment(int rosterIndex) {
    // Roster slots without a listed default fall back to the chiton.
    if (rosterIndex < 0 || rosterIndex >= int(DEFAULT_GARMENTS.size())) return Garment::Chiton;
    return DEFAULT_GARMENTS[static_cast<std::size_t>(rosterIndex)];
}

Garment slotGarment(std::string_view chosen, int rosterIndex) {
    // An id not found in the table falls back to the slot's default.
    if (const auto g = garmentById(chosen)) return *g;
    return defaultGarment(rosterIndex);
}

// A slanted cut rising with x: at x = 0 the edge sits at y 1.575.
double exomisEdge(double x) { return 1.56 + 0.75 * (x + 0.02); }

double garmentExposure(Garment g, double x, double y) {
    // Ramps with smooth over 0.05 of height above y 1.285. Bare and Sash use only this ramp, so
    // they expose the same skin.
    const double belowChest = smooth((y - 1.285) / 0.05);
    switch (g) {
        case Garment::Bare:
        case Garment::Sash: return belowChest;
        // The chest ramp is combined with a second ramp across the exomis line, which starts 0.012
        // below the edge and spans 0.04.
        case Garment::Exomis: return smooth((y - exomisEdge(x) + 0.012) / 0.04) * belowChest;
        case Garment::Chiton: break;
    }
    return 0;
}

// Signed distance to the plane y = 1.47 + 0.95x, positive above it; the divisor is √(1 + 0.95²) ≈
// 1.38.
double sashPlaneDistance(const Vec3& p) { return (p.y - kSashY0 - kSashSlope * p.x) / std::hypot(1.0, kSashSlope); }

// Works on the bare (unfitted) body, so the ribbon wraps the skin rather than the fitted cloth.
SashBand buildSashBand(const PreparedBody& body) {
    const std::vector<float>& bare = body.vBare;
    if (bare.size() % kVertexFloats != 0) throw std::runtime_error("body: partial unfitted vertex record");
    const std::uint32_t n = static_cast<std::uint32_t>(bare.size() / kVertexFloats);

    // 1. Torso samples near the plane.
    std::vector<SashSample> samples;
    double zSum = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const float* r = &bare[std::size_t(k) * kVertexFloats];
        const Vec3 p{r[0], r[1], r[2]};
        const double d = sashPlaneDistance(p);
        // Samples must also lie between heights 1.2 and 1.8.
        if (!(std::abs(d) <= kSashSampleReach && p.y >= 1.2 && p.y <= 1.8)) continue;
        double torso = 0;
        for (int j = 0; j < 4; ++j)
            if (r[8 + j] <= 3) torso += r[12 + j];
        if (torso < 0.7) continue;
        samples.push_back({k, p.x, p.z, d});
        zSum += p.z;
    }
    if (samples.empty()) throw std::runtime_error("no torso vertices near the sash plane");
    SashBand band;
    band.samples = int(samples.size());
    // Mean depth of all samples, used as the centre of the band's axis.
    band.zc = zSum / double(samples.size());

    // 2. The widest sample and the one nearest the plane, per angular bin round the axis.
    std::array<double, kSashBins> radius;
    radius.fill(-1);
    std::array<std::int64_t, kSashBins> nearest;
    nearest.fill(-1);
    std::array<double, kSashBins> nearestDistance;
    nearestDistance.fill(std::numeric_limits<double>::infinity());
    auto binOf = [](double angle) {
        // Angles are rounded to the nearest bin and wrapped, so a negative angle such as -π/2
        // lands in the bin three quarters of the way round.
        const long b = std::lround(angle / (2 * kPi) * kSashBins);
        return int(((b % kSashBins) + kSashBins) % kSashBins);
    };
    for (const SashSample& s : samples) {
        if (std::abs(s.distance) > kSashBinReach) continue;
        const double dz = s.z - band.zc;
        // Angle is measured from +z toward +x, the same convention radialAt uses to rebuild
        // positions.
        const int b = binOf(std::atan2(s.x, dz));
        radius[b] = std::max(radius[b], std::hypot(s.x, dz));
        // The vertex closest to the plane in each bin later lends its joints and weights to the
        // ribbon there.
        if (std::abs(s.distance) < nearestDistance[b]) {
            nearestDistance[b] = std::abs(s.distance);
            nearest[b] = s.vertex;
        }
    }
    if (std::none_of(radius.begin(), radius.end(), [](double r) { return r >= 0; }))
        throw std::runtime_error("no torso vertices on the sash line");
    // Gaps take the larger neighbour (and its skin), repeated until every bin has a value.
    for (bool gaps = true; gaps;) {
        gaps = false;
        // Each pass reads a snapshot, so filled bins spread by one step per pass. The loop ends
        // because at least one bin is known to be filled.
        const auto r0 = radius;
        const auto n0 = nearest;
        for (int b = 0; b < kSashBins; ++b) {
            if (r0[b] >= 0) continue;
            const int left = (b + kSashBins - 1) % kSashBins, right = (b + 1) % kSashBins;
            // Of two empty neighbours the left one is chosen, which then reports a gap for the
            // next pass.
            const int from = r0[left] >= r0[right] ? left : right;
            if (r0[from] < 0) {
                gaps = true;
                continue;
            }
            radius[b] = r0[from];
            nearest[b] = n0[from];
        }
    }
    band.radius = radius;
    for (int b = 0; b < kSashBins; ++b) {
        double sum = 0, weights = 0;
        for (int o = -kSashSmoothSpan; o <= kSashSmoothSpan; ++o) {
            // Gaussian weights over ±6 bins, with exp(-2) ≈ 0.135 at the ends, wrapping round the
            // loop.
            const double w = std::exp(-double(o * o) / 18);
            sum += w * radius[(b + o + kSashBins) % kSashBins];
            weights += w;
        }
        // Smoothing never shrinks a bin below its raw radius, so the ribbon cannot sink into the
        // body.
        band.smoothed[b] = std::max(sum / weights, radius[b]);
    }

    // 3. The ribbon: columns 0..kSashBins, the last one on top of the first so the loop closes.
    constexpr int columns = kSashBins + 1;
    const Vec3 planeNormal = V::norm({-kSashSlope, 1, 0});
    std::vector<Vec3> centre(columns), points(std::size_t(columns) * kSashAcross);
    std::vector<double> arc(columns, 0);
    for (int c = 0; c < columns; ++c) {
        const int b = c % kSashBins;
        const double theta = 2 * kPi * b / kSashBins;
        // A small fixed ripple per bin, identical on every build.
        const double fold = 0.0045 * std::sin(0.9 * b) + 0.003 * std::sin(2.3 * b + 1);
        const double r = band.smoothed[b] + kSashClearance + fold;
        const double x = r * std::sin(theta);
        // Each centre lies on the sash plane, its height following its x.
        centre[c] = {x, kSashY0 + kSashSlope * x, band.zc + r * std::cos(theta)};
        if (c > 0) arc[c] = arc[c - 1] + V::len(V::sub(centre[c], centre[c - 1]));
        for (int j = 0; j < kSashAcross; ++j) {
            // s runs from -1 at the first row across to 1 at the last. Rows are offset along the
            // plane normal and bowed outward by 0.004·s² toward the borders.
            const double s = -1 + 2.0 * j / (kSashAcross - 1);
            points[std::size_t(c) * kSashAcross + j] =
                V::add(V::add(centre[c], V::mul(planeNormal, kSashHalfWidth * s)), V::mul(radialAt(theta), 0.004 * s * s));
        }
    }
    auto at = [&](int c, int j) { return points[std::size_t(c) * kSashAcross + j]; };
    auto skinOf = [&](int c) { return &bare[std::size_t(nearest[c % kSashBins]) * kVertexFloats]; };
    std::vector<Vec3> normals(points.size()), across(points.size());
    for (int c = 0; c < columns; ++c) {
        // Column 0 borrows bin kSashBins-1 as its previous column, and the last column borrows 1
        // as its next. Both seam columns therefore see the same neighbours and get matching
        // normals.
        const int prev = c == 0 ? kSashBins - 1 : c - 1, next = c == kSashBins ? 1 : c + 1;
        const Vec3 outward = radialAt(2 * kPi * (c % kSashBins) / kSashBins);
        for (int j = 0; j < kSashAcross; ++j) {
            const Vec3 along = V::sub(at(next, j), at(prev, j));
            const Vec3 side = V::sub(at(c, std::min(j + 1, kSashAcross - 1)), at(c, std::max(j - 1, 0)));
            Vec3 nrm = V::norm(V::cross(along, side));
            // Normals are flipped to face away from the body axis.
            if (V::dot(nrm, outward) < 0) nrm = V::mul(nrm, -1);
            normals[std::size_t(c) * kSashAcross + j] = nrm;
            across[std::size_t(c) * kSashAcross + j] = V::norm(side);
        }
    }

    Builder mesh;
    auto uvAt = [&](int c, int j) {
        const double s = -1 + 2.0 * j / (kSashAcross - 1);
        // u is arc length times 9, and v goes from 0 at the borders to 0.5 along the middle row.
        return UV{float(9 * arc[c]), float(0.5 * (1 - std::abs(s)))};
    };
    // Quads join each column to the next; width vertices make up one column.
    auto grid = [&](std::uint32_t first, int width) {
        for (int c = 0; c + 1 < columns; ++c)
            for (int j = 0; j + 1 < width; ++j) {
                const std::uint32_t i00 = first + std::uint32_t(c * width + j);
                facingQuad(mesh, i00, i00 + std::uint32_t(width), i00 + std::uint32_t(width) + 1, i00 + 1);
            }
    };
    // Front, then the back face a little inside it.
    for (const int face : {1, -1}) {
        const std::uint32_t first = mesh.vertexCount();
        for (int c = 0; c < columns; ++c)
            for (int j = 0; j < kSashAcross; ++j) {
                const std::size_t k = std::size_t(c) * kSashAcross + j;
                // The back copy sits kSashBackInset inside the front, with flipped normals.
                const Vec3 p = face > 0 ? points[k] : V::sub(points[k], V::mul(normals[k], kSashBackInset));
                const float* skin = skinOf(c);
                mesh.vertex(p, V::mul(normals[k], face), uvAt(c, j), jointsOf(skin), weightsOf(skin));
            }
        grid(first, kSashAcross);
    }
    // Both borders closed from front to back.
    for (const int j : {0, kSashAcross - 1}) {
        const std::uint32_t first = mesh.vertexCount();
        // Two vertices per column, front and inset back, so grid(first, 2) stitches one quad per
        // column across the border.
        for (int c = 0; c < columns; ++c) {
            const std::size_t k = std::size_t(c) * kSashAcross + j;
            // Border normals point across the ribbon, outward at each edge.
            const Vec3 out = V::mul(across[k], j == 0 ? -1 : 1);
            const float* skin = skinOf(c);
            mesh.vertex(points[k], out, uvAt(c, j), jointsOf(skin), weightsOf(skin));
            mesh.vertex(V::sub(points[k], V::mul(normals[k], kSashBackInset)), out, uvAt(c, j), jointsOf(skin),
                        weightsOf(skin));
        }
        grid(first, 2);
    }

    // 4. The knot at the lowest point of the ribbon (the right hip) and its two hanging ends.
    int low = 0;
    // Centre height rises with x, so the lowest column is the one with the most negative x.
    for (int c = 1; c < kSashBins; ++c)
        if (centre[c].y < centre[low].y) low = c;
    band.knotColumn = low;
    const double theta = 2 * kPi * low / kSashBins;
    const Vec3 out = radialAt(theta), side{std::cos(theta), 0, -std::sin(theta)};
    const float* hip = skinOf(low);
    // The knot sits 0.012 out from the ribbon's centre line.
    const Vec3 knot = V::add(centre[low], V::mul(out, 0.012));
    std::uint32_t first = mesh.vertexCount();
    mesh.sphere(knot, 0.032, 16, 10, {1, 0.8, 0.7});
    for (std::uint32_t k = first; k < mesh.vertexCount(); ++k) {
        float* r = &mesh.v[std::size_t(k) * kVertexFloats];
        r[7] = 0.3f + 0.4f * r[7];  // clear of the gold hem band
        // The knot is skinned entirely like the ribbon at its column.
        for (int j = 0; j < 4; ++j) r[8 + j] = hip[8 + j], r[12 + j] = hip[12 + j];
    }
    constexpr int rows = 8;
    constexpr double halfWidth = 0.026;
    // Two tails, 0.30 and 0.24 long, fanned to opposite sides. Each drops straight down while
    // spreading sideways from 0.018 to 0.048 and outward from 0.03 to 0.06.
    for (const auto& [length, sign] : {std::pair{0.30, 1.0}, std::pair{0.24, -1.0}}) {
        std::array<Vec3, (rows + 1) * 3> p;
        std::array<Vec3, (rows + 1) * 3> nrm;
        for (int r = 0; r <= rows; ++r) {
            const double t = double(r) / rows;
            const Vec3 mid = V::add(V::add(V::add(knot, {0, -length * t, 0}), V::mul(side, sign * lerp(0.018, 0.048, t))),
                                    V::mul(out, lerp(0.03, 0.06, t)));
            for (int j = 0; j < 3; ++j) p[std::size_t(r * 3 + j)] = V::add(mid, V::mul(side, halfWidth * (j - 1)));
        }
        for (int r = 0; r <= rows; ++r)
            for (int j = 0; j < 3; ++j) {
                const Vec3 down = V::sub(p[std::size_t(std::min(r + 1, rows) * 3 + j)], p[std::size_t(std::max(r - 1, 0) * 3 + j)]);
                // Tail normals come from the cross of the sideways direction and the local
                // downward tangent, then flip outward.
                Vec3 n = V::norm(V::cross(side, down));
                if (V::dot(n, out) < 0) n = V::mul(n, -1);
                nrm[std::size_t(r * 3 + j)] = n;
            }
        for (const int face : {1, -1}) {
            first = mesh.vertexCount();
            for (int r = 0; r <= rows; ++r)
                for (int j = 0; j < 3; ++j) {
                    const std::size_t k = std::size_t(r * 3 + j);
                    const Vec3 at = face > 0 ? p[k] : V::sub(p[k], V::mul(nrm[k], 0.003));
                    mesh.vertex(at, V::mul(nrm[k], face), {float(9 * length * r / rows), float(0.5 * (1 - std::abs(j - 1)))},
                                jointsOf(hip), weightsOf(hip));
                }
            for (int r = 0; r < rows; ++r)
                for (int j = 0; j < 2; ++j) {
                    const std::uint32_t i00 = first + std::uint32_t(r * 3 + j);
                    // Rows are three vertices wide, so +3 is the same column one row down and +4
                    // is the next column one row down.
                    facingQuad(mesh, i00, i00 + 1, i00 + 4, i00 + 3);
                }
        }
    }
    band.mesh = mesh.data();
    return band;
}

GarmentMeshes buildGarment(Garment g, const PreparedBody& body, const GarmentSet& chiton) {
    // The chiton is drawn from the chiton set itself, so asking to build it is an error.
    if (g == Garment::Chiton) throw std::invalid_argument("the chiton has no garment meshes of its own");
    checkMesh(chiton.cloth, "tunic");
    checkMesh(chiton.trim, "trims");
    GarmentMeshes out;
    out.body = bodyVariant(g, body);
    if (g == Garment::Exomis) {
        // Exomis trims are cut 0.01 below the cloth's line, so no trim hangs past the cut edge.
        out.tunic = keepByCentroid(chiton.cloth, [](double x, double y) { return y < exomisEdge(x); });
        out.trim = keepByCentroid(chiton.trim, [](double x, double y) { return y < exomisEdge(x) - 0.01; });
    } else {
        out.tunic = keepByCentroid(chiton.cloth, [](double, double y) { return y < 1.285; });
        out.trim = keepByCentroid(chiton.trim, [](double, double y) { return y < 1.30; });
    }
    // The cut index counts are taken before the hem strip or sash is appended, so added geometry
    // lies after them.
    out.tunicCutIndices = out.tunic.i.size();
    out.trimCutIndices = out.trim.i.size();
    if (g == Garment::Exomis) appendHemStrip(out.tunic, out.trim);
    if (g == Garment::Sash) appendMesh(out.tunic, buildSashBand(body).mesh);
    return out;
}

const GarmentMeshes* GarmentCache::get(Garment g, const PreparedBody& body, const GarmentSet& chiton, const Warn& warn) {
    // The chiton never goes into the cache.
    if (g == Garment::Chiton) return nullptr;
    auto found = built_.find(g);
    if (found == built_.end()) {
        std::optional<GarmentMeshes> meshes;
        try {
            // A failed build is stored as an empty entry, so it is not retried and each later call
            // returns null without a new warning.
            meshes = buildGarment(g, body, chiton);
        } catch (const std::exception& e) {
            // The warning is sent only when a callback was supplied.
            if (warn) warn(std::string("v0.11 garment build failed ") + garmentInfo(g).id + ": " + e.what());
        }
        found = built_.emplace(g, std::move(meshes)).first;
    }
    return found->second ? &*found->second : nullptr;
}

}  // namespace zorv::fighter
