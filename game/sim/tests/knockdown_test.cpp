// Knockdowns and getting up, landing tech rolls, walls and wall splats, ground bounces.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/geometry.h"
#include "sim/moves.h"
#include "sim/stages.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedEvent;
using testing::LoggedGame;
using testing::stick;

// Builds an input record holding one action, used as a single button press on the step it is
// passed to.
InputRecord press(Action a) {
    InputRecord in;
    in.add(a);
    return in;
}

// Cinematics are switched off and the stage is set before start(), since start() reads the stage.
// An unknown name falls back to the first stage, as the Walls tests show.
void startOn(FightGame& g, const char* stage = "aegean") {
    g.cinematics = false;
    g.stage = stage;
    g.start("local");
}

// Player 2 lying on the floor after a knockdown that has run `lying` steps.
void layDown(FightGame& g, double lying, double duration = 58) {
    // Writes the knockdown state straight into player 2. y = 0 puts the body on the floor; callers
    // that want a falling knockdown raise y afterwards.
    Fighter& f = g.fighters[1];
    f.state = "down";
    f.stateTime = lying;
    f.duration = duration;
    f.y = 0;
}

// Scans the log from the end, so it returns the most recent event of that type, or nullptr when
// none was logged.
const LoggedEvent* last(const LoggedGame& lg, const char* type) {
    for (auto it = lg.events.rbegin(); it != lg.events.rend(); ++it)
        if (it->type == type) return &*it;
    return nullptr;
}

// Starting at 50 steps lain, the fighter should leave "down" within 20 steps. The getup then
// grants 23 steps of invulnerability and returns to idle 32 steps later.
TEST(Knockdown, LyingFighterGetsUpAndIsFreeAfter32Steps) {
    LoggedGame lg;
    startOn(lg.game);
    layDown(lg.game, 50);
    int steps = 0;
    // The 20-step cap stops a fighter stuck in "down" from looping forever; the ASSERT below then
    // reports the failure.
    while (lg.game.fighters[1].state == "down" && steps < 20) {
        lg.game.step();
        ++steps;
    }
    const Fighter& f = lg.game.fighters[1];
    ASSERT_EQ(f.state, "getup");
    EXPECT_EQ(f.invuln, 23);
    ASSERT_TRUE(last(lg, "getup"));
    // f is a reference, so it reads the state as it is after these steps.
    lg.steps(32);
    EXPECT_EQ(f.state, "idle");
}

TEST(Knockdown, WakeUpChoicesFromTheInput) {
    InputRecord jump;
    jump.jump = true;
    struct Case {
        const char* name;
        double lying;
        InputRecord input;
        const char* state;
        double duration;
        const char* flag;  // getup event flag, or null for no getup
    };
    // At 30 steps lain, jump gives a quick rise (duration 20) and the z stick gives a roll
    // (duration 25). At 10 and 29 steps the input is ignored and the 58-step knockdown keeps
    // running.
    const Case cases[] = {
        {"quick rise", 30, jump, "getup", 20, "quick"},
        {"roll", 30, stick(0, 0, 1), "getup", 25, "roll"},
        {"too early to choose", 10, jump, "down", 58, nullptr},
        {"still locked at 29", 29, stick(-1), "down", 58, nullptr},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        startOn(lg.game);
        layDown(lg.game, c.lying);
        // Position before the step, so the roll case can measure how far the glide moved him.
        const double x = lg.game.fighters[1].x, z = lg.game.fighters[1].z;
        // Player 1 gets no input; only player 2 gets the case's input.
        lg.game.step({}, c.input);
        const Fighter& f = lg.game.fighters[1];
        EXPECT_EQ(f.state, c.state) << c.name;
        EXPECT_EQ(f.duration, c.duration) << c.name;
        const LoggedEvent* e = last(lg, "getup");
        // A getup event must appear exactly when the case expects a wake-up choice.
        EXPECT_EQ(e != nullptr, c.flag != nullptr) << c.name;
        // The flag is read with a false default, so a missing field fails the check.
        if (e && c.flag) EXPECT_TRUE(e->fields.value(c.flag, false)) << c.name;
        if (c.flag && std::string(c.flag) == "roll") {
            lg.steps(11);
            EXPECT_GT(std::hypot(f.x - x, f.z - z), 0.5) << c.name;  // the glide carries him
        }
    }
}

// A probe run counts the steps until the body reaches the floor. Each case then replays the same
// fall, pressing lk at that count plus pressAt. Presses from 7 steps before landing to 4 after it
// tech; -8 and +5 miss.
TEST(Knockdown, LandingTechRollWindow) {
    // Player 2 falls from a knockdown; find the landing step once, then press around it.
    LoggedGame probe;
    startOn(probe.game);
    layDown(probe.game, 0);
    probe.game.fighters[1].y = 0.6;
    int landing = 0;
    // The 100-step cap bounds the probe if the body never lands.
    while (probe.game.fighters[1].y > 0 && landing < 100) {
        probe.game.step();
        ++landing;
    }
    struct Case {
        int pressAt;  // relative to the landing step
        bool techs;
    };
    for (const Case c : {Case{-8, false}, Case{-7, true}, Case{0, true}, Case{4, true},
                         Case{5, false}}) {
        LoggedGame lg;
        startOn(lg.game);
        layDown(lg.game, 0);
        lg.game.fighters[1].y = 0.6;
        // Steps are numbered from 1, as in the probe, so step `landing` is the landing step. Six
        // extra steps let the +5 press happen and the result settle.
        for (int i = 1; i <= landing + 6; ++i)
            lg.game.step({}, i == landing + c.pressAt ? press(Action::lk) : InputRecord{});
        const Fighter& f = lg.game.fighters[1];
        EXPECT_EQ(lg.game.stats.techRolls, c.techs ? 1 : 0) << c.pressAt;
        EXPECT_EQ(f.state, c.techs ? "getup" : "down") << c.pressAt;
        if (c.techs) {
            const LoggedEvent* e = last(lg, "getup");
            ASSERT_TRUE(e);
            EXPECT_TRUE(e->fields.value("tech", false));
        }
    }
}

TEST(Knockdown, TechRollAwayFromAWall) {
    // Lying against the far wall (z = 7.3), opponent to the left: a roll to side +1 would run
    // into the wall, so both sides roll away from it.
    for (double side : {1.0, -1.0}) {
        LoggedGame lg;
        startOn(lg.game, "ephesus");
        Fighter& f = lg.game.fighters[1];
        Fighter& o = lg.game.fighters[0];
        f.x = 0;
        f.z = 6.9;
        o.x = -2;
        o.z = 6.9;
        // Facing -1 points at the opponent placed at x = -2.
        f.facing = -1;
        f.state = "down";
        // techRoll is called directly, skipping the landing window.
        lg.game.techRoll(f, side);
        EXPECT_EQ(f.state, "getup") << side;
        // vz below -4 means he moves toward -z, away from the wall at z = 7.3, whichever side was
        // asked for.
        EXPECT_LT(f.vz, -4) << side;
    }
}

// Every stage gets a stunned victim at x = 9.2 flying outward at vx = 8. Only stages whose
// wallsOf() is non-null may count a splat, set splatUsed, shorten the stun to 40 and show the
// attacker "WALL SPLAT". On every stage x stays within 9.6.
TEST(Walls, SplatOnWalledStagesOnly) {
    for (const StageInfo& s : STAGES) {
        LoggedGame lg;
        startOn(lg.game, s.id);
        Fighter& f = lg.game.fighters[1];
        lg.game.fighters[0].x = 7.0;
        f.x = 9.2;
        f.state = "stun";
        f.duration = 60;
        f.vx = 8;
        // Marks the victim as damaged on the current frame.
        f.lastDamage = lg.game.frame;
        lg.steps(6);
        const bool walled = wallsOf(s.id) != nullptr;
        EXPECT_EQ(lg.game.stats.wallSplats, walled ? 1 : 0) << s.id;
        EXPECT_EQ(last(lg, "wallSplat") != nullptr, walled) << s.id;
        if (walled) {
            EXPECT_TRUE(f.splatUsed) << s.id;
            EXPECT_EQ(f.duration, 40) << s.id;
            EXPECT_EQ(lg.game.fighters[0].feedback, "WALL SPLAT") << s.id;
        }
        EXPECT_LE(f.x, 9.6 + 1e-9) << s.id;
    }
}

TEST(Walls, EphesusCornerKeepsTheBodyInsideBothFaces) {
    FightGame g;
    g.stage = "ephesus";
    Fighter f;
    f.x = 9.5;
    f.z = 7.0;
    g.arenaClamp(f);
    // After clamping a point beyond the corner, the body must keep at least 0.36 to the nearest
    // face, within 1e-9 for rounding.
    EXPECT_GE(insideDist(*wallsOf("ephesus"), f.x, f.z), 0.36 - 1e-9);
    // Moving along a wall records no impact.
    Fighter s;
    s.x = 9.6;
    s.z = 0;
    s.vz = 3;
    g.arenaClamp(s);
    // A velocity along the x = 9.6 face is not an impact, so wallHit stays false.
    EXPECT_FALSE(s.wallHit);
}

TEST(Walls, UnknownStageFallsBackToTheFirst) {
    FightGame g;
    g.stage = "atlantis";
    g.start("local");
    EXPECT_EQ(g.stage, "aegean");
    EXPECT_EQ(g.walls(), nullptr);
}

TEST(Walls, HeavyBlowNearAWallCarriesTheVictimIntoIt) {
    struct Case {
        const char* stage;
        double victimX;
        bool carried;
    };
    const Case cases[] = {
        {"ephesus", 8.9, true},   // 0.34 m from the clamp line
        {"ephesus", 7.9, false},  // beyond 0.85 m
        {"aegean", 8.9, false},   // open field
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        startOn(lg.game, c.stage);
        Fighter& f = lg.game.fighters[0];
        Fighter& o = lg.game.fighters[1];
        // The attacker stands 0.8 behind the victim so the rk connects.
        f.x = c.victimX - 0.8;
        o.x = c.victimX;
        Move m;
        ASSERT_TRUE(makeMove("rk", f, m));
        // Rank and push are overridden, so only the victim's distance to a wall differs between
        // cases.
        m.rank = 3;
        m.push = 1.0;
        lg.game.hit(f, o, m);
        EXPECT_EQ(o.state, "stun") << c.stage << c.victimX;
        // vx of at least 2.2 marks a victim carried toward the wall.
        EXPECT_EQ(o.vx >= 2.2, c.carried) << c.stage << c.victimX;
    }
}

// An airborne victim hit by character 0's f2 gets bouncePending, stun and vy = -7. Once the
// groundBounce event fires, he is marked bounced and noTech. The stun ends in a 46-step knockdown
// that lp presses cannot tech out of.
TEST(GroundBounce, SlamBounceAndUntechableKnockdown) {
    LoggedGame lg;
    startOn(lg.game);
    Fighter& f = lg.game.fighters[0];
    Fighter& o = lg.game.fighters[1];
    f.x = -0.4;
    o.x = 0.4;
    o.y = 0.6;  // airborne
    Move m;
    ASSERT_TRUE(makeMove("f2", f, m));  // Thales' bounce move
    lg.game.hit(f, o, m);
    EXPECT_TRUE(o.bouncePending);
    EXPECT_EQ(o.state, "stun");
    EXPECT_EQ(o.vy, -7);
    int steps = 0;
    while (!last(lg, "groundBounce") && steps++ < 60) lg.game.step();
    ASSERT_TRUE(last(lg, "groundBounce"));
    EXPECT_TRUE(o.bounced);
    EXPECT_TRUE(o.noTech);
    steps = 0;
    while (o.state == "stun" && steps++ < 90) lg.game.step({}, press(Action::lp));
    EXPECT_EQ(o.state, "down");
    EXPECT_EQ(o.duration, 46);
    lg.steps(3, {}, press(Action::lp));
    EXPECT_EQ(o.state, "down");  // no tech after a bounce
    EXPECT_EQ(lg.game.stats.techRolls, 0);
}

}  // namespace
}  // namespace zorv
