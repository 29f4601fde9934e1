/*
 * Builds the chalice and staff meshes from builder primitives in each prop's own frame, in metres
 * with +Y along the prop. Each prop fills one Builder per material, and part() packs each into a
 * PropPart with its colour, glow, material kind and shadow flag. For the staff, serpentPath gives
 * each serpent's centre line, tube sweeps it into a capped tube with per-point radii, and a sphere
 * is added at the head.
 */
#include "fighter/prop_meshes.h"

#include <cmath>

#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

// A closed tube of `sides` around a centre line, each point with its own radius, capped at
// both ends. Frames are carried along the line without twisting.
void tube(Builder& b, const std::vector<Vec3>& line, const std::vector<double>& radius, int sides) {
    const std::size_t n = line.size();
    // With fewer than two points there is no tangent, so nothing is added.
    if (n < 2) return;
    // Central difference inside the line, one-sided at the ends: k = 0 uses line[1] - line[0].
    auto tangent = [&](std::size_t k) {
        const Vec3& a = line[k == 0 ? 0 : k - 1];
        const Vec3& c = line[k + 1 < n ? k + 1 : n - 1];
        return V::norm(V::sub(c, a));
    };
    Vec3 t = tangent(0);
    // The first normal is crossed from world up, or from world X when the tangent is within about
    // 25 degrees of vertical, so the cross product never nears zero.
    Vec3 normal = V::norm(V::cross(t, std::abs(t.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
    const std::uint32_t start = b.vertexCount();
    // A ring holds sides + 1 vertices; the last repeats the first position with u = 1 so the
    // texture seam gets its own vertices.
    const std::uint32_t ring = static_cast<std::uint32_t>(sides) + 1;
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3 tk = tangent(k);
        // Parallel transport: take the normal off the new tangent.
        normal = V::norm(V::sub(normal, V::mul(tk, V::dot(normal, tk))));
        const Vec3 binormal = V::cross(tk, normal);
        for (int s = 0; s <= sides; ++s) {
            const double a = 2 * kPi * s / sides;
            const Vec3 dir = V::add(V::mul(normal, dm::cos(a)), V::mul(binormal, dm::sin(a)));
            // u runs around the ring and v along the line from 0 to 1; n - 1 is at least 1 here.
            b.vertex(V::add(line[k], V::mul(dir, radius[k])), dir,
                     {static_cast<float>(static_cast<double>(s) / sides), static_cast<float>(static_cast<double>(k) / (n - 1))});
        }
        t = tk;
    }
    for (std::uint32_t k = 0; k + 1 < n; ++k) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(sides); ++s) {
            // Quad s joins vertices s and s + 1 of ring k to the same pair on ring k + 1.
            const std::uint32_t a = start + k * ring + s;
            b.quad(a, a + 1, a + ring + 1, a + ring);
        }
    }
    // End caps: fans round the first and last points.
    for (int end = 0; end < 2; ++end) {
        // Each cap is a fan from a new centre vertex facing out along the end tangent. The winding
        // is reversed between the two ends so both caps face outward.
        const std::size_t k = end == 0 ? 0 : n - 1;
        const Vec3 out = end == 0 ? V::mul(tangent(0), -1) : tangent(n - 1);
        const std::uint32_t centre = b.vertex(line[k], out);
        const std::uint32_t rim = start + static_cast<std::uint32_t>(k) * ring;
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(sides); ++s) {
            if (end == 0) b.tri(centre, rim + s + 1, rim + s);
            else b.tri(centre, rim + s, rim + s + 1);
        }
    }
}

PropPart part(const char* name, const Builder& b, const char* colour, float emissive, int kind, bool cast) {
    PropPart p;
    p.name = name;
    // The part keeps the builder's mesh data, so a builder can serve several parts.
    p.mesh = b.data();
    p.color = hex(colour);
    p.emissive = emissive;
    p.kind = kind;
    p.cast = cast;
    return p;
}

// Material kind passed to the renderer for the metal parts.
constexpr int kMetal = 4;

}  // namespace

std::vector<PropPart> chaliceParts() {
    Builder cup;
    // The radii, heights, segment counts and centres are in metres, in the chalice's frame.
    cup.cylinder({0, -0.078, 0}, 0.036, 0.044, 0.008, 24);               // foot
    cup.cylinder({0, -0.045, 0}, 0.008, 0.014, 0.058, 14);               // stem
    cup.sphere({0, -0.03, 0}, 0.015, 14, 8, {1, 0.7, 1});                // knop
    cup.cylinder({0, 0.012, 0}, 0.046, 0.018, 0.05, 24, {}, false);       // flared bowl, open
    cup.sphere({0, -0.012, 0}, 0.019, 14, 6, {1, 0.55, 1});              // bowl base
    cup.torus({0, 0.037, 0}, 0.046, 0.004, 32, 6);                       // rim
    Builder draught;
    // The draught disc sits at y 0.028, just under the rim torus at 0.037, and is narrower than
    // the rim's 0.046 radius.
    draught.cylinder({0, 0.028, 0}, 0.041, 0.041, 0.004, 20);
    // Neither chalice part casts a shadow; only the cup uses the metal kind.
    return {part("cup", cup, "#e3b447", 0.28f, kMetal, false), part("draught", draught, "#20391c", 0.05f, 0, false)};
}

std::vector<Vec3> serpentPath(int sense) {
    // Any negative sense becomes -1; zero and positives become +1.
    const int s = sense < 0 ? -1 : 1;
    const double end = s > 0 ? 0.0 : kPi;  // the heads finish on opposite sides, under the wings
    // 40 steps over 2.5 turns gives 16 per turn.
    constexpr int kCoil = 40;              // 16 points a turn
    std::vector<Vec3> line;
    // 41 coil points plus 6 neck points.
    line.reserve(kCoil + 7);
    auto radius = [](double t) { return 0.021 * (1 - 0.25 * t) + 0.006; };
    for (int k = 0; k <= kCoil; ++k) {
        const double t = static_cast<double>(k) / kCoil;
        // The angle runs from end - 5 pi s at the bottom to exactly `end` at the top, so the
        // coil's last point lies in the `out` direction.
        const double a = end + s * 5 * kPi * (t - 1);
        // The coil radius tapers from 0.027 at the bottom to 0.02175 at the top.
        const double r = radius(t);
        line.push_back({r * dm::cos(a), 0.37 + 0.18 * t, r * dm::sin(a)});
    }
    // The neck rears up and leans out: 0.035 up, 0.03 outward over six more points.
    const Vec3 out{dm::cos(end), 0, dm::sin(end)};
    const Vec3 base = line.back();
    for (int k = 1; k <= 6; ++k) {
        const double u = k / 6.0;
        // Point k adds 0.03 u outward and 0.035 sin(u pi/2) upward; at k = 6 that is 0.03 out and
        // 0.035 up.
        line.push_back(V::add(base, V::add(V::mul(out, 0.03 * u), Vec3{0, 0.035 * dm::sin(u * kPi / 2), 0})));
    }
    return line;
}

std::vector<PropPart> staffParts() {
    Builder gold;
    gold.cylinder({0, -0.07, 0}, 0.0105, 0.0125, 1.30, 16);              // shaft
    gold.cylinder({0, -0.755, 0}, 0.0125, 0.003, 0.07, 16);              // ferrule
    for (const double y : {-0.66, -0.40, 0.02, 0.40}) gold.torus({0, y, 0}, 0.0135, 0.0035, 20, 6);
    gold.cylinder({0, 0.585, 0}, 0.017, 0.0125, 0.03, 16);               // collar
    gold.torus({0, 0.60, 0}, 0.018, 0.005, 20, 6);                       // collar ring
    for (const double y : {0.14, 0.34}) gold.torus({0, y, 0}, 0.0152, 0.0028, 20, 6);  // grip bands

    Builder grip;
    // The grip sleeve is centred at y 0.24, the same height as kStaffCarryHeight.
    grip.cylinder({0, 0.24, 0}, 0.0145, 0.0145, 0.20, 16);

    Builder orb;
    orb.sphere({0, 0.64, 0}, 0.024, 18, 12);

    Builder wings;
    for (const double side : {1.0, -1.0}) {
        // Eight feathers per side fan out from angle 0.22 to 1.41 rad. They lengthen from 0.045 to
        // 0.122 and narrow from 0.014 to 0.0098. Each box is centred half its length out along its
        // angle from a point 0.016 off the axis, so its inner end stays near the shaft.
        for (int i = 0; i < 8; ++i) {
            const double length = 0.045 + 0.011 * i, width = 0.014 - 0.0006 * i, angle = 0.22 + 0.17 * i;
            const double c = dm::cos(angle);
            wings.box({side * (0.016 + c * length / 2), 0.608 + dm::sin(angle) * length / 2, -0.006 * c * length},
                      {length, width, 0.0035}, {0, side * 0.35, side * angle});
        }
        // Five shorter coverts per side, from 0.028 to 0.044 long, fanning from 0.35 to 1.39 rad.
        for (int i = 0; i < 5; ++i) {
            const double length = 0.028 + 0.004 * i, angle = 0.35 + 0.26 * i;
            wings.box({side * (0.014 + dm::cos(angle) * length / 2), 0.612 + dm::sin(angle) * length / 2, 0.004},
                      {length, 0.013, 0.004}, {0, 0, side * angle});
        }
    }

    Builder serpents;
    for (const int sense : {1, -1}) {
        const std::vector<Vec3> line = serpentPath(sense);
        std::vector<double> radius(line.size(), 0.0068);
        // The last six points are the neck, narrowing to 70 % at the head.
        for (std::size_t k = line.size() - 7; k < line.size(); ++k)
            radius[k] = 0.0068 * (1 - 0.3 * (k - (line.size() - 7)) / 6.0);
        tube(serpents, line, radius, 8);
        const Vec3 head = line.back();
        // A horizontal vector from the head back towards the shaft axis; the head sphere is nudged
        // 0.004 along it.
        const Vec3 inward{-head.x, 0, -head.z};
        serpents.sphere(V::add(head, V::mul(V::norm(inward), 0.004)), 0.010, 12, 8, {1.25, 0.8, 1.25});
    }

    // All five staff parts cast shadows; gold, wings and orb use the metal kind.
    return {part("gold", gold, "#d6a640", 0.16f, kMetal, true), part("grip", grip, "#4a2c1a", 0.02f, 0, true),
            part("wings", wings, "#f0d27a", 0.18f, kMetal, true), part("orb", orb, "#cdd9ea", 0.3f, kMetal, true),
            part("serpents", serpents, "#2f6b45", 0.06f, 0, true)};
}

}  // namespace zorv::fighter
