// Plato's cave: the floor with rubble and the ascent, the shadow wall, the vault and the mouth
// with its shaft of daylight, the parapet, the ledges with the chained prisoners, and the fire.
#include <algorithm>
#include <cmath>

#include "stages/scenery.h"
#include "stages/stage_parts.h"

namespace zorv::stages {
namespace {

// Each sine term has amplitude 0.25 around a base of 0.5, so the result always lies in [0, 1].
// Callers rely on that range to bound the floor's side rise, the vault's bumps and the ascent.
double rockNoise(double x, double z) {
    return 0.5 + 0.25 * std::sin(1.7 * x + 0.6 * std::sin(1.3 * z)) + 0.25 * std::sin(2.3 * z - 0.9 * x);
}

// The vault's cross-section: inside when true.
bool insideVault(double x, double y) { return (x / 15.4) * (x / 15.4) + ((y + 0.5) / 11.1) * ((y + 0.5) / 11.1) <= 1 && y >= -0.5; }

// Wraps one Builder's mesh data as a named ArenaPiece with its parsed colour, kind and shadow
// flag. `cast` defaults to true, and the flame puffs, the glow and the daylight shaft pass false.
ArenaPiece piece(const char* name, Builder& b, std::string_view colour, int kind, bool cast = true) {
    ArenaPiece p;
    p.name = name;
    p.mesh = b.data();
    p.color = hex(colour);
    p.kind = kind;
    p.cast = cast;
    return p;
}

// A prisoner seated on the ledge, facing the wall (-z), with a neck iron and a chain to the rock.
void prisoner(Builder& body, Builder& irons, double x, double z, double side) {
    // Every body part is placed relative to this seat height. It sits within the 0.72–0.84 range
    // of the ledge block heights built in buildCave.
    const double seat = 0.82;
    body.box({x, seat + 0.08, z + 0.05}, {0.36, 0.16, 0.3});
    body.box({x, seat + 0.42, z + 0.02}, {0.36, 0.56, 0.24}, {-0.12, 0, 0});
    body.sphere({x, seat + 0.86, z - 0.06}, 0.12, 8, 6);
    // The legs are mirrored at ±0.09. The thigh runs toward -z and the shin drops toward z-0.85,
    // so the figure faces the shadow wall. The third beam is the arm, hanging from the shoulder at
    // ±0.2 down toward the lap.
    for (const double lx : {-0.09, 0.09}) {
        beam(body, {x + lx, seat + 0.1, z - 0.05}, {x + lx, seat + 0.14, z - 0.45}, 0.13, 0.13);
        beam(body, {x + lx, seat + 0.14, z - 0.45}, {x + lx, seat + 0.06, z - 0.85}, 0.11, 0.11);
        beam(body, {x + lx * 2.2, seat + 0.62, z - 0.02}, {x + lx * 1.2, seat + 0.3, z - 0.3}, 0.09, 0.09);
    }
    irons.torus({x, seat + 0.7, z - 0.04}, 0.1, 0.025, 12, 5);
    const Vec3 neck{x + side * 0.1, seat + 0.7, z - 0.02};
    // The anchor is at side·14.2, outside the ledge and toward the side wall. For side = -1 the
    // chain ends at x = -14.2, 0.2 behind the prisoner's z.
    const Vec3 rock{side * 14.2, 1.9, z + 0.2};
    // The midpoint is dropped 0.35 below the straight chord, so the two straight beams read as a
    // sagging chain.
    const Vec3 mid{(neck.x + rock.x) / 2, (neck.y + rock.y) / 2 - 0.35, (neck.z + rock.z) / 2};
    beam(irons, neck, mid, 0.03, 0.03);
    beam(irons, mid, rock, 0.03, 0.03);
}

}  // namespace

double caveHeight(double x, double z) {
    // Since rockNoise is in [0,1], the side term's scale runs from 0.45 to 0.95. It is driven by
    // how far |x| is past 10.4, over a 4-unit span.
    const double side = smooth((std::fabs(x) - 10.4) / 4.0) * (0.45 + 0.5 * rockNoise(x, z));
    // The ascent toward the mouth is driven by z past 14 over 10 units. Its scale is 4.4 ± 0.25,
    // because rockNoise(z,x) − 0.5 lies in [−0.5, 0.5].
    const double ascent = smooth((z - 14) / 10.0) * (4.4 + 0.5 * (rockNoise(z, x) - 0.5));
    // The maximum with 0 keeps the floor at or above y = 0 everywhere, so side rubble and the
    // ascent only ever raise it.
    return std::max({0.0, side, ascent});
}

void buildCave(Stage& s) {
    // Every r.range and r.next below draws in a fixed order. Adding, removing or moving a draw
    // shifts every later random value in the stage.
    Lcg r(kSeedCave);
    Batches b;

    // 1. The floor, rubble toward the side walls.
    paramGrid(b.at("cave ground", "#8a7760", 6, 1, 0, kTexSand, false), 72, 74, [](double u, double v) {
        // Maps the unit grid onto x in [−18, 18] and z in [−12.2, 24.8]. That span reaches from
        // behind the shadow wall to past the mouth at z = 24.2.
        const double x = -18 + 36 * u, z = -12.2 + 37 * v;
        return Vec3{x, caveHeight(x, z), z};
    }, 5.0);
    Builder& rubble = b.at("rubble", "#6b5b49", 1);
    for (int k = 0; k < 70; ++k) {
        // Stones alternate sides by the parity of k, so each wall gets 35. The centre is raised
        // only 0.2·rad, leaving most of each squashed sphere sunk in the floor.
        const double side = k % 2 ? 1 : -1;
        const double x = side * r.range(12.9, 15.2), z = r.range(-10.5, 22);
        const double rad = r.range(0.15, 0.6);
        rubble.sphere({x, caveHeight(x, z) + rad * 0.2, z}, rad, 7, 4, {r.range(0.8, 1.4), r.range(0.5, 0.8), r.range(0.8, 1.3)});
    }

    // 2. The shadow wall, the vault, the mouth and its daylight.
    paramGrid(b.at("shadow wall", "#c7b598", 0, 1, 0, kTexNone, false), 34, 12, [](double u, double v) {
        const double x = -17 + 34 * u, y = 11.4 * v;
        // The wall curves back by 0.011·x², so at x = ±17 it sits near z = −14.08 against −10.9 at
        // the centre. The sine product adds a ripple of at most 0.03.
        return Vec3{x, y, -10.9 - 0.011 * x * x - 0.03 * std::sin(0.7 * x) * std::sin(0.9 * y)};
    }, 4.0, true);
    paramGrid(b.at("vault", "#54473b", 1, 1, 0, kTexNone, false), 40, 32, [](double u, double v) {
        const double z = -11.6 + 36.2 * u, a = kPi * v;
        // rockNoise in [0,1] makes bump range from 0.93 to 1. The vault surface therefore sits up
        // to 7% inside the smooth ellipse that insideVault tests.
        const double bump = 1 - 0.07 * rockNoise(3 * std::cos(a) + 0.7 * z, 2.1 * a + 0.3 * z);
        return Vec3{15.4 * std::cos(a) * bump, -0.5 + 11.1 * std::sin(a) * bump, z};
    }, 4.0, true);
    {
        // Asks for the batch with the same name, colour and settings as the vault grid, so the end
        // cap at the mouth shares the vault's look.
        Builder& mouth = b.at("vault", "#54473b", 1, 1, 0, kTexNone, false);
        // The loop runs k from 0 to rays inclusive, giving 49 columns; the last repeats the first
        // angle so the texture u coordinate can reach 1. Each column holds rings+1 = 5 vertices.
        const int rays = 48, rings = 4;
        const std::uint32_t start = mouth.vertexCount();
        for (int k = 0; k <= rays; ++k) {
            const double phi = 2 * kPi * k / rays;
            // Each ray leaves a 3.3 × 2.5 elliptical hole centred at y = 6.9. The scale t = 1 is
            // the hole's rim.
            const double dx = 3.3 * std::cos(phi), dy = 2.5 * std::sin(phi);
            // Bisection over t in [1, 12]: lo always stays inside the vault's outline and hi
            // outside it. After 40 halvings, lo is where the ray meets that outline. For phi = 0
            // the ray is (3.3t, 6.9), which is inside while (3.3t/15.4)² ≤ 1 − (7.4/11.1)². That
            // gives t ≈ 3.48, or x ≈ 11.5. Straight down, the y ≥ −0.5 floor stops the ray at t =
            // 2.96.
            double lo = 1, hi = 12;
            for (int it = 0; it < 40; ++it) {
                const double mid = (lo + hi) / 2;
                (insideVault(dx * mid, 6.9 + dy * mid) ? lo : hi) = mid;
            }
            for (int ring = 0; ring <= rings; ++ring) {
                // Spreads the 5 vertices evenly from the hole's rim (t = 1) to the vault outline
                // (t = lo). The normal faces −z, into the cave.
                const double t = 1 + (lo - 1) * ring / rings;
                mouth.vertex({dx * t, 6.9 + dy * t, 24.2}, {0, 0, -1}, {float(k) / rays, float(ring) / rings});
            }
        }
        const std::uint32_t col = rings + 1;
        for (int k = 0; k < rays; ++k)
            for (int ring = 0; ring < rings; ++ring) {
                // Vertex a is ray k, ring `ring`. The quad joins it to the next ring and to the
                // same two rings on ray k+1, which sit col = 5 indices later. With k = 2 and ring
                // = 1 that is start+11, 12, 17, 16.
                const std::uint32_t a = start + k * col + ring;
                mouth.quad(a, a + 1, a + col + 1, a + col);
            }
    }
    // Records the centre height of the mouth's hole used by the ring above.
    s.counts["mouth opening height"] = 6.9;

    // 3. The parapet; 4. the ledges and prisoners (each fades as a group).
    Builder parapet;
    // The base slab spans x ∈ [−10.8, 10.8] at z = 9.55, and each course of blocks sits 0.24
    // higher.
    parapet.box({0, 0.12, 9.55}, {21.6, 0.24, 0.58});
    for (int course = 0; course < 4; ++course) {
        const double y = 0.24 + 0.24 * course;
        // Odd courses start 0.45 in, so their joints are staggered. Each block's random length is
        // clipped to end at 10.8. Slivers of 0.1 or less get no box but x still advances, so the
        // loop always ends.
        for (double x = -10.8 + (course % 2 ? 0.45 : 0); x < 10.8;) {
            const double len = std::min(10.8 - x, r.range(0.7, 1.2));
            // Shrinking the length by 0.03 leaves a visible joint. The depth and z jitter make the
            // face uneven.
            if (len > 0.1) parapet.box({x + len / 2, y + 0.115, 9.55 + r.range(-0.015, 0.015)}, {len - 0.03, 0.23, 0.5 - 0.04 * r.next()});
            x += len;
        }
    }
    s.counts["parapet courses"] = 4;
    // The parapet is kept out of the batches as its own piece so that it can fade alone with
    // FadeParapet.
    addAnimated(s, piece("parapet", parapet, "#8c7b65", 1), {Anim::FadeParapet});
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
        const double side = sideIndex == 0 ? -1 : 1;
        Builder ledge, bodies, irons;
        // Twelve blocks start every 1.5 from z = −9.5. Each is 1.55 long and centred at z + 0.75,
        // so neighbours overlap by 0.05 and there are no gaps.
        for (double z = -9.5; z < 8.5; z += 1.5) {
            const double h = r.range(0.72, 0.84);
            ledge.box({side * 11.6, h / 2, z + 0.75}, {2.6, h, 1.55});
        }
        // Six prisoners sit at z = −6.8 to 6.2 in steps of 2.6. The x of 11.35 puts them on their
        // side's ledge.
        for (int k = 0; k < 6; ++k) prisoner(bodies, irons, side * 11.35, -6.8 + 2.6 * k, side);
        // Ledge, bodies and chains on one side share one fade, so each side disappears as a group.
        const Anim fade = sideIndex == 0 ? Anim::FadeLeft : Anim::FadeRight;
        addAnimated(s, piece(sideIndex == 0 ? "ledge left" : "ledge right", ledge, "#5e5044", 1), {fade});
        addAnimated(s, piece(sideIndex == 0 ? "prisoners left" : "prisoners right", bodies, "#3f352c", 0), {fade});
        addAnimated(s, piece(sideIndex == 0 ? "chains left" : "chains right", irons, "#2a2521", 4), {fade});
    }
    s.counts["prisoners a side"] = 6;

    // 5. The fire: hearth, logs, embers, flame puffs and the glow.
    Builder& hearth = b.at("hearth", "#5e5246", 1);
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * kPi * k / 12;
        // Twelve stones sit at radius 0.8 around the fire centre (0, 12.9). Each is yawed by −a to
        // follow the circle, with a random extra height of up to 0.06.
        hearth.box({0.8 * std::cos(a), 0.1, 12.9 + 0.8 * std::sin(a)}, {0.34, 0.2 + 0.06 * r.next(), 0.26}, {0, -a, 0});
    }
    Builder& logs = b.at("logs", "#4a3526", 9);
    for (int k = 0; k < 4; ++k) {
        const double a = kPi * k / 4 + 0.2;
        // Four logs are spaced 45° apart, starting at 0.2 rad. They are tipped to nearly
        // horizontal and alternate between two heights so they cross rather than intersect.
        logs.cylinder({0, 0.1 + 0.05 * (k % 2), 12.9}, 0.07, 0.08, 1.15, 8, {kPi / 2 - 0.12, a, 0});
    }
    Builder& embers = b.at("embers", "#ff6a1f", 0, 1, 1, kTexNone, false);
    for (int k = 0; k < 22; ++k) {
        // Embers are scattered uniformly in angle and in distance up to 0.55 from the fire centre.
        const double a = r.next() * 2 * kPi, d = r.range(0, 0.55);
        embers.sphere({d * std::cos(a), 0.05, 12.9 + d * std::sin(a)}, r.range(0.04, 0.08), 6, 3, {1, 0.6, 1});
    }
    // The batched static geometry goes into s here. Everything after this is added as separate
    // pieces with its own settings.
    b.flushInto(s);
    for (int k = 0; k < 13; ++k) {
        Builder puff;
        puff.sphere({0, 0, 0}, 1, 10, 7);
        // The first four puffs are pale, the next four orange and the last five red. Passing k to
        // CavePuff lets each puff animate differently.
        ArenaPiece p = piece("flame puff", puff, k < 4 ? "#fff1b8" : (k < 8 ? "#ffb347" : "#ff6a2a"), 0, false);
        p.alpha = 0.7f;
        p.additive = true;
        p.emissive = 1;
        p.model = M::translate(0, 0.5, 12.9);
        addAnimated(s, std::move(p), {Anim::CavePuff, k});
    }
    s.counts["flame puffs"] = 13;
    {
        Builder glow;
        glow.sphere({0, 0, 0}, 1, 14, 9);
        ArenaPiece p = piece("fire glow", glow, "#ff9a4a", 0, false);
        p.alpha = 0.06f;
        p.additive = true;
        p.emissive = 1;
        addAnimated(s, std::move(p), {Anim::CaveGlow});
        Builder shaft;
        // A wide, very faint additive beam runs from near the top of the mouth (z = 24.2) down to
        // the floor at z = 15.5.
        beam(shaft, {0, 7.2, 24.2}, {0, 1.2, 15.5}, 5.2, 4.0);
        ArenaPiece d = piece("daylight shaft", shaft, "#ffe7b0", 0, false);
        d.alpha = 0.014f;
        d.additive = true;
        d.emissive = 1;
        s.pieces.push_back(std::move(d));
        // The default anim entry is pushed alongside the shaft, keeping s.anims in step with
        // s.pieces for a piece that has no animation.
        s.anims.push_back({});
    }
}

}  // namespace zorv::stages
