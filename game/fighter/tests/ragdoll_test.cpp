/*
 * Exercises the downed body end to end: a ragdoll seeded from the drawn standing pose must fall in
 * the way its hit asked for, keep its bone lengths, stay above the floor and fall asleep. Its
 * stepping must give the same result at any display rate. The get-up point is pushed out to arm's
 * length from the rival and through the arena's clamp, and the get-up keys must pass their heights
 * without going through the floor. FighterPose then drives the whole sequence from idle, through
 * down and getup, back to idle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fighter/getup.h"
#include "fighter/keyed_body.h"
#include "fighter/pose.h"
#include "fighter/ragdoll.h"
#include "sim/fight_game.h"

namespace zorv::fighter {
namespace {

constexpr double kPi = std::numbers::pi;

// The facing follows the sign of the yaw, so kPi / 2 gives facing +1, looking along +x.
Fighter downed(double yaw) {
    Fighter f;
    f.character = 3;
    f.yaw = yaw;
    f.facing = yaw > 0 ? 1 : -1;
    f.state = "down";
    return f;
}

// The drawn standing pose of f, and its root.
FighterPose standingPose(const Fighter& f) {
    // A copy set to idle and drawn at time 1 with no opponent gives the upright pose that seeds
    // each ragdoll.
    Fighter s = f;
    s.state = "idle";
    FighterPose v;
    v.pose({&s, 1, false, nullptr, false});
    return v;
}

// One row per fall: vx, y and level are written onto the fighter, while landed and launch go into
// the FallStart.
struct Fall {
    const char* kind;
    double vx, y;
    const char* level;
    bool landed, launch;
};

// Fixed steps of dt until the elapsed time reaches seconds; the last step may overshoot it.
void settle(Ragdoll& r, double seconds, double dt) {
    for (double t = 0; t < seconds; t += dt) r.step(dt);
}

TEST(Ragdoll, FallsByHowHeWentDownAndKeepsItsShape) {
    const Fall falls[] = {
        {"landed", 0, 0, "high", true, false},
        {"sweep", 0, 0, "low", false, false},
        {"topple", 0, 0, "mid", false, false},
        {"launch", 3.0, 0.2, "mid", false, true},
    };
    // Pairs of particles whose distance is measured at the start and again once asleep; the count
    // of 9 matches the rest array.
    const int bones[][2] = {{kPelvis, kSpine}, {kSpine, kChest}, {kChest, kNeck}, {kNeck, kHead}, {kHead, kCrown},
                            {kShoulderL, kElbowL}, {kElbowL, kWristL}, {kHipR, kKneeR}, {kKneeR, kAnkleR}};
    for (const Fall& c : falls) {
        Fighter f = downed(kPi / 2);  // facing +x: backwards is -x
        f.vx = c.vx;
        f.y = c.y;
        f.hitLevel = c.level;
        const FighterPose v = standingPose(f);
        FallStart start;
        start.landed = c.landed;
        if (c.launch) start.launch = Vec3{0, 0.6, 0};
        DrawRandom rng;
        Ragdoll r(v.joints, v.root, f, start, rng);
        EXPECT_EQ(r.kind(), c.kind);
        std::array<double, 9> rest{};
        for (int k = 0; k < 9; ++k) rest[k] = V::len(V::sub(r.positions()[bones[k][1]], r.positions()[bones[k][0]]));
        const Vec3 stood = r.pelvisWorld();
        const Vec3 chest0 = r.positions()[kChest], ankle0 = r.positions()[kAnkleL];
        double furthestX = stood.x, chestEarly = 0, ankleX = ankle0.x;
        // At most 300 frames of 1/60 s (5 s); the loop stops as soon as the body sleeps.
        for (int n = 0; n < 300 && !r.asleep(); ++n) {
            r.step(1.0 / 60);
            furthestX = std::max(furthestX, r.pelvisWorld().x);
            // n == 11 is the twelfth step, 0.2 s in, when the topple's early push on the chest is
            // sampled.
            if (n == 11) chestEarly = r.positions()[kChest].x - chest0.x;
            ankleX = std::max(ankleX, r.positions()[kAnkleL].x);
            const auto& p = r.positions();
            // Every particle's height must stay at or above its own radius, so nothing sinks into
            // the floor.
            for (int k = 0; k < kParticleCount; ++k) ASSERT_GE(p[k].y, Ragdoll::radius(k) - 1e-9) << c.kind << " particle " << k;
            // For each leg, the particle after the hip is taken off the line from hip to hip + 2;
            // that offset must not point more than 5 cm against the direction from hip + 2 to hip
            // + 3, so the knee does not fold backwards.
            for (int leg = 0; leg < 2; ++leg) {
                const int hip = leg ? kHipR : kHipL;
                const Vec3 u = V::norm(V::sub(p[hip + 2], p[hip]));
                const Vec3 rel = V::sub(p[hip + 1], p[hip]);
                const Vec3 off = V::sub(rel, V::mul(u, V::dot(rel, u)));
                EXPECT_GT(V::dot(off, V::norm(V::sub(p[hip + 3], p[hip + 2]))), -0.05) << c.kind << " knee " << leg;
            }
        }
        EXPECT_TRUE(r.asleep()) << c.kind;
        // Sleep must come within 3.8 s of simulated age, with 1/120 s of slack.
        EXPECT_LE(r.age(), 3.8 + 1.0 / 120 + 1e-9) << c.kind;
        for (int k = 0; k < 9; ++k) {
            const double len = V::len(V::sub(r.positions()[bones[k][1]], r.positions()[bones[k][0]]));
            // Bones may stretch by at most 4 % of their rest length plus 5 mm, e.g. 0.45 m allows
            // 0.023 m.
            EXPECT_NEAR(len, rest[k], 0.04 * rest[k] + 0.005) << c.kind << " bone " << k;
        }
        const Vec3 lay = r.pelvisWorld();
        EXPECT_LT(lay.y, 0.3) << c.kind;  // on the floor
        const double moved = std::hypot(lay.x - stood.x, lay.z - stood.z);
        // Each kind has its own outcome: thrown and toppled bodies stay within 1.2 m, a sweep
        // within 2.0 m with the left ankle thrown 0.3 m towards +x, and a launch carries the
        // pelvis more than 0.8 m along +x.
        if (std::string(c.kind) == "landed") {
            EXPECT_LT(moved, 1.2) << "a thrown body starts at rest and only collapses";
        } else if (std::string(c.kind) == "sweep") {
            EXPECT_LT(moved, 2.0) << "drops near where he stood";
            EXPECT_GT(ankleX - ankle0.x, 0.3) << "the feet go out towards the sweeper";
        } else if (std::string(c.kind) == "topple") {
            EXPECT_LT(chestEarly, -0.01) << "the upper body is driven back";
            EXPECT_LT(moved, 1.2);
        } else {
            EXPECT_GT(furthestX - stood.x, 0.8) << "keeps its momentum";
        }
    }
}

TEST(Ragdoll, AdvancesInRealTimeAtEveryDisplayRate) {
    const Fighter f = downed(kPi / 2);
    const FighterPose v = standingPose(f);
    auto run = [&](double hz) {
        DrawRandom rng;
        // Held by pointer so that the three runs can be compared after the lambda returns.
        auto r = std::make_unique<Ragdoll>(v.joints, v.root, f, FallStart{}, rng);
        r->step(0);
        EXPECT_EQ(r->age(), 0) << "dt 0 makes no substep";
        double t = 0;
        while (t < 1.0 - 1e-9) r->step(1 / hz), t += 1 / hz;
        EXPECT_NEAR(r->age(), 1.0, 1.0 / 120 + 1e-9) << hz << " Hz";
        settle(*r, 4, 1 / hz);
        EXPECT_TRUE(r->asleep()) << hz << " Hz";
        return r;
    };
    // 60, 144 and 360 Hz must end on the same particles within 1e-9, so the outcome does not
    // depend on the frame length.
    const auto a = run(60), b = run(144), c = run(360);
    for (int k = 0; k < kParticleCount; ++k) {
        EXPECT_LT(V::len(V::sub(a->positions()[k], b->positions()[k])), 1e-9) << k;
        EXPECT_LT(V::len(V::sub(a->positions()[k], c->positions()[k])), 1e-9) << k;
    }
}

TEST(GetupPlacement, RisesAtArmsLengthInsideTheArena) {
    Fighter self = downed(kPi / 2);
    self.x = -0.3, self.z = 0.4;
    Fighter rival;
    rival.x = 1.0, rival.z = 0.5;
    // An empty clamp: only the distance rule acts.
    const std::function<void(Fighter&)> none;
    struct Case {
        Vec3 pelvis;
        double x, z;
    };
    // Rival at (1.0, 0.5). In the second row the pelvis is 0.6 m off along (-0.8, 0.6) and goes
    // out to 1.0 m on the same line: (0.2, 1.1). In the third it sits on his point, so the
    // direction comes from the rival to the record (-0.3, 0.4), i.e. (-1.3, -0.1) normalised.
    const Case table[] = {
        {{2.2, 0.2, 0.5}, 2.2, 0.5},                  // already clear: stays
        {{1.0 - 0.6 * 0.8, 0.2, 0.5 + 0.6 * 0.6}, 1.0 - 0.8, 0.5 + 0.6},  // 0.6 m: out to exactly 1.0 m, same line
        {{1.0, 0.15, 0.5}, 1.0 - 1.3 / std::hypot(1.3, 0.1), 0.5 - 0.1 / std::hypot(1.3, 0.1)},  // on his point
    };
    for (const Case& c : table) {
        const FloorPoint at = getupPlacement(c.pelvis, self, &rival, none);
        EXPECT_NEAR(at.x, c.x, 1e-9);
        EXPECT_NEAR(at.z, c.z, 1e-9);
    }
    // On the rival's point and his own: backwards from his yaw.
    Fighter same = self;
    same.x = rival.x, same.z = rival.z;
    // With the pelvis, the record and the rival all on one point, yaw kPi / 2 faces +x, so he
    // rises 1.0 m back along -x.
    const FloorPoint back = getupPlacement({rival.x, 0, rival.z}, same, &rival, none);
    EXPECT_NEAR(back.x, rival.x - 1.0, 1e-9);
    EXPECT_NEAR(back.z, rival.z, 1e-9);
    // At the arena's edge: kept inside by the arena's own clamp.
    FightGame game;
    // The clamp is passed in; applying it again to the result must change nothing.
    const FloorPoint edge = getupPlacement({40, 0.2, 0}, self, &rival, [&](Fighter& p) { game.arenaClamp(p); });
    Fighter check = self;
    check.x = edge.x, check.z = edge.z;
    game.arenaClamp(check);
    EXPECT_LT(edge.x, 40);
    EXPECT_DOUBLE_EQ(check.x, edge.x);
    EXPECT_DOUBLE_EQ(check.z, edge.z);
}

TEST(Getup, FaceUpAndFaceDownPassTheirKeysAndEndFacingForward) {
    for (bool faceUp : {true, false}) {
        const auto& keys = getupKeys(faceUp);
        auto at = [&](double frame) { return build(track(keys, frame), 0, {}, {0, 0, 1}).targets; };
        const PoseTargets lying = at(0), hands = at(30), kneel = at(56), rise = at(80);
        EXPECT_NEAR(lying.seg[0].start.y, faceUp ? 0.15 : 0.16, 1e-9);
        EXPECT_NEAR(kneel.seg[0].start.y, 0.50, 1e-9);
        EXPECT_NEAR(rise.seg[0].start.y, 0.84, 1e-9);
        EXPECT_LT(std::max(hands.seg[6].end.y, hands.seg[9].end.y), 0.1) << "hands on the floor at 30";
        EXPECT_LT(std::min(kneel.seg[11].end.y, kneel.seg[14].end.y), 0.16) << "one knee down at 56";
        EXPECT_GT(std::max(kneel.seg[11].end.y, kneel.seg[14].end.y), 0.3);
        // No part of the routine goes through the floor (from a lying pose on the floor).
        PoseTargets from = lying;
        // Every endpoint is raised to at least 0.05 so that the starting pose lies on the floor
        // rather than under it.
        for (auto& sg : from.seg) sg.start.y = std::max(sg.start.y, 0.05), sg.end.y = std::max(sg.end.y, 0.05);
        const GetupStart start = measureGetup(from, 7);
        // The 1.0001 bound lets the summed 0.02 steps still reach u of about 1.
        for (double u = 0; u <= 1.0001; u += 0.02) {
            PoseTargets t = restTargets();
            getupPose(start, from, u, t);
            for (int k = 0; k < kSegmentCount; ++k) {
                const double low = std::min(t.seg[k].start.y, t.seg[k].end.y);
                EXPECT_GT(low, -0.01) << "face " << (faceUp ? "up" : "down") << " at u " << u << " segment " << k;
            }
        }
        // The lying key measures as the face it was made for, at any turn of the body.
        for (double turn : {0.0, 1.1, -2.5}) {
            const BuiltBody b = build(track(keys, 0), turn, {}, {0, 0, 1});
            const GetupStart s = measureGetup(b.targets, 1);
            EXPECT_EQ(s.faceUp, faceUp) << turn;
            EXPECT_NEAR(wrapAngle(s.y0 - turn), 0, 0.05) << turn;
            // The end yaw is 0 face up and kPi face down, and the turn from y0 is never more than
            // half a circle.
            EXPECT_NEAR(wrapAngle(s.y1 - (faceUp ? 0 : kPi)), 0, 1e-9);
            EXPECT_LE(std::abs(s.y1 - s.y0), kPi + 1e-9);
            // Standing at the end yaw, he faces +Z.
            const PoseTargets stand = build(track(keys, 100), s.y1, {}, {0, 0, 1}).targets;
            // The vector between the starts of segments 5 and 8, crossed with up, gives the
            // chest's forward direction.
            const Vec3 across = V::sub(stand.seg[5].start, stand.seg[8].start);
            const Vec3 front = V::cross(across, {0, 1, 0});
            EXPECT_GT(V::norm(front).z, 0.95) << "face " << (faceUp ? "up" : "down");
        }
    }
}

TEST(LyingPose, FallsLiesAndGetsUpWhereHeCameToRest) {
    Fighter f = downed(kPi / 2);
    f.x = -0.5;
    Fighter rival = downed(-kPi / 2);
    rival.state = "idle";
    rival.x = 0.4;
    FighterPose v;
    double time = 0;
    // Each call advances the clock by 1/60 s and fills in the fighter, the time and the opponent
    // before posing.
    auto frame = [&](PoseInput in) {
        time += 1.0 / 60;
        in.fighter = &f;
        in.time = time;
        in.opponent = &rival;
        v.pose(in);
    };
    f.state = "idle";
    // Ten idle frames first, so the ragdoll starts from a drawn standing pose.
    for (int n = 0; n < 10; ++n) frame({});
    f.state = "down";
    for (int n = 0; n < 200; ++n) {
        f.stateTime = n;
        frame({});
        ASSERT_TRUE(v.ragdoll);
        const Vec3 pelvis = M::point(v.root, v.joints.seg[0].start);
        // After 45 frames the pelvis must already be below 0.35 m.
        if (n > 45) EXPECT_LT(pelvis.y, 0.35) << "frame " << n;
        for (const auto& s : v.joints.seg) EXPECT_GT(M::point(v.root, s.end).y, 0.0);
        for (float e : v.bones) ASSERT_TRUE(std::isfinite(e));
    }
    EXPECT_TRUE(v.ragdoll->asleep());
    const Vec3 rest = v.ragdoll->pelvisWorld();
    // The first get-up frame places him; only a caller that may move the record asks for it.
    f.state = "getup";
    f.duration = 32;
    f.stateTime = 0;
    PoseInput live;
    // Only the first get-up frame with placeLive set reports a placement.
    live.placeLive = true;
    frame(live);
    ASSERT_TRUE(v.placement);
    const double gap = std::hypot(v.placement->x - rival.x, v.placement->z - rival.z);
    const double restGap = std::hypot(rest.x - rival.x, rest.z - rival.z);
    // The placement only pushes outwards: 1.0 m from the rival, or the resting gap when that is
    // larger.
    EXPECT_NEAR(gap, std::max(1.0, restGap), 1e-9);
    // The record moves to the placement, as a live caller would.
    f.x = v.placement->x, f.z = v.placement->z;
    double lowest = 9;
    for (int n = 1; n <= 32; ++n) {
        f.stateTime = n;
        frame({});
        EXPECT_FALSE(v.placement);
        ASSERT_TRUE(v.getupStart);
        lowest = std::min(lowest, M::point(v.root, v.joints.seg[0].start).y);
        for (float e : v.bones) ASSERT_TRUE(std::isfinite(e));
    }
    EXPECT_LT(lowest, 0.5);
    // Standing again: the ragdoll is gone and the pelvis stands over his position.
    f.state = "idle";
    frame({});
    // Back in idle, the ragdoll is dropped and the pelvis stands within 0.2 m over the record.
    EXPECT_FALSE(v.ragdoll);
    const Vec3 pelvis = M::point(v.root, v.joints.seg[0].start);
    EXPECT_GT(pelvis.y, 0.85);
    EXPECT_LT(std::hypot(pelvis.x - f.x, pelvis.z - f.z), 0.2);
}

}  // namespace
}  // namespace zorv::fighter
