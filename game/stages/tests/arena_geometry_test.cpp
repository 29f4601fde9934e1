#include "stages/arena_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zorv::stages {
namespace {

TEST(ArenaGeometry, EveryStageStartsWithItsGround) {
    // The ground comes first (drawn before the scenery standing on it); the fight plane itself
    // is checked over every piece in scenery_test.cpp.
    for (const StageInfo& stage : STAGES) {
        const auto pieces = buildArena(stage.id);
        ASSERT_FALSE(pieces.empty()) << stage.id;
        EXPECT_NE(pieces.front().name.find("ground"), std::string::npos) << stage.id << ": " << pieces.front().name;
        EXPECT_EQ(pieces.front().alpha, 1.0f) << stage.id;
        EXPECT_FALSE(pieces.front().cast) << stage.id;
    }
}

TEST(ArenaGeometry, WallSectionsFollowTheWallTable) {
    struct Case { const char* id; std::size_t sections; };
    for (const Case c : {Case{"ephesus", 8}, Case{"giza", 14}, Case{"cave", 0}, Case{"aegean", 0}}) {
        std::set<int> sections;
        for (const ArenaPiece& p : buildArena(c.id)) {
            if (p.section >= 0) sections.insert(p.section);
        }
        EXPECT_EQ(sections.size(), c.sections) << c.id;
    }
}

TEST(ArenaGeometry, LimestoneRingIsIdenticalOnEveryBuild) {
    const WallDef* giza = wallsOf("giza");
    ASSERT_NE(giza, nullptr);
    const auto a = buildWalls(*giza), b = buildWalls(*giza);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].mesh.v, b[k].mesh.v);
}

TEST(WallFadeTest, SectionsNearTheCameraFadeFastAndReturnSlowly) {
    const WallDef* giza = wallsOf("giza");
    ASSERT_NE(giza, nullptr);
    WallFade fade(giza);
    // Behind the ring on the +z side: the sections facing the camera must go.
    const double eyeX = 0, eyeZ = 11;
    std::vector<std::size_t> near, far;
    for (std::size_t i = 0; i < giza->count; ++i) {
        const WallEdge& e = giza->edges[i];
        (e.nx * eyeX + e.nz * eyeZ - e.c > -1.2 ? near : far).push_back(i);
    }
    ASSERT_FALSE(near.empty());
    ASSERT_FALSE(far.empty());
    for (int k = 0; k < 7; ++k) fade.update(eyeX, eyeZ, 0.016);  // 0.112 s: not yet gone
    EXPECT_GT(fade.fade(near[0]), 0.0);
    fade.update(eyeX, eyeZ, 0.016);  // 0.128 s
    for (std::size_t i : near) {
        EXPECT_EQ(fade.fade(i), 0.0);
        EXPECT_FALSE(fade.visible(i));
    }
    for (std::size_t i : far) EXPECT_EQ(fade.alpha(i), 1.0f);
    // Back in the middle: they return over 0.3 s.
    for (int k = 0; k < 18; ++k) fade.update(0, 0, 0.016);  // 0.288 s
    EXPECT_LT(fade.alpha(near[0]), 1.0f);
    fade.update(0, 0, 0.016);
    EXPECT_EQ(fade.alpha(near[0]), 1.0f);
    // A long stall counts as 0.1 s.
    fade.update(eyeX, eyeZ, 5);
    EXPECT_NEAR(fade.fade(near[0]), 1 - 0.1 / 0.12, 1e-12);
}

}  // namespace
}  // namespace zorv::stages
