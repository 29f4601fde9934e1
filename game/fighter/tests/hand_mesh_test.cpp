#include "fighter/hand_mesh.h"

#include <gtest/gtest.h>


namespace zorv::fighter {
namespace {

TEST(Hands, AreClosedOutwardAndWeightedToHandAndForearmOnTheirSide) {
    for (const MeshData& m : {createFists(), createOpenHands()}) {
        for (std::size_t k = 0; k < m.v.size(); k += kVertexFloats) {
            const int hand = static_cast<int>(m.v[k + 8]), forearm = static_cast<int>(m.v[k + 9]);
            const Vec3 p{m.v[k], m.v[k + 1], m.v[k + 2]};
            ASSERT_TRUE(hand == 7 || hand == 10);
            EXPECT_EQ(forearm, hand - 1);
            EXPECT_NEAR(m.v[k + 12] + m.v[k + 13], 1, 1e-6);
            EXPECT_EQ(p.x > 0, hand == 7);  // left hand on the +X side
        }
        // Closed, outward-wound surfaces enclose a positive volume (normals follow the winding);
        // two hands of about a litre each with their wrist plugs.
        double volume = 0;
        auto at = [&](std::uint32_t i) { return Vec3{m.v[i * kVertexFloats], m.v[i * kVertexFloats + 1], m.v[i * kVertexFloats + 2]}; };
        for (std::size_t t = 0; t < m.i.size(); t += 3) volume += V::dot(at(m.i[t]), V::cross(at(m.i[t + 1]), at(m.i[t + 2]))) / 6;
        EXPECT_GT(volume, 2 * 150e-6);
        EXPECT_LT(volume, 2 * 1500e-6);  // the wrist plug reaches into the cuff
    }
}

}  // namespace
}  // namespace zorv::fighter
