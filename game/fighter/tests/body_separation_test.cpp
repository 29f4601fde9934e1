#include "fighter/body_separation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zorv::fighter {
namespace {

FighterPose standingAt(double x, double yaw) {
    Fighter f;
    f.x = x;
    f.yaw = yaw;
    f.facing = yaw > 0 ? 1 : -1;
    FighterPose p;
    p.pose({&f, 1.0, false, nullptr, false});
    return p;
}

TEST(BodySeparation, SegmentDistanceCases) {
    struct Case {
        Vec3 p0, p1, q0, q1;
        double expected;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1.0},          // parallel
        {{0, 0, 0}, {1, 0, 0}, {0.5, -1, 1}, {0.5, 1, 1}, 1.0},     // crossing above
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 1.0},          // in line, end to end
        {{0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 2, 0}, 2.0},          // two points
        {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, 0.0},      // a point on the segment
    };
    for (const Case& c : cases) EXPECT_NEAR(segmentDistance(c.p0, c.p1, c.q0, c.q1), c.expected, 1e-12);
}

TEST(BodySeparation, TorsoGapMeasuresTheDrawnBodies) {
    const double pi = std::numbers::pi;
    const FighterPose near = standingAt(-0.1, pi / 2), other = standingAt(0.1, -pi / 2);
    const FighterPose far = standingAt(-1.5, pi / 2);
    EXPECT_LT(torsoGap(near, other), 0.35);
    EXPECT_GT(torsoGap(far, other), 1.0);
    EXPECT_TRUE(std::isinf(torsoGap(FighterPose{}, other)));  // never posed: unknown
}

TEST(BodySeparation, OffsetGrowsByItsShareCapsAndRelaxes) {
    Vec3 offset{};
    SeparationStep step;
    step.active = true;
    step.away = {-2, 0, 0};
    step.gap = 0.15;
    updateSeparation(offset, step);
    EXPECT_NEAR(offset.x, -0.10, 1e-12);  // half of the 0.2 m missing
    step.opponentLying = true;
    updateSeparation(offset, step);
    EXPECT_NEAR(offset.x, -0.30, 1e-12);  // a lying opponent leaves it all to this fighter
    updateSeparation(offset, step);
    EXPECT_NEAR(V::len(offset), 0.35, 1e-12);
    step.gap = 0.40;  // clear, but not by much: hold
    updateSeparation(offset, step);
    EXPECT_NEAR(V::len(offset), 0.35, 1e-12);
    step.gap = 0.50;
    updateSeparation(offset, step);
    EXPECT_NEAR(V::len(offset), 0.35 * 0.88, 1e-12);
    step.active = false;  // menus and grapples let go faster
    updateSeparation(offset, step);
    EXPECT_NEAR(V::len(offset), 0.35 * 0.88 * 0.8, 1e-12);
    step = {};
    step.active = true;
    step.gap = std::numeric_limits<double>::infinity();
    const Vec3 before = offset;
    updateSeparation(offset, step);
    EXPECT_EQ(offset, V::mul(before, 0.88));
}

}  // namespace
}  // namespace zorv::fighter
