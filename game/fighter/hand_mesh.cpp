/*
 * Builds the fist and open-hand meshes. anatomicalHand models one hand in its own frame: a squared
 * palm tube, four finger tubes, a thenar ball and a thumb tube. handPair scales that hand, places
 * it on the rest hand bone for each side, writes skin weights between hand and forearm, and merges
 * the two hands. Normals are recomputed only at the end, because tube writes placeholder normals.
 */
#include "fighter/hand_mesh.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "fighter/gear_config.h"
#include "fighter/mesh_ops.h"
#include "fighter/skeleton.h"
#include "sim/detmath.h"

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;

// Keeps the sign, so the ring stays symmetric. An exponent below 1 pushes points towards the
// corners, squaring off the ellipse: cos 0.5 becomes about 0.559.
double signedPow(double v, double e) { return v < 0 ? -std::pow(-v, e) : std::pow(v, e); }

// Rings of points joined into a tube with both ends capped (normals are recomputed later).
void tube(Builder& b, const std::vector<std::vector<Vec3>>& rings) {
    // New vertices start after any already in the builder. Every ring is assumed to have as many
    // points as the first, and the quad indices wrap modulo that count.
    const std::uint32_t base = b.vertexCount();
    const int seg = static_cast<int>(rings[0].size());
    for (const auto& ring : rings) {
        for (const Vec3& p : ring) b.vertex(p, {0, 1, 0});
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int k = 0; k < seg; ++k) {
            const std::uint32_t a = base + r * seg + k, c = base + r * seg + (k + 1) % seg;
            b.quad(a, a + seg, c + seg, c);  // outward for rings turning from +X towards +Z about +Y
        }
    }
    // Each cap is a fan round a centre vertex at the ring's average point. The last cap is wound
    // the other way so both caps face out of the tube.
    auto cap = [&](std::size_t r, bool flip) {
        Vec3 centre;
        for (const Vec3& p : rings[r]) centre = V::add(centre, p);
        const std::uint32_t mid = b.vertex(V::mul(centre, 1.0 / seg), {0, 1, 0});
        for (int k = 0; k < seg; ++k) {
            const std::uint32_t a = base + r * seg + k, c = base + r * seg + (k + 1) % seg;
            if (flip) b.tri(mid, c, a);
            else b.tri(mid, a, c);
        }
    };
    cap(0, false);
    cap(rings.size() - 1, true);
}

// A uniform Catmull-Rom segment. At t = 0 the polynomial gives p1 and at t = 1 it gives p2, so
// consecutive spans meet at the given points.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, double t) {
    const double t2 = t * t, t3 = t2 * t;
    auto axis = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)};
}

// A finger: a Catmull-Rom curve through the points, 5 samples per span plus the last point,
// rings of 12 segments with the radius interpolated along each span.
void fingerTube(Builder& b, const std::vector<Vec3>& pts, const std::vector<double>& radii) {
    std::vector<Vec3> centres;
    std::vector<double> rs;
    const int n = static_cast<int>(pts.size());
    // At the ends the outer neighbours are clamped to the end points themselves. Four points give
    // 3 spans x 5 + 1 = 16 rings.
    for (int i = 0; i + 1 < n; ++i) {
        const Vec3& p0 = pts[std::max(0, i - 1)];
        const Vec3& p3 = pts[std::min(n - 1, i + 2)];
        for (int s = 0; s < 5; ++s) {
            const double t = s / 5.0;
            centres.push_back(catmullRom(p0, pts[i], pts[i + 1], p3, t));
            rs.push_back(lerp(radii[i], radii[i + 1], t));
        }
    }
    centres.push_back(pts.back());
    rs.push_back(radii.back());
    std::vector<std::vector<Vec3>> rings;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // The direction is taken from the two neighbouring centres, and is one-sided at either
        // end.
        const Vec3 dir = V::norm(V::sub(centres[std::min(i + 1, centres.size() - 1)], centres[i == 0 ? 0 : i - 1]));
        Vec3 u = V::cross(dir, {1, 0, 0});
        // A direction within about 5.7 degrees of X gives a cross product shorter than 0.1, so Z
        // is used instead.
        if (V::len(u) < 0.1) u = V::cross(dir, {0, 0, 1});
        u = V::norm(u);
        const Vec3 w = V::cross(u, dir);  // the palm's sense of turn, so both wind outward
        std::vector<Vec3> ring;
        for (int k = 0; k < 12; ++k) {
            const double a = 2 * kPi * k / 12;
            ring.push_back(V::add(centres[i], V::add(V::mul(u, rs[i] * std::cos(a)), V::mul(w, rs[i] * std::sin(a)))));
        }
        rings.push_back(ring);
    }
    tube(b, rings);
}

}  // namespace

Builder anatomicalHand(int side, bool open) {
    Builder b;
    // The thumb goes on the opposite X side from `side`, so side 1 and side -1 give mirror-image
    // hands.
    const double thumbSide = -side;
    // Palm: squared-off elliptical rings.
    const double palm[10][3] = {{-0.125, 0.0335, 0.029}, {-0.100, 0.0340, 0.029}, {-0.080, 0.0340, 0.027},
                                {-0.062, 0.034, 0.024},  {-0.040, 0.035, 0.025},  {-0.018, 0.036, 0.025},
                                {0.008, 0.039, 0.025},   {0.038, 0.043, 0.025},   {0.066, 0.041, 0.022},
                                {0.082, 0.033, 0.018}};
    std::vector<std::vector<Vec3>> rings;
    for (const auto& r : palm) {
        std::vector<Vec3> ring;
        for (int k = 0; k < 32; ++k) {
            const double a = 2 * kPi * k / 32;
            ring.push_back({r[1] * signedPow(std::cos(a), 0.84), r[0], r[2] * signedPow(std::sin(a), 0.84)});
        }
        rings.push_back(ring);
    }
    tube(b, rings);
    const double knuckle[4] = {0.082, 0.086, 0.080, 0.069};
    const double radius[4] = {0.0107, 0.0112, 0.0102, 0.0089};
    const double length[4] = {0.070, 0.080, 0.074, 0.054};
    for (int k = 0; k < 4; ++k) {
        // The fingers are spaced 0.0203 apart across the palm: k = 0 sits at 0.0305 and k = 3 at
        // -0.0304, times thumbSide.
        const double x = thumbSide * (0.0305 - 0.0203 * k), h = knuckle[k], r = radius[k];
        if (open) {
            // Open fingers rise straight by their length, and (1.4 - k) fans the first two fingers
            // one way and the last two the other. Closed fingers curl forward in z and back down
            // below the knuckle.
            const double L = length[k], spread = thumbSide * (1.4 - k) * 0.004;
            fingerTube(b, {{x, 0.065, 0}, {x + spread, 0.073 + 0.38 * L, 0.003}, {x + 1.35 * spread, 0.073 + 0.78 * L, 0.012},
                           {x + 1.38 * spread, 0.073 + L, 0.023}},
                       {r, r * 0.96, r * 0.83, r * 0.60});
        } else {
            fingerTube(b, {{x, h - 0.009, -0.014}, {x, h + 0.006, -0.002}, {x, h + 0.002, 0.020}, {x, h - 0.018, 0.034},
                           {x, h - 0.040, 0.025}, {x, h - 0.038, 0.013}},
                       {r, r, r * 0.98, r * 0.95, r * 0.80, r * 0.53});
        }
    }
    // A ball flattened in z at the thumb's root.
    b.sphere({thumbSide * 0.029, 0.017, 0.019}, 0.021, 14, 9, {0.85, 1.05, 0.55});
    auto thumbPoint = [&](double x, double y, double z) { return Vec3{x * thumbSide, y, z}; };
    if (open) {
        fingerTube(b, {thumbPoint(0.029, 0.005, 0.010), thumbPoint(0.051, 0.025, 0.022), thumbPoint(0.063, 0.050, 0.027),
                       thumbPoint(0.064, 0.067, 0.032)},
                   {0.0135, 0.0125, 0.011, 0.0077});
    } else {
        fingerTube(b, {thumbPoint(0.030, 0.008, 0.013), thumbPoint(0.045, 0.025, 0.028), thumbPoint(0.041, 0.047, 0.043),
                       thumbPoint(0.025, 0.055, 0.047), thumbPoint(0.010, 0.053, 0.044)},
                   {0.0133, 0.014, 0.012, 0.0108, 0.0078});
    }
    return b;
}

namespace {

MeshData handPair(bool open) {
    const double scale = GEAR_CONFIG.handScale;
    Builder both;
    for (int side : {1, -1}) {
        // Side 1 uses bone 7 with forearm 6, and side -1 uses bone 10 with forearm 9.
        const int hand = side > 0 ? 7 : 10, forearm = hand - 1;
        Builder h = anatomicalHand(side, open);
        // Bind frame: origin at the hand bone's rest start, Y along it, Z the forward part.
        const Segment& bone = REST[hand];
        const Vec3 y = V::norm(V::sub(bone.end, bone.start));
        // +Z with its component along the bone removed, then normalised. A bone pointing straight
        // along Z would leave nothing to normalise.
        const Vec3 z = V::norm(V::sub({0, 0, 1}, V::mul(y, y.z)));
        const Vec3 x = V::cross(y, z);
        for (std::size_t k = 0; k < h.v.size(); k += kVertexFloats) {
            const Vec3 p{h.v[k] * scale, h.v[k + 1] * scale, h.v[k + 2] * scale};
            // The forearm's weight t rises from 0 to 1 as the scaled y falls from -0.075*scale to
            // -0.13*scale. For example, at scale 1.16 the palm's lowest ring (y -0.145) gets t of
            // about (0.145 - 0.087)/0.064 = 0.91.
            const double t = clamp((-0.075 * scale - p.y) / (0.055 * scale), 0.0, 1.0);
            const Vec3 placed = V::add(bone.start, V::add(V::add(V::mul(x, p.x), V::mul(y, p.y)), V::mul(z, p.z)));
            h.v[k] = static_cast<float>(placed.x);
            h.v[k + 1] = static_cast<float>(placed.y);
            h.v[k + 2] = static_cast<float>(placed.z);
            // Floats 8 and 9 take the hand and forearm bone indices, and floats 12 and 13 take
            // their weights 1 - t and t. The other two slots of each group are zeroed.
            h.v[k + 8] = static_cast<float>(hand);
            h.v[k + 9] = static_cast<float>(forearm);
            h.v[k + 10] = h.v[k + 11] = 0;
            h.v[k + 12] = static_cast<float>(1 - t);
            h.v[k + 13] = static_cast<float>(t);
            h.v[k + 14] = h.v[k + 15] = 0;
        }
        both.append(h);
    }
    MeshData data = both.data();
    // Normals are recomputed because tube wrote (0, 1, 0) for every vertex.
    recalcNormals(data);
    return data;
}

}  // namespace

MeshData createFists() { return handPair(false); }
MeshData createOpenHands() { return handPair(true); }

}  // namespace zorv::fighter
