#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <numbers>
#include <string>

#include "fighter/pose.h"
#include "fighter/pose_layers.h"
#include "sim/hit_geometry.h"
#include "sim/moves.h"

namespace zorv::fighter {
namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

Fighter standing(int character, double facing) {
    Fighter f;
    f.character = character;
    f.index = facing > 0 ? 0 : 1;
    f.facing = facing;
    f.x = -0.7 * facing;
    f.yaw = facing * kHalfPi;
    return f;
}

Move moveFor(const Fighter& f, const char* key) {
    Move m;
    EXPECT_TRUE(makeMove(key, f, m)) << key;
    return m;
}

Vec3 world(const FighterPose& v, const Vec3& p) { return M::point(v.root, p); }

bool bonesFinite(const FighterPose& v) {
    for (float e : v.bones) {
        if (!std::isfinite(e)) return false;
    }
    return true;
}

// Poses f through every frame of move `key`, calling check(frame, pose, move) after each.
template <class Check>
void throughMove(Fighter f, const char* key, Check&& check) {
    const Move m = moveFor(f, key);
    f.attack.set(m);
    f.state = "attack";
    const Fighter opponent = standing(0, -f.facing);
    FighterPose v;
    const double total = m.start + m.active + m.recovery;
    for (double frame = 0; frame <= total; frame += 1) {
        f.attackFrame = frame;
        v.pose({&f, frame / 60, false, &opponent, false});
        check(frame, v, m);
    }
}

TEST(KickPose, TheDrawnFootIsTheFootTheAnalyticTestSweeps) {
    struct Case {
        int character;
        const char* key;
        double facing;
    };
    // Front kick, a high-kick family, side kick, knee and spin kick, both facings.
    const Case cases[] = {{0, "lk", 1}, {0, "rk", -1}, {0, "f4", 1}, {0, "f3", -1}, {0, "bothK", 1}, {1, "rk", -1}};
    for (const Case& c : cases) {
        int compared = 0;
        throughMove(standing(c.character, c.facing), c.key, [&](double frame, const FighterPose& v, const Move& m) {
            const KickMotion km = kickMotion(m, frame);
            if (km.weight < 0.999) return;  // the stance blends in and out: only the full kick is the shared leg
            const int thigh = m.limb == "L" ? 11 : 14;
            const Segment& shin = v.joints.seg[thigh + 1];
            const KickingLeg leg = kickingLeg(v.joints.seg[thigh].start, km);
            // The same angles from the drawn hip: the ankle agrees to the 1.8 % the IK never
            // straightens; that slack bends the nearly straight knee a few centimetres aside.
            EXPECT_LT(V::len(V::sub(shin.end, leg.ankle)), 0.02) << c.key << " frame " << frame;
            EXPECT_LT(V::len(V::sub(shin.start, leg.knee)), 0.05) << c.key << " frame " << frame;
            // And in the world the drawn foot is where the analytic test looks for it.
            Fighter f = standing(c.character, c.facing);
            const KickContact contact = kickContact(f, m, frame);
            const Vec3 drawnTip = world(v, m.anim == "knee" ? shin.start : v.joints.seg[thigh + 2].end);
            EXPECT_LT(V::len(V::sub(drawnTip, contact.to)), 0.09) << c.key << " frame " << frame;
            ++compared;
        });
        EXPECT_GT(compared, 4) << c.key;
    }
}

TEST(FootLock, ThePlantedFootHoldsWhileTheBodyTurnsAndTravels) {
    // The same kick drawn twice while the fighter turns and drifts: once as drawn, once with the
    // lock forgotten every frame. The supporting ankle must wander far less in the world.
    const Fighter start = standing(0, 1);
    const Move m = moveFor(start, "rk");
    const int support = m.limb == "L" ? 15 : 12;  // the shin of the other leg
    const double total = m.start + m.active + m.recovery;
    auto wander = [&](bool locked) {
        Fighter f = start;
        f.attack.set(m);
        f.state = "attack";
        const Fighter opponent = standing(0, -1);
        FighterPose v;
        std::optional<Vec3> first;
        double most = 0;
        for (double frame = 0; frame <= total; frame += 1) {
            f.attackFrame = frame;
            f.yaw = kHalfPi + 0.5 * frame / total;
            f.x = start.x + 0.2 * frame / total;
            if (!locked) v.footLocks = {};
            v.pose({&f, frame / 60, false, &opponent, false});
            const Vec3 ankle = world(v, v.joints.seg[support].end);
            if (!first) first = ankle;
            most = std::max(most, std::hypot(ankle.x - first->x, ankle.z - first->z));
        }
        return most;
    };
    const double free = wander(false), held = wander(true);
    EXPECT_GT(free, 0.08);
    EXPECT_LT(held, 0.45 * free);
}

TEST(FootLock, APlantedFootNeverStretchesBeyondReachOfTheHip) {
    Fighter f = standing(0, 1);
    const Move m = moveFor(f, "rk");
    f.attack.set(m);
    f.state = "attack";
    const Fighter opponent = standing(0, -1);
    const int support = m.limb == "L" ? 14 : 11;
    FighterPose v;
    for (double frame = 0; frame <= m.start + m.active; frame += 1) {
        f.attackFrame = frame;
        if (frame == 6) f.x += 2.5;  // carried far away in one frame
        v.pose({&f, frame / 60, false, &opponent, false});
        const Segment& thigh = v.joints.seg[support];
        const Segment& shin = v.joints.seg[support + 1];
        EXPECT_LT(V::len(V::sub(shin.end, thigh.start)), 1.03 + 1e-9) << frame;
    }
}

TEST(HitReaction, TheBlowsLevelChoosesTheFamily) {
    // Pose the first frame of hit-stun for each level and compare the torsos.
    struct Shape {
        double chestForward, pelvisHeight, headPitch;
    };
    auto stunShape = [](const char* level) {
        Fighter f = standing(2, 1);
        const Fighter opponent = standing(0, -1);
        f.state = "stun";
        f.hitLevel = level;
        f.stateTime = 0;
        FighterPose v;
        for (int n = 0; n < 30; ++n) v.pose({&f, n / 60.0, false, &opponent, false});  // head angles settle
        const Segment& spine = v.joints.seg[1];
        return Shape{spine.end.z - spine.start.z, v.joints.seg[0].start.y, v.headPitch};
    };
    const Shape high = stunShape("high"), mid = stunShape("mid"), low = stunShape("low");
    // A high snaps the head and shoulders back, a mid folds the torso over, a low buckles the knees.
    EXPECT_LT(high.chestForward, low.chestForward);
    EXPECT_LT(low.chestForward, mid.chestForward);
    EXPECT_LT(high.headPitch, 0);
    EXPECT_GT(mid.headPitch, 0);
    EXPECT_LT(low.pelvisHeight, mid.pelvisHeight - 0.05);
    EXPECT_LT(low.pelvisHeight, high.pelvisHeight - 0.05);

    // Without a drawn contact the body part comes from the level.
    struct PartCase {
        const char* level;
        const char* limb;
        double facing;
        HitPart::Part part;
    };
    const PartCase parts[] = {{"high", "L", 1, HitPart::Head},  {"mid", "R", 1, HitPart::Body},
                              {"low", "L", 1, HitPart::LegL},   {"low", "L", -1, HitPart::LegR},
                              {"low", "R", 1, HitPart::LegR},   {"overhead", "R", -1, HitPart::Head}};
    for (const PartCase& c : parts) {
        Move m;
        m.level = c.level;
        m.limb = c.limb;
        m.rank = 3;
        const HitPart h = hitPartOf(standing(1, c.facing), &m, nullptr, nullptr, 10);
        EXPECT_EQ(h.part, c.part) << c.level << " " << c.limb << " " << c.facing;
        EXPECT_EQ(h.side, std::string(c.limb) == "L" ? -1 : 1);
    }
}

TEST(HitReaction, ADrawnContactNamesThePartAndSideItLandedOn) {
    LimbCapture joints;
    joints.present = true;
    for (int k = 0; k < kSegmentCount; ++k) joints.now[k] = {REST[k].start, REST[k].end};  // at the origin, yaw 0
    Fighter struck = standing(0, 1);
    struck.x = 0;
    struck.yaw = 0;
    const Move* none = nullptr;
    struct Case {
        Vec3 contact;
        HitPart::Part part;
        double side;
    };
    const Case cases[] = {{{0.05, 2.0, 0.1}, HitPart::Head, 1},
                          {{-0.08, 1.3, 0.12}, HitPart::Body, -1},
                          {{0.2, 0.5, 0.05}, HitPart::LegL, 1},
                          {{-0.18, 0.4, 0.05}, HitPart::LegR, -1}};
    for (const Case& c : cases) {
        const HitPart h = hitPartOf(struck, none, &joints, &c.contact, 3);
        EXPECT_EQ(h.part, c.part);
        EXPECT_EQ(h.side, c.side);
    }
}

TEST(HitReaction, HeadOffsetsAreTakenBackBeforeTheNextFrameAddsThem) {
    Fighter f = standing(4, 1);
    const Fighter opponent = standing(0, -1);
    f.state = "stun";
    f.hitLevel = "mid";
    FighterPose reacting, plain;
    reacting.modifiers.hitPart = HitPart{HitPart::Head, 1, 1.0, 0};
    // Hold the same stun frame: the smoothed head converges, so reacting - plain must settle at
    // the one-frame offset rather than grow frame after frame.
    f.stateTime = 2;
    double gap = 0;
    for (int n = 0; n < 120; ++n) {
        reacting.pose({&f, n / 60.0, false, &opponent, false});
        plain.pose({&f, n / 60.0, false, &opponent, false});
        gap = reacting.headYaw - plain.headYaw;
    }
    const double env = std::min(1.0, 3.0 / 2) * std::exp(-2.0 / 11);
    EXPECT_NEAR(gap, 0.34 * env, 1e-6);
}

TEST(ThrowPose, EveryStyleKeepsBothFightersFinite) {
    const char* styles[] = {"rearSuplex",       "sideTrip",         "lowTakedown",    "undertowReap",
                            "returningCurrent", "eleaticLift",      "immutableTurn",  "goldenTriangle",
                            "harmonicReversal", "emberClinch",      "flameTurn",      "academyHip",
                            "dialecticReversal", "socraticClinch",  "argumentReversed", "leverTrip",
                            "reversedPremise",  "unknownStyle"};
    for (const char* style : styles) {
        Fighter thrower = standing(3, 1), thrown = standing(5, -1);
        thrower.state = "throwing";
        thrower.grappleRole = "attacker";
        thrown.state = "grabbed";
        thrown.grappleRole = "victim";
        thrower.grappleStyle = thrown.grappleStyle = style;
        thrown.x = thrower.x + 0.6;
        FighterPose a, b;
        double lowest = 1e9;
        for (double t = 0; t <= 70; t += 0.5) {
            thrower.grappleFrame = thrown.grappleFrame = t;
            thrown.y = 0.4 * std::sin(std::numbers::pi * std::clamp((t - 13) / 31, 0.0, 1.0));
            a.pose({&thrower, t / 36, false, &thrown, true});
            b.pose({&thrown, t / 36, false, &thrower, true});
            ASSERT_TRUE(bonesFinite(a) && bonesFinite(b)) << style << " t " << t;
            for (int arm : {5, 8}) {
                // However far the thrown body flies, the thrower's hand stays in reach.
                const double reach = V::len(V::sub(a.joints.seg[arm + 1].end, a.joints.seg[arm].start));
                ASSERT_LE(reach, 0.75) << style << " t " << t;
            }
            lowest = std::min(lowest, world(b, b.joints.seg[4].start).y);
        }
        // The thrown fighter ends up near the floor, not hovering upright.
        EXPECT_LT(lowest, 0.9) << style;
    }
}

TEST(ContactStop, AFistStopsOnTheOpponentsSurfaceOnlyWhileTheCaptureIsFresh) {
    Fighter f = standing(0, 1);
    f.x = 0;
    f.yaw = 0;
    const Move jab = moveFor(f, "lp");
    f.attack.set(jab);
    f.state = "attack";
    // The opponent's torso capsules stand right in the jab's path.
    Fighter opponent = standing(1, -1);
    LimbCapture body;
    body.present = true;
    for (int k = 0; k < kSegmentCount; ++k) {
        body.now[k] = {V::add(REST[k].start, {0.12, 0, 0.8}), V::add(REST[k].end, {0.12, 0, 0.8})};
    }
    auto fistDepth = [&](double stamp) {
        body.stamp = stamp;
        FighterPose v;
        double deepest = -1;
        for (double frame = 0; frame <= jab.start + jab.active; frame += 1) {
            f.attackFrame = frame;
            PoseInput in{&f, frame / 60, false, &opponent, false};
            in.frame = 100;
            in.opponentJoints = &body;
            v.pose(in);
            if (frame < jab.start) continue;  // from the strike on; the guard blends in before
            const Vec3 fist = world(v, v.joints.seg[7].end);  // the lead (left) hand's tip
            for (int k : {1, 2}) {
                const double d = std::sqrt(pointSegmentDistSq(fist, body.now[k].a, body.now[k].b));
                deepest = std::max(deepest, (k == 1 ? 0.155 : 0.15) + 0.045 - d);
            }
        }
        return deepest;
    };
    EXPECT_LT(fistDepth(100), 0.02);  // fresh: at most the allowed touch
    EXPECT_GT(fistDepth(97), 0.05);   // three frames old: ignored, the fist sinks in
}

TEST(VictoryPose, TheSecondBeatBlendsFrom100To136Frames) {
    Fighter f = standing(0, 1);
    f.state = "victory";
    struct Case {
        double stateTime, beat2, landing;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{22, 0, 1}, Case{100, 0, 1}, Case{118, 0.5, 1}, Case{136, 1, 1}}) {
        f.stateTime = c.stateTime;
        const VictoryPose v = victoryPoseAt(f);
        EXPECT_NEAR(v.w, c.landing, 1e-12);
        // Row 0's right wrist rises from 0.74 to 0.92 between the beats.
        EXPECT_NEAR(v.pose.wristR.y, 0.74 + 0.18 * c.beat2, 1e-12) << c.stateTime;
    }
    f.character = 99;  // a missing row uses row 0
    f.stateTime = 50;
    EXPECT_NEAR(victoryPoseAt(f).pose.wristR.y, 0.74, 1e-12);
    f.state = "idle";
    EXPECT_FALSE(victoryPoseAt(f).active);
}

}  // namespace
}  // namespace zorv::fighter
