#include "fighter/body_prep.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fighter/mesh_ops.h"

namespace zorv::fighter {
namespace {

struct Vertex {
    Vec3 p;
    int joint;  // dominant joint before preparation
};

MeshData bodyOf(std::initializer_list<Vertex> vertices, std::vector<std::uint32_t> indices) {
    MeshData m;
    for (const Vertex& v : vertices) {
        const float r[16] = {float(v.p.x), float(v.p.y), float(v.p.z), 0, 0, 1, 0, 0, float(v.joint), 0, 0, 0, 1, 0, 0, 0};
        m.v.insert(m.v.end(), r, r + 16);
    }
    m.i = std::move(indices);
    return m;
}

TEST(BodyShape, ProfileTopAndTorsoWeights) {
    const ClothSection below = clothProfile(0.5), row = clothProfile(1.33), above = clothProfile(2.0);
    EXPECT_DOUBLE_EQ(below.rx, 0.296);
    EXPECT_DOUBLE_EQ(row.front, 0.138);
    EXPECT_DOUBLE_EQ(above.back, -0.132);
    // A quarter of the way from 1.25 to 1.33 is eased, not linear: smooth(0.25) = 0.15625.
    EXPECT_NEAR(clothProfile(1.27).rx, 0.200 + (0.187 - 0.200) * 0.15625, 1e-12);
    EXPECT_NEAR(garmentTop(0.67, 1), 1.704 + 0.096 - 0.157 * std::pow(0.67, 10), 1e-12);
    EXPECT_NEAR(garmentTop(1.0, -1), 1.747 + 0.056 * std::exp(-1.7424) - 0.157, 1e-12);
    const SkinWeights low = bodyWeight(1.0), mid = bodyWeight(1.225), high = bodyWeight(1.62);
    EXPECT_EQ(low.weights[0], 1.0);
    EXPECT_EQ((std::array<int, 2>{mid.joints[0], mid.joints[1]}), (std::array<int, 2>{0, 1}));
    EXPECT_NEAR(mid.weights[1], 0.5, 1e-12);
    EXPECT_EQ((std::array<int, 2>{high.joints[0], high.joints[1]}), (std::array<int, 2>{1, 2}));
    EXPECT_NEAR(high.weights[1], 1.0, 1e-12);
}

TEST(BodyPreparation, HidesCoveredAndDistalTriangles) {
    // 0-2 covered torso skin, 3 collar skin above the tunic's edge, 4 the back of the hand.
    const MeshData body = bodyOf(
        {{{0.0, 1.20, 0.05}, 0}, {{0.05, 1.25, 0.05}, 1}, {{-0.05, 1.30, 0.05}, 1}, {{0.0, 1.76, 0.06}, 2},
         {{0.75, 1.25, 0.01}, 7}},
        {0, 1, 2,    // all covered: hidden, kept bare
         0, 1, 3,    // one uncovered: drawn
         0, 1, 4});  // one distal: hidden everywhere
    const PreparedBody prepared = prepareBody(body);
    EXPECT_EQ(prepared.i, (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(prepared.bareI, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 3}));
}

TEST(BodyPreparation, ReweightsFitsAndKeepsTheBareCopy) {
    const PreparedBody b = prepareBody(bodyOf(
        {{{0.10, 1.50, 0.10}, 1},     // torso under the tunic
         {{0.30, 1.64, -0.02}, 5},    // shoulder
         {{0.16, 0.80, 0.02}, 11},    // thigh to knee
         {{0.03, 1.86, 0.0}, 3},      // narrow neck
         {{0.60, 1.37, 0.01}, 6}},    // forearm towards the wrist
        {}));
    auto joints = [&](int k) { return std::array<float, 2>{b.v[k * 16 + 8], b.v[k * 16 + 9]}; };
    auto t = [&](int k) { return double(b.v[k * 16 + 13]); };
    EXPECT_EQ(joints(0), (std::array<float, 2>{1, 2}));
    EXPECT_NEAR(t(0), bodyWeight(1.5).weights[1], 1e-6);
    EXPECT_EQ(joints(1), (std::array<float, 2>{2, 5}));
    EXPECT_EQ(joints(2), (std::array<float, 2>{11, 12}));
    EXPECT_NEAR(t(2), 0.0, 1e-6);  // above 0.655: all thigh
    EXPECT_EQ(joints(3), (std::array<float, 2>{3, 4}));
    EXPECT_EQ(joints(4), (std::array<float, 2>{6, 7}));
    // The torso vertex is narrowed and flattened; vBare keeps it as it was.
    EXPECT_FLOAT_EQ(b.vBare[0], 0.10f);
    EXPECT_LT(b.v[0], 0.10f);
    EXPECT_LT(b.v[2], b.vBare[2]);
    EXPECT_GT(b.v[2], 0.10f * (1 - 0.23f) - 1e-6f);
    // The forearm vertex grows away from its bone's axis (the bulk is in both copies).
    const Vec3 s{0.47, 1.495, -0.016}, e{0.69, 1.29, 0};
    const Vec3 axis = V::mul(V::sub(e, s), 1 / std::sqrt(V::dot(V::sub(e, s), V::sub(e, s))));
    auto radial = [&](const float* v) {
        const Vec3 d = V::sub(Vec3{v[0], v[1], v[2]}, s);
        const Vec3 r = V::sub(d, V::mul(axis, V::dot(d, axis)));
        return std::sqrt(V::dot(r, r));
    };
    const float original[3] = {0.60f, 1.37f, 0.01f};
    EXPECT_GT(radial(&b.vBare[64]), radial(original) * 1.01);
}

TEST(MeshOps, RecalcNormalsIsAreaWeighted) {
    MeshData m = bodyOf({{{0, 0, 0}, 0}, {{2, 0, 0}, 0}, {{0, 2, 0}, 0}, {{0, 0, 1}, 0}, {{5, 5, 5}, 0}},
                        {0, 1, 2, 0, 3, 1});
    recalcNormals(m);
    // Vertex 0 sums (0,0,4) and (0,2,0); vertex 4 belongs to no triangle and stays zero.
    EXPECT_NEAR(m.v[3], 0, 1e-7);
    EXPECT_NEAR(m.v[4], 2 / std::sqrt(20.0), 1e-6);
    EXPECT_NEAR(m.v[5], 4 / std::sqrt(20.0), 1e-6);
    EXPECT_EQ(m.v[4 * 16 + 3], 0.0f);
    EXPECT_EQ(m.v[4 * 16 + 5], 0.0f);
}

}  // namespace
}  // namespace zorv::fighter
