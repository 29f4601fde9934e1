/*
 * Tests the keyed animation used by special moves. It covers Hermite splines over frame keys and
 * per-field body tracks. It covers plans that planMove builds from a Move made by makeMove, and
 * build, which turns a BodyDesc into pose targets turned by a yaw about a pivot. keyedYaw and
 * keyedWeight read a plan at a frame, applyKeyedMove blends a plan into existing pose targets, and
 * segmentPalette turns targets into per-bone matrices. The checks cover spline values and
 * smoothness, turn counts for spinning moves, blend weights at each plan's ends, legs left alone
 * by upper-body plans, and the orientation of built bones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fighter/keyed_body.h"
#include "fighter/keyed_moves.h"
#include "fighter/pose.h"
#include "sim/moves.h"

namespace zorv::fighter {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kEpicurus = 7, kSocrates = 5, kMarcus = 10;

// A crouching fighter's kick buttons give the ground kicks.
Fighter fighter(int character, double facing, bool crouch = false) {
    Fighter f;
    f.crouch = crouch;
    f.character = character;
    f.facing = facing;
    // The yaw is π/2 per unit of facing, and x = -0.7 * facing puts each side left or right of the
    // origin, facing it.
    f.yaw = facing * kPi / 2;
    f.x = -0.7 * facing;
    return f;
}

Move moveFor(const Fighter& f, const char* key) {
    Move m;
    // A key the fighter cannot make fails the test and returns a default Move.
    EXPECT_TRUE(makeMove(key, f, m)) << key;
    return m;
}

TEST(KeyedSpline, HermiteWithSpanScaledTangentsAndFlatEnds) {
    // On [0,10] both tangents are 0: the second is (0 - 0) / 20 * 10. So t = 5 is the plain
    // midpoint 5.
    const std::vector<SplineKey<double>> keys{{0, 0}, {10, 10}, {20, 0}, {40, 20}};
    struct Case {
        double t, value;
    };
    // Between keys: m1 = (p2 - p0)/(k2 - k0) * span, m2 = (p3 - p1)/(k3 - k1) * span, with the
    // first outgoing and the last incoming tangent 0.
    const Case table[] = {{-5, 0},  {0, 0},   {10, 10}, {20, 0}, {40, 20}, {55, 20},
                          {5, 5},   {15, 5 - 0.125 * 10.0 / 3}, {30, 0.125 * 20.0 / 3 + 10}};
    // Outside the keys the value holds at the first or last key. On [10,20], m1 = 0 and m2 = (20 -
    // 10) / 30 * 10 = 10/3, so the midpoint (p1 + p2)/2 + (m1 - m2)/8 is 5 - 0.125 * 10/3. On
    // [20,40], m1 = (20 - 10) / 30 * 20 = 20/3 and m2 = 0, giving 10 + 0.125 * 20/3.
    for (const Case& c : table) EXPECT_NEAR(spline(keys, c.t), c.value, 1e-9) << "t = " << c.t;
    const double e = 1e-4;
    // Eased from rest and into rest.
    EXPECT_NEAR((spline(keys, e) - spline(keys, 0)) / e, 0, 1e-2);
    EXPECT_NEAR((spline(keys, 40) - spline(keys, 40 - e)) / e, 0, 1e-2);
    // The velocity is continuous across an inner key.
    for (double k : {10.0, 20.0}) {
        // Scaling tangents by span makes the slopes meet. At key 20 the left slope is (10/3) / 10
        // and the right (20/3) / 20, both 1/3.
        const double left = (spline(keys, k) - spline(keys, k - e)) / e;
        const double right = (spline(keys, k + e) - spline(keys, k)) / e;
        EXPECT_NEAR(left, right, 2e-3) << "key " << k;
    }
    // Vectors component by component.
    const std::vector<SplineKey<Vec3>> vkeys{{0, {0, 1, 2}}, {10, {10, -1, 0}}, {20, {0, 3, 1}}, {40, {20, 0, 0}}};
    const Vec3 v = spline(vkeys, 15);
    EXPECT_NEAR(v.x, spline(keys, 15), 1e-12);
    EXPECT_NEAR(v.y, spline(std::vector<SplineKey<double>>{{0, 1}, {10, -1}, {20, 3}, {40, 0}}, 15), 1e-12);
    // A body track splines every field on its own.
    std::vector<SplineKey<BodyDesc>> bodies;
    for (const auto& k : vkeys) {
        BodyDesc b;
        b.pel = k.value;
        // l1t is a linear map of the keyed vector, so its track must equal exactly -2 times the
        // vector spline.
        b.l1t = V::mul(k.value, -2);
        b.hy = k.value.x;
        bodies.push_back({k.frame, b});
    }
    for (double t : {-1.0, 3.0, 10.0, 15.0, 27.0, 41.0}) {
        // Times before the first key and after the last check that tracks hold their end values
        // like the scalar spline.
        const BodyDesc b = track(bodies, t);
        EXPECT_NEAR(V::len(V::sub(b.pel, spline(vkeys, t))), 0, 1e-12) << t;
        EXPECT_NEAR(V::len(V::add(b.l1t, V::mul(spline(vkeys, t), 2))), 0, 1e-12) << t;
        EXPECT_NEAR(b.hy, spline(keys, t), 1e-12) << t;
        EXPECT_NEAR(V::len(V::sub(b.a0w, BodyDesc{}.a0w)), 0, 1e-12);  // an unkeyed field keeps its default
    }
}

TEST(KeyedMoves, WindmillHitFramesAreTheSimulationsMulti) {
    for (double facing : {1.0, -1.0}) {
        const Move m = moveFor(fighter(3, facing, true), "bothK");
        ASSERT_EQ(m.anim, "bdWindmill");
        // The hit frames derived from the active length and facing must match the simulation's
        // multi list exactly, in count and in value.
        const std::vector<double> hits = windmillHits(m.active, facing);
        ASSERT_EQ(hits.size(), m.multi.size()) << "facing " << facing;
        for (std::size_t k = 0; k < hits.size(); ++k) EXPECT_EQ(hits[k], m.multi[k]) << "facing " << facing;
    }
}

TEST(KeyedMoves, SweepPointsItsLegAtTheOpponentAndTurnsOnce) {
    for (double facing : {1.0, -1.0}) {
        const Move m = moveFor(fighter(0, facing, true), "rk");
        ASSERT_EQ(m.anim, "bdSweep");
        const auto plan = planMove(m, facing);
        ASSERT_TRUE(plan);
        const double st = m.start, act = m.active, total = m.start + m.active + m.recovery;
        // Samples the middle of the active window, where the swept leg is checked.
        const double mid = st + 0.5 * act;
        const double yaw = keyedYaw(*plan, mid);
        // With front +Z, atan2(x, z) near 0 means the leg points straight ahead, and z > 0.6 means
        // it reaches well out.
        const BuiltBody b = build(track(plan->keys, mid), yaw, plan->pivot, {0, 0, 1});
        // The right thigh is segment 14 and the left 11. The leg vector runs from the thigh's
        // start to the end of the segment after it.
        const int thigh = m.limb == "R" ? 14 : 11;
        const Vec3 leg = V::sub(b.targets.seg[thigh + 1].end, b.targets.seg[thigh].start);
        EXPECT_NEAR(std::atan2(leg.x, leg.z), 0, 0.2) << "facing " << facing;
        EXPECT_GT(leg.z, 0.6);
        EXPECT_DOUBLE_EQ(keyedYaw(*plan, 0), 0);
        // Exactly one full turn by the last frame; only its size is checked, not its sign.
        EXPECT_NEAR(std::abs(keyedYaw(*plan, total)), 2 * kPi, 1e-12);
    }
}

TEST(KeyedMoves, WindmillTurnsTwiceWithinItsActiveWindow) {
    for (double facing : {1.0, -1.0}) {
        const Move m = moveFor(fighter(3, facing, true), "bothK");
        const auto plan = planMove(m, facing);
        ASSERT_TRUE(plan);
        const double st = m.start, act = m.active, total = st + act + m.recovery;
        // The yaw stays at 0 until the active window opens.
        EXPECT_DOUBLE_EQ(keyedYaw(*plan, st - 1), 0);
        EXPECT_DOUBLE_EQ(keyedYaw(*plan, st), 0);
        // Two full turns inside the active window, signed by facing. A quarter of the window
        // giving exactly π shows the spin is linear in time.
        EXPECT_NEAR(keyedYaw(*plan, st + act), 4 * kPi * facing, 1e-12);
        EXPECT_NEAR(keyedYaw(*plan, st + act / 4), kPi * facing, 1e-12);  // constant speed
        EXPECT_NEAR(keyedYaw(*plan, total), 4 * kPi * facing, 1e-12);
        EXPECT_NEAR(wrapAngle(keyedYaw(*plan, total)), 0, 1e-9);  // ends facing as it began
    }
}

TEST(KeyedMoves, WeightEasesInAndOutOfEveryPlan) {
    const struct {
        int character;
        const char* key;
    } moves[] = {{3, "lk"}, {3, "rk"}, {3, "bothK"}, {kEpicurus, "lp"}, {kEpicurus, "df2"},
                 {kEpicurus, "f2"}, {kSocrates, "special"}, {kMarcus, "special"}};
    for (const auto& c : moves) {
        // Character 3's moves are made crouching so its kick keys give the ground kicks.
        const Move m = moveFor(fighter(c.character, 1, c.character == 3), c.key);
        const auto plan = planMove(m, 1);
        ASSERT_TRUE(plan) << c.key << " " << m.anim;
        // The weight is exactly 0 at frame 0 and 1 at blendIn, and back to 0 at the move's last
        // frame (start + active + recovery).
        EXPECT_EQ(keyedWeight(*plan, 0), 0) << m.anim;
        EXPECT_EQ(keyedWeight(*plan, plan->blendIn), 1) << m.anim;
        EXPECT_EQ(keyedWeight(*plan, m.start + m.active + m.recovery), 0) << m.anim;
        // Key frames must come in non-decreasing order.
        for (std::size_t k = 1; k < plan->keys.size(); ++k) EXPECT_LE(plan->keys[k - 1].frame, plan->keys[k].frame);
    }
}

TEST(KeyedMoves, UpperBodyPlanLeavesTheLegsAndBlendsTheHeadWithoutAJump) {
    for (const auto& [character, key] : {std::pair{kEpicurus, "rp"}, std::pair{kSocrates, "special"}, std::pair{kMarcus, "special"}}) {
        Fighter f = fighter(character, 1);
        const Move m = moveFor(f, key);
        const auto plan = planMove(m, 1);
        ASSERT_TRUE(plan && plan->upperBody) << m.anim;
        // Setting the attack at its first active frame makes the plain pose show the move running.
        f.attack.set(m);
        f.state = "attack";
        f.attackFrame = m.start;
        FighterPose v;
        v.pose({&f, 0.5, false, nullptr, false});
        const PoseTargets plain = v.joints;
        PoseTargets keyed = plain;
        // Segments 11–16 hold both legs (thighs at 11 and 14, feet at 13 and 16), so keyed and
        // plain must match bit for bit there.
        applyKeyedMove(*plan, m.start, plain.seg[0].start, 0.5, 0, keyed);
        for (int k = 11; k <= 16; ++k) {
            EXPECT_EQ(keyed.seg[k].start, plain.seg[k].start) << m.anim << " segment " << k;
            EXPECT_EQ(keyed.seg[k].end, plain.seg[k].end) << m.anim << " segment " << k;
        }
        // The head guide passes from the tracked head (yaw 0.5) into the move smoothly.
        Vec3 last{};
        // Steps of 0.05 run through blendIn and one frame past it, and the head guide may move
        // less than 0.08 per step.
        for (double t = 0; t <= plan->blendIn + 1; t += 0.05) {
            PoseTargets p = plain;
            applyKeyedMove(*plan, t, plain.seg[0].start, 0.5, 0, p);
            ASSERT_TRUE(p.guide[4]);
            if (t == 0) {
                // At weight 0 the guide follows the tracked head yaw of 0.5, giving (-sin 0.5,
                // -cos 0.5) in x and z.
                EXPECT_NEAR(p.guide[4]->x, -std::sin(0.5), 1e-6);
                EXPECT_NEAR(p.guide[4]->z, -std::cos(0.5), 1e-6);
            } else {
                EXPECT_LT(V::len(V::sub(*p.guide[4], last)), 0.08) << m.anim << " t " << t;
            }
            last = *p.guide[4];
        }
    }
}

TEST(KeyedBody, BuildsWhereTheBodyAsksAndTwistsTheRigsOwnWay) {
    BodyDesc P;  // standing, guard arms, feet apart
    P.a0w = {0.2, 1.25, 0.3};
    P.a1w = {-0.2, 1.2, 0.25};
    for (double yaw : {0.0, 0.7, -2.4}) {
        const Vec3 pivot{0.1, 0, 0.2};
        const BuiltBody b = build(P, yaw, pivot, {0, 0, 1});
        // turned applies the same turn to an expected point: rotate by yaw about the vertical axis
        // through pivot.
        auto turned = [&](const Vec3& q) { return V::add(pivot, M::point(M::ry(yaw), V::sub(q, pivot))); };
        auto near = [](const Vec3& a, const Vec3& c, double tol) { return V::len(V::sub(a, c)) < tol; };
        // Asked positions land on segment ends: the pelvis at segment 0's start, the wrists at 6
        // and 9, and l0a and l1a at 12 and 15.
        EXPECT_TRUE(near(b.targets.seg[0].start, turned(P.pel), 1e-5)) << yaw;
        EXPECT_TRUE(near(b.targets.seg[6].end, turned(P.a0w), 1e-5)) << yaw;
        EXPECT_TRUE(near(b.targets.seg[9].end, turned(P.a1w), 1e-5)) << yaw;
        EXPECT_TRUE(near(b.targets.seg[12].end, turned(P.l0a), 1e-5)) << yaw;
        EXPECT_TRUE(near(b.targets.seg[15].end, turned(P.l1a), 1e-5)) << yaw;
        // The matrices carry each bone's rest front onto the body's front.
        BoneMatrices bones{};
        segmentPalette(b.targets, 0, 0, bones);
        const Vec3 front = M::vector(M::ry(yaw), {0, 0, 1});
        // For segments 0–4 and the thighs 11 and 14, each bone's rest +Z must lie within about 25°
        // of the turned front (dot > 0.9).
        for (int k : {0, 1, 2, 3, 4, 11, 14}) {
            Mat4 m;
            std::copy_n(bones.begin() + k * 16, 16, m.begin());
            const Vec3 f = M::vector(m, {0, 0, 1});
            EXPECT_GT(V::dot(V::norm(f), front), 0.9) << "segment " << k << " yaw " << yaw;
        }
        // A flat foot keeps its sole down; the palms face where the body asks.
        for (int k : {13, 16}) {
            Mat4 m;
            std::copy_n(bones.begin() + k * 16, 16, m.begin());
            // Segments 13 and 16 must keep their rest +Y close to straight up after the turn.
            EXPECT_GT(M::vector(m, {0, 1, 0}).y, 0.9) << "foot " << k;
        }
    }
}

}  // namespace
}  // namespace zorv::fighter
