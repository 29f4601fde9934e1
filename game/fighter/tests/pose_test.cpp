/*
 * Tests FighterPose and the rig math beneath it: two-bone ik, segment palettes, dual quaternions,
 * joint capture and whole-body poses. pose is called once per drawn frame with a PoseInput
 * (fighter, time, flags, optional opponent). It keeps state between calls, such as gait,
 * jointsPrev and headYaw, so most tests pose for many frames before reading joints, bones, root,
 * dqr/dqd or headYaw. Joint targets are in the fighter's own frame, with +Z as the front. root
 * carries them into the world, as the capture test shows by composing root with each bone matrix.
 */
#include "fighter/pose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fighter/rig_math.h"
#include "sim/move.h"
#include "sim/roster.h"

namespace zorv::fighter {
namespace {

// Rotates p by the unit quaternion (q, w) as p + 2 q × (q × p + w p). It then adds the translation
// 2 (w dv - dw q + q × dv) from the dual part.
Vec3 dqTransform(const BoneQuats& r, const BoneQuats& d, int k, const Vec3& p) {
    // The same formula as the vertex stage.
    const Vec3 q{r[k * 4], r[k * 4 + 1], r[k * 4 + 2]};
    const double w = r[k * 4 + 3];
    const Vec3 dv{d[k * 4], d[k * 4 + 1], d[k * 4 + 2]};
    const double dw = d[k * 4 + 3];
    const Vec3 t = V::add(V::cross(q, p), V::mul(p, w));
    const Vec3 rotated = V::add(p, V::mul(V::cross(q, t), 2));
    const Vec3 tr = V::mul(V::add(V::sub(V::mul(dv, w), V::mul(q, dw)), V::cross(q, dv)), 2);
    return V::add(rotated, tr);
}

// The palette is flat, 16 floats per bone; this copies bone k's block.
Mat4 boneOf(const BoneMatrices& bones, int k) {
    Mat4 m;
    std::copy_n(bones.begin() + k * 16, 16, m.begin());
    return m;
}

void expectNear(const Vec3& a, const Vec3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Ik, ReachesReachableTargetsWithExactBonesAndBendsTowardsThePole) {
    struct Case {
        Vec3 a, target, hint;
        double la, lb;
    };
    // Each case gives a limb root, target, bend hint and two bone lengths, and every target lies
    // within la + lb. For example, the first target is about 0.539 from its root, against 0.64.
    const Case cases[] = {
        {{0, 1.7, 0}, {0.2, 1.3, 0.3}, {0.3, 1.4, -0.2}, 0.34, 0.30},
        {{0.1, 1.0, 0}, {0.15, 0.2, 0.2}, {0.2, 0.6, 0.8}, 0.47, 0.45},
        {{0, 0, 0}, {0.05, 0.0, 0.0}, {0, 1, 0}, 0.3, 0.3},      // folded almost shut
        {{0, 0, 0}, {0, -0.5, 0}, {0, -0.25, 0}, 0.3, 0.3},      // hint on the axis: a fallback pole
    };
    for (const Case& c : cases) {
        const IkResult r = ik(c.a, c.target, c.la, c.lb, c.hint);
        expectNear(r.end, c.target, 1e-9);
        EXPECT_NEAR(V::len(V::sub(r.joint, c.a)), c.la, 1e-9);
        EXPECT_NEAR(V::len(V::sub(r.end, r.joint)), c.lb, 1e-9);
        const Vec3 dir = V::norm(V::sub(c.target, c.a));
        const Vec3 toHint = V::sub(c.hint, c.a);
        // The pole is the hint's part at right angles to the root–target axis, and the joint's own
        // off-axis part must point the same way.
        const Vec3 pole = V::sub(toHint, V::mul(dir, V::dot(toHint, dir)));
        const Vec3 toJoint = V::sub(r.joint, c.a);
        const Vec3 bend = V::sub(toJoint, V::mul(dir, V::dot(toJoint, dir)));
        // When the hint lies on the axis (the last case) there is no pole, yet the joint must
        // still leave the axis by more than 5 cm.
        if (V::len(pole) > 1e-4) EXPECT_GT(V::dot(bend, pole), 0);
        else EXPECT_GT(V::len(bend), 0.05);
    }
}

TEST(Ik, ATargetOutOfReachLeavesTheLimbAt982PercentPointingAtIt) {
    const Vec3 a{0.23, 1.7, 0}, target{1.5, 1.9, 1.2};
    const IkResult r = ik(a, target, 0.34, 0.30, {0.3, 1.3, 0.3});
    // The chain is 0.34 + 0.30 = 0.64 long, so the end stops at 0.982 * 0.64 = 0.62848 from the
    // root, on the line to the target.
    EXPECT_NEAR(V::len(V::sub(r.end, a)), 0.982 * 0.64, 1e-9);
    expectNear(V::norm(V::sub(r.end, a)), V::norm(V::sub(target, a)), 1e-12);
}

TEST(Palette, TheRestPoseIsTheIdentity) {
    BoneMatrices bones{};
    // Rest targets through the palette must give identity matrices to within float rounding.
    segmentPalette(restTargets(), 0, 0, bones);
    const Mat4 id = M::id();
    for (int k = 0; k < kSegmentCount; ++k) {
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(bones[k * 16 + e], id[e], 2e-6) << "bone " << k << " element " << e;
    }
}

Fighter standing(double facing) {
    Fighter f;
    f.character = 3;
    // Facing +1 stands at x = -1.2 and facing -1 at +1.2, each turned towards the other.
    f.x = facing > 0 ? -1.2 : 1.2;
    f.yaw = facing * std::numbers::pi / 2;
    f.facing = facing;
    return f;
}

// Poses a fighter for `frames` drawn frames at 60 Hz and returns the visual.
FighterPose posed(const Fighter& f, int frames, const Fighter* opponent = nullptr) {
    // Times k / 60 give pose a steady 60 Hz clock, and only the last frame's state is returned.
    FighterPose v;
    for (int k = 0; k < frames; ++k) v.pose({&f, k / 60.0, false, opponent, false});
    return v;
}

struct Situation {
    const char* name;
    void (*setup)(Fighter&);
};

const Situation SITUATIONS[] = {
    {"idle", [](Fighter&) {}},
    {"walk", [](Fighter& f) { f.state = "walk"; f.vx = 1.6 * f.facing; }},
    {"crouch", [](Fighter& f) { f.state = "crouch"; f.crouch = true; }},
    {"block", [](Fighter& f) { f.state = "guard"; f.blocking = true; f.stateTime = 12; }},
    {"jump", [](Fighter& f) { f.state = "jump"; f.y = 0.6; f.vy = 1; }},
};

TEST(Palette, DualQuaternionsEqualTheMatrices) {
    for (const Situation& s : SITUATIONS) {
        Fighter f = standing(-1);
        s.setup(f);
        const FighterPose v = posed(f, 20);
        for (int k = 0; k < BONE_COUNT; ++k) {
            const Mat4 m = boneOf(v.bones, k);
            for (const Vec3& p : {Vec3{0, 1, 0}, Vec3{0.3, 1.6, -0.1}, Vec3{-0.2, 0.2, 0.15}}) {
                // Three sample points per bone, none at the origin, so both rotation and
                // translation are compared.
                expectNear(dqTransform(v.dqr, v.dqd, k, p), M::point(m, p), 2e-5);
            }
        }
    }
}

TEST(Capture, MatchesThePaletteCarriedThroughTheRoot) {
    for (const Situation& s : SITUATIONS) {
        Fighter f = standing(1);
        s.setup(f);
        const FighterPose v = posed(f, 30);
        LimbCapture capture;
        // Stamp 100 is the first capture, so no previous capture exists yet.
        captureJoints(v, 100, capture);
        ASSERT_TRUE(capture.present);
        EXPECT_FALSE(capture.hasPrev);
        for (int k = 0; k < kSegmentCount; ++k) {
            const Mat4 world = M::mul(v.root, boneOf(v.bones, k));
            // Segment starts must match root × bone × rest start for every segment; ends are
            // checked only from segment 4 on.
            expectNear(capture.now[k].a, M::point(world, REST[k].start), 2e-5);
            // Limbs, feet and the head keep their rest length, so the palette lands their ends too.
            if (k >= 4) expectNear(capture.now[k].b, M::point(world, REST[k].end), 2e-5);
        }
        // The capture before is kept while it is this frame's or the previous frame's.
        captureJoints(v, 101, capture);
        EXPECT_TRUE(capture.hasPrev);
        captureJoints(v, 104, capture);
        // Stamp 104 skips frames after 101, so the previous capture is dropped and the stamp moves
        // to 104.
        EXPECT_FALSE(capture.hasPrev);
        EXPECT_EQ(capture.stamp, 104);
    }
}

TEST(Pose, StandingGuardWalkCrouchBlockAndJumpStayPlausible) {
    for (const Situation& s : SITUATIONS) {
        SCOPED_TRACE(s.name);
        Fighter f = standing(1);
        s.setup(f);
        const Fighter rival = standing(-1);
        const FighterPose v = posed(f, 40, &rival);
        const auto& seg = v.joints.seg;
        // In the jump situation, foot height allows for the fighter's 0.6 m height.
        const double ground = std::string(s.name) == "jump" ? f.y : 0;
        // Feet near the floor (lifted only while stepping or in the air), hands in front.
        for (int foot : {12, 15}) {
            EXPECT_GT(seg[foot].end.y, 0.11);
            // Walking allows feet up to 0.22 m; otherwise the limit is 0.13 m, plus 0.4 m in the
            // air.
            EXPECT_LT(seg[foot].end.y, std::string(s.name) == "walk" ? 0.22 : 0.13 + (ground > 0 ? 0.4 : 0));
        }
        for (int wrist : {6, 9}) {
            // Wrists in front of the body have z > 0.1 in the fighter's frame.
            EXPECT_GT(seg[wrist].end.z, 0.1);
            EXPECT_GT(seg[wrist].end.y, 1.0);
        }
        // Segment 4's end must be more than 0.25 above its start.
        EXPECT_GT(seg[4].end.y, seg[4].start.y + 0.25);  // head upright
    }
}

TEST(Pose, CrouchLowersThePelvisAndBlockingRaisesBothWristsBeforeTheFace) {
    Fighter f = standing(1);
    const double standingPelvis = posed(f, 60).joints.seg[0].start.y;
    f.crouch = true;
    f.state = "crouch";
    // A crouch drops the pelvis by about 0.27 m, within 0.03.
    EXPECT_NEAR(standingPelvis - posed(f, 60).joints.seg[0].start.y, 0.27, 0.03);
    Fighter b = standing(1);
    b.blocking = true;
    const FighterPose v = posed(b, 60);
    for (int wrist : {6, 9}) {
        EXPECT_GT(v.joints.seg[wrist].end.y, 1.6);
        // Both guarding wrists stay within 0.2 m of the centre line.
        EXPECT_LT(std::abs(v.joints.seg[wrist].end.x), 0.2);
    }
}

TEST(Pose, WalkingForwardRelaxesTheGuardTurnButSidewaysKeepsIt) {
    const Stance& stance = STANCES[3];
    struct Case {
        double vx, vz, relaxed;
    };
    // Facing +x; 1 m/s straight ahead gives a walk-facing blend of 0.4.
    for (const Case c : {Case{1.0, 0, 0.9 * 0.4}, Case{0, 1.0, 0}}) {
        Fighter f = standing(1);
        f.vx = c.vx, f.vz = c.vz;
        FighterPose v;
        // Keep the gait still so only the guard turn shapes the hips.
        for (int k = 0; k < 90; ++k) v.pose({&f, 0.0 + k / 60.0, false, nullptr, false});
        // Forward, relaxed = 0.9 * 0.4 = 0.36, so the hip twist is lerp(-turn, 0, 0.36) = -0.64
        // turn; sideways it keeps the full -turn. The 90 frames let it settle first.
        const double expected = lerp(-stance.turn, 0, c.relaxed);
        EXPECT_NEAR(v.joints.twist[2], expected, 0.04) << c.vx;
    }
}

TEST(Pose, TheHeadTurnsAtMostSoFarTowardsAnOpponentBehind) {
    Fighter f = standing(1);
    Fighter rival = standing(-1);
    rival.x = f.x - 2;  // directly behind
    const FighterPose v = posed(f, 120, &rival);
    // An opponent 2 m behind would need a half turn, so headYaw stops at its limit of 0.82 rad
    // instead.
    EXPECT_LE(std::abs(v.headYaw), 0.82 + 1e-12);
    EXPECT_NEAR(std::abs(v.headYaw), 0.82, 1e-9);
}

TEST(Pose, TimeRunningBackwardsStartsAfresh) {
    Fighter f = standing(1);
    f.vx = 2;
    FighterPose v;
    for (int k = 0; k < 30; ++k) {
        // Position advances with vx each frame, so the gait has real movement to follow.
        f.x += 2 / 60.0;
        v.pose({&f, 5 + k / 60.0, false, nullptr, false});
    }
    // After half a second at 2 m/s, gait has passed 1.
    EXPECT_GT(v.gait, 1.0);
    // Time jumps from about 5.48 s back to 1.0 s. pose must reset gait to 0 and forget the
    // previous joints.
    v.pose({&f, 1.0, false, nullptr, false});
    EXPECT_EQ(v.gait, 0);
    EXPECT_FALSE(v.jointsPrev.has_value());
}

}  // namespace
}  // namespace zorv::fighter

namespace zorv::fighter {
namespace {

// Walks a fighter of roster index `character` towards +x for a second, in the intro or not,
// and returns the last pose.
FighterPose walkIn(int character, bool intro) {
    Fighter f;
    f.character = character;
    f.facing = 1;
    f.yaw = std::numbers::pi / 2;
    f.state = "walk";
    f.vx = 1.4;
    f.vz = 0.4;
    FighterPose p;
    for (int k = 0; k < 60; ++k) {
        // Position moves by the velocity every 1/60 s, so speed and position agree.
        f.x += f.vx / 60;
        f.z += f.vz / 60;
        PoseInput in{&f, k / 60.0, false, nullptr, false};
        in.intro = intro;
        p.pose(in);
    }
    return p;
}

TEST(IntroWalk, FightersWalkInFacingTheirWayWithArmsDown) {
    // The walking direction's yaw is atan2(vx, vz) = atan2(1.4, 0.4), about 1.29 rad.
    const double moveYaw = std::atan2(1.4, 0.4);
    for (const int character : {0, 7}) {
        const FighterPose in = walkIn(character, true), fight = walkIn(character, false);
        // The root turns to the way he walks instead of keeping the combat yaw.
        EXPECT_NEAR(std::atan2(in.root[8], in.root[10]), moveYaw, 0.05) << character;
        // Wrists hang by the hips instead of guarding the chin.
        for (const int forearm : {6, 9}) {
            // Intro wrists hang below 1.35 m, while the fight guard holds them above 1.45 m for
            // the same walk.
            EXPECT_LT(in.joints.seg[forearm].end.y, 1.35) << character;
            EXPECT_GT(fight.joints.seg[forearm].end.y, 1.45) << character;
        }
    }
}

}  // namespace
}  // namespace zorv::fighter
