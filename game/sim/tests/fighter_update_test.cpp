// The core's own rules of the per-fighter update, the view and facing, and the watchdog.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/geometry.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedGame;
using testing::stick;

// A local match in its fight phase, fighters at -1.65 / +1.65.
void startFight(FightGame& g, const char* mode = "local") {
    // With cinematics off, start skips the intro and the fight begins at once.
    g.cinematics = false;
    g.start(mode);
}

// A free fighter's state comes from the stick and guard. Toward walks; away walks and blocks
// unless a sidestep z is held; a 0.05 drift stays idle; down crouches and down-back also blocks.
// At height 0.8 the result is 'jump', with no crouch or block whatever the input.
TEST(FighterUpdate, FreeFighterChoosesStateFromInput) {
    struct Case {
        const char* name;
        InputRecord input;
        double height;
        const char* state;
        bool crouch, blocking;
    };
    // A record with only the guard button set and the stick centred.
    InputRecord guard;
    guard.guard = true;
    const Case cases[] = {
        {"neutral", {}, 0, "idle", false, false},
        {"toward", stick(1), 0, "walk", false, false},
        {"away blocks", stick(-1), 0, "walk", false, true},
        {"away while stepping", stick(-1, 0, 0.5), 0, "walk", false, false},
        {"small drift", stick(0.05, 0, 0.05), 0, "idle", false, false},
        {"down", stick(0, -1), 0, "crouch", true, false},
        {"down-back", stick(-1, -1), 0, "crouch", true, true},
        {"guard button", guard, 0, "idle", false, true},
        {"airborne", guard, 0.8, "jump", false, false},
        {"airborne down", stick(0, -1), 0.8, "jump", false, false},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        startFight(lg.game);
        lg.game.fighters[0].y = c.height;
        lg.steps(1, c.input);
        const Fighter& f = lg.game.fighters[0];
        EXPECT_EQ(f.state, c.state) << c.name;
        EXPECT_EQ(f.crouch, c.crouch) << c.name;
        EXPECT_EQ(f.blocking, c.blocking) << c.name;
    }
}

// Rage is set at hp 250 or less in local and cpu matches, never in training.
TEST(FighterUpdate, CountersMeterAndRage) {
    struct Case {
        const char* mode;
        double hp;
        bool rage;
    };
    const Case cases[] = {
        {"local", 250, true}, {"local", 251, false}, {"local", 1, true},
        {"training", 200, false}, {"cpu", 120, true},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        startFight(lg.game, c.mode);
        Fighter& f = lg.game.fighters[0];
        f.hp = c.hp;
        lg.steps(1);
        EXPECT_EQ(f.rage, c.rage) << c.mode << " hp " << c.hp;
    }
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[0];
    // One step decrements flash and stepBurst, leaves invuln at 0 rather than going negative, and
    // advances stateTime and landAge.
    f.flash = 2;
    f.invuln = 0;
    f.stepBurst = 1;
    // The passive per-step gain pushes 99.999 past 100, and the meter is capped there. An
    // untouched fighter's meter rises from 0 to 0.003 in one step.
    f.meter = 99.999;
    const double stateTime = f.stateTime, landAge = f.landAge;
    lg.steps(1);
    EXPECT_EQ(f.flash, 1);
    EXPECT_EQ(f.invuln, 0);
    EXPECT_EQ(f.stepBurst, 0);
    EXPECT_EQ(f.meter, 100);
    EXPECT_EQ(f.stateTime, stateTime + 1);
    EXPECT_EQ(f.landAge, landAge + 1);
    EXPECT_EQ(lg.game.fighters[1].meter, 0.003);
}

TEST(FighterUpdate, FreeFighterTurnsTowardOpponentAtMostPointFifteen) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[0];
    // Turning is capped at 0.15 rad per step: pi/2 + 1 becomes pi/2 + 0.85.
    f.yaw = kPi / 2 + 1;
    lg.steps(1);
    EXPECT_DOUBLE_EQ(f.yaw, kPi / 2 + 0.85);
    // A stunned fighter cannot act and so keeps his heading.
    f.state = "stun";
    f.duration = 100;
    lg.steps(1);
    EXPECT_DOUBLE_EQ(f.yaw, kPi / 2 + 0.85);  // a fighter who cannot act keeps his heading
}

// Stun, guard, landing and getup end after their duration only while on the floor, resetting
// stateTime to 0. Leaving guard sets invuln to 5, while invuln 3 simply counts down to 0 for the
// others.
TEST(FighterUpdate, TimedStatesEndOnTheFloor) {
    struct Case {
        const char* state;
        double duration, height;
        int steps;
        const char* after;
        double invuln;
    };
    const Case cases[] = {
        {"stun", 10, 0, 9, "stun", 0},
        {"stun", 10, 0, 10, "idle", 0},
        {"guard", 41, 0, 41, "idle", 5},
        {"landing", 6, 0, 6, "idle", 0},
        {"getup", 40, 0, 40, "idle", 0},
        {"stun", 10, 3, 20, "stun", 0},  // still falling
        {"attack", 1, 0, 5, "attack", 0},  // not a timed state
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        startFight(lg.game);
        Fighter& f = lg.game.fighters[1];
        f.state = c.state;
        f.duration = c.duration;
        f.y = c.height;
        // Invuln 3 would count down to 0 over these steps, which separates the guard case's 5 from
        // an unchanged value.
        f.invuln = 3;
        lg.steps(c.steps);
        EXPECT_EQ(f.state, c.after) << c.state << " " << c.steps;
        if (std::string(c.after) == "idle") {
            EXPECT_EQ(f.invuln, c.invuln) << c.state;
            EXPECT_EQ(f.stateTime, 0) << c.state;
        }
    }
}

TEST(FighterUpdate, BufferedCommandExpires) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[0];
    // Stun blocks the buffered jab, so it stays buffered until its expiry three frames ahead and
    // is dropped on the fourth step.
    f.state = "stun";  // cannot start it, so it waits
    f.duration = 100;
    f.buffer.set(Command{"lp", lg.game.frame + 3, 1, lg.game.frame});
    lg.steps(3);
    EXPECT_TRUE(f.buffer);
    lg.steps(1);
    EXPECT_FALSE(f.buffer);
}

TEST(FighterUpdate, RecentKeepsTheLast25Steps) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[0];
    // 30 steps each with a distinct x. Only the last 25 are kept, so index 0 holds step i = 5 and
    // index 24 holds i = 29.
    for (int i = 0; i < 30; ++i) {
        f.x = -2 - i * 0.01;
        lg.steps(1);
    }
    ASSERT_EQ(f.recent.size(), 25u);
    EXPECT_EQ(f.recent[0].x, -2 - 5 * 0.01);
    EXPECT_EQ(f.recent[24].x, -2 - 29 * 0.01);
    Move jab;
    jab.key = "lp";
    jab.level = "high";
    jab.homing = true;
    jab.start = 6;
    jab.active = 3;
    jab.recovery = 10;
    f.attack.set(jab);
    f.state = "attack";
    // While attacking, the entry records the move's key, level and homing flag, and no crouch even
    // though down is held.
    lg.steps(1, stick(0, -1));
    EXPECT_EQ(f.recent.back().attack, "lp");
    EXPECT_EQ(f.recent.back().level, "high");
    EXPECT_TRUE(f.recent.back().homing);
    EXPECT_FALSE(f.recent.back().crouch);
}

TEST(FighterUpdate, ComboResetsTenFramesAfterDamageOnceFree) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[1];
    f.comboHits = 3;
    f.comboDamage = 120;
    // The combo counters survive 9 steps after lastDamage and are both cleared on the 10th step
    // while the fighter is free.
    f.lastDamage = lg.game.frame;
    lg.steps(9);
    EXPECT_EQ(f.comboHits, 3);
    lg.steps(1);
    EXPECT_EQ(f.comboHits, 0);
    EXPECT_EQ(f.comboDamage, 0);
}

TEST(FighterUpdate, FreshKnockdownIgnoresStickAndRemembersPreStep) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[0];
    f.state = "down";
    f.duration = 1000;
    // At stateTime 10 in 'down', stick x and z and jump are dropped while y is kept. rawZ still
    // records -1 for a stick z of -0.7.
    f.stateTime = 10;
    InputRecord in = stick(1, -1, -0.7);
    in.jump = true;
    // Rise leaves btnFrame at -999, while adding lk sets it to the current frame.
    in.add(Action::rise);  // not a button press for the tech timing
    lg.steps(1, in);
    EXPECT_EQ(f.input.x, 0);
    EXPECT_EQ(f.input.z, 0);
    EXPECT_EQ(f.input.y, -1);
    EXPECT_FALSE(f.input.jump);
    EXPECT_EQ(f.rawZ, -1);
    EXPECT_EQ(f.btnFrame, -999);
    in.add(Action::lk);
    lg.steps(1, in);
    EXPECT_EQ(f.btnFrame, lg.game.frame);
    // At stateTime 30 the stick and jump pass through again.
    f.stateTime = 30;
    lg.steps(1, in);
    EXPECT_EQ(f.input.x, 1);
    EXPECT_TRUE(f.input.jump);
}

TEST(FighterUpdate, PreStepRemembersHeightYawAndAttackAndClearsWallContact) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[1];
    Move kick;
    kick.key = "rk";
    f.attack.set(kick);
    f.state = "attack";
    f.y = 0.4;
    f.yaw = -1.2;
    // At the start of a step, the height, yaw and current attack are copied into preY, preYaw and
    // preAtk, and any wall contact is cleared. Once the attack is gone, preAtk is empty on the
    // next step.
    f.wallHit.set(WallHit{3, WallEdge{}});
    lg.steps(1);
    EXPECT_EQ(f.preY, 0.4);
    EXPECT_EQ(f.preYaw, -1.2);
    ASSERT_TRUE(f.preAtk);
    EXPECT_EQ(f.preAtk->key, "rk");
    EXPECT_FALSE(f.wallHit);
    f.attack.reset();
    lg.steps(1);
    EXPECT_FALSE(f.preAtk);
}

// In cpu mode, player 2's input is replaced by the CPU record: its stick and buttons are ignored
// and its btnFrame stays -999. Player 1's press sets btnFrame to the current frame.
TEST(FighterUpdate, CpuRecordReplacesPlayerTwoAndSkipsButtonTiming) {
    LoggedGame lg;
    startFight(lg.game, "cpu");
    InputRecord press = stick(1);
    press.add(Action::lp);
    lg.steps(1, press, press);
    EXPECT_EQ(lg.game.fighters[0].btnFrame, lg.game.frame);
    EXPECT_EQ(lg.game.fighters[1].btnFrame, -999);
    EXPECT_EQ(lg.game.fighters[1].input.x, 0);
    EXPECT_TRUE(lg.game.fighters[1].input.actions.empty());
}

// Facing flips only when the screen-space gap exceeds the band: 0.16 keeps it and 0.3 swaps it.
// Depth does not count, and under a view yaw of pi/2 the z gap decides instead.
TEST(UpdateView, FacingFollowsScreenSidesOutsideTheBand) {
    struct Case {
        const char* name;
        double x0, z0, x1, z1, viewYaw;
        double facing0, facing1;  // expected; both start at -1 / +1 (reversed)
    };
    const Case cases[] = {
        {"inside the band", 0, 0, 0.1, 0, 0, -1, 1},
        {"at the band edge", 0, 0, 0.16, 0, 0, -1, 1},
        {"outside the band", 0, 0, 0.3, 0, 0, 1, -1},
        {"depth does not count", 0, 0, 0.1, 0.5, 0, -1, 1},
        {"rotated view", 0, 0, 0, -0.3, kPi / 2, 1, -1},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        FightGame& g = lg.game;
        g.fighters[0].x = c.x0;
        g.fighters[0].z = c.z0;
        g.fighters[1].x = c.x1;
        g.fighters[1].z = c.z1;
        g.fighters[0].facing = -1;
        g.fighters[1].facing = 1;
        g.viewYaw = c.viewYaw;
        g.updateView();
        EXPECT_EQ(g.viewYaw, c.viewYaw) << c.name;  // pairs this close never turn the view
        EXPECT_EQ(g.fighters[0].facing, c.facing0) << c.name;
        EXPECT_EQ(g.fighters[1].facing, c.facing1) << c.name;
    }
}

// The view turns by at most 0.045 per step: negatively for a pair along depth and positively when
// the fighters stand swapped. A pair only 0.6 apart leaves it alone.
TEST(UpdateView, ViewTurnsAtMostAQuarterTurnAwayAndSlowly) {
    struct Case {
        const char* name;
        double x0, z0, x1, z1;
        double viewYaw;
    };
    const Case cases[] = {
        {"already on axis", -1, 0, 1, 0, 0},
        {"pair along depth", 0, -1, 0, 1, -0.045},
        {"swapped sides look from behind", 1, 0, -1, 0.1, 0.045},
        {"too close to judge", 0, -0.3, 0, 0.3, 0},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        FightGame& g = lg.game;
        g.fighters[0].x = c.x0;
        g.fighters[0].z = c.z0;
        g.fighters[1].x = c.x1;
        g.fighters[1].z = c.z1;
        g.updateView();
        EXPECT_DOUBLE_EQ(g.viewYaw, c.viewYaw) << c.name;
    }
}

// Holds the pair 0.4 m apart for n steps; the body separation and push box would part them.
void pinTogether(LoggedGame& lg, int n) {
    // x is reset before every step and once more afterwards, so neither separation nor the push
    // box can part the pair.
    for (int i = 0; i < n; ++i) {
        lg.game.fighters[0].x = -0.2;
        lg.game.fighters[1].x = 0.2;
        lg.steps(1);
    }
    lg.game.fighters[0].x = -0.2;
    lg.game.fighters[1].x = 0.2;
}

// After 150 pinned steps the counter reads 150. The next step, even during hit-stop, pushes the
// pair apart to ±0.56, clears hitstop, frees the guard into idle with invuln of at least 12, and
// empties fighter 0's buffer and queue.
TEST(ContactWatchdog, SeparatesAStuckPairAfter150Steps) {
    LoggedGame lg;
    FightGame& g = lg.game;
    startFight(g);
    Fighter& a = g.fighters[0];
    Fighter& b = g.fighters[1];
    b.state = "guard";
    b.duration = 100000;
    // An expiry of 1e9 keeps both commands alive, so only the watchdog can remove them.
    a.buffer.set(Command{"super", 1e9, 2, 0});  // refused without Insight, so it stays
    a.commandQueue.push_back(Command{"lk", 1e9, 1, 0});
    pinTogether(lg, 150);
    EXPECT_EQ(g.contactDeadlock, 150);
    EXPECT_EQ(b.state, "guard");
    EXPECT_TRUE(a.buffer);
    g.hitstop = 4;
    lg.steps(1);  // the watchdog also runs on hit-stop steps
    EXPECT_EQ(g.contactDeadlock, 0);
    EXPECT_EQ(g.hitstop, 0);
    EXPECT_DOUBLE_EQ(a.x, -0.56);
    EXPECT_DOUBLE_EQ(b.x, 0.56);
    EXPECT_EQ(b.state, "idle");
    EXPECT_EQ(b.duration, 0);
    EXPECT_GE(b.invuln, 12);
    EXPECT_FALSE(b.blocking);
    EXPECT_FALSE(a.buffer);
    EXPECT_TRUE(a.commandQueue.empty());
}

TEST(ContactWatchdog, CounterRestartsWhenThePairParts) {
    LoggedGame lg;
    FightGame& g = lg.game;
    startFight(g);
    g.fighters[1].state = "stun";
    g.fighters[1].duration = 100000;
    pinTogether(lg, 100);
    // At 0.6 apart the pair counts as parted, so one step resets the counter. 150 further pinned
    // steps then only bring it back to 150, which leaves the stun in place.
    g.fighters[1].x = 0.4;  // 0.60 apart: no longer in contact
    lg.steps(1);
    EXPECT_EQ(g.contactDeadlock, 0);
    pinTogether(lg, 150);
    EXPECT_EQ(g.fighters[1].state, "stun");
}

TEST(ArenaClamp, PutsFighterBackOnTheEllipseAndKeepsSliding) {
    // arenaClamp works on a bare game with no match started.
    FightGame g(nullptr, 1);
    Fighter& f = g.fighters[0];
    // Outside the ellipse at x 12, the fighter is pulled back to 9.6 and the outward vx is zeroed
    // while vz is kept.
    f.x = 12;
    f.z = 0;
    f.vx = 3;
    f.vz = 2;
    g.arenaClamp(f);
    EXPECT_DOUBLE_EQ(f.x, 9.6);
    EXPECT_EQ(f.vx, 0);
    EXPECT_EQ(f.vz, 2);
    f.x = 0;
    f.z = -8;
    f.vx = 1;
    // At z -8 the fighter is moved to -7.3. An inward velocity is kept whole, and a point inside
    // the ellipse such as (3, 2) is not moved.
    f.vz = 1;  // moving inward keeps all of it
    g.arenaClamp(f);
    EXPECT_DOUBLE_EQ(f.z, -7.3);
    EXPECT_EQ(f.vz, 1);
    f.x = 3;
    f.z = 2;
    g.arenaClamp(f);
    EXPECT_EQ(f.x, 3);
}

}  // namespace
}  // namespace zorv
