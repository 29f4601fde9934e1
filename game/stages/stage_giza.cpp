// The Giza plateau: dunes round a flat fighting ellipse, the ring of blocks and standing stones,
// the pyramids and the sphinx on its plinth, rings of dunes, a palm-fringed pool and the sun.
#include <cmath>

#include "stages/scenery.h"
#include "stages/stage_parts.h"

namespace zorv::stages {
namespace {

// Sand level inside the fighting ellipse, a few millimetres below zero. The packed oval disc at
// -0.004 is laid just above it.
constexpr double kSandY = -0.006;

// Normalised elliptical distance from the pool centre (16, 17), with half-axes 5.2 and 3.4, the
// same as the pool disc built below. It is 1 on the rim, so (21.2, 17) gives 1.
double poolDistance(double x, double z) { return std::hypot((x - 16) / 5.2, (z - 17) / 3.4); }

}  // namespace

// Returns flat kSandY inside the 12.2 by 9.6 ellipse. Outside it, dunes and a northward rise are
// blended in with distance, minus a basin at the pool. Every placement in buildGiza reads this
// height so objects stand on the terrain.
double gizaHeight(double x, double z) {
    const double e = std::hypot(x / 12.2, z / 9.6);
    if (e <= 1) return kSandY;
    // The ramp's argument is 0 at the ellipse edge and reaches 1 at e = 2.4.
    const double blend = smooth((e - 1) / 1.4);
    // Each 0.5 + 0.5 sin factor lies in 0..1, so the first term spans 0..1.3 m and the second
    // 0..0.5 m.
    double dunes = 1.3 * (0.5 + 0.5 * std::sin(0.045 * x + 0.8 * std::sin(0.03 * z))) * (0.5 + 0.5 * std::sin(0.06 * z + 0.5)) +
                   0.5 * (0.5 + 0.5 * std::sin(0.11 * x - 0.07 * z));
    // Zero for z >= -25. At z = -125 it is 100 x 0.035 = 3.5 m, so the pyramids near z -97..-134
    // stand on this slope.
    const double rise = std::max(0.0, -z - 25) * 0.035;
    const double dp = poolDistance(x, z);
    // Damps the dunes near the pool: the ramp's argument is 0 at dp 1.2 and 1 at dp 2.8.
    dunes *= smooth((dp - 1.2) / 1.6);
    // A basin 0.4 m deep whose ramp runs from dp 0.85 to 1.2, just past the pool rim at dp 1.
    // Points inside the fighting ellipse return earlier and are never lowered.
    const double basin = 0.4 * (1 - smooth((dp - 0.85) / 0.35));
    return kSandY + blend * (dunes + rise) - basin;
}

// Every random value comes from one generator seeded with kSeedGiza, so adding, removing or
// reordering any r.range call shifts every later placement. Geometry gathers in Batches until
// flushInto, and the sun halo is added after that as its own animated piece.
void buildGiza(Stage& s) {
    Lcg r(kSeedGiza);
    Batches b;

    // 1. The dune field over +-170 m.
    paramGrid(b.at("giza ground", "#ffffff", 6, 1, 0, kTexSand, false), 150, 150, [](double u, double v) {
        const double x = -170 + 340 * u, z = -170 + 340 * v;
        return Vec3{x, gizaHeight(x, z), z};
    }, 7.0);

    // 2. The packed oval, the ring of blocks and the standing stones.
    ellipseDisc(b.at("packed oval", "#a88c62", 0, 0.30f, 0, kTexNone, false), 0, 0, 10.4, 7.9, -0.004, 64);
    Builder& blocks = b.at("ring blocks", "#c8ad7d", 1);
    int placed = 0;
    for (int i = 0; i < 26; ++i) {
        const double a = 2 * kPi * i / 26;
        // Sizes are drawn before the skip below, so skipped slots still consume their draws and
        // the kept blocks keep the same sizes.
        const double w = r.range(0.8, 1.3), h = r.range(0.55, 1.0), d = r.range(0.65, 0.9);
        // atan2 of the ellipse tangent (-11.6 sin a, 9 cos a) turns each block along the ring,
        // jittered by up to 0.2 rad.
        const double yaw = -std::atan2(9.0 * std::cos(a), -11.6 * std::sin(a)) + r.range(-0.2, 0.2);
        const double tilt = r.range(-0.06, 0.06);
        // Skips i = 3, 10, 17 and 24, so 22 of the 26 blocks are placed.
        if (i >= 3 && (i - 3) % 7 == 0) continue;  // every seventh from the fourth is gone
        const double x = 11.6 * std::cos(a), z = 9.0 * std::sin(a);
        blocks.box({x, gizaHeight(x, z) + h / 2 - 0.06, z}, {w, h, d}, {tilt, yaw, tilt * 0.5});
        ++placed;
    }
    s.counts["ring blocks"] = placed;
    Builder& stones = b.at("standing stones", "#b89a6c", 1);
    int standing = 0;
    // One stone near each corner (±12.6, ±7.4), visited as (-,-), (-,+), (+,-), (+,+). This order
    // numbers the heights stored below.
    for (const double sx : {-1.0, 1.0}) {
        for (const double sz : {-1.0, 1.0}) {
            const double x = 12.6 * sx, z = 7.4 * sz, h = r.range(2.4, 3.2);
            const double yaw = r.range(-0.3, 0.3);
            const double y = gizaHeight(x, z) - 0.05;
            stones.box({x, y + h / 2, z}, {0.85, h, 0.7}, {0, yaw, 0});
            // The cap's centre sits 0.14 above the post top, half its 0.28 thickness, so it rests
            // on the post.
            stones.box({x, y + h + 0.14, z}, {1.2, 0.28, 0.95}, {0, yaw, 0});
            s.counts["standing stone " + std::to_string(++standing) + " height"] = h;
        }
    }
    s.counts["standing stones"] = standing;

    // 3. The pyramids.
    struct Pyramid { double base, height, x, z; };
    // Fields are base, height, x, z: three large pyramids and three 5.5 m ones in a row.
    const Pyramid pyramids[6] = {{66, 42, -36, -104}, {60, 39, 30, -134}, {32, 20, 74, -114},
                                 {5.5, 3.4, 76, -97}, {5.5, 3.4, 81, -102}, {5.5, 3.4, 86, -107}};
    Builder& py = b.at("pyramids", "#d9bf93", 1, 1, 0.10f, kTexNone, false);
    for (int k = 0; k < 6; ++k) {
        const Pyramid& p = pyramids[k];
        const double yaw = r.range(0.05, 0.1);
        // Large pyramids sink 1.5 m and small ones 0.3 m. The same amount is added to the height,
        // so the apex stays at ground plus the listed height recorded in counts.
        const double sink = p.base > 10 ? 1.5 : 0.3;
        pyramid(py, {p.x, gizaHeight(p.x, p.z) - sink, p.z}, p.base, p.height + sink, yaw);
        s.counts["pyramid " + std::to_string(k + 1) + " height"] = p.height;
    }
    s.counts["pyramids"] = 6;

    // 4. The sphinx on its plinth.
    const double plinthY = gizaHeight(-6, -76) - 0.3;
    b.at("sphinx plinth", "#c9ad7c", 1).box({-6, plinthY + 0.7, -76}, {19, 1.4, 50}, {0, 0.06, 0});
    {
        ArenaPiece p;
        p.name = "sphinx";
        p.external = "sphinx";
        p.texture = kTexSphinx;
        p.color = {1, 1, 1};
        p.kind = 0;
        // Stands in for the asset in tests: its bounding box.
        Builder box;
        // A bounding box with its base at y 0; the model matrix below scales it by 24.
        box.box({0, 0.51, 0.02}, {0.84, 1.02, 2.2});
        p.mesh = box.data();
        // Composed as translate x rotate x scale, turned 0.06 rad like the plinth.
        p.model = M::mul(M::translate(-6, plinthY + 1.4, -76), M::mul(M::ry(0.06), M::scale(24)));
        s.pieces.push_back(std::move(p));
        s.anims.push_back({});
    }

    // 5. Rings of dunes, the pool with its palms, the sun.
    const double radii[3] = {36, 64, 98};
    const char* shades[3] = {"#dcbf8f", "#e4cb9f", "#ecd9b6"};
    const float glow[3] = {0.14f, 0.26f, 0.38f};
    for (int ring = 0; ring < 3; ++ring) {
        Builder& dunes = b.at("dunes " + std::to_string(ring + 1), shades[ring], 0, 1, glow[ring], kTexNone, false);
        // 18, 26 and 34 dunes for rings of radius 36, 64 and 98.
        const int count = 18 + 8 * ring;
        for (int k = 0; k < count; ++k) {
            const double a = 2 * kPi * (k + r.range(-0.3, 0.3)) / count - kPi;
            // Angles from -2.15 to -0.8 rad have negative sine, which is the -z side where the
            // pyramids stand. A skipped dune has drawn only its angle, so later draws depend on
            // how many are skipped.
            if (a > -2.15 && a < -0.8) continue;  // the view of the pyramids stays open
            const double rad = radii[ring] * r.range(0.92, 1.08);
            const double x = rad * std::cos(a), z = rad * std::sin(a);
            const double len = rad * r.range(0.16, 0.26), h = (2 + 2.2 * ring) * r.range(0.7, 1.3), w = r.range(6, 11) + 3 * ring;
            Builder dune;
            dune.sphere({0, 0, 0}, 1, 14, 6, {len, h, w});
            dunes.append(dune, M::mul(M::translate(x, gizaHeight(x, z) - 0.4 * h, z), M::ry(-a)));
        }
    }
    s.counts["dune rings"] = 3;
    ellipseDisc(b.at("pool", "#2f7f93", 5, 1, 0, kTexNone, false), 16, 17, 5.2, 3.4, -0.12, 40);
    for (int k = 0; k < 7; ++k) {
        const double a = 2 * kPi * k / 7 + 0.3;
        // Seven palms on a 6.9 by 4.9 ellipse, outside the pool's 5.2 by 3.4 rim.
        const double x = 16 + 6.9 * std::cos(a), z = 17 + 4.9 * std::sin(a);
        palm(b, r, {x, gizaHeight(x, z) - 0.05, z}, r.range(5, 7.5));
    }
    s.counts["palms"] = 7;
    b.at("sun", "#fff1cf", 0, 1, 1, kTexNone, false).sphere({74, 58, -150}, 7, 18, 10);
    b.flushInto(s);
    {
        Builder halo;
        halo.sphere({0, 0, 0}, 1, 18, 10);
        ArenaPiece p;
        p.name = "sun halo";
        p.mesh = halo.data();
        p.color = hex("#ffe2a8");
        p.alpha = 0.2f;
        p.additive = true;
        p.emissive = 1;
        p.cast = false;
        // Same centre as the sun and scale 17 against its radius 7, so the translucent shell
        // encloses the sun.
        p.model = M::mul(M::translate(74, 58, -150), M::scale(17));
        addAnimated(s, std::move(p), {Anim::SunHalo});
    }
}

}  // namespace zorv::stages
