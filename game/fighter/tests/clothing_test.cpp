#include "fighter/clothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fighter/skeleton.h"

namespace zorv::fighter {
namespace {

constexpr double kPi = std::numbers::pi;

// A torso-weighted elliptic cylinder standing in for the body's chest: half-width 0.19,
// front at z = 0.11, back at z = -0.13.
std::vector<float> syntheticChest() {
    Builder b;
    for (int r = 0; r <= 60; ++r)
        for (int k = 0; k < 96; ++k) {
            const double y = 1.15 + 0.75 * r / 60, a = 2 * kPi * k / 96;
            const double z = std::cos(a) > 0 ? 0.11 * std::cos(a) : 0.13 * std::cos(a);
            b.vertex({0.19 * std::sin(a), y, z}, {0, 0, 1}, {0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0});
        }
    return b.v;
}

TEST(Clothing, ChestFitFollowsTheBodyAndFallsBackToTheProfile) {
    const ChestFit fit = measureChestFit(syntheticChest());
    // Over the chest the grids hold the body's depth plus the cloth's 0.021 offset.
    EXPECT_NEAR(fittedChestZ(fit, 0.0, 1.5, 1), 0.11 + 0.021, 0.004);
    EXPECT_NEAR(fittedChestZ(fit, 0.0, 1.5, -1), -0.13 - 0.021, 0.004);
    // Beyond the body's sides there is no front and back surface: the profile's ellipse rules,
    // which is narrower than the chest depth there.
    const double side = fittedChestZ(fit, 0.28, 1.5, 1) - fittedChestZ(fit, 0.28, 1.5, -1);
    EXPECT_LT(side, 0.11 + 0.13);
    // Outside the measured range the nearest cell is used.
    EXPECT_DOUBLE_EQ(fittedChestZ(fit, -0.5, 3.0, 1), fittedChestZ(fit, -0.29, 1.82, 1));
}

TEST(Clothing, GarmentWeightBlendsChestIntoUpperArmOverTheShoulders) {
    const SkinWeights centre = garmentWeight({0.0, 1.7, 0.1});
    EXPECT_EQ(centre.joints, bodyWeight(1.7).joints);
    const SkinWeights left = garmentWeight({0.33, 1.75, 0}), right = garmentWeight({-0.33, 1.75, 0});
    EXPECT_EQ(left.joints[1], 5);
    EXPECT_EQ(right.joints[1], 8);
    EXPECT_NEAR(left.weights[1], 1.0, 1e-9);
    EXPECT_NEAR(left.weights[0] + left.weights[1], 1.0, 1e-12);
}

struct Triangles {
    const MeshData* mesh;
    Vec3 at(std::uint32_t k) const {
        const float* v = &mesh->v[k * kVertexFloats];
        return {v[0], v[1], v[2]};
    }
};

// Share of triangles whose face points away from `inside(centroid)`.
template <class Inside>
double outwardShare(const MeshData& m, Inside inside) {
    const Triangles t{&m};
    int outward = 0, total = 0;
    for (std::size_t k = 0; k + 2 < m.i.size(); k += 3) {
        const Vec3 a = t.at(m.i[k]), b = t.at(m.i[k + 1]), c = t.at(m.i[k + 2]);
        const Vec3 n = V::cross(V::sub(b, a), V::sub(c, a));
        const Vec3 centroid = V::mul(V::add(V::add(a, b), c), 1.0 / 3);
        if (V::len(n) < 1e-12) continue;
        ++total;
        if (V::dot(n, V::sub(centroid, inside(centroid))) > 0) ++outward;
    }
    return total ? double(outward) / total : 0;
}

TEST(Clothing, GarmentsAreSkinnedSoundlyAndFaceOutward) {
    const GarmentSet set = createClothing(measureChestFit(syntheticChest()));
    for (const MeshData* m : {&set.cloth, &set.trim, &set.leather}) {
        ASSERT_FALSE(m->i.empty());
        for (std::size_t k = 0; k < m->v.size(); k += kVertexFloats) {
            const float* v = &m->v[k];
            EXPECT_NEAR(v[12] + v[13] + v[14] + v[15], 1.0, 1e-5);
            for (int j = 8; j < 12; ++j) EXPECT_TRUE(v[j] >= 0 && v[j] < BONE_COUNT);
        }
        for (const std::uint32_t i : m->i) ASSERT_LT(i, m->vertexCount());
    }
    const auto torsoAxis = [](const Vec3& p) {
        const ClothSection c = clothProfile(p.y);
        return Vec3{0, std::min(p.y, 1.5), (c.front + c.back) / 2};
    };
    // Seen from the torso's axis the tunic faces outward except in shallow folds where the
    // measured chest meets the side ellipse; a panel wound the wrong way would halve this.
    EXPECT_GT(outwardShare(set.cloth, torsoAxis), 0.97);
    // The trims hold the brooches (round, half their faces turned down towards the axis) and
    // the buckle plate; a flipped neckline or belt edge would bring this near one half.
    EXPECT_GT(outwardShare(set.trim, torsoAxis), 0.8);
    // The leather keeps its built normals: every face must agree with its vertices' normals.
    const Triangles t{&set.leather};
    for (std::size_t k = 0; k + 2 < set.leather.i.size(); k += 3) {
        const std::uint32_t i0 = set.leather.i[k], i1 = set.leather.i[k + 1], i2 = set.leather.i[k + 2];
        const Vec3 a = t.at(i0), b = t.at(i1), c = t.at(i2);
        const Vec3 face = V::cross(V::sub(b, a), V::sub(c, a));
        if (V::len(face) < 1e-12) continue;
        Vec3 normals{};
        for (const std::uint32_t i : {i0, i1, i2}) {
            const float* v = &set.leather.v[i * kVertexFloats];
            normals = V::add(normals, Vec3{v[3], v[4], v[5]});
        }
        ASSERT_GT(V::dot(face, normals), 0) << "leather triangle " << k / 3;
    }
}

TEST(Clothing, CuffsSitOnTheForearmJustShortOfTheWrist) {
    const GarmentSet set = createClothing(measureChestFit(syntheticChest()));
    for (const int bone : {6, 9}) {
        const Vec3 a = REST[bone].start, b = REST[bone].end;
        const Vec3 d = V::norm(V::sub(b, a));
        const double length = V::len(V::sub(b, a));
        double lo = 1e9, hi = -1e9;
        for (std::size_t k = 0; k < set.leather.v.size(); k += kVertexFloats) {
            const float* v = &set.leather.v[k];
            if (v[8] != bone || v[12] != 1) continue;
            const Vec3 p{v[0], v[1], v[2]};
            const double along = V::dot(V::sub(p, a), d);
            const double radial = V::len(V::sub(p, V::add(a, V::mul(d, along))));
            EXPECT_GT(radial, 0.041);
            EXPECT_LT(radial, 0.0595);
            lo = std::min(lo, along);
            hi = std::max(hi, along);
        }
        EXPECT_NEAR(hi, length - 0.002, 1e-6) << bone;
        EXPECT_NEAR(hi - lo, 0.120, 1e-6) << bone;
    }
}

}  // namespace
}  // namespace zorv::fighter
