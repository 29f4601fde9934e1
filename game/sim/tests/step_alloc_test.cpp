// A fight step must not touch the heap once the match is running: the measurement sandboxes
// run hundreds of thousands of steps, and lockstep runs them every frame.
#include <gtest/gtest.h>

#include <array>

#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "support/native/alloc_count.h"

namespace zorv {
namespace {

TEST(StepAllocation, FightStepsDoNotAllocate) {
    FightGame game([](const GameEvent&) {}, 3);
    game.cinematics = false;
    game.start("cpu");
    InputRecord p1;
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            p1.x = (i / 40) % 3 - 1.0;
            p1.y = (i % 90) < 20 ? -1 : 0;
            p1.z = (i % 70) < 10 ? 1 : 0;
            p1.actions.clear();
            if (i % 13 == 0) p1.add(Action::rp);
            game.step(p1, InputRecord{});
        }
    };
    // Warm-up: the CPU plays fighter 2, so both fighters start moves and trade blows here, and
    // their records take their text storage once.
    run(600);
    ASSERT_GT(game.fighters[1].atkId, 0);
    {
        const testing::CountAllocations counted;
        run(600);
        EXPECT_EQ(counted.count(), 0);
    }
    EXPECT_EQ(game.phase, "fight");
}

// Both fighters walk, jump, sidestep, attack and get hit. Records keep their text storage, so
// once each fighter has started a move no step allocates, whatever moves follow.
TEST(StepAllocation, ExchangesOfBlowsDoNotAllocate) {
    FightGame game([](const GameEvent&) {}, 5);
    game.cinematics = false;
    game.start("local", MatchSelection{{{0, 0}, {0, 1}}});
    // Moves without a knockdown: getting up is not what this measures.
    static constexpr Action kButtons[] = {Action::lp, Action::rp, Action::lk, Action::rk,
                                          Action::bothK, Action::df1, Action::f3};
    std::array<InputRecord, 2> in;
    auto script = [&](int from, int steps) {
        for (int i = from; i < from + steps; ++i) {
            const bool close = distanceXZ(game.fighters[0], game.fighters[1]) < 1.3;
            for (int p = 0; p < 2; ++p) {
                InputRecord& r = in[p];
                const int t = i + 37 * p;
                r.x = ((t % 90) < 60 ? 1 : ((t % 90) < 75 ? 0 : -1)) * game.fighters[p].facing;
                r.y = (t % 110) < 12 ? -1 : 0;
                r.z = (t % 95) < 6 ? 1 : 0;
                r.jump = (t % 170) < 3;
                r.guard = (t % 64) > 56;
                r.actions.clear();
                if (close && t % 9 == 0) r.add(kButtons[(t / 9) % 7]);
            }
            game.step(in[0], in[1]);
            for (Fighter& f : game.fighters) f.hp = 1000;  // no knockout: rounds rebuild fighters
        }
    };
    script(0, 120);
    ASSERT_NE(game.fighters[0].lastMove, "READY");
    ASSERT_NE(game.fighters[1].lastMove, "READY");
    const double contacts = game.stats.hits + game.stats.blocks;
    {
        const testing::CountAllocations counted;
        script(120, 1500);
        EXPECT_EQ(counted.count(), 0);
    }
    EXPECT_GT(game.stats.hits + game.stats.blocks, contacts + 10);
    EXPECT_EQ(game.phase, "fight");
}

// Throws, knockdowns and get-ups, specials, supers and projectiles on a walled stage: once each
// record has held its longest text, none of these steps allocates either.
TEST(StepAllocation, GrapplesSpecialsAndProjectilesDoNotAllocate) {
    FightGame game([](const GameEvent&) {}, 9);
    game.cinematics = false;
    game.stage = "ephesus";
    game.start("local", MatchSelection{{{2, 0}, {3, 1}}});  // Pythagoras, Heraclitus
    static constexpr Action kButtons[] = {Action::throw_, Action::special, Action::f2,
                                          Action::throwR, Action::super, Action::rk,
                                          Action::lp, Action::f4};
    std::array<InputRecord, 2> in;
    long grappleSteps = 0, projectileSteps = 0;
    auto script = [&](int from, int steps) {
        for (int i = from; i < from + steps; ++i) {
            const double gap = distanceXZ(game.fighters[0], game.fighters[1]);
            for (int p = 0; p < 2; ++p) {
                InputRecord& r = in[p];
                const int t = i + 29 * p;
                r.x = ((t % 80) < 55 ? 1 : 0) * game.fighters[p].facing;
                r.z = (t % 150) < 4 ? 1 : 0;
                r.jump = game.fighters[p].state == "down" && (t % 3) == 0;
                r.actions.clear();
                if (t % 7 != 0 || game.fighters[p].state == "grabbed") continue;  // no breaks
                if (gap < 0.8 && (t / 7) % 2 == 0) r.add(Action::throw_);
                else r.add(gap < 1.4 ? kButtons[(t / 7) % 8] : Action::special);
            }
            game.step(in[0], in[1]);
            grappleSteps += game.grapple ? 1 : 0;
            projectileSteps += game.projectiles.empty() ? 0 : 1;
            for (Fighter& f : game.fighters) {
                f.hp = 1000;  // no knockout: rounds rebuild fighters
                f.meter = 100;
            }
            if (game.timer < 300) game.timer = 5940;
        }
    };
    script(0, 2000);
    grappleSteps = projectileSteps = 0;
    {
        const testing::CountAllocations counted;
        script(2000, 3000);
        EXPECT_EQ(counted.count(), 0);
    }
    EXPECT_GT(grappleSteps, 100);
    EXPECT_GT(projectileSteps, 100);
    EXPECT_EQ(game.phase, "fight");
}

}  // namespace
}  // namespace zorv
