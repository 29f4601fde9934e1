#include "fighter/tunic_cloth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fighter/cloth_walk.h"
#include "sim/hit_geometry.h"

namespace zorv::fighter {
namespace {

// A fighter walking forward and back across the arena, posed and dressed every drawn frame.
struct Walk {
    Fighter f;
    FighterPose rig;
    TunicCloth cloth;
    double time = 0;

    Walk() {
        f.character = 2;
        f.x = -1.2;
        f.yaw = std::numbers::pi / 2;
        f.facing = 1;
    }
    ClothInput input(int quality) const {
        ClothInput in;
        in.bones = &rig.bones;
        in.root = rig.root;
        in.joints = &rig.joints;
        in.y = f.y;
        in.calmFight = true;
        in.quality = quality;
        return in;
    }
    void frame(int quality, double dt = 1.0 / 60) {
        time += dt;
        f.vx = std::sin(time * 1.3) > 0 ? 1.8 : -1.4;
        f.state = "walk";
        f.x += f.vx * dt;
        rig.pose({&f, time, false, nullptr, false});
        cloth.update(input(quality), dt);
    }
};

double capsuleDepth(const TunicCloth::Capsule& c, const Vec3& p) {
    Vec3 closest;
    const double d2 = pointSegmentDistSq(p, c.a, c.b, &closest);
    const Vec3 ab = V::sub(c.b, c.a);
    const double t = clamp(V::dot(V::sub(closest, c.a), ab) / V::dot(ab, ab), 0.0, 1.0);
    return lerp(c.ra, c.rb, t) - std::sqrt(d2);
}

TEST(TunicCloth, StaysAboveTheFloorOutsideTheLegsAndNearItsGoalOverAWalk) {
    for (int quality : {1, 2}) {
        SCOPED_TRACE(quality);
        Walk w;
        double deepest = 0;
        for (int k = 0; k < 240; ++k) {
            w.frame(quality);
            const auto& pos = w.cloth.positions();
            for (int i = 0; i < TunicCloth::kParticles; ++i) {
                ASSERT_GE(pos[i].y, 0.025 - 1e-12);
                if (TunicCloth::rowOf(i) == 0) continue;
                for (const auto& c : w.cloth.capsules()) deepest = std::max(deepest, capsuleDepth(c, pos[i]));
            }
            EXPECT_LE(w.cloth.snapshot().maxDeviation, 0.024 + 0.55 + 1e-9);
        }
        // The hip ellipsoid and the floor act after the legs, so a sliver of overlap may remain.
        EXPECT_LT(deepest, 0.01);
    }
}

TEST(TunicCloth, QualityZeroFollowsTheGoalWithoutSimulating) {
    Walk w;
    for (int k = 0; k < 30; ++k) {
        w.frame(0);
        EXPECT_EQ(w.cloth.lastSubsteps(), 0);
        for (int i = 0; i < TunicCloth::kParticles; ++i) ASSERT_EQ(w.cloth.positions()[i], w.cloth.goals()[i]);
    }
    EXPECT_EQ(w.cloth.snapshot().maxDeviation, 0);
}

TEST(TunicCloth, ATeleportReseatsTheSkirtAndALongFrameRunsAtMostSixSubsteps) {
    Walk w;
    for (int k = 0; k < 20; ++k) w.frame(2);
    EXPECT_EQ(w.cloth.snapshot().resets, 1);
    w.f.x += 3;
    w.frame(2);
    EXPECT_EQ(w.cloth.snapshot().resets, 2);
    w.frame(2, 0.2);
    EXPECT_LE(w.cloth.lastSubsteps(), 6);
    EXPECT_GE(w.cloth.lastSubsteps(), 3);
}

TEST(TunicCloth, RenderMeshHasTheHemAtTheBottomOfTheTexture) {
    Walk w;
    w.frame(2);
    const auto& v = w.cloth.vertices();
    ASSERT_EQ(v.size(), std::size_t(2 * 79 * 55 * kVertexFloats));
    EXPECT_EQ(w.cloth.indices().size(), std::size_t(2 * 78 * 54 * 6));
    // First row is the waistband (v = 1), last row the hem (v = 0), and lower down.
    const std::size_t hem = std::size_t(54 * 79) * kVertexFloats;
    EXPECT_FLOAT_EQ(v[7], 1);
    EXPECT_FLOAT_EQ(v[hem + 7], 0);
    EXPECT_GT(v[1], v[hem + 1] + 0.4);
}


TEST(TunicCloth, RenderNormalsAreUnitAndAcrossEachPanelsSurface) {
    Walk w;
    for (int k = 0; k < 40; ++k) w.frame(2);
    const auto& v = w.cloth.vertices();
    constexpr int cols = TunicCloth::kRenderCols, rows = TunicCloth::kRenderRows;
    auto at = [&](int panel, int k, int j) {
        const float* p = &v[std::size_t((panel * rows + j) * cols + k) * kVertexFloats];
        return Vec3{p[0], p[1], p[2]};
    };
    Vec3 middle;  // of the whole skirt, for which way is out
    for (std::size_t n = 0; n < v.size(); n += kVertexFloats) middle = V::add(middle, {v[n], 0, v[n + 2]});
    middle = V::mul(middle, 1.0 / (2 * cols * rows));
    int outward = 0;
    for (int panel = 0; panel < 2; ++panel) {
        for (int j = 0; j < rows; ++j) {
            for (int k = 0; k < cols; ++k) {
                // Reference: central differences in double precision, one-sided at the borders.
                const Vec3 du = V::sub(at(panel, std::min(k + 1, cols - 1), j), at(panel, std::max(k - 1, 0), j));
                const Vec3 dv = V::sub(at(panel, k, std::min(j + 1, rows - 1)), at(panel, k, std::max(j - 1, 0)));
                const Vec3 expected = V::norm(V::cross(dv, du));
                const float* n = &v[std::size_t((panel * rows + j) * cols + k) * kVertexFloats + 3];
                const Vec3 normal{n[0], n[1], n[2]};
                ASSERT_NEAR(V::len(normal), 1, 1e-5) << panel << " " << k << " " << j;
                ASSERT_GT(V::dot(normal, expected), 1 - 1e-6) << panel << " " << k << " " << j;
                const Vec3 centre = at(panel, k, j);
                outward += V::dot(normal, {centre.x - middle.x, 0, centre.z - middle.z}) > 0;
            }
        }
    }
    // The skirt's outer side faces away from the body almost everywhere (folds may turn a few).
    EXPECT_GT(outward, 2 * cols * rows * 95 / 100);
}

// Constraints of one group share no particle, so solving them two at a time must reproduce the
// one-by-one solve exactly, at every quality that simulates.
TEST(TunicCloth, PairedSolveMatchesOneByOneBitForBit) {
    for (const int quality : {1, 2}) {
        EXPECT_EQ(clothWalkFingerprint(quality, 240, true), clothWalkFingerprint(quality, 240, false)) << quality;
    }
    EXPECT_NE(clothWalkFingerprint(2, 239, true), clothWalkFingerprint(2, 240, true));
}

// The leg tests are skipped for particles that stayed within their measured clearance of the
// legs; that must leave every position exactly as testing every particle against every leg
// does, frame after frame while the legs swing through the skirt.
TEST(TunicCloth, LegClearanceSkipsOnlyParticlesTheLegTestsWouldLeaveAlone) {
    for (const int quality : {1, 2}) {
        ClothWalk skipping, exhaustive;
        for (TunicCloth& c : exhaustive.cloth) c.useLegClearance(false);
        for (int n = 0; n < 240; ++n) {
            skipping.frame(quality);
            exhaustive.frame(quality);
            for (int k = 0; k < 2; ++k) {
                const auto& a = skipping.cloth[k].positions();
                const auto& b = exhaustive.cloth[k].positions();
                const auto differ = std::mismatch(a.begin(), a.end(), b.begin()).first;
                ASSERT_TRUE(differ == a.end()) << "quality " << quality << ", frame " << n << ", skirt " << k << ", particle "
                                               << (differ - a.begin());
            }
        }
    }
}

}  // namespace
}  // namespace zorv::fighter
