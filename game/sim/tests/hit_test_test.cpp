// Hit tests: eligibility, crouching under highs, low profiles, sidestep evasion against each
// move's tracking, the glyph zone, the analytic strike geometry and the drawn-pose and staff
// tests on synthetic captures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sim/geometry.h"
#include "sim/hit_test.h"
#include "sim/moves.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedGame;

constexpr double kThoth = 11;

// The record as beginAttack leaves it (one more active step, one less recovery for strikes).
Move moveFor(const Fighter& f, const char* key) {
    Move m;
    EXPECT_TRUE(makeMove(key, f, m));
    if (isGeometricStrike(m) && m.recovery > 1) {
        m.active += 1;
        m.recovery -= 1;
    }
    return m;
}

// Attacker `character` at the origin facing +x, defender (Parmenides) `distance` ahead.
struct Pair {
    Fighter f, o;
};
Pair pairAt(double character, double distance) {
    Pair p{newFighter(0, character, 0), newFighter(1, 1, 1)};
    p.f.x = 0;
    p.o.x = distance;
    return p;
}

// Whether a touches o on any of its active steps.
bool hitsWhileActive(Fighter f, const Fighter& o, const Move& a, const PoseCaptures* poses = nullptr) {
    for (double t = a.start; t < a.start + a.active; ++t) {
        f.attackFrame = t;
        if (overlapTest(f, o, a, 100, poses).hit) return true;
    }
    return false;
}

TEST(HitTest, EligibilityAndCrouchingUnderHighs) {
    struct Case {
        const char* name;
        double character;
        const char* key;
        bool crouchingAttacker;
        double distance;
        std::function<void(Fighter&)> defender;
        bool hit;
    };
    auto crouch = [](Fighter& o) {
        o.crouch = true;
        o.state = "crouch";
    };
    const Case cases[] = {
        {"jab reaches a standing rival", 0, "lp", false, 0.9, [](Fighter&) {}, true},
        {"jab out of reach", 0, "lp", false, 1.4, [](Fighter&) {}, false},
        {"jab passes over a crouch", 0, "lp", false, 0.8, crouch, false},
        {"training dummy does not duck", 0, "lp", false, 0.8,
         [&](Fighter& o) { crouch(o); o.input.blockAll = true; }, true},
        {"mid reaches a crouch", 0, "df1", false, 0.8, crouch, true},
        {"crab heel takes a standing rival low", 0, "lk", true, 1.0, [](Fighter&) {}, true},
        {"invulnerable", 0, "lp", false, 0.9, [](Fighter& o) { o.invuln = 3; }, false},
        {"lying down", 0, "lp", false, 0.9, [](Fighter& o) { o.state = "down"; }, false},
        {"grabbed", 0, "lp", false, 0.9, [](Fighter& o) { o.state = "grabbed"; }, false},
        {"breaking a throw", 0, "lp", false, 0.9,
         [](Fighter& o) { o.throwWindow.set(ThrowWindow{9, 90, "L"}); }, false},
        {"spinning heel", 0, "bothK", false, 1.2, [](Fighter&) {}, true},
        {"side kick at its reach", 0, "f4", false, 1.4, [](Fighter&) {}, true},
    };
    for (const Case& c : cases) {
        Pair p = pairAt(c.character, c.distance);
        p.f.crouch = c.crouchingAttacker;
        const Move a = moveFor(p.f, c.key);
        c.defender(p.o);
        EXPECT_EQ(hitsWhileActive(p.f, p.o, a), c.hit) << c.name;
    }
}

TEST(HitTest, HighsPassOverAGroundMoveForMostOfItsLength) {
    // Thales's crab heel: start 12, active 5, recovery 18 once running. Highs pass over from
    // 40 % of the startup to 55 % into the recovery: attack frames 5 to 26.
    struct Case {
        double heelFrame;
        bool hit;
    };
    for (const Case c : {Case{4, true}, Case{5, false}, Case{26, false}, Case{27, true}}) {
        Pair p = pairAt(0, 0.8);
        Fighter& o = p.o;
        o.character = 0;
        o.crouch = true;
        o.attack.set(moveFor(o, "lk"));
        o.state = "attack";
        o.attackFrame = c.heelFrame;
        ASSERT_TRUE(o.attack->lowProfile);
        EXPECT_EQ(hitsWhileActive(p.f, o, moveFor(p.f, "lp")), c.hit) << "heel frame " << c.heelFrame;
        // A mid is not a high: no low profile against it.
        EXPECT_TRUE(hitsWhileActive(p.f, o, moveFor(p.f, "df1"))) << "heel frame " << c.heelFrame;
    }
}

TEST(HitTest, SidestepAgainstTracking) {
    // The defender 0.8 m ahead moves along z; for an attacker facing +x its right-hand side
    // (local -x) is world +z.
    struct Case {
        const char* name;
        double character;
        const char* key;
        double stepEvade, stepBurst, heldZ, vz;
        bool hit;
    };
    const Case cases[] = {
        {"jab into the first steps of a sidestep", 0, "lp", 1, 0, 0, 0, false},
        {"jab once the evasion is over", 0, "lp", 0, 4, 0, 0, true},
        {"jab while the burst is held", 0, "lp", 0, 4, 1, 0.5, false},
        {"jab after the burst", 0, "lp", 0, 0, 1, 0.5, true},
        {"right hook covers a step to its right", 1, "rp", 5, 8, 1, 3, true},
        {"right hook misses a step to its left", 1, "rp", 5, 8, -1, -3, false},
        {"spinning heel catches a step right", 0, "bothK", 5, 8, 1, 3, true},
        {"spinning heel catches a step left", 0, "bothK", 5, 8, -1, -3, true},
    };
    for (const Case& c : cases) {
        Pair p = pairAt(c.character, c.key == std::string("bothK") ? 1.1 : 0.8);
        Fighter& o = p.o;
        o.stepEvade = c.stepEvade;
        o.stepBurst = c.stepBurst;
        o.input.z = c.heldZ;
        o.vz = c.vz;
        o.state = c.heldZ != 0 ? "walk" : "idle";
        EXPECT_EQ(hitsWhileActive(p.f, o, moveFor(p.f, c.key)), c.hit) << c.name;
    }
}

TEST(HitTest, SidestepEvasionLastsFiveContactSteps) {
    // A jab whose first active step comes k steps after the defender began a sidestep.
    for (const int k : {4, 5}) {
        LoggedGame lg;
        FightGame& g = lg.game;
        g.cinematics = false;
        g.start("local");
        Fighter& a = g.fighters[0];
        Fighter& d = g.fighters[1];
        a.x = -0.45;
        d.x = 0.45;
        a.buffer.set(Command{"lp", 1e9, 1, 0});
        // The jab starts on step 1 and is first active on step 6 (attack frame 6).
        for (int step = 1; step <= 6; ++step) {
            if (step == 6 - k) g.startSidestep(d);
            lg.steps(1);
        }
        EXPECT_EQ(g.stats.hits, k >= 5 ? 1 : 0) << "k " << k;
    }
}

TEST(HitTest, TrackingProfilesAndLabels) {
    struct Case {
        const char* anim;
        const char* limb;
        const char* type;
        bool homing;
        TrackKind kind;
        double rate;
        const char* label;
    };
    const Case cases[] = {
        {"jab", "L", "punch", false, TrackKind::Linear, 0.022, "LINEAR"},
        {"sidekick", "R", "kick", false, TrackKind::Linear, 0.016, "LINEAR"},
        {"palm", "B", "rush", false, TrackKind::Linear, 0.02, "LINEAR"},
        {"hook", "R", "punch", false, TrackKind::Swing, 0.075, "TRACKS LEFT"},
        {"hook", "L", "punch", false, TrackKind::Swing, 0.075, "TRACKS RIGHT"},
        {"elbow", "B", "punch", false, TrackKind::Swing, 0.05, "HOMING"},
        {"spin", "R", "kick", false, TrackKind::Homing, 0.09, "HOMING"},
        {"jab", "L", "punch", true, TrackKind::Homing, 0.09, "HOMING"},
        {"throw", "L", "throw", false, TrackKind::None, 0, ""},
        {"palm", "B", "projectile", false, TrackKind::None, 0, ""},
    };
    for (const Case& c : cases) {
        Move a;
        a.anim = c.anim;
        a.limb = c.limb;
        a.type = c.type;
        a.homing = c.homing;
        const Tracking t = trackOf(a);
        EXPECT_EQ(t.kind, c.kind) << c.anim << c.limb;
        EXPECT_EQ(t.rate, c.rate) << c.anim << c.limb;
        EXPECT_STREQ(trackLabel(a), c.label) << c.anim << c.limb;
    }
    Move waterSphere;
    waterSphere.key = "special";
    waterSphere.type = "watersphere";
    waterSphere.anim = "palm";
    EXPECT_EQ(trackOf(waterSphere).kind, TrackKind::None);
}

TEST(HitTest, PerMoveTrackingTurnsOnlyDuringStartup) {
    struct Case {
        const char* name;
        double character;
        const char* key;
        double side;  // the opponent 1.2 rad to the attacker's left (+1) or right (-1)
        std::vector<double> turns;  // heading change per step
    };
    const Case cases[] = {
        // First step: a free fighter's 0.15 turn, the 0.34 snap of the start and 0.038 of
        // early tracking; then the jab's 0.022 until min(6, 0.35 x 6) = 2.1.
        {"jab", 0, "lp", 1, {0.528, 0.022, 0, 0}},
        // Parmenides's right hook (start 12) tracks 0.075 toward its right, 0.012 to its left.
        {"hook toward its side", 1, "rp", -1, {0.528, 0.075, 0.075, 0.075}},
        {"hook away from its side", 1, "rp", 1, {0.528, 0.012, 0.012, 0.012}},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        FightGame& g = lg.game;
        g.cinematics = false;
        g.start("local", MatchSelection{{{c.character, 0}, {1, 1}}});
        Fighter& a = g.fighters[0];
        Fighter& o = g.fighters[1];
        a.x = a.z = 0;
        a.yaw = kPi / 2;
        // Local +x (the left) of a fighter facing +x is world -z.
        o.x = 2 * std::cos(1.2);
        o.z = -c.side * 2 * std::sin(1.2);
        a.buffer.set(Command{c.key, 1e9, 1, 0});
        for (std::size_t i = 0; i < c.turns.size(); ++i) {
            const double before = a.yaw;
            lg.steps(1);
            EXPECT_NEAR(std::fabs(a.yaw - before), c.turns[i], 1e-12) << c.name << " step " << i;
            EXPECT_EQ(a.attackYaw, a.yaw) << c.name;
        }
    }
}

TEST(HitTest, GlyphZoneIgnoresEverythingButItsBoxAndFreshSidesteps) {
    struct Case {
        const char* name;
        double x, z, y, invuln, stepEvade;
        bool hit;
    };
    const Case cases[] = {
        {"inside", 1.2, 0, 0, 0, 0, true},
        {"too near", 0.4, 0, 0, 0, 0, false},
        {"far edge", 2.15, 0, 0, 0, 0, true},
        {"too far", 2.2, 0, 0, 0, 0, false},
        {"lateral edge", 1.2, 0.72, 0, 0, 0, true},
        {"too wide", 1.2, -0.75, 0, 0, 0, false},
        {"jumping over it", 1.2, 0, 1.15, 0, 0, false},
        {"invulnerable anyway", 1.2, 0, 0, 20, 0, true},
        {"first steps of a sidestep", 1.2, 0, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        Pair p = pairAt(kThoth, 0);
        const Move a = moveFor(p.f, "special");
        ASSERT_TRUE(a.zone);
        p.o.x = c.x;
        p.o.z = c.z;
        p.o.y = c.y;
        p.o.invuln = c.invuln;
        p.o.stepEvade = c.stepEvade;
        p.f.attackFrame = a.start;
        EXPECT_EQ(overlapTest(p.f, p.o, a, 100, nullptr).hit, c.hit) << c.name;
    }
}

TEST(HitGeometry, KeyedBlendsBySmoothstep) {
    const auto keys = {Key<double>{0, 0}, Key<double>{10, 1}, Key<double>{20, 1}, Key<double>{30, 0}};
    struct Case {
        double frame, value;
    };
    for (const Case c : {Case{-5, 0}, Case{5, 0.5}, Case{2.5, 0.15625}, Case{10, 1}, Case{15, 1},
                         Case{25, 0.5}, Case{40, 0}}) {
        EXPECT_DOUBLE_EQ(keyed(c.frame, keys), c.value) << c.frame;
    }
    // Two keys on one frame switch at once.
    EXPECT_EQ(keyed(10, {Key<double>{10, 2}, Key<double>{10, 3}}), 2);
    EXPECT_EQ(keyed(10.5, {Key<double>{10, 2}, Key<double>{10, 3}}), 3);
}

TEST(HitGeometry, StrikePointsInTheWorld) {
    Fighter f = newFighter(0, 0, 0);  // Thales facing +x (yaw pi/2)
    f.x = 1;
    f.z = 2;
    Move jab;
    makeMove("lp", f, jab);
    // At its first active step the left hand is at (0.115, 1.67 - lower, 0.73) locally; local
    // +x is world -z and forward is world +x.
    const Vec3 hand = handContact(f, jab, jab.start);
    EXPECT_NEAR(hand.x, 1 + 0.73, 1e-12);
    EXPECT_NEAR(hand.y, 1.67 - 0.135, 1e-12);
    EXPECT_NEAR(hand.z, 2 - 0.115, 1e-12);
    // Before the move the hand rests at the stance's lead guard.
    const Vec3 guard = handContact(f, jab, 0);
    EXPECT_NEAR(guard.x, 1 + 0.53, 1e-12);
    EXPECT_NEAR(guard.y, 1.64, 1e-12);

    Move spin;
    makeMove("bothK", f, spin);  // limb R: turns the negative way
    EXPECT_NEAR(spinTurn(spin, spin.start), -2 * kPi, 1e-12);
    EXPECT_NEAR(spinTurn(spin, 0), 0, 1e-12);
    EXPECT_EQ(spinTurn(jab, jab.start), 0);
    // A knee strikes with the knee itself; other kicks from knee to toe.
    Move knee;
    makeMove("f3", f, knee);
    const KickContact k = kickContact(f, knee, knee.start);
    EXPECT_EQ(k.from, k.to);
    Move front;
    makeMove("lk", f, front);
    const KickContact c = kickContact(f, front, front.start);
    EXPECT_GT(c.to.x, c.from.x);  // the toe is further forward than the knee
    EXPECT_GT(c.to.x - f.x, 0.9);
}

TEST(HitGeometry, SegmentDistances) {
    const Vec3 o{0, 0, 0}, x1{1, 0, 0};
    Vec3 a, b;
    EXPECT_DOUBLE_EQ(segmentSegmentDistSq(o, x1, {0.5, 1, -1}, {0.5, 1, 1}, &a, &b), 1);
    EXPECT_EQ(a, (Vec3{0.5, 0, 0}));
    EXPECT_EQ(b, (Vec3{0.5, 1, 0}));
    EXPECT_DOUBLE_EQ(segmentSegmentDistSq(o, x1, {2, 0, 0}, {3, 0, 0}), 1);   // collinear
    EXPECT_DOUBLE_EQ(segmentSegmentDistSq(o, x1, {0, 2, 0}, {1, 2, 0}), 4);   // parallel
    EXPECT_DOUBLE_EQ(segmentSegmentDistSq(o, o, {3, 4, 0}, {3, 4, 0}), 25);   // two points
    EXPECT_DOUBLE_EQ(pointSegmentDistSq({2, 1, 0}, o, x1, &a), 2);
    EXPECT_EQ(a, x1);
}

// ---------------------------------------------------------------------------------------------
// Drawn poses

// A standing stick figure at x facing `dir` (+1 or -1 along x), drawn on frame `stamp`.
LimbCapture stickFigure(double x, double dir, double stamp) {
    LimbCapture c;
    c.present = true;
    c.stamp = stamp;
    auto set = [&](int bone, Vec3 a, Vec3 b) { c.now[static_cast<std::size_t>(bone)] = {a, b}; };
    const double spine[] = {0.9, 1.1, 1.3, 1.5, 1.6, 1.8};
    for (int i = 0; i < 5; ++i) set(i, {x, spine[i], 0}, {x, spine[i + 1], 0});
    for (int side = 0; side < 2; ++side) {
        const double z = side == 0 ? -0.2 : 0.2;  // arms
        const int arm = side == 0 ? 5 : 8;
        set(arm, {x, 1.45, z}, {x, 1.15, z});
        set(arm + 1, {x, 1.15, z}, {x, 0.9, z});
        set(arm + 2, {x, 0.9, z}, {x, 0.8, z});
        const double hip = side == 0 ? -0.1 : 0.1;
        const int leg = side == 0 ? 11 : 14;
        set(leg, {x, 0.9, hip}, {x, 0.5, hip});
        set(leg + 1, {x, 0.5, hip}, {x, 0.08, hip});
        set(leg + 2, {x, 0.08, hip}, {x + 0.15 * dir, 0.02, hip});
    }
    return c;
}

// The attacker's left arm reaching forward along +x to `reach` at shoulder height.
void reachLeft(LimbCapture& c, double x, double reach) {
    c.now[6] = {{x + 0.1, 1.45, -0.2}, {x + reach - 0.15, 1.45, -0.1}};
    c.now[7] = {{x + reach - 0.15, 1.45, -0.1}, {x + reach, 1.45, -0.05}};
}

TEST(HitTest, DrawnPosesDecideWhenBothAreFresh) {
    const double frame = 100;
    Pair p = pairAt(0, 0.9);  // the analytic jab reaches 0.9 m
    const Move jab = moveFor(p.f, "lp");
    PoseCaptures poses;
    poses.limbs[0] = stickFigure(0, 1, frame);
    poses.limbs[1] = stickFigure(0.9, -1, frame);

    // Arms hanging: the drawn test decides, and nothing touches.
    EXPECT_FALSE(hitsWhileActive(p.f, p.o, jab, &poses));

    // Reaching to 0.7 m: the hand (0.065) meets the chest (0.165) at 0.9 m.
    reachLeft(poses.limbs[0], 0, 0.7);
    p.f.attackFrame = jab.start;
    OverlapResult r = overlapTest(p.f, p.o, jab, frame, &poses);
    EXPECT_TRUE(r.hit);
    EXPECT_TRUE(r.drawn);
    EXPECT_NEAR(r.contact.x, 0.8, 1e-9);  // midway between hand tip and chest
    EXPECT_NEAR(r.contact.z, -0.025, 1e-9);

    // Only 0.64: short by more than the 0.012 contact gap unless the hand was moving, when
    // its tip is carried 30 % of its last motion further.
    reachLeft(poses.limbs[0], 0, 0.64);
    EXPECT_FALSE(overlapTest(p.f, p.o, jab, frame, &poses).hit);
    poses.limbs[0].prev = poses.limbs[0].now;
    poses.limbs[0].prev[7].b.x -= 0.2;
    poses.limbs[0].hasPrev = true;
    EXPECT_TRUE(overlapTest(p.f, p.o, jab, frame, &poses).hit);

    // A capture three frames old is stale, and so is one from a later frame of an earlier
    // match (arms hanging, it would make the jab miss): the analytic test decides again.
    for (const double stamp : {frame - 3, frame + 600}) {
        poses.limbs[0] = stickFigure(0, 1, stamp);
        EXPECT_TRUE(hitsWhileActive(p.f, p.o, jab, &poses)) << stamp;
        EXPECT_FALSE(overlapTest(p.f, p.o, jab, frame, &poses).drawn) << stamp;
    }
}

TEST(HitTest, ThothsStaffReachesPastHisHand) {
    const double frame = 100;
    Pair p = pairAt(kThoth, 1.6);
    const Move cross = moveFor(p.f, "rp");
    PoseCaptures poses;
    poses.limbs[0] = stickFigure(0, 1, frame);
    poses.limbs[1] = stickFigure(1.6, -1, frame);
    p.f.attackFrame = cross.start;
    EXPECT_FALSE(overlapTest(p.f, p.o, cross, frame, &poses).hit);  // the hand is far short

    // The staff from the hand to just short of the defender's chest (radius 0.165 + 0.042).
    poses.staff[0] = {true, {{0.3, 1.4, 0.2}, {1.45, 1.4, 0}}, frame};
    OverlapResult r = overlapTest(p.f, p.o, cross, frame, &poses);
    ASSERT_TRUE(r.hit);
    EXPECT_TRUE(r.drawn);
    // Halfway between the staff's head and the nearest point of the first segment in reach:
    // the spine (1.1-1.3 m high; the pelvis below is out of reach).
    EXPECT_NEAR(r.contact.x, (1.45 + 1.6) / 2, 1e-9);
    EXPECT_NEAR(r.contact.y, (1.4 + 1.3) / 2, 1e-9);

    poses.staff[0].stamp = frame - 3;
    EXPECT_FALSE(overlapTest(p.f, p.o, cross, frame, &poses).hit);
    poses.staff[0].stamp = frame;
    p.o.invuln = 4;
    EXPECT_FALSE(overlapTest(p.f, p.o, cross, frame, &poses).hit);
    // Not for someone else's staff-less cross.
    p.o.invuln = 0;
    Pair q = pairAt(0, 1.6);
    q.f.attackFrame = cross.start;
    EXPECT_FALSE(overlapTest(q.f, q.o, moveFor(q.f, "rp"), frame, &poses).hit);
}

}  // namespace
}  // namespace zorv
