// The effects core: what each event adds, the surfaces, the particle physics, the signature
// windows, the guard aura, the ring filter, the pools and the separation from the simulation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "sim/events.h"
#include "sim/fight_game.h"
#include "sim/moves.h"
#include "sim/state.h"
#include "stages/effects.h"
#include "support/native/alloc_count.h"

namespace zorv::fx {
namespace {

// Component-wise tolerance of 1e-3, loose enough to match colours rounded through hex strings
// against palette values.
bool near(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3 && std::fabs(a.z - b.z) < 1e-3;
}

// A game in the fight phase on `stage`, fighters 2 m apart facing each other.
FightGame fightGame(const char* stage = "aegean", int c0 = 0, int c1 = 1) {
    // The event callback ignores every event; tests feed Effects by hand instead.
    FightGame game([](const GameEvent&) {}, 7);
    game.cinematics = false;
    // The first number of each pair is the character, so c0 and c1 pick fighters 0 and 1.
    game.start("training", {{{static_cast<double>(c0), 0}, {static_cast<double>(c1), 1}}});
    game.finishIntro();
    // Stage, phase and positions are set after start and finishIntro, overriding whatever those
    // chose.
    game.stage = stage;
    game.phase = "fight";
    // Yaw π/2 and -π/2 face the fighters along x toward each other; fighter 0 faces +x.
    game.fighters[0].x = -1, game.fighters[0].z = 0, game.fighters[0].yaw = 3.14159265 / 2;
    game.fighters[1].x = 1, game.fighters[1].z = 0, game.fighters[1].yaw = -3.14159265 / 2;
    return game;
}

// Puts fighter i into move `key` at attack frame `frame`.
void attacking(FightGame& game, int i, const char* key, double frame) {
    Fighter& f = game.fighters[i];
    Move m;
    // An ASSERT inside a void helper only returns from the helper, so the calling test keeps
    // running with the fighter unchanged.
    ASSERT_TRUE(makeMove(key, f, m)) << key;
    f.attack.set(m);
    f.state = "attack";
    f.attackFrame = frame;
}

// Tallies the particles added from an index on. Each Lo starts high and each Hi low, so the first
// particle sets both.
struct Added {
    std::size_t count = 0;
    std::map<std::string, int> colours;
    double lifeLo = 1e9, lifeHi = -1e9, sizeLo = 1e9, sizeHi = -1e9, maxLo = 1e9, maxHi = -1e9;
    Vec3 first{};
};

Added added(const Effects& fx, std::size_t from) {
    Added a;
    for (std::size_t i = from; i < fx.items().size(); ++i) {
        const Particle& p = fx.items()[i];
        if (a.count == 0) a.first = {p.x, p.y, p.z};
        ++a.count;
        // Eight bytes fit "#rrggbb" plus the terminator. Channels are rounded to 0..255 so they
        // match the rows' hex strings.
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(p.color.x * 255)),
                      static_cast<int>(std::lround(p.color.y * 255)), static_cast<int>(std::lround(p.color.z * 255)));
        ++a.colours[text];
        a.lifeLo = std::min(a.lifeLo, p.life), a.lifeHi = std::max(a.lifeHi, p.life);
        a.sizeLo = std::min(a.sizeLo, p.size), a.sizeHi = std::max(a.sizeHi, p.size);
        a.maxLo = std::min(a.maxLo, p.max), a.maxHi = std::max(a.maxHi, p.max);
    }
    return a;
}

// --------------------------------------------------------------------------------------------
// Events

TEST(EffectsEvents, EachEventAddsItsParticlesShakeAndFlash) {
    // A max of -1 skips the lifetime-cap check, and a count of 0 skips every range check.
    struct Row {
        const char* name;
        GameEvent event;
        std::size_t count;
        std::vector<const char*> colours;
        double lifeLo, lifeHi, max, sizeLo, sizeHi;
        double shake, flash;
    };
    const std::vector<Row> rows = {
        {"land", GameEvent("land").number("x", 0.5).number("z", -0.2), 9, {"#b7a689"}, 0.24, 0.37, 0.4, 0.018, 0.018, 0, 0},
        {"throwImpact", GameEvent("throwImpact").number("x", 0.5).number("z", -0.2), 9, {"#b7a689"}, 0.24, 0.37, 0.4,
         0.018, 0.018, 0, 0},
        {"dash", GameEvent("dash").number("x", 0.5).number("z", -0.2), 5, {"#c7b99a"}, 0.18, 0.30, 0.3, 0.012, 0.021, 0, 0},
        {"step", GameEvent("step").number("x", 0.5).number("z", -0.2), 2, {"#c7b99a"}, 0.18, 0.30, 0.3, 0.012, 0.021, 0, 0},
        // A rank-2 kick: 16 burst sparks and 4 forward ones, the landed hit's flash and shake.
        {"hit kick", GameEvent("hit").number("x", 0.5).number("y", 1.2).number("z", -0.2).number("rank", 2)
                         .text("kind", "kick").number("dx", 1).number("dz", 0),
         20, {"#ffe0a0", "#f8c371", "#fff4d8", "#ffc978"}, 0.10, 0.46, -1, 0.012, 0.043, 0.045, 0.06},
        // A rank-4 counter-hit punch of fire: 20 + 14 sparks, the counter colour forward.
        {"hit punch", GameEvent("hit").number("x", 0.5).number("y", 1.2).number("z", -0.2).number("rank", 4)
                          .text("kind", "punch").text("element", "fire").flag("counter", true).number("dx", 0).number("dz", 1),
         34, {"#ff8a2a", "#ff9a4a", "#ffd36a"}, 0.10, 0.46, -1, 0.012, 0.043, 0.065, 0.16},
        {"hit rank 5 no direction", GameEvent("hit").number("x", 0).number("y", 1).number("z", 0).number("rank", 5), 22,
         {"#ffe0a0", "#f8c371"}, 0.28, 0.46, 0.46, 0.027, 0.043, 0.075, 0.30},
        {"projectileHit", GameEvent("projectileHit").number("x", 0).number("y", 1).number("z", 0).text("element", "water"),
         18, {"#7fd2ff", "#8fdcff"}, 0.28, 0.46, 0.46, 0.027, 0.043, 0.055, 0},
        {"block", GameEvent("block").number("x", 0).number("y", 1).number("z", 0), 9, {"#a0daff", "#7abdeb"}, 0.20, 0.20,
         0.46, 0.022, 0.022, 0.023, 0},
        {"clash", GameEvent("clash").number("x", 0).number("y", 1).number("z", 0), 18, {"#ffe0a0", "#f8c371"}, 0.28, 0.46,
         0.46, 0.027, 0.043, 0.055, 0},
        {"super", GameEvent("super").number("fighter", 0), 0, {}, 0, 0, 0, 0, 0, 0.035, 0.45},
        {"ko", GameEvent("ko").number("winner", 0), 0, {}, 0, 0, 0, 0, 0, 0.105, 0.42},
        {"parry", GameEvent("parry").number("x", 0).number("y", 1.3).number("z", 0), 26, {"#ffe7a3", "#ffffff"}, 0.25,
         0.45, 0.45, 0.014, 0.026, 0, 0},
    };
    // A fresh Effects per row with no game, so only the event's own fields drive the particles.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Effects fx;
        fx.event(row.event, nullptr);
        const Added a = added(fx, 0);
        EXPECT_EQ(a.count, row.count);
        int known = 0;
        // Sums the particles whose colour is in the row's list. It must equal the total, so no
        // particle wears an unlisted colour.
        for (const char* c : row.colours) known += a.colours.count(c) ? a.colours.at(c) : 0;
        EXPECT_EQ(static_cast<std::size_t>(known), a.count) << "a colour outside the row's";
        if (row.count) {
            EXPECT_GE(a.lifeLo, row.lifeLo - 1e-9);
            EXPECT_LE(a.lifeHi, row.lifeHi + 1e-9);
            if (row.max > 0) {
                // Every particle in the row must share the same lifetime cap.
                EXPECT_DOUBLE_EQ(a.maxLo, row.max);
                EXPECT_DOUBLE_EQ(a.maxHi, row.max);
            }
            EXPECT_GE(a.sizeLo, row.sizeLo - 1e-9);
            EXPECT_LE(a.sizeHi, row.sizeHi + 1e-9);
        }
        // Shake and flash are read straight after the event, before any update decays them.
        EXPECT_NEAR(fx.shake, row.shake, 1e-9);
        EXPECT_NEAR(fx.flash, row.flash, 1e-9);
    }
}

TEST(EffectsEvents, StartPointsAndForwardSparksFollowTheEvent) {
    Effects fx;
    // A landing at (2, -1) should scatter within ±0.12 in x and ±0.10 in z at a fixed height of
    // 0.035.
    fx.event(GameEvent("land").number("x", 2).number("z", -1), nullptr);
    for (std::size_t i = 0; i < fx.items().size(); ++i) {
        const Particle& p = fx.items()[i];
        EXPECT_LE(std::fabs(p.x - 2), 0.12);
        EXPECT_LE(std::fabs(p.z + 1), 0.10);
        EXPECT_DOUBLE_EQ(p.y, 0.035);
        EXPECT_LE(std::fabs(p.vx), 0.85);
        EXPECT_GE(p.vy, 0.2);
    }
    Effects hit;
    // The direction (0, -2) is normalised, which the (0, -1) travel below relies on.
    hit.event(GameEvent("hit").number("x", 0).number("y", 1).number("z", 3).number("rank", 1).text("kind", "punch")
                  .number("dx", 0).number("dz", -2),
              nullptr);
    // 14 burst sparks start 5 cm in front of the contact depth; the 8 forward ones at the contact
    // and travel along (0, -1) at 4.2..7.9 m/s.
    int forward = 0;
    for (std::size_t i = 0; i < hit.items().size(); ++i) {
        const Particle& p = hit.items()[i];
        // Relies on the burst sparks being pushed before the forward ones.
        if (i < 14) {
            EXPECT_DOUBLE_EQ(p.z, 3.05);
            continue;
        }
        ++forward;
        EXPECT_DOUBLE_EQ(p.z, 3);
        EXPECT_GE(-p.vz, 4.2);
        EXPECT_LE(-p.vz, 7.9 + 1e-9);
        EXPECT_LE(std::fabs(p.vx), 0.7 + 1e-9);
    }
    // A rank-1 punch adds 8 forward sparks, against 4 for the rank-2 kick and 14 for the rank-4
    // counter above.
    EXPECT_EQ(forward, 8);
}

// --------------------------------------------------------------------------------------------
// Surfaces

struct KindCount {
    int dust = 0, grain = 0, chip = 0, blade = 0, mote = 0;
    // A defaulted comparison, so whole counts can be compared in one step.
    bool operator==(const KindCount&) const = default;
};
KindCount kinds(const Effects& fx) {
    KindCount k;
    for (std::size_t i = 0; i < fx.surface().size(); ++i) {
        switch (fx.surface()[i].kind) {
            case SurfaceKind::Dust: ++k.dust; break;
            case SurfaceKind::Grain: ++k.grain; break;
            case SurfaceKind::Chip: ++k.chip; break;
            case SurfaceKind::Blade: ++k.blade; break;
            case SurfaceKind::Mote: ++k.mote; break;
        }
    }
    return k;
}

// kick(stage, x, z, strength) at (1, 2). The expected counts are in the order dust, grain, chip,
// blade, mote.
TEST(EffectsSurface, KickCountsByStageAndStrength) {
    struct Row {
        const char* stage;
        double k;
        KindCount want;
    };
    const Row rows[] = {
        {"aegean", 3, {6, 0, 10, 20, 9}},     // the meadow's slam (10 clods)
        {"aegean", 0.32, {1, 0, 0, 4, 1}},    // a footstep: no clods below 0.8
        {"giza", 2, {12, 17, 0, 0, 0}},
        {"cave", 2, {12, 17, 0, 0, 0}},
        {"ephesus", 0.59, {3, 0, 0, 0, 0}},   // chips only from 0.6
        {"ephesus", 0.6, {3, 0, 5, 0, 0}},
        {"alexandria", 2, {12, 17, 0, 0, 0}},  // limestone grit on the quay
        {"colosseum", 1, {7, 7, 0, 0, 0}},     // the arena's sand
        {"nowhere", 3, {6, 0, 10, 20, 9}},     // unknown stages are grass
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.stage) + " k " + std::to_string(row.k));
        Effects fx;
        fx.kick(row.stage, 1, 2, row.k);
        const KindCount got = kinds(fx);
        EXPECT_EQ(got.dust, row.want.dust);
        EXPECT_EQ(got.grain, row.want.grain);
        EXPECT_EQ(got.chip, row.want.chip);
        EXPECT_EQ(got.blade, row.want.blade);
        EXPECT_EQ(got.mote, row.want.mote);
        // Every particle wears its stage's palette for its kind.
        const SurfaceStyle& s = surfaceOf(row.stage);
        for (std::size_t i = 0; i < fx.surface().size(); ++i) {
            const SurfaceParticle& p = fx.surface()[i];
            bool found = false;
            auto in = [&](const auto& list) { for (const Vec3& c : list) found = found || near(c, p.color); };
            if (p.kind == SurfaceKind::Dust) in(s.dust);
            else if (p.kind == SurfaceKind::Mote) in(s.motes);
            else if (p.kind == SurfaceKind::Chip && s.type == SurfaceType::Grass) in(s.clods);
            else in(s.bits);
            EXPECT_TRUE(found) << "particle " << i;
        }
    }
}

// Blade counts reveal the strength each event kicks with. For example, 4 blades for a step means 2
// + 6k ≈ 4, so k ≈ 1/3. The 15 of a knockdown landing gives k ≈ 2.2.
TEST(EffectsSurface, EventsKickWithTheirStrengthAndPlace) {
    // Meadow blades: round(2 + 6k) tells the strength.
    struct Row {
        const char* name;
        GameEvent event;
        const char* victimState;
        int blades;
        double x, z;   // where the kick is centred
        double dirX;   // sign of the spray along x (0: none)
    };
    const Row rows[] = {
        {"step", GameEvent("step").number("fighter", 0).number("x", -1).number("z", 0), "", 4, -1, 0, 0},
        {"dash", GameEvent("dash").number("fighter", 0).number("x", -1).number("z", 0), "", 6, -1, 0, 0},
        {"jump", GameEvent("jump").number("fighter", 0).number("x", -1).number("z", 0), "", 5, -1, 0, 0},
        {"land down", GameEvent("land").number("fighter", 1).number("x", 1).number("z", 0).text("state", "down"), "", 15, 1, 0, 0},
        {"land ko from record", GameEvent("land").number("fighter", 1).number("x", 1).number("z", 0), "ko", 15, 1, 0, 0},
        {"land light", GameEvent("land").number("fighter", 0).number("x", -1).number("z", 0).number("strength", 1), "", 5, -1, 0, 0},
        {"land no strength", GameEvent("land").number("fighter", 0).number("x", -1).number("z", 0), "", 6, -1, 0, 0},
        {"land hard", GameEvent("land").number("fighter", 0).number("x", -1).number("z", 0).number("strength", 9), "", 10, -1, 0, 0},
        {"getup roll", GameEvent("getup").number("fighter", 0).number("x", -1).number("z", 0).flag("roll", true), "", 9, -1, 0, 0},
        {"getup plain", GameEvent("getup").number("fighter", 0).number("x", -1).number("z", 0), "", 0, 0, 0, 0},
        {"throwImpact", GameEvent("throwImpact").number("x", 1).number("z", 0), "", 20, 1, 0, 0},
        {"groundBounce", GameEvent("groundBounce").number("fighter", 1).number("x", 1).number("z", 0), "", 16, 1, 0, 0},
        {"hit rank 3", GameEvent("hit").number("fighter", 1).number("attacker", 0).number("rank", 3), "", 7, 0.9, 0, 1},
        {"hit knockdown", GameEvent("hit").number("fighter", 1).number("attacker", 0).number("rank", 1).flag("down", true), "", 10, 0.9, 0, 1},
        {"hit rank 2", GameEvent("hit").number("fighter", 1).number("attacker", 0).number("rank", 2), "", 0, 0, 0, 0},
        {"block", GameEvent("block").number("fighter", 1), "", 5, 1, 0, 1},
        {"ko", GameEvent("ko").number("winner", 0), "", 11, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FightGame game = fightGame("aegean");
        // An empty victimState leaves fighter 1 alone; "ko" lets a landing without a state field
        // read it from the game.
        if (*row.victimState) game.fighters[1].state = row.victimState;
        Effects fx;
        // The game is passed so hits and blocks, which carry no position, are centred near the
        // victim at x 1.
        fx.event(row.event, &game);
        EXPECT_EQ(kinds(fx).blade, row.blades);
        // Rows expecting no blades stop here, which also avoids dividing by zero.
        if (!row.blades) continue;
        double mx = 0, mz = 0, vx = 0;
        int n = 0;
        for (std::size_t i = 0; i < fx.surface().size(); ++i) {
            const SurfaceParticle& p = fx.surface()[i];
            if (p.kind != SurfaceKind::Blade) continue;
            mx += p.x, mz += p.z, vx += p.vx, ++n;
        }
        // The tolerances sit just over the ±0.12 and ±0.10 scatter the land test measured.
        EXPECT_NEAR(mx / n, row.x, 0.121);
        EXPECT_NEAR(mz / n, row.z, 0.101);
        // A spray of 0.9 x 0.8 = 0.72 m/s (0.64 for a block) outweighs the random spread on average.
        if (row.dirX != 0) EXPECT_GT(vx / n * row.dirX, 0.3);
    }
    // Nothing is kicked in the menu phase.
    FightGame menu = fightGame("aegean");
    // The same throwImpact that kicked 20 blades above must add nothing outside the fight phase.
    menu.phase = "menu";
    Effects fx;
    fx.event(GameEvent("throwImpact").number("x", 1).number("z", 0), &menu);
    EXPECT_EQ(fx.surface().size(), 0u);
}

TEST(EffectsRecords, ModelOfIsTheRendererTrs) {
    // Position, rotation and scale triples, including the identity and non-uniform scales, must
    // give the same 16 entries within 1e-5.
    const Vec3 cases[][3] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                             {{1, -2, 3}, {0.3, -1.2, 2.5}, {0.5, 2, 0.1}},
                             {{-4, 0.5, 0}, {3.1, 0.7, -0.4}, {1, 1, 3}}};
    for (const auto& c : cases) {
        const Mat4 a = modelOf(c[0], c[1], c[2]), b = M::trs(c[0], c[1], c[2]);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[k], b[k], 1e-5) << k;
    }
}

// --------------------------------------------------------------------------------------------
// Physics

TEST(EffectsPhysics, ParticlesIntegrateAsWorkedByHand) {
    FightGame game = fightGame();
    FrameView view;
    Effects fx;
    // A spark and a flame, three frames of 0.05 s: position moves with the velocity before it
    // changes (x += v dt, then vy -= 4 dt or += 1.2 dt).
    Particle& s = fx.items().push();
    // Fields in order: position, velocity, life, max, size, colour, then two flags. The first flag
    // set marks f as the flame.
    s = {0, 1, 0, 1, 2, 0, 0.5, 0.5, 0.02, {1, 1, 1}, false, false};
    Particle& f = fx.items().push();
    f = {0, 1, 0, 0, 1, 0, 0.5, 0.5, 0.02, {1, 1, 1}, true, false};
    // Three steps of 0.05 s at times 0, 0.05 and 0.1.
    for (int i = 0; i < 3; ++i) fx.update(0.05, game, i * 0.05, view);
    const Particle& s2 = fx.items()[0];
    const Particle& f2 = fx.items()[1];
    // y: 1 + 0.05 (2 + 1.8 + 1.6) = 1.27; vy 2 - 0.6 = 1.4; x 0.15; life 0.35.
    EXPECT_NEAR(s2.y, 1.27, 1e-12);
    EXPECT_NEAR(s2.vy, 1.4, 1e-12);
    EXPECT_NEAR(s2.x, 0.15, 1e-12);
    EXPECT_NEAR(s2.life, 0.35, 1e-12);
    // Flame: 1 + 0.05 (1 + 1.06 + 1.12) = 1.159; vy 1.18.
    EXPECT_NEAR(f2.y, 1.159, 1e-12);
    EXPECT_NEAR(f2.vy, 1.18, 1e-12);
}

TEST(EffectsPhysics, SurfaceParticlesDragBounceRestAndFlutter) {
    FightGame game = fightGame();
    FrameView view;
    const double dt = 0.1;
    struct Case {
        const char* name;
        SurfaceParticle p;
        double time;
        Vec3 pos, vel;
    };
    SurfaceParticle dust;
    dust.kind = SurfaceKind::Dust;
    dust.y = 0.1, dust.vx = 1, dust.vy = 0.2, dust.life = dust.max = 1, dust.size = 0.1, dust.grow = 0.2, dust.alpha = 0.3;
    dust.grav = -0.05, dust.drag = 1.8;
    SurfaceParticle chip;
    chip.kind = SurfaceKind::Chip;
    chip.y = 0.02, chip.vx = 1, chip.vy = -2, chip.life = chip.max = 1, chip.grav = 9.8, chip.drag = 0, chip.bounce = 0.35;
    chip.spin = {10, 0, 0};
    SurfaceParticle slow = chip;
    slow.y = 0.015, slow.vx = 0.2, slow.vy = -0.1, slow.grav = 0;
    SurfaceParticle blade;
    blade.kind = SurfaceKind::Blade;
    blade.y = 1, blade.life = blade.max = 1, blade.flutter = 5, blade.drag = 0, blade.grav = 0;
    // The drag factor for one step: exp(-0.18) ≈ 0.835.
    const double keep = std::exp(-1.8 * dt);
    // Gravity 9.8 x 0.1 = 0.98 is applied before the floor test.
    const double vyChip = -2 - 0.98;  // after gravity, before the floor
    // The speed at impact is sqrt(1 + 2.98²) ≈ 3.14, so the rebound vy is about 1.10.
    const double speedChip = std::sqrt(1 + vyChip * vyChip);
    const Case cases[] = {
        // Negative gravity lifts; drag takes the vertical speed too.
        {"dust", dust, 0, {1 * keep * dt, 0.1 + (0.2 + 0.005) * keep * dt, 0}, {keep, (0.2 + 0.005) * keep, 0}},
        // Faster than 0.6 m/s at the floor: rebounds with 0.35 of its speed, keeps 60 % across.
        {"chip bounces", chip, 0, {0.1, 0.01, 0}, {0.6, 0.35 * speedChip, 0}},
        // Slower: rests at 0.01 with 80 % of its horizontal speed.
        {"chip rests", slow, 0, {0.02, 0.01, 0}, {0.16, 0, 0}},
        // Flutter at time 0 and index 0: (0.8 sin 0, 0.8 cos 0) dt = (0, 0.08) added.
        {"blade flutters", blade, 0, {0, 1, 0.008}, {0, 0, 0.08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effects fx;
        fx.surface().push() = c.p;
        fx.update(dt, game, c.time, view);
        // A life of 1 outlasts the 0.1 s step, so the particle must still be there.
        ASSERT_EQ(fx.surface().size(), 1u);
        const SurfaceParticle& p = fx.surface()[0];
        EXPECT_NEAR(p.x, c.pos.x, 1e-9);
        EXPECT_NEAR(p.y, c.pos.y, 1e-9);
        EXPECT_NEAR(p.z, c.pos.z, 1e-9);
        EXPECT_NEAR(p.vx, c.vel.x, 1e-9);
        EXPECT_NEAR(p.vy, c.vel.y, 1e-9);
        EXPECT_NEAR(p.vz, c.vel.z, 1e-9);
    }
    // The resting chip keeps 70 % of its spin; the dust grew.
    Effects fx;
    fx.surface().push() = slow;
    fx.surface().push() = dust;
    fx.update(dt, game, 0, view);
    // Spin 10 x 0.7 = 7.
    EXPECT_NEAR(fx.surface()[0].spin.x, 7, 1e-9);
    // Size grows by grow x dt: 0.1 + 0.2 x 0.1 = 0.12.
    EXPECT_NEAR(fx.surface()[1].size, 0.12, 1e-12);
}

TEST(EffectsPhysics, ZeroDtFreezesEverythingAndTheNextFrameContinues) {
    FightGame game = fightGame("giza");
    FrameView view;
    Effects fx;
    fx.event(GameEvent("hit").number("x", 0).number("y", 1).number("z", 0).number("rank", 3), &game);
    fx.kick("giza", 0, 0, 2);
    // One real frame first, so the compared values are mid-flight.
    fx.update(1.0 / 60, game, 0, view);
    const double shake = fx.shake, flash = fx.flash;
    const std::size_t items = fx.items().size(), surface = fx.surface().size();
    const Particle spark = fx.items()[0];
    const SurfaceParticle grain = fx.surface()[surface - 1];
    // The time still advances from 1 to 30 while dt stays 0, so time alone must move nothing.
    for (int i = 0; i < 30; ++i) fx.update(0, game, 1 + i, view);
    EXPECT_EQ(fx.items().size(), items);
    EXPECT_EQ(fx.surface().size(), surface);
    EXPECT_EQ(fx.items()[0].y, spark.y);
    EXPECT_EQ(fx.items()[0].life, spark.life);
    EXPECT_EQ(fx.surface()[surface - 1].y, grain.y);
    EXPECT_EQ(fx.shake, shake);
    EXPECT_EQ(fx.flash, flash);
    // The next non-zero frame resumes ageing, moving and decaying.
    fx.update(1.0 / 60, game, 2, view);
    EXPECT_LT(fx.items()[0].life, spark.life);
    EXPECT_NE(fx.surface()[surface - 1].y, grain.y);
    EXPECT_LT(fx.shake, shake);
}

TEST(EffectsPhysics, SurfaceCapDropsTheOldestAndSpentParticlesGo) {
    Effects fx;
    // Strength 3 at (5, 5); the later kicks are at (-5, -5), so x > 4 singles out this kick's
    // particles.
    fx.kick("giza", 5, 5, 3);  // 17 dust, 35 grains, at x near 5
    const std::size_t first = fx.surface().size();
    while (fx.surface().size() < Effects::kSurface) fx.kick("giza", -5, -5, 0.3);
    // Once the pool is full, each addition pushes out the oldest, and the size stays at kSurface.
    fx.kick("giza", -5, -5, 0.3);  // 4 dust and 3 grains more: the oldest 7 go
    EXPECT_EQ(fx.surface().size(), Effects::kSurface);
    int fromFirst = 0;
    for (std::size_t i = 0; i < fx.surface().size(); ++i) fromFirst += fx.surface()[i].x > 4;
    EXPECT_LT(fromFirst, static_cast<int>(first));
    EXPECT_GT(fx.surface()[0].x, 4);  // the oldest left is still the first kick's
    // Spent particles are removed: a dust puff whose life ran out does not come back.
    FightGame game = fightGame("giza");
    FrameView view;
    // 200 frames of 1/60 s are 3.33 s.
    for (int i = 0; i < 200; ++i) fx.update(1.0 / 60, game, i / 60.0, view);  // 3.3 s: every life has run out
    EXPECT_EQ(fx.surface().size(), 0u);
    const std::size_t drawn = fx.update(1.0 / 60, game, 4, view).size();
    // With everything spent, a zero-dt frame must draw exactly as many records as a real one, so
    // nothing is respawned.
    EXPECT_EQ(drawn, fx.update(0, game, 4, view).size());
}

// --------------------------------------------------------------------------------------------
// Signatures, aura, filter

std::size_t countMesh(const std::vector<DrawRecord>& r, Mesh m, const char* colour = nullptr) {
    std::size_t n = 0;
    for (const DrawRecord& d : r) n += d.mesh == m && (!colour || near(d.color, hex(colour)));
    return n;
}

TEST(EffectsSignatures, WindowsAndTheValuesTheyDrive) {
    struct Row {
        const char* name;
        int character;
        const char* key;
        double frameFromStart;  // attack frame relative to the move's start
        Mesh mesh;
        const char* colour;
        bool drawn;
    };
    // frameFromStart is measured from the move's start frame. For example, one row's sphere opens
    // 5 frames before it and not at 6.
    const Row rows[] = {
        {"Thales sphere before", 0, "special", -6, Mesh::Orb, "#62cfff", false},
        {"Thales sphere opens", 0, "special", -5, Mesh::Orb, "#62cfff", true},
        {"Plato ghosts before", 4, "special", -8, Mesh::Ghost, nullptr, false},
        {"Plato ghosts", 4, "special", 0, Mesh::Ghost, nullptr, true},
        {"Julian disc", 9, "special", 0, Mesh::Orb, "#ffd35c", true},
        {"Julian disc not yet", 9, "special", 2 - 1e9, Mesh::Orb, "#ffd35c", false},
        {"Plotinus super hand", 8, "super", -8, Mesh::Orb, "#ffffff", true},
        {"Plotinus super before", 8, "super", -9, Mesh::Orb, "#ffffff", false},
        {"Thoth glyph", 11, "special", -10 + 4, Mesh::Spark, "#f2b233", true},
        {"Thoth glyph before", 11, "special", -11, Mesh::Spark, "#f2b233", false},
        {"Thoth super disc", 11, "super", 0, Mesh::Orb, "#e8efff", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FightGame game = fightGame("aegean", row.character, 1);
        attacking(game, 0, row.key, 0);
        Fighter& f = game.fighters[0];
        // Values below -1e8 are a sentinel that sets the attack frame to 0 instead.
        f.attackFrame = row.frameFromStart < -1e8 ? 0 : f.attack->start + row.frameFromStart;
        Effects fx;
        // dt 0 at time 0.3, so only the fighters' state decides what is drawn.
        const auto& rec = fx.update(0, game, 0.3, FrameView{});
        EXPECT_EQ(countMesh(rec, row.mesh, row.colour) > 0, row.drawn);
    }

    // Values a slip would change.
    auto sizeAt = [](double rel) {
        FightGame game = fightGame("aegean", 0, 1);
        attacking(game, 0, "special", 0);
        game.fighters[0].attackFrame = game.fighters[0].attack->start + rel;
        Effects fx;
        for (const DrawRecord& d : fx.update(0, game, 0, FrameView{}))
            if (d.mesh == Mesh::Orb && near(d.color, hex("#62cfff"))) return static_cast<double>(d.model[0]);
        return -1.0;
    };
    EXPECT_NEAR(sizeAt(10), 1.12, 1e-5);                 // before the collapse
    // 39 frames after the start, the size is half way from 1.12 down to 0.15.
    EXPECT_NEAR(sizeAt(39), (1.12 + 0.15) / 2, 1e-5);    // half way: smooth(0.5) = 0.5
    // Plato's travel: the farthest ghost at travel ahead along his facing (+x here).
    FightGame plato = fightGame("aegean", 4, 1);
    attacking(plato, 0, "special", 0);
    const Move& pm = *plato.fighters[0].attack;
    // Chosen so the travel ease's argument is exactly 1: (frame - start + 7) x 1.15 / (active +
    // 15) = 1.
    plato.fighters[0].attackFrame = pm.start - 7 + (pm.active + 15) / 1.15;  // smooth(1): full travel
    Effects fx;
    double farthest = 0;
    for (const DrawRecord& d : fx.update(0, plato, 0, FrameView{}))
        if (d.mesh == Mesh::Ghost) farthest = std::max(farthest, static_cast<double>(d.model[12]));
    EXPECT_NEAR(farthest, 0.18 + 2.55, 1e-4);
    // Julian's k at the start frame 2 + 0.3 start is smooth(0.5) = 0.5: the disc's alpha 0.275.
    FightGame julian = fightGame("aegean", 9, 1);
    attacking(julian, 0, "special", 0);
    // Start frame 2 plus 0.3 of the move's start frame.
    julian.fighters[0].attackFrame = 2 + 0.3 * julian.fighters[0].attack->start;
    double discAlpha = -1;
    for (const DrawRecord& d : fx.update(0, julian, 0, FrameView{}))
        if (d.mesh == Mesh::Orb && near(d.color, hex("#ffd35c"))) discAlpha = d.alpha;
    // The disc's alpha is 0.55 x 0.5 = 0.275.
    EXPECT_NEAR(discAlpha, 0.275, 1e-5);
    // Thoth's k half way through the ease-in: the glyph's alpha 0.5.
    FightGame thoth = fightGame("aegean", 11, 1);
    attacking(thoth, 0, "special", 0);
    // Four frames into a window that opens 10 frames before the start.
    thoth.fighters[0].attackFrame = thoth.fighters[0].attack->start - 10 + 4;
    double glyphAlpha = -1;
    for (const DrawRecord& d : fx.update(0, thoth, 0, FrameView{}))
        if (d.mesh == Mesh::Spark && near(d.color, hex("#f2b233"))) glyphAlpha = d.alpha;
    EXPECT_NEAR(glyphAlpha, 0.5, 1e-5);
}

TEST(EffectsSignatures, VictoryEffectsAndBurningEyes) {
    struct Row {
        int character;
        const char* victoryFx;
        double burningEyes;
        const char* colour;
    };
    // A character with 9999 burning-eye frames and "fire" shows #ff4b1f. With 60 frames and no
    // victory effect it shows #ff3a16.
    const Row rows[] = {{0, "water", 0, "#7dd8ff"}, {2, "triangle", 0, "#ffe88a"}, {3, "fire", 9999, "#ff4b1f"},
                        {3, "", 60, "#ff3a16"}};
    for (const Row& row : rows) {
        FightGame game = fightGame("aegean", row.character, 1);
        game.fighters[0].victoryFx = row.victoryFx;
        game.fighters[0].burningEyes = row.burningEyes;
        Effects fx;
        const auto& rec = fx.update(0, game, 0, FrameView{});
        std::size_t n = 0;
        for (const DrawRecord& d : rec) n += near(d.color, hex(row.colour));
        EXPECT_GT(n, 0u) << row.colour;
    }
}

TEST(EffectsAura, PerfectGuardColourForFiveFramesAndNoneInAStruggle) {
    auto aura = [](double sinceStart, bool struggle, bool& guarding) {
        FightGame game = fightGame();
        Fighter& f = game.fighters[0];
        f.blocking = true;
        // The guard began sinceStart frames ago. Four frames ago still counts as perfect; five
        // falls back to the plain aura and alpha.
        f.guardStart = game.frame - sinceStart;
        // Fighter 1 locked in a break struggle suppresses the aura, though guarding stays true.
        if (struggle) game.fighters[1].brk.set(BreakStruggle{});
        Effects fx;
        const auto& rec = fx.update(0, game, 0, FrameView{});
        guarding = fx.guarding;
        for (const DrawRecord& d : rec)
            if (d.mesh == Mesh::Orb && (near(d.color, hex("#dff8ff")) || near(d.color, hex("#73cfff"))))
                return std::pair<std::string, float>(near(d.color, hex("#dff8ff")) ? "perfect" : "plain", d.alpha);
        return std::pair<std::string, float>("none", 0.f);
    };
    bool guarding = false;
    EXPECT_EQ(aura(4, false, guarding), std::make_pair(std::string("perfect"), 0.17f));
    EXPECT_TRUE(guarding);
    EXPECT_EQ(aura(5, false, guarding), std::make_pair(std::string("plain"), 0.095f));
    EXPECT_EQ(aura(4, true, guarding).first, "none");
    EXPECT_TRUE(guarding);  // the body still carries `guarding`
}

TEST(EffectsFilter, RingsLowOrInAuraAndLowHealthColoursAreDropped) {
    // Thales's sphere rings at the rival's height + 1.02 survive; the same sphere around a
    // rival sunk below the floor puts them under 0.3 m and they go.
    FightGame game = fightGame("aegean", 0, 1);
    attacking(game, 0, "special", 0);
    game.fighters[0].attackFrame = game.fighters[0].attack->start;
    Effects fx;
    // At the start frame the sphere draws 4 rings around the rival.
    EXPECT_EQ(countMesh(fx.update(0, game, 0, FrameView{}), Mesh::Ring), 4u);
    // At a rival height of -0.8, the ring height of 1.02 falls to 0.22, under the 0.3 m floor, so
    // every ring is dropped.
    game.fighters[1].y = -0.8;
    EXPECT_EQ(countMesh(fx.update(0, game, 0, FrameView{}), Mesh::Ring), 0u);
    // Ring particles are discarded before anything is drawn.
    Effects rings;
    Particle& p = rings.items().push();
    p.life = p.max = 1;
    p.ring = true;
    // Even with dt 0, a ring particle is removed during update.
    rings.update(0, game, 0, FrameView{});
    EXPECT_EQ(rings.items().size(), 0u);
}

// --------------------------------------------------------------------------------------------
// Pools and the simulation

TEST(EffectsBudget, BusyFramesAllocateNothingAfterWarmUp) {
    FightGame game = fightGame("aegean", 3, 0);  // Heraclitus (fire trails) against Thales
    FrameView view;
    Effects fx;
    Move rp, rk, sphere;
    ASSERT_TRUE(makeMove("rp", game.fighters[0], rp));
    ASSERT_TRUE(makeMove("rk", game.fighters[0], rk));
    ASSERT_TRUE(makeMove("special", game.fighters[1], sphere));
    game.fighters[0].state = game.fighters[1].state = "attack";
    // Alternates rk and rp every 30 frames and cycles the sphere over 60. It adds hits every 7
    // frames, blocks every 9 and knockdown landings every 11, plus a kick every frame.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            game.fighters[0].attack.set((i / 30) % 2 ? rp : rk);
            game.fighters[0].attackFrame = i % 30;
            game.fighters[1].attack.set(sphere);
            game.fighters[1].attackFrame = i % 60;
            game.frame += 1;
            game.visualFrame += 1;
            if (i % 7 == 0) fx.event(GameEvent("hit").number("x", 0).number("y", 1.2).number("z", 0).number("rank", 3)
                                         .number("fighter", 1).number("attacker", 0).text("kind", "punch")
                                         .number("dx", 1).number("dz", 0), &game);
            if (i % 9 == 0) fx.event(GameEvent("block").number("x", 0).number("y", 1).number("z", 0).number("fighter", 1), &game);
            if (i % 11 == 0) fx.event(GameEvent("land").number("fighter", 0).number("x", 0).number("z", 0).text("state", "down"), &game);
            fx.kick("aegean", 0, 0, 3);
            fx.update(1.0 / 60, game, i / 60.0, view);
        }
    };
    // The first 300 frames grow every pool to its peak. The second 300 repeat the same pattern, so
    // no pool should need to grow again.
    frames(300);
    {
        const testing::CountAllocations counted;
        frames(300);
        EXPECT_EQ(counted.count(), 0);
    }
    // A kick every frame keeps the surface pool at its cap.
    EXPECT_EQ(fx.surface().size(), Effects::kSurface);
    // The record pool never ran short during the busy frames.
    EXPECT_EQ(fx.droppedRecords, 0);
}

TEST(EffectsBudget, TheSimulationRunsTheSameWithEffectsFedAndDrawn) {
    auto run = [](bool withEffects) {
        Effects fx;
        // The callback captures self by reference, and self is set right after construction so
        // events fired during start see the game.
        FightGame* self = nullptr;
        FightGame game([&](const GameEvent& e) { if (withEffects) fx.event(e, self); }, 1234);
        self = &game;
        game.cinematics = false;
        game.start("cpu", {{{3, 0}, {0, 1}}});
        InputRecord p1;
        for (int i = 0; i < 1800; ++i) {
            // p1 walks -1, 0, 1 in 40-frame spans and holds z for the first 10 of every 70 frames.
            // It punches every 13 frames and kicks every 29.
            p1.x = (i / 40) % 3 - 1.0;
            p1.z = (i % 70) < 10 ? 1 : 0;
            p1.actions.clear();
            if (i % 13 == 0) p1.add(Action::rp);
            if (i % 29 == 0) p1.add(Action::rk);
            game.step(p1, InputRecord{});
            if (withEffects) fx.update(1.0 / 60, game, i / 60.0, FrameView{});
        }
        return stateChecksum(game);
    };
    // The checksum must match whether or not effects are fed and updated, so Effects never changes
    // simulation state.
    EXPECT_EQ(run(true), run(false));
}

}  // namespace
}  // namespace zorv::fx
