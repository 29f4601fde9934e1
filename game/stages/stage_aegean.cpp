// The Aegean meadow: grass down to a shore, the sea with islands and galleys, olives, a
// headland with its village, cypresses, mountains behind the camera side and clouds.
#include <algorithm>
#include <cmath>

#include "stages/scenery.h"
#include "stages/stage_parts.h"

namespace zorv::stages {
namespace {

// Height of the fight floor. meadowHeight never lets terrain inside the fight ellipse rise above
// it, so it sits just below 0.
constexpr double kFightY = -0.009;

// A Gaussian bump with a peak of 9.5 at (-58, -15). It is wider along x (divisor 110) than along z
// (45). Callers subtract 1.2 from it: as a floor for the meadow, for the headland grid and for the
// village base.
double headland(double x, double z) { return 9.5 * std::exp(-((x + 58) * (x + 58) / 110 + (z + 15) * (z + 15) / 45)); }

// Grass tuft of three blades (UV v runs up the blade for the wind).
void tuft(Builder& b, Lcg& r, double x, double y, double z, double h) {
    // Each blade crosses the tuft at a random angle a. Its base is 2w wide along (cos a, sin a),
    // and its tip leans by lean·h along that same line. Each blade draws three numbers from r, so
    // every tuft consumes nine, and any change here shifts all later random placements.
    for (int k = 0; k < 3; ++k) {
        const double a = r.next() * 2 * kPi;
        const double lean = 0.25 * (r.next() - 0.5);
        const double w = 0.018 + 0.01 * r.next();
        const double c = std::cos(a), s = std::sin(a);
        const Vec3 n{-s, 0.3, c};
        const std::uint32_t i0 = b.vertex({x - c * w, y, z - s * w}, n, {0, 0});
        const std::uint32_t i1 = b.vertex({x + c * w, y, z + s * w}, n, {1, 0});
        const std::uint32_t i2 = b.vertex({x + lean * c * h, y + h, z + lean * s * h}, n, {0.5f, 1});
        b.tri(i0, i1, i2);
    }
}

}  // namespace

// The shoreline wobbles at most 0.48 + 0.26 = 0.74 about -12.4, so the shore z stays within
// -13.14..-11.66.
double shoreline(double x) { return -12.4 + 0.48 * std::sin(0.14 * x) + 0.26 * std::cos(0.31 * x); }

// Terrain is the distance-weighted blend of gentle waves over kFightY, then pulled down to sea
// level seaward of the shore, then raised to the headland where that is higher.
double meadowHeight(double x, double z) {
    // Flat where the fight is: the rectangle of the Part and the open boundary with a margin.
    const double qx = std::max(0.0, std::fabs(x) - 8.6), qz = std::max(0.0, std::fabs(z) - 6.4);
    // rect is the distance outside the 8.6 x 6.4 half-size rectangle. ell is how far the
    // elliptical radius (10.1 x 7.8) exceeds 1, scaled by 8.5. The nearer of the two, over 3, sets
    // how much wave shows.
    const double rect = std::hypot(qx, qz);
    const double e = std::sqrt((x / 10.1) * (x / 10.1) + (z / 7.8) * (z / 7.8));
    const double ell = std::max(0.0, e - 1) * 8.5;
    const double w = smooth(std::min(rect, ell) / 3.0);
    const double waves = 0.11 * (0.6 * std::sin(0.21 * x + 0.4) * std::sin(0.17 * z) + 0.4 * std::sin(0.09 * x - 0.13 * z + 1.1));
    double h = kFightY + w * (waves - kFightY);
    // Inside the ellipse the waves are clipped to the floor height. At (0, 0), e is 0, so h
    // becomes kFightY.
    if (e <= 1) h = std::min(h, kFightY);
    const double d = z - shoreline(x);
    // d is the distance inland from the shoreline. Over about 3.8 units the height blends toward
    // -0.88, the sea's level.
    h = lerp(-0.88, h, smooth(d / 3.8));
    return std::max(h, headland(x, z) - 1.2);
}

void buildAegean(Stage& s) {
    // Every random draw below follows one fixed sequence from this seed, so reordering any block
    // moves every later rock, tree and house.
    Lcg r(kSeedAegean);
    Batches b;

    // 1. The ground: 160 x 64 cells from the shore to z 34, rows closer near the water.
    paramGrid(b.at("meadow ground", "#ffffff", 6, 1, 0, kTexField, false), 160, 64, [](double u, double v) {
        // z runs from the shoreline to 34 as v^1.5. At v = 0.5 a row is only about 35% of the way
        // inland, so rows crowd near the water.
        const double x = -72 + 144 * u;
        const double zs = shoreline(x);
        const double z = zs + (34 - zs) * std::pow(v, 1.5);
        return Vec3{x, meadowHeight(x, z), z};
    }, 6.0);

    // 2. Sand along the shore, the worn lane, tufts, flowers and rocks.
    paramGrid(b.at("shore sand", "#c5b883", 6, 1, 0, kTexSand, false), 160, 2, [](double u, double v) {
        const double x = -72 + 144 * u;
        // The strip spans 0.4 seaward of the shore to 1.8 inland. It is lifted 0.012 so it draws
        // above the ground grid it overlaps.
        const double z = shoreline(x) - 0.4 + 2.2 * v;
        return Vec3{x, meadowHeight(x, z) + 0.012, z};
    }, 5.0);
    // A faint ring of 10.2 x 7.7 just outside the fight ellipse.
    ellipseRing(b.at("worn lane", "#a6a775", 0, 0.24f, 0, kTexNone, false), 10.2, 7.7, 0.9, -0.006);

    Builder& grass = b.at("grass tufts", "#8b9a59", 7, 1, 0, kTexNone, false);
    int inOval = 0;
    // Integer arithmetic: 3650 · 15 / 1000 = 54 tufts may stand inside the oval.
    const int allowedInOval = 3650 * 15 / 1000;
    for (int k = 0; k < 3650; ++k) {
        double x, z;
        // Points outside the 10.4 x 7.9 oval are kept at once. A point inside is kept only with a
        // 0.12 chance, and only while fewer than 54 are in; otherwise it is redrawn.
        for (;;) {
            x = r.range(-36, 36);
            z = r.range(shoreline(x) + 1.4, 30);
            const bool inside = (x / 10.4) * (x / 10.4) + (z / 7.9) * (z / 7.9) < 1;
            if (!inside) break;
            if (inOval < allowedInOval && r.next() < 0.12) {
                ++inOval;
                break;
            }
        }
        // This repeats the oval test, so it is true only for tufts admitted inside. Their cap of
        // 0.17 can bite only when z > 3, where heights reach 0.18.
        const bool stray = (x / 10.4) * (x / 10.4) + (z / 7.9) * (z / 7.9) < 1;
        double h = r.range(0.06, z > 3 ? 0.18 : 0.13);
        if (stray) h = std::min(h, 0.17);
        tuft(grass, r, x, meadowHeight(x, z), z, h);
    }
    s.counts["tufts"] = 3650;
    // Records how many were actually admitted, at most 54.
    s.counts["tufts in the fight oval"] = inOval;

    Builder& stalks = b.at("flower stalks", "#6d8a45", 7, 1, 0, kTexNone, false);
    Builder& daisies = b.at("daisies", "#f3f0e2", 0, 1, 0.15f, kTexNone, false);
    Builder& poppies = b.at("poppies", "#c23a2a", 0, 1, 0.1f, kTexNone, false);
    // Flowers stay outside a wider 11.5 x 9 oval. Even k gets a daisy head of radius 0.034 and odd
    // k a poppy of 0.04. The head sits on the tip of a stalk tuft of the same height h.
    for (int k = 0; k < 440; ++k) {
        double x, z;
        do {
            x = r.range(-34, 34);
            z = r.range(shoreline(x) + 2, 28);
        } while ((x / 11.5) * (x / 11.5) + (z / 9) * (z / 9) < 1);
        const double y = meadowHeight(x, z), h = r.range(0.16, 0.3);
        tuft(stalks, r, x, y, z, h);
        (k % 2 ? poppies : daisies).sphere({x, y + h, z}, k % 2 ? 0.04 : 0.034, 6, 3, {1, 0.45, 1});
    }

    Builder& rocks = b.at("rocks", "#b8b29a", 1);
    for (int k = 0; k < 48; ++k) {
        // Rocks alternate sides with |x| from 11.5 to 36. They are squashed spheres sunk 0.04 into
        // the ground.
        const double side = k % 2 ? 1 : -1;
        const double x = side * r.range(11.5, 36), z = r.range(-6, 24);
        const double sx = r.range(0.25, 0.8), sy = r.range(0.12, 0.32), sz = r.range(0.25, 0.7);
        rocks.sphere({x, meadowHeight(x, z) - 0.04, z}, 1, 8, 5, {sx, sy, sz});
    }
    s.counts["rocks"] = 48;

    // 3. The sea, the breathing foam and the islands.
    paramGrid(b.at("sea", "#277d92", 5, 1, 0, kTexNone, false), 64, 48, [](double u, double v) {
        // Flat water at -0.88, the level the meadow blends to, reaching from z -10.6 out to
        // -195.6.
        return Vec3{-190 + 380 * u, -0.88, -10.6 - 185 * v};
    }, 10.0);
    {
        // The foam is its own mesh rather than a batch because it is animated and needs its own
        // piece. At -0.862 it floats just over the sea, from 0.35 seaward of the shore to 0.25
        // inland.
        Builder foam;
        paramGrid(foam, 160, 1, [](double u, double v) {
            const double x = -72 + 144 * u;
            return Vec3{x, -0.862, shoreline(x) - 0.35 + 0.6 * v};
        }, 4.0);
        ArenaPiece p;
        p.name = "foam";
        p.mesh = foam.data();
        p.color = hex("#f2f6f0");
        p.alpha = 0.31f;
        p.emissive = 0.3f;
        p.cast = false;
        addAnimated(s, std::move(p), {Anim::Foam});
    }
    Builder& nearIslands = b.at("islands near", "#819c8e", 1, 1, 0.28f, kTexNone, false);
    Builder& farIslands = b.at("islands far", "#a7bcbc", 0, 1, 0.5f, kTexNone, false);
    // Near islands are sunk at -1.6 around z -70; the far row is sunk at -2.2 around z -105.
    for (const double x : {-120.0, -62.0, -8.0, 58.0, 118.0}) {
        const double rx = r.range(12, 24), ry = r.range(3, 7), rz = r.range(5, 9);
        nearIslands.sphere({x + r.range(-6, 6), -1.6, -70 + r.range(-3, 3)}, 1, 18, 8, {rx, ry, rz});
    }
    for (const double x : {-150.0, -88.0, -20.0, 40.0, 96.0, 150.0}) {
        const double rx = r.range(18, 34), ry = r.range(5, 11), rz = r.range(6, 10);
        farIslands.sphere({x + r.range(-8, 8), -2.2, -105 + r.range(-4, 4)}, 1, 18, 8, {rx, ry, rz});
    }

    // 4. Olives, the headland and its village, cypresses, mountains and clouds.
    for (int k = 0; k < 16; ++k) {
        double x;
        do x = r.range(-62, 62);
        while (std::fabs(x) < 17);
        const double z = shoreline(x) + 2.3 + r.range(0.4, 4.5);
        olive(b, r, {x, meadowHeight(x, z), z}, r.range(0.8, 1.15));
    }
    for (int k = 0; k < 18; ++k) {
        double x, z;
        do {
            x = r.range(-60, 60);
            z = r.range(12, 32);
        } while (std::fabs(x) < 15);
        olive(b, r, {x, meadowHeight(x, z), z}, r.range(0.9, 1.3));
    }
    s.counts["olives"] = 34;

    paramGrid(b.at("headland", "#9d927c", 1), 36, 30, [](double u, double v) {
        // The grid covers x -78..-38 and z -32..-2 around the bump's centre, with a 0.35 ripple on
        // top.
        const double x = -78 + 40 * u, z = -32 + 30 * v;
        return Vec3{x, headland(x, z) - 1.2 + 0.35 * std::sin(1.3 * x) * std::sin(1.1 * z), z};
    }, 4.0);
    for (int k = 0; k < 12; ++k) {
        const double x = r.range(-63, -52), z = r.range(-19, -11);
        const double w = r.range(1.8, 3.2), d = r.range(1.8, 3), h = r.range(1.6, 2.6);
        const double y = headland(x, z) - 1.2;
        const double yaw = r.range(-0.3, 0.3);
        // The wall box spans y - 0.6 to y + h, so its foot sinks into the slope and its top meets
        // the roof set at y + h.
        b.at("village walls", "#ece6d6", 1).box({x, y + h / 2 - 0.3, z}, {w, h + 0.6, d}, {0, yaw, 0});
        pyramid(b.at("village roofs", "#b4603e", 0), {x, y + h, z}, std::max(w, d) * 1.08, 0.9, yaw);
    }
    s.counts["village houses"] = 12;

    for (int k = 0; k < 10; ++k) {
        // Two rows of ten: at z 17 from x 18 to 39.6 in steps of 2.4, and at z 21 from x -18 to
        // -40.5 in steps of 2.5.
        cypress(b, r, {18 + 2.4 * k, meadowHeight(18 + 2.4 * k, 17), 17}, r.range(4.5, 6.5));
        cypress(b, r, {-18 - 2.5 * k, meadowHeight(-18 - 2.5 * k, 21), 21}, r.range(4.5, 6.5));
    }
    // Inland mountains behind the camera side: a ridge line with its peaks, hazy with distance.
    const double p1 = r.range(0, 6.3), p2 = r.range(0, 6.3), p3 = r.range(0, 6.3);
    // Each column rises as sin²(π·min(1, 1.25v)). The peak is at v = 0.4 and falls to the -3 base
    // by v = 0.8, where it stays. The crest ranges from 22 - 9 - 6 = 7 up to 22 + 9 + 6 + 3.5 =
    // 40.5.
    paramGrid(b.at("mountains", "#8d9b8c", 0, 1, 0.32f, kTexNone, false), 96, 8, [&](double u, double v) {
        const double x = -175 + 350 * u;
        const double crest = 22 + 9 * std::sin(0.045 * x + p1) + 6 * std::sin(0.11 * x + p2) + 3.5 * std::fabs(std::sin(0.23 * x + p3));
        const double z = 78 + 62 * v + 6 * std::sin(0.02 * x + p2);
        const double profile = std::sin(kPi * std::min(1.0, v * 1.25));
        return Vec3{x, -3 + (crest + 3) * profile * profile, z};
    }, 12.0);
    clouds(b, r, "#f6f5f0", 14, -150, 60);

    // 5. The five galleys.
    for (const Galley& g : {Galley{-13, -30, 0.90, 0.30, 1, 0}, Galley{18, -48, 0.86, 0.23, -1, 2.1},
                            Galley{-31, -72, 0.80, 0.20, 1, 4.5}, Galley{44, -92, 0.70, 0.17, -1, 1.3},
                            Galley{-54, -112, 0.62, 0.15, 1, 3.7}})
        addGalley(s, g);

    // Batched pieces enter the stage only here, so they follow the foam and galley pieces added
    // directly above.
    b.flushInto(s);
}

}  // namespace zorv::stages
