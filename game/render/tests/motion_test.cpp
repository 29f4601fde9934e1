// In-between frames: which changes of a step are carried, the per-frame fraction and hold
// rules, and that the simulation's record comes back whole after every drawn frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "render/motion.h"
#include "sim/fight_game.h"
#include "sim/state.h"

namespace zorv::render {
namespace {

constexpr double kStep = 1.0 / 60;
constexpr double kHz144 = 1.0 / 144;

using Change = std::function<void(FightGame&)>;

// A game in the fight phase whose records the tests move by hand, as a step would.
struct Bench {
    FightGame game{{}, 7};
    Motion motion;
    Bench() { game.phase = "fight"; }

    void step(const Change& change) {
        motion.beforeStep(game);
        change(game);
        game.visualFrame += 1;
        game.phaseFrame += 1;
        motion.afterStep(game);
    }
    // One drawn frame; `draw` sees the shifted record.
    double frame(double dt, const std::function<void(FightGame&)>& draw = {}, double slow = 1) {
        double alpha = 0;
        motion.draw(&game, dt, slow, [&] {
            alpha = motion.alpha();
            if (draw) draw(game);
        });
        return alpha;
    }
    Fighter& f0() { return game.fighters[0]; }
};

// A walking step: 5 cm forward, the state clock one further.
void walk(FightGame& g) {
    g.fighters[0].x += 0.05;
    g.fighters[0].stateTime += 1;
}

TEST(MotionCarry, OnlySmoothChangesOfAStepAreCarried) {
    struct Case {
        const char* what;
        std::function<double&(FightGame&)> field;
        std::function<double(const MotionDelta&)> delta;
        double before, after, expected;
        bool phaseChange = false;
    };
    auto fighter = [](double Fighter::*m) { return [m](FightGame& g) -> double& { return g.fighters[1].*m; }; };
    auto of = [](int k) { return [k](const MotionDelta& d) { return d.fighters[1][static_cast<std::size_t>(k)]; }; };
    auto game = [](double FightGame::*m) { return [m](FightGame& g) -> double& { return g.*m; }; };
    const Case cases[] = {
        {"clock +1", fighter(&Fighter::stateTime), of(kStateTime), 5, 6, 1},
        {"clock -1", fighter(&Fighter::dash), of(kDash), 6, 5, -1},
        {"clock +2", fighter(&Fighter::attackFrame), of(kAttackFrame), 5, 7, 0},
        {"clock reset", fighter(&Fighter::landAge), of(kLandAge), 30, 0, 0},
        {"position 0.44", fighter(&Fighter::x), of(kX), 1, 1.44, 0.44},
        {"position 0.45 (teleport)", fighter(&Fighter::z), of(kZ), 0, 0.45, 0},
        {"position -0.6 (side switch)", fighter(&Fighter::x), of(kX), 0.3, -0.3, 0},
        {"position falling", fighter(&Fighter::y), of(kY), 0.5, 0.3, -0.2},
        {"gesture 0.19", fighter(&Fighter::introNeck), of(kIntroNeck), 0, 0.19, 0.19},
        {"gesture 0.2", fighter(&Fighter::introGesture), of(kIntroGesture), 0, 0.2, 0},
        {"yaw across pi, the short way", fighter(&Fighter::yaw), of(kYaw), 3.1, -3.1, 2 * kPi - 6.2},
        {"yaw 0.6", fighter(&Fighter::attackYaw), of(kAttackYaw), 0, 0.6, 0},
        {"yaw -0.59", fighter(&Fighter::attackYaw), of(kAttackYaw), 0, -0.59, -0.59},
        {"position to infinity", fighter(&Fighter::x), of(kX), 0, std::numeric_limits<double>::infinity(), 0},
        {"phase frame +1", game(&FightGame::phaseFrame), [](const MotionDelta& d) { return d.phaseFrame; }, 10, 11, 1},
        {"phase frame across a phase change", game(&FightGame::phaseFrame), [](const MotionDelta& d) { return d.phaseFrame; }, 10, 11, 0, true},
        {"visual frame +2", game(&FightGame::visualFrame), [](const MotionDelta& d) { return d.visualFrame; }, 10, 12, 0},
        {"view yaw, no limit", game(&FightGame::viewYaw), [](const MotionDelta& d) { return d.viewYaw; }, 0, 2, 2},
        {"view yaw wrapped", game(&FightGame::viewYaw), [](const MotionDelta& d) { return d.viewYaw; }, 3, -3, 2 * kPi - 6},
    };
    for (const Case& c : cases) {
        FightGame g({}, 1);
        g.phase = "fight";
        Motion m;
        c.field(g) = c.before;
        m.beforeStep(g);
        c.field(g) = c.after;
        if (c.phaseChange) g.phase = "ending";
        m.afterStep(g);
        EXPECT_NEAR(c.delta(m.delta()), c.expected, 1e-12) << c.what;
    }
}

TEST(MotionFrame, A144HzCadenceDrawsThreeFractionsPerStep) {
    Bench b;
    b.step(walk);
    EXPECT_EQ(b.frame(kStep), 0);  // the refresh that ran the step
    const double x = b.f0().x, t = b.f0().stateTime, vf = b.game.visualFrame;
    double drawnX = 0, drawnT = 0, drawnVf = 0;
    const auto look = [&](FightGame& g) { drawnX = g.fighters[0].x; drawnT = g.fighters[0].stateTime; drawnVf = g.visualFrame; };
    EXPECT_NEAR(b.frame(kHz144, look), 60.0 / 144, 1e-12);
    EXPECT_NEAR(drawnX, x + 0.05 * 60 / 144, 1e-12);
    EXPECT_NEAR(drawnT, t + 60.0 / 144, 1e-12);
    EXPECT_NEAR(drawnVf, vf + 60.0 / 144, 1e-12);
    EXPECT_NEAR(b.frame(kHz144, look), 120.0 / 144, 1e-12);
    EXPECT_NEAR(drawnX, x + 0.05 * 120 / 144, 1e-12);
    // The third refresh runs the next step: what is left over is a quarter of the new one.
    b.step(walk);
    EXPECT_NEAR(b.frame(kHz144, look), 0.25, 1e-9);
    EXPECT_NEAR(drawnX, x + 0.05 + 0.05 * 0.25, 1e-9);
    // Between frames the record holds the simulation's own values.
    EXPECT_DOUBLE_EQ(b.f0().x, x + 0.05);
    EXPECT_DOUBLE_EQ(b.f0().stateTime, t + 1);
}

TEST(MotionFrame, AHitStopHoldsThePoseDrawnOnItsFirstFrozenRefresh) {
    Bench b;
    b.step(walk);
    b.frame(kStep);
    double drawnX = 0, drawnT = 0;
    const auto look = [&](FightGame& g) { drawnX = g.fighters[0].x; drawnT = g.fighters[0].stateTime; };
    b.frame(kHz144, look);
    const double heldX = drawnX, heldT = drawnT;
    ASSERT_GT(heldX, b.f0().x);
    // Frozen steps: nothing changes, every delta is 0.
    for (int k = 0; k < 5; ++k) {
        b.step([](FightGame&) {});
        b.frame(kHz144, look);
        EXPECT_EQ(drawnX, heldX) << k;
        EXPECT_EQ(drawnT, heldT) << k;
        b.frame(kHz144, look);
        EXPECT_EQ(drawnX, heldX) << k;
    }
    // Moving again draws from the step's new value.
    b.step(walk);
    b.frame(kHz144, look);
    EXPECT_NEAR(drawnX, b.f0().x + 0.05 * b.motion.alpha(), 1e-12);
}

TEST(MotionFrame, AStallIsCappedAtOneStepAndKnockoutSlowMotionScalesTheFraction) {
    Bench b;
    b.step(walk);
    b.frame(kStep);
    EXPECT_EQ(b.frame(0.1), 0.999);
    EXPECT_NEAR(b.motion.accumulator(), kStep, 1e-15);

    Bench slow;
    slow.step(walk);
    slow.frame(kStep, {}, 0.36);  // the step's own refresh at the slowed rate
    slow.step(walk);
    EXPECT_NEAR(slow.frame(kStep, {}, 0.36), 0, 1e-12);
    EXPECT_NEAR(slow.frame(kStep, {}, 0.36), 0.36, 1e-12);
    EXPECT_NEAR(slow.frame(kStep, {}, 0.36), 0.72, 1e-12);
}

TEST(MotionFrame, EdgeValuesYFloorNonFiniteAndVisualTime) {
    Bench b;
    b.f0().y = 0.4;
    b.f0().dash = 3;
    b.step([](FightGame& g) {
        g.fighters[0].y = 0.1;  // falling 0.3 in the step
        g.fighters[0].dash = 2;
        g.fighters[1].x += 0.1;
    });
    b.frame(kStep);
    // A driver puts a non-finite value into a carried field.
    b.game.fighters[1].x = std::numeric_limits<double>::quiet_NaN();
    b.f0().dash = std::numeric_limits<double>::infinity();
    double y = -1, dash = 0, x1 = 0;
    b.frame(0.75 * kStep, [&](FightGame& g) { y = g.fighters[0].y; dash = g.fighters[0].dash; x1 = g.fighters[1].x; });
    EXPECT_EQ(y, 0);  // 0.1 - 0.3 x 0.75 is below the floor
    EXPECT_TRUE(std::isinf(dash));
    EXPECT_TRUE(std::isnan(x1));
    EXPECT_EQ(b.f0().y, 0.1);

    // The visual frame never runs backwards by less than a frame; a real jump back is drawn.
    Bench v;
    v.step(walk);
    v.frame(kStep);
    double vf = 0;
    const auto look = [&](FightGame& g) { vf = g.visualFrame; };
    v.frame(0.8 * kStep, look);
    const double ahead = vf;
    EXPECT_NEAR(ahead, v.game.visualFrame + 0.8, 1e-12);
    v.motion.beforeStep(v.game);  // a step that does not advance the visual frame
    v.motion.afterStep(v.game);
    v.frame(0.1 * kStep, look);
    EXPECT_EQ(vf, ahead);
    v.motion.beforeStep(v.game);
    v.game.visualFrame -= 5;
    v.motion.afterStep(v.game);
    v.frame(0.1 * kStep, look);
    EXPECT_EQ(vf, v.game.visualFrame);
}

TEST(MotionFrame, NotRunningDrawsTheRecordAsItIs) {
    const std::function<void(Bench&)> cases[] = {
        [](Bench& b) { b.game.paused = true; },
        [](Bench& b) { b.game.phase = "menu"; },
        [](Bench& b) { b.game.phase = "match"; },
        [](Bench& b) { b.motion.standAside(true); },
        [](Bench& b) { b.motion.reset(); },  // no step since the reset
    };
    int k = 0;
    for (const auto& stop : cases) {
        Bench b;
        b.step(walk);
        b.frame(kStep);
        b.frame(kHz144);
        stop(b);
        double x = 0;
        EXPECT_EQ(b.frame(kHz144, [&](FightGame& g) { x = g.fighters[0].x; }), 0) << k;
        EXPECT_EQ(x, b.f0().x) << k;
        EXPECT_EQ(b.motion.accumulator(), 0) << k;
        ++k;
    }
}

TEST(MotionFrame, AValueWrittenByDrawingSurvivesTheRestore) {
    Bench b;
    b.step(walk);
    b.frame(kStep);
    const double t = b.f0().stateTime;
    // The get-up puts the live fighter where his body came to rest while drawing.
    b.frame(kHz144, [](FightGame& g) { g.fighters[0].x = 2.5; });
    EXPECT_EQ(b.f0().x, 2.5);
    EXPECT_EQ(b.f0().stateTime, t);  // the other shifted fields come back
}

TEST(MotionFrame, AThrowingComposerLeavesTheRecordExactlyAsItWas) {
    Bench b;
    b.step([](FightGame& g) {
        walk(g);
        g.fighters[1].yaw += 0.1;
        g.viewYaw += 0.02;
    });
    b.frame(kStep);
    const std::string before = saveState(b.game);
    EXPECT_THROW(b.frame(kHz144, [](FightGame&) { throw std::runtime_error("context lost"); }), std::runtime_error);
    EXPECT_EQ(saveState(b.game), before);
    // A shift left standing (a caller that never restored) is undone before the next one.
    b.motion.shift(&b.game, kHz144, 1);
    EXPECT_NE(saveState(b.game), before);
    b.motion.shift(&b.game, kHz144, 1);
    b.motion.restore();
    EXPECT_EQ(saveState(b.game), before);
}

TEST(MotionFrame, ANewRoundClearsDeltaHeldValuesAndTheAccumulator) {
    Bench b;
    b.step(walk);
    b.frame(kStep);
    b.frame(kHz144);
    b.motion.reset();
    EXPECT_EQ(b.motion.delta().fighters[0][kX], 0);
    EXPECT_EQ(b.motion.accumulator(), 0);
    double x = 0;
    const auto look = [&](FightGame& g) { x = g.fighters[0].x; };
    EXPECT_EQ(b.frame(kHz144, look), 0);
    EXPECT_EQ(x, b.f0().x);
    // A frozen first step after the reset draws the record's value: nothing is held over.
    b.step([](FightGame&) {});
    b.frame(kHz144, look);
    EXPECT_EQ(x, b.f0().x);
}

// A real match drawn at 144 Hz goes through the same states as the same match never drawn.
TEST(MotionFrame, DrawingInBetweenNeverChangesTheSimulation) {
    FightGame drawn({}, 11), plain({}, 11);
    drawn.start("local");
    plain.start("local");
    drawn.finishIntro();
    plain.finishIntro();
    Motion m;
    double loop = 0;
    for (int k = 0; k < 600; ++k) {
        loop += kHz144;
        while (loop >= kStep) {
            loop -= kStep;
            InputRecord p1, p2;
            p1.x = (k / 90) % 2 ? 1 : -1;
            p1.jump = k % 150 == 40;
            p2.z = (k / 60) % 3 == 1 ? 1 : 0;
            m.beforeStep(drawn);
            drawn.step(p1, p2);
            m.afterStep(drawn);
            plain.step(p1, p2);
        }
        m.draw(&drawn, kHz144, 1, [] {});
        ASSERT_EQ(stateChecksum(drawn), stateChecksum(plain)) << k;
    }
}

}  // namespace
}  // namespace zorv::render
