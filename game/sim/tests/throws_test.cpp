// Throws: the grab, its break window, the scripted grapple and its impact, rear throws, two
// throws meeting, and the round held open by a throw.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/geometry.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedGame;

// Builds a one-step input in which only action `a` is pressed.
InputRecord press(Action a) {
    InputRecord in;
    in.add(a);
    return in;
}

// A local fight with the two fighters at throwing range, facing each other.
void closeIn(FightGame& g) {
    g.cinematics = false;
    g.start("local");
    // The fighters stand 0.7 apart on the x axis, one on each side of the centre.
    g.fighters[0].x = -0.35;
    g.fighters[1].x = 0.35;
}

// Player 1 throws; steps until the grab (or gives up). Returns the grab's frame, -1 if none.
double throwUntilGrab(LoggedGame& lg, const InputRecord& p2 = {}) {
    // The throw is pressed on the first step only. Player 1 sends empty input after that, while
    // `p2` is repeated on every step. At most 30 more steps are tried, so a throw that never
    // connects gives -1.
    lg.game.step(press(Action::throw_), p2);
    for (int i = 0; i < 30 && !lg.game.grapple; ++i) lg.game.step({}, p2);
    return lg.game.grapple ? lg.game.frame : -1;
}

int count(const LoggedGame& lg, const char* type) {
    int n = 0;
    // Adds 1 for each logged event whose type matches, and 0 for the rest.
    for (const auto& e : lg.events) n += e.type == type;
    return n;
}

TEST(Throws, BreakWindowClosesAfterTwentyTwoFrames) {
    struct Case {
        int pressAfter;  // steps after the grab step
        bool breaks;
    };
    // A press on step 22 after the grab is the last that still breaks the throw, and step 23 is
    // too late. The 22 matches kBreakWindow in throws.cpp.
    for (const Case c : {Case{1, true}, Case{22, true}, Case{23, false}}) {
        LoggedGame lg;
        closeIn(lg.game);
        const double grabFrame = throwUntilGrab(lg);
        ASSERT_GE(grabFrame, 0);
        EXPECT_EQ(lg.game.fighters[1].state, "grabbed");
        EXPECT_EQ(lg.game.fighters[0].state, "throwing");
        // `pressAfter - 1` empty steps are followed by one step with player 2's lp, so the press
        // lands exactly `pressAfter` steps after the grab.
        lg.steps(c.pressAfter - 1);
        lg.game.step({}, press(Action::lp));
        EXPECT_EQ(static_cast<bool>(lg.game.grapple), !c.breaks) << c.pressAfter;
        EXPECT_EQ(count(lg, "tech"), c.breaks ? 1 : 0) << c.pressAfter;
        if (c.breaks) {
            for (const Fighter& f : lg.game.fighters) {
                EXPECT_EQ(f.state, "guard");
                EXPECT_GE(f.invuln, 25);  // 26, less the update of this step
                ASSERT_TRUE(f.brk);
            }
            EXPECT_EQ(lg.game.fighters[1].feedback, "THROW BREAK");
            // The struggle holds both still for 14 steps, then they slide apart.
            const double gap = distanceXZ(lg.game.fighters[0], lg.game.fighters[1]);
            // The break step starts the struggle counter, so 13 more steps keep it below
            // kStruggleHold (14) and both fighters stay still. The following 3 steps start the
            // slide.
            lg.steps(13);
            EXPECT_NEAR(distanceXZ(lg.game.fighters[0], lg.game.fighters[1]), gap, 1e-9);
            lg.steps(3);
            EXPECT_GT(distanceXZ(lg.game.fighters[0], lg.game.fighters[1]), gap + 0.05);
        }
    }
}

TEST(Throws, GrappleImpactsAtStep82AndEndsKnockedDownAt108) {
    LoggedGame lg;
    closeIn(lg.game);
    ASSERT_GE(throwUntilGrab(lg), 0);
    const double damage = lg.game.grapple->damage;
    EXPECT_EQ(damage, 94);  // Thales' UNDERTOW REAP
    const double timer = lg.game.timer;
    double peak = 0;
    // The grab step leaves the grapple at age 0, so 81 steps reach age 81 and the next step
    // reaches the impact age of 82.
    for (int age = 1; age < 82; ++age) {
        lg.game.step();
        peak = std::max(peak, lg.game.fighters[1].y);
    }
    EXPECT_GT(peak, 0.2);  // lifted
    EXPECT_EQ(lg.game.fighters[1].hp, 1000);
    lg.game.step();
    EXPECT_EQ(lg.game.fighters[1].hp, 1000 - damage);
    EXPECT_EQ(count(lg, "throwImpact"), 1);
    EXPECT_EQ(lg.game.stats.throws, 1);
    EXPECT_EQ(lg.game.fighters[0].frameData->result, "THROW");
    // 82 + 26 = 108, the grapple length, so this is the step on which the grapple ends.
    lg.steps(26);
    EXPECT_FALSE(lg.game.grapple);
    EXPECT_EQ(lg.game.fighters[1].state, "down");
    // A downed victim gets duration 62 and stateTime 24, which leaves 38 steps.
    EXPECT_EQ(lg.game.fighters[1].duration - lg.game.fighters[1].stateTime, 38);
    EXPECT_EQ(lg.game.fighters[0].state, "idle");
    EXPECT_EQ(lg.game.fighters[1].grappleRole, "");
    // Each of the 108 grapple steps after the grab takes one from the timer.
    EXPECT_EQ(lg.game.timer, timer - 108);
}

TEST(Throws, KnockoutAndTimeoutWaitForTheThrowsEnd) {
    struct Case {
        const char* name;
        double victimHp, timer;
    };
    // In the first case 20 hp is below the 94 damage. In the second, 40 steps of timer run down to
    // the floor of 1 during the grapple and stay there.
    for (const Case c : {Case{"knockout", 20, 5940}, Case{"last second", 1000, 40}}) {
        LoggedGame lg;
        closeIn(lg.game);
        lg.game.fighters[1].hp = c.victimHp;
        lg.game.timer = c.timer;
        ASSERT_GE(throwUntilGrab(lg), 0) << c.name;
        // After 107 steps the grapple is at age 107 and the round is still open. The 108th step
        // ends the throw and then finishes the round.
        lg.steps(107);
        EXPECT_EQ(lg.game.phase, "fight") << c.name;
        EXPECT_GE(lg.game.timer, 1) << c.name;
        lg.game.step();
        EXPECT_EQ(lg.game.phase, "ending") << c.name;
        EXPECT_EQ(lg.game.winner, 0) << c.name;
    }
}

TEST(Throws, RearThrowCannotBeBrokenAndHitsHarder) {
    LoggedGame lg;
    closeIn(lg.game);
    Fighter& victim = lg.game.fighters[1];
    // With the victim at x = 0.35, the direction to the thrower is atan2(-0.7, 0) = -pi/2. Against
    // a yaw of pi/2 that is a difference of pi, which is above 2.05, so the throw is classed as
    // rear.
    victim.yaw = kPi / 2;  // back turned to the thrower, held in a long guard so it cannot turn
    victim.state = "guard";
    victim.duration = 200;
    ASSERT_GE(throwUntilGrab(lg), 0);
    EXPECT_EQ(lg.game.grapple->kind, "rear");
    EXPECT_EQ(lg.game.grapple->move.label, "REAR SUPLEX");
    EXPECT_EQ(lg.game.grapple->damage, 118);  // round(94 x 1.25)
    // A rear throw opens no break window, so the lp on the next step does nothing.
    EXPECT_FALSE(victim.throwWindow);
    lg.game.step({}, press(Action::lp));
    EXPECT_TRUE(lg.game.grapple);
    // The lp step was age 1, so 81 more steps reach the impact at age 82.
    lg.steps(81);
    EXPECT_EQ(victim.hp, 1000 - 118);
}

TEST(Throws, ThrowsMeetingOnOneStepPushBothBack) {
    LoggedGame lg;
    closeIn(lg.game);
    // Parmenides' throw starts later: press it so that both become active together.
    lg.game.fighters[1].character = 0;
    lg.game.step(press(Action::throw_), press(Action::throw_));
    // Steps until either a clash ("tech") or a grab happens, with at most 30 tries.
    for (int i = 0; i < 30 && count(lg, "tech") == 0 && !lg.game.grapple; ++i) lg.game.step();
    EXPECT_FALSE(lg.game.grapple);
    EXPECT_EQ(count(lg, "tech"), 1);
    EXPECT_EQ(lg.game.stats.throwTechs, 1);
    for (const Fighter& f : lg.game.fighters) {
        EXPECT_EQ(f.state, "guard");
        // This is kClashGuard. The clash sets it on the step the loop stops.
        EXPECT_EQ(f.duration, 15);
        EXPECT_FALSE(f.attack);
    }
}

TEST(Throws, CrouchRuleDecidesWhichThrowWhiffs) {
    struct Case {
        bool lowThrow, victimCrouches, grabs;
    };
    // A standing throw grabs a standing victim and whiffs on a crouching one. A low throw does the
    // reverse, which mirrors the last line of throwCanConnect.
    for (const Case c : {Case{false, false, true}, Case{false, true, false},
                         Case{true, true, true}, Case{true, false, false}}) {
        LoggedGame lg;
        closeIn(lg.game);
        InputRecord p1 = press(Action::throw_);
        // The stick is held down with the throw press.
        if (c.lowThrow) p1.y = -1;
        InputRecord p2;
        if (c.victimCrouches) p2.y = -1;
        lg.game.step(p1, p2);
        InputRecord hold;
        // `hold` keeps the same stick y on the later steps, without the throw press.
        hold.y = p1.y;
        for (int i = 0; i < 30 && !lg.game.grapple; ++i) lg.game.step(hold, p2);
        EXPECT_EQ(static_cast<bool>(lg.game.grapple), c.grabs) << c.lowThrow << c.victimCrouches;
        if (c.grabs && c.lowThrow) EXPECT_EQ(lg.game.grapple->kind, "low");
    }
}

}  // namespace
}  // namespace zorv
