// The shared math: matrix layout and composition order, rotation senses, the view and
// projection conventions, and the degenerate cases other code relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "render/math/math.h"

namespace zorv {
namespace {

constexpr double kTol = 1e-6;

void expectNear(const Vec3& actual, const Vec3& expected, double tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(Math, ColumnMajorLayoutAndCompositionOrder) {
    const Mat4 t = M::translate(1, 2, 3);
    EXPECT_EQ(t[12], 1.0f);
    EXPECT_EQ(t[13], 2.0f);
    EXPECT_EQ(t[14], 3.0f);
    // mul(a, b) applies b first: scale, then move.
    expectNear(M::point(M::mul(M::translate(1, 0, 0), M::scale(2)), {1, 0, 0}), {3, 0, 0});
    expectNear(M::point(M::mul(M::scale(2), M::translate(1, 0, 0)), {1, 0, 0}), {4, 0, 0});
    expectNear(M::point(M::scale(2, 3, 4), {1, 1, 1}), {2, 3, 4});
}

TEST(Math, RotationsAreRightHanded) {
    const double q = kPi / 2;
    struct Case {
        Mat4 m;
        Vec3 from, to;
    } cases[] = {
        {M::rx(q), {0, 1, 0}, {0, 0, 1}},
        {M::ry(q), {0, 0, 1}, {1, 0, 0}},  // yaw pi/2 faces +x
        {M::rz(q), {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        expectNear(M::point(c.m, c.from), c.to);
        expectNear(M::vector(c.m, V::mul(c.from, 5)), c.to);  // directions come back unit length
    }
}

TEST(Math, TrsScalesThenRollsPitchesYawsAndMoves) {
    // Roll about Z before pitch about X: +X rolls onto +Y, which pitches onto +Z.
    expectNear(M::point(M::trs({0, 0, 0}, {kPi / 2, 0, kPi / 2}), {1, 0, 0}), {0, 0, 1});
    // Scale before yaw, translation last.
    expectNear(M::point(M::trs({1, 2, 3}, {0, kPi / 2, 0}, {2, 1, 1}), {1, 0, 0}), {1, 2, 1});
    expectNear(M::point(M::trs({1, 2, 3}), {0, 0, 0}), {1, 2, 3});
}

TEST(Math, NormKeepsZeroVectorsZero) {
    expectNear(V::norm({0, 0, 0}), {0, 0, 0}, 0);
    expectNear(V::norm({3, 4, 0}), {0.6, 0.8, 0});
    EXPECT_DOUBLE_EQ(V::len({2, 3, 6}), 7);
    expectNear(V::cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, 0);
    expectNear(V::lerp({0, 2, 4}, {2, 4, 8}, 0.25), {0.5, 2.5, 5}, 0);
}

// Checks that m is a proper rotation taking direction a onto direction b.
void expectRotationOnto(const Mat4& m, const Vec3& a, const Vec3& b) {
    expectNear(M::point(m, V::norm(a)), V::norm(b), 1e-5);
    const Vec3 cx{m[0], m[1], m[2]}, cy{m[4], m[5], m[6]}, cz{m[8], m[9], m[10]};
    EXPECT_NEAR(V::dot(V::cross(cx, cy), cz), 1, 1e-5);  // determinant 1: no mirror
    EXPECT_NEAR(V::dot(cx, cy), 0, 1e-5);
    EXPECT_NEAR(V::len(cx), 1, 1e-5);
}

TEST(Math, FromToTakesTheShortestArc) {
    const struct {
        Vec3 a, b;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 2, 0}, {0, 0, -3}},  // not normalised
        {{0.3, -0.4, 0.5}, {-0.2, 0.9, 0.1}},
        {{1, 2, 3}, {1, 2, 3}},  // identity
    };
    for (const auto& c : cases) expectRotationOnto(M::fromTo(c.a, c.b), c.a, c.b);
    // The shortest arc leaves the common normal of a and b where it is.
    const Mat4 m = M::fromTo({1, 0, 0}, {0, 1, 0});
    expectNear(M::point(m, {0, 0, 1}), {0, 0, 1});
}

TEST(Math, FromToOfOppositeDirectionsIsAHalfTurn) {
    const struct {
        Vec3 a;
        Vec3 axis;  // norm(a x X) when |a.x| < 0.8, else norm(a x Y)
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, -1}},
        {{0, 0, -4}, {0, -1, 0}},
        {{-0.9, 0.3, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        const Mat4 m = M::fromTo(c.a, V::mul(c.a, -0.5));
        expectRotationOnto(m, c.a, V::mul(c.a, -1));
        expectNear(M::point(m, c.axis), c.axis, 1e-5);  // the axis stays put
        // A half turn: every direction across the axis is reversed.
        const Vec3 across = V::norm(V::cross(c.axis, c.a));
        expectNear(M::point(m, across), V::mul(across, -1), 1e-5);
    }
    // Nearly opposite (1 + a.b below 0.00001) counts as opposite.
    const Vec3 b = V::norm({-1, 0.002, 0});
    expectNear(M::point(M::fromTo({1, 0, 0}, b), {0, 1, 0}), {0, -1, 0}, 1e-5);
}

TEST(Math, LookPutsTheTargetStraightAhead) {
    const Vec3 eye{0, 2.5, 8}, at{0, 1.18, 0};
    const Mat4 view = M::look(eye, at);
    expectNear(M::point(view, eye), {0, 0, 0}, 1e-5);
    expectNear(M::point(view, at), {0, 0, -V::len(V::sub(at, eye))}, 1e-5);
    // Up stays up on screen, +x stays to the right.
    EXPECT_GT(M::point(view, {0, 3, 8}).y, 0);
    EXPECT_GT(M::point(view, {1, 2.5, 8}).x, 0);
}

TEST(Math, ProjectionsMapNearAndFarToTheClipRange) {
    const Mat4 p = M::perspective(0.58, 16.0 / 9, 0.1, 185);
    EXPECT_NEAR(M::point(p, {0, 0, -0.1}).z, -1, 1e-4);
    EXPECT_NEAR(M::point(p, {0, 0, -185}).z, 1, 1e-4);
    // The top of the vertical field of view lands on the top edge.
    EXPECT_NEAR(M::point(p, {0, 10 * std::tan(0.29), -10}).y, 1, 1e-5);
    const Mat4 o = M::ortho(-9, 9, -6, 8, 0.1, 30);
    expectNear(M::point(o, {-9, -6, -0.1}), {-1, -1, -1}, 1e-5);
    expectNear(M::point(o, {9, 8, -30}), {1, 1, 1}, 1e-5);
}

TEST(Math, ScalarHelpers) {
    EXPECT_EQ(smooth(-1), 0);
    EXPECT_EQ(smooth(2), 1);
    EXPECT_EQ(smooth(0.5), 0.5);
    EXPECT_EQ(clamp(5, 0, 1), 1);
    EXPECT_EQ(lerp(2, 4, 0.25), 2.5);
}

TEST(Math, HexReadsSixDigitColours) {
    const Vec3 c = hex("#ff8000");
    EXPECT_EQ(c, (Vec3{1, 128 / 255.0, 0}));
    EXPECT_EQ(hex("#B9CFD0"), hex("#b9cfd0"));
    EXPECT_EQ(hex(Vec3{0.1, 0.2, 0.3}), (Vec3{0.1, 0.2, 0.3}));
    for (const char* bad : {"ff8000", "#ff800", "#ff80000", "#gg8000", ""})
        EXPECT_THROW(hex(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace zorv
