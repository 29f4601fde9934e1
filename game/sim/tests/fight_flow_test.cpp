// Phases, rounds, the timer and the events of a match.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/geometry.h"
#include "sim/state.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedGame;
using testing::stick;
using Types = std::vector<std::string>;

// Zeroing hp triggers no hit and logs no event; the round-end check notices it only on the
// following step, so each caller steps once afterwards.
void knockOut(FightGame& g, int loser) { g.fighters[loser].hp = 0; }

// Cinematics are left at their default here, so each round opens with an intro and each knockout
// goes through the ending and victory holds.
TEST(FightFlow, MatchRunsFromMenuToResult) {
    LoggedGame lg;
    FightGame& g = lg.game;
    EXPECT_EQ(g.phase, "menu");
    g.start("local");
    EXPECT_EQ(g.phase, "intro");
    EXPECT_EQ(g.introLength, 300);
    EXPECT_EQ(g.fighters[0].x, -1.72);
    EXPECT_EQ(g.fighters[1].x, 1.72);

    // Round 1's intro lasts 300 steps: the 300th step switches to fight and moves the fighters in
    // from ±1.72 to ±1.65.
    lg.steps(299);
    EXPECT_EQ(g.phase, "intro");
    lg.steps(1);
    EXPECT_EQ(g.phase, "fight");
    EXPECT_EQ(g.fighters[0].x, -1.65);
    EXPECT_EQ(g.fighters[1].x, 1.65);
    EXPECT_TRUE(g.fighters[0].wasUp);

    // One step after the knockout the round is decided: the winner gets a round and the 'victory'
    // state, and the loser gets 'ko'.
    knockOut(g, 1);
    lg.steps(1);
    EXPECT_EQ(g.phase, "ending");
    EXPECT_EQ(g.winner, 0);
    EXPECT_EQ(g.fighters[0].state, "victory");
    EXPECT_EQ(g.fighters[1].state, "ko");
    EXPECT_EQ(g.fighters[0].rounds, 1);

    // The ending phase spans 95 steps counting the knockout step, and the victory hold spans 210
    // more before the next round's intro.
    lg.steps(94);
    EXPECT_EQ(g.phase, "ending");
    lg.steps(1);
    EXPECT_EQ(g.phase, "victory");
    lg.steps(209);
    EXPECT_EQ(g.phase, "victory");
    lg.steps(1);
    EXPECT_EQ(g.phase, "intro");
    EXPECT_EQ(g.round, 2);
    // Later intros are 72 steps rather than 300, and hp is back to 1000 while won rounds carry
    // over.
    EXPECT_EQ(g.introLength, 72);
    EXPECT_EQ(g.fighters[0].x, -1.75);  // later rounds open where the fighters are created
    EXPECT_EQ(g.fighters[0].rounds, 1);
    EXPECT_EQ(g.fighters[0].hp, 1000);

    lg.steps(72);
    EXPECT_EQ(g.phase, "fight");
    knockOut(g, 1);
    // This is the knockout step, the 95-step ending and the 210-step victory hold. With fighter
    // 0's second round won, the hold ends in 'match' instead of a third intro.
    lg.steps(1 + 95 + 210);
    EXPECT_EQ(g.phase, "match");
    const double frame = g.frame;
    // In the match phase steps no longer advance the frame count.
    lg.steps(10);
    EXPECT_EQ(g.frame, frame);

    // Indices read below: 0 is round 1, 7 the first ko, 8 its victory, 9 round 2, 14 the last
    // victory and 15 the match result. There is one knuckle/neck pair per fighter in the first
    // intro only.
    EXPECT_EQ(lg.types(), (Types{"round", "introKnuckle", "introNeck", "introKnuckle", "introNeck",
                                 "fight", "clearInputs", "ko", "victory", "round", "clearInputs",
                                 "fight", "clearInputs", "ko", "victory", "match", "clearInputs"}));
    const auto& e = lg.events;
    EXPECT_EQ(e[0].fields, nlohmann::json::parse(R"({"type":"round","round":1})"));
    EXPECT_EQ(e[7].fields, nlohmann::json::parse(R"({"type":"ko","winner":0,"timeout":false})"));
    EXPECT_EQ(e[8].fields, nlohmann::json::parse(R"({"type":"victory","winner":0,"final":false})"));
    EXPECT_EQ(e[9].fields["round"], 2);
    EXPECT_EQ(e[14].fields["final"], true);
    EXPECT_EQ(e[15].fields, nlohmann::json::parse(R"({"type":"match","winner":0})"));
    // Every event the match emitted must have a registered type description.
    for (const auto& ev : lg.events)
        ASSERT_NE(eventTypeInfo(ev.type), nullptr) << ev.type;
}

TEST(FightFlow, EnterMenuLeavesAPausedThrowForTheSelectScreen) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.start("local");
    lg.steps(320);
    // A pause, a grapple and a projectile are planted so the test can check that enterMenu clears
    // each of them.
    g.paused = true;
    g.grapple.set({});
    g.projectiles.push_back({});

    // Each pair is {character, palette} for fighters 0 and 1: fighter 0 becomes character 3 with
    // palette 1, and fighter 1 becomes character 7 with palette 0.
    const MatchSelection pick{{{3, 1}, {7, 0}}};
    g.enterMenu(pick);
    EXPECT_EQ(g.phase, "menu");
    EXPECT_FALSE(g.paused);
    EXPECT_FALSE(g.grapple);
    EXPECT_TRUE(g.projectiles.empty());
    EXPECT_EQ(g.fighters[0].character, 3);
    EXPECT_EQ(g.fighters[1].palette, 0);
    // The select screen stands the fighters at ±1.78, wider than the intro's ±1.72.
    EXPECT_EQ(g.fighters[0].x, -1.78);
    EXPECT_EQ(g.fighters[1].x, 1.78);

    // Character 99 is rejected. Comparing the saved state string proves that the throw leaves
    // nothing half-applied.
    const std::string before = saveState(g);
    EXPECT_THROW(g.enterMenu({{{99, 0}, {1, 0}}}), std::invalid_argument);
    EXPECT_EQ(saveState(g), before);
}

// introFirst picks which fighter gestures first. That fighter's beats fall on phase frames 30 and
// 96, and the other fighter's on 180 and 246.
TEST(FightFlow, IntroGestureBeatsFollowTheShotOrder) {
    struct Case {
        double introFirst;
        // The fighter index and the phase frame are doubles because the event fields are read back
        // as doubles.
        std::vector<std::pair<std::string, std::pair<double, double>>> beats;  // type, (fighter, t)
    };
    const Case cases[] = {
        {0, {{"introKnuckle", {0, 30}}, {"introNeck", {0, 96}}, {"introKnuckle", {1, 180}}, {"introNeck", {1, 246}}}},
        {1, {{"introKnuckle", {1, 30}}, {"introNeck", {1, 96}}, {"introKnuckle", {0, 180}}, {"introNeck", {0, 246}}}},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        lg.game.start("cpu");
        lg.game.introFirst = c.introFirst;
        // Dropping what start logged is optional, since the loop below keeps only the gesture
        // beats anyway.
        lg.events.clear();
        lg.steps(40);
        const int first = static_cast<int>(c.introFirst);
        EXPECT_EQ(lg.game.fighters[first].introGesture, 1);
        EXPECT_EQ(lg.game.fighters[1 - first].introGesture, 0);
        // 40 + 260 = 300 steps, the whole round-1 intro.
        lg.steps(260);
        std::vector<std::pair<std::string, std::pair<double, double>>> beats;
        for (const auto& e : lg.events) {
            if (e.type != "introKnuckle" && e.type != "introNeck") continue;
            beats.push_back({e.type, {e.fields["fighter"].get<double>(), e.phaseFrame}});
            // Each beat is placed at its fighter's intro spot: x ±1.72 and z 0.
            EXPECT_EQ(e.fields["x"].get<double>(), e.fields["fighter"] == 0 ? -1.72 : 1.72);
            EXPECT_EQ(e.fields["z"].get<double>(), 0);
        }
        EXPECT_EQ(beats, c.beats) << "introFirst " << c.introFirst;
    }
}

TEST(FightFlow, IntroTurnsFightersTowardEachOtherSlowly) {
    LoggedGame lg;
    lg.game.start("local");
    // The intro turns a fighter by at most 0.1 rad per step: pi/2 + 1 becomes pi/2 + 0.9. The free
    // turn during a fight is 0.15.
    lg.game.fighters[0].yaw = kPi / 2 + 1;
    lg.steps(1);
    EXPECT_DOUBLE_EQ(lg.game.fighters[0].yaw, kPi / 2 + 0.9);
    EXPECT_EQ(lg.game.fighters[0].stateTime, 1);
}

// A round ends on a double knockout with no winner (-1), on a timeout decided by the higher hp or
// drawn on equal hp, and on any hp at or below 0. Only a round with a winner awards one round in
// total.
TEST(FightFlow, RoundEndsDecideWinnerAndTimeout) {
    struct Case {
        const char* name;
        double hp0, hp1, timer;
        double winner;
        bool timeout;
        const char* state0;
        const char* state1;
    };
    const Case cases[] = {
        {"double knockout", 0, 0, 5940, -1, false, "ko", "ko"},
        {"timeout draw", 640, 640, 1, -1, true, "ko", "ko"},
        {"timeout on health", 1000, 900, 1, 0, true, "victory", "ko"},
        {"player 2 knocks out", -20, 300, 5940, 1, false, "ko", "victory"},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        FightGame& g = lg.game;
        // With cinematics off, skipCinematic below jumps straight into round 2's fight instead of
        // its intro.
        g.cinematics = false;
        g.start("local");
        g.fighters[0].hp = c.hp0;
        g.fighters[1].hp = c.hp1;
        // A timer of 1 runs out on the single step; 5940 is the full clock, as the training test
        // shows it never moves.
        g.timer = c.timer;
        lg.events.clear();
        lg.steps(1);
        ASSERT_EQ(lg.types(), Types{"ko"}) << c.name;
        EXPECT_EQ(lg.events[0].fields["winner"], c.winner) << c.name;
        EXPECT_EQ(lg.events[0].fields["timeout"], c.timeout) << c.name;
        EXPECT_EQ(g.fighters[0].state, c.state0) << c.name;
        EXPECT_EQ(g.fighters[1].state, c.state1) << c.name;
        EXPECT_EQ(g.fighters[0].rounds + g.fighters[1].rounds, c.winner < 0 ? 0 : 1) << c.name;
        EXPECT_TRUE(g.skipCinematic());
        EXPECT_EQ(g.round, 2) << c.name;
        EXPECT_EQ(g.phase, "fight") << c.name;
    }
}

// Without cinematics, start logs only round and fight. The ending still takes 95 steps, but the
// victory hold drops to 36 steps and leads directly into the next fight.
TEST(FightFlow, WithoutCinematicsRoundsStartAtOnceAndTheHoldIsShort) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.cinematics = false;
    g.start("local");
    EXPECT_EQ(g.phase, "fight");
    EXPECT_EQ(lg.types(), (Types{"round", "fight"}));
    knockOut(g, 0);
    lg.steps(1 + 95);
    ASSERT_EQ(g.phase, "victory");
    lg.steps(35);
    EXPECT_EQ(g.phase, "victory");
    lg.events.clear();
    lg.steps(1);
    EXPECT_EQ(g.phase, "fight");
    // A new round begins with clearInputs after its fight event.
    EXPECT_EQ(lg.types(), (Types{"round", "fight", "clearInputs"}));
}

// skipCinematic refuses in the menu, while paused and during a fight. It succeeds from the intro
// (leading to the fight) and from the ending (leading to round 2's intro, since cinematics are
// on).
TEST(FightFlow, SkipCinematicEndsIntroAndResultButNotWhilePaused) {
    LoggedGame lg;
    FightGame& g = lg.game;
    EXPECT_FALSE(g.skipCinematic());  // menu
    g.start("cpu");
    g.paused = true;
    EXPECT_FALSE(g.skipCinematic());
    g.paused = false;
    EXPECT_TRUE(g.skipCinematic());
    EXPECT_EQ(g.phase, "fight");
    EXPECT_FALSE(g.skipCinematic());
    knockOut(g, 1);
    lg.steps(1);
    EXPECT_TRUE(g.skipCinematic());
    EXPECT_EQ(g.phase, "intro");
    EXPECT_EQ(g.round, 2);
}

// The winner's character chooses victoryFx: 0 gives water, 2 triangle, 3 fire and 4 none. Only a
// character-3 winner gets burningEyes 9999, and the loser's 110 is cleared to 0.
TEST(FightFlow, KnockoutDecorationsFollowTheWinner) {
    struct Case {
        double char0, char1;
        const char* fx0;
        double eyes0, eyes1;
    };
    const Case cases[] = {
        {0, 1, "water", 0, 0},
        {2, 3, "triangle", 0, 0},
        {3, 3, "fire", 9999, 0},
        {4, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        FightGame& g = lg.game;
        g.start("local", MatchSelection{{{c.char0, 0}, {c.char1, 1}}});
        g.skipCinematic();
        g.fighters[1].burningEyes = 110;
        // With the timer at 1 and 1000 hp against 10, fighter 0 wins on time after one step.
        g.fighters[1].hp = 10;
        g.timer = 1;
        lg.steps(1);
        EXPECT_EQ(g.fighters[0].victoryFx, c.fx0);
        EXPECT_EQ(g.fighters[1].victoryFx, "");
        EXPECT_EQ(g.fighters[0].burningEyes, c.eyes0);
        EXPECT_EQ(g.fighters[1].burningEyes, c.eyes1);
    }
}

TEST(FightFlow, StepsThatMustChangeNothing) {
    struct Case {
        const char* name;
        void (*setup)(FightGame&);
    };
    // Each setup reaches a state in which a step must be a no-op, so neither the checksum nor the
    // event log may change even with busy input.
    const Case cases[] = {
        {"menu", [](FightGame&) {}},
        {"paused fight", [](FightGame& g) { g.cinematics = false; g.start("local"); g.paused = true; }},
        {"paused intro", [](FightGame& g) { g.start("local"); g.paused = true; }},
        {"match", [](FightGame& g) {
             // Fighter 0 already holds one round, so this knockout wins the match, and the skip
             // passes the result holds into the match phase.
             g.cinematics = false;
             g.start("local");
             g.fighters[0].rounds = 1;
             g.fighters[1].hp = 0;
             g.step();
             g.skipCinematic();
         }},
    };
    // Stick, sidestep, two buttons and jump are fed to both players, so any input handling would
    // show up in the checksum.
    InputRecord busy = stick(1, -1, 0.5);
    busy.add(Action::lp);
    busy.add(Action::bothK);
    busy.jump = true;
    for (const Case& c : cases) {
        LoggedGame lg;
        c.setup(lg.game);
        if (std::string(c.name) == "match") {
            ASSERT_EQ(lg.game.phase, "match");
        }
        const std::uint64_t before = stateChecksum(lg.game);
        lg.events.clear();
        lg.steps(5, busy, busy);
        EXPECT_EQ(stateChecksum(lg.game), before) << c.name;
        EXPECT_TRUE(lg.events.empty()) << c.name;
    }
}

TEST(FightFlow, HitStopAdvancesOnlyTheFrameCount) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.cinematics = false;
    g.start("local");
    lg.steps(3);
    // The frame advances by one and hitstop counts down, but the visual frame, phase frame, timer,
    // stateTime and meter stay frozen.
    g.hitstop = 2;
    const double frame = g.frame, visual = g.visualFrame, phaseFrame = g.phaseFrame, timer = g.timer;
    const Fighter before = g.fighters[0];
    lg.steps(1, stick(-1));
    EXPECT_EQ(g.frame, frame + 1);
    EXPECT_EQ(g.visualFrame, visual);
    EXPECT_EQ(g.phaseFrame, phaseFrame);
    EXPECT_EQ(g.timer, timer);
    EXPECT_EQ(g.hitstop, 1);
    EXPECT_EQ(g.fighters[0].input.x, -1);  // command interpretation still runs
    EXPECT_EQ(g.fighters[0].stateTime, before.stateTime);
    EXPECT_EQ(g.fighters[0].meter, before.meter);
    // The first of these two steps is still frozen as hitstop falls from 1 to 0, so only the last
    // one costs the timer exactly 1.
    lg.steps(2);
    EXPECT_EQ(g.hitstop, 0);
    EXPECT_EQ(g.timer, timer - 1);
}

// Training starts in the fight phase with cinematics at their default. Both meters start full and
// the clock stays at 5940.
TEST(FightFlow, TrainingKeepsTheClockAndRefillsTheDummy) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.start("training");
    EXPECT_EQ(g.phase, "fight");
    EXPECT_EQ(lg.types(), (Types{"round", "fight"}));
    EXPECT_EQ(g.fighters[0].meter, 100);
    EXPECT_EQ(g.fighters[1].meter, 100);
    lg.steps(50);
    EXPECT_EQ(g.timer, 5940);
    Fighter& dummy = g.fighters[1];
    dummy.hp = 400;
    dummy.meter = 10;
    // Timing starts from this frame: the dummy keeps hp 400 for 170 steps, and the 171st step
    // restores 1000 hp and 100 meter and clears rage.
    dummy.lastDamage = g.frame;
    lg.steps(170);
    EXPECT_EQ(dummy.hp, 400);
    // The meter still rises a little per step, but stays under 11 before the refill.
    EXPECT_LT(dummy.meter, 11);
    lg.steps(1);
    EXPECT_EQ(dummy.hp, 1000);
    EXPECT_EQ(dummy.meter, 100);
    EXPECT_FALSE(dummy.rage);
}

TEST(FightFlow, TrainingDummyGuardsWhenAsked) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.start("training");
    // trainingGuard replaces fighter 1's input with guard and blockAll and drops the stick, so the
    // dummy ends up blocking.
    g.trainingGuard = true;
    lg.steps(1, {}, stick(1, -1));
    EXPECT_TRUE(g.fighters[1].input.guard);
    EXPECT_TRUE(g.fighters[1].input.blockAll);
    EXPECT_EQ(g.fighters[1].input.x, 0);  // the player's own record is replaced
    EXPECT_TRUE(g.fighters[1].blocking);
}

TEST(FightFlow, UnknownMatchModeChangesNothing) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.start("local");
    // 400 steps of forward stick move the state well away from a fresh start, so a partial reset
    // would change the checksum.
    lg.steps(400, stick(1));
    const std::uint64_t before = stateChecksum(g);
    const std::size_t events = lg.events.size();
    // Mode names must match exactly: the empty string, unknown names and a different case are all
    // rejected with the same message.
    for (const char* mode : {"versus", "", "online", "CPU"}) {
        try {
            g.start(mode);
            ADD_FAILURE() << "accepted mode '" << mode << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Unknown match mode");
        }
    }
    // Character 12 and palette 11 are both outside the accepted selection.
    EXPECT_THROW(g.start("local", MatchSelection{{{12, 0}, {1, 1}}}), std::invalid_argument);
    EXPECT_THROW(g.start("local", MatchSelection{{{0, 0}, {1, 11}}}), std::invalid_argument);
    // startError checks a mode and selection without touching any game, returning the message or
    // nullptr.
    EXPECT_STREQ(FightGame::startError("arcade", kDefaultSelection), "Unknown match mode");
    EXPECT_EQ(FightGame::startError("training", kDefaultSelection), nullptr);
    // Failed starts leave the state and the event log exactly as they were.
    EXPECT_EQ(stateChecksum(g), before);
    EXPECT_EQ(lg.events.size(), events);
}

TEST(FightFlow, StartResetsTheMatch) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.cinematics = false;
    g.start("local");
    g.stats.hits = 5;
    g.stats.parries = 2;
    g.fighters[0].rounds = 1;
    g.fighters[0].meter = 60;
    g.paused = true;
    // A new start clears stats, won rounds, meter, the pause and the frame count, and applies the
    // new mode and selection.
    g.start("cpu", MatchSelection{{{5, 4}, {11, 10}}});
    EXPECT_EQ(g.mode, "cpu");
    EXPECT_EQ(g.stats.hits, 0);
    EXPECT_EQ(g.stats.parries, 0);
    EXPECT_EQ(g.fighters[0].rounds, 0);
    EXPECT_EQ(g.fighters[0].meter, 0);
    EXPECT_EQ(g.fighters[0].character, 5);
    EXPECT_EQ(g.fighters[1].palette, 10);
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(g.frame, 0);
    EXPECT_EQ(g.snapshot().fighters[1].name, std::string("THOTH"));
}

// The meter from the knockout step survives skipCinematic into the next round, together with the
// won round.
TEST(FightFlow, MeterCarriesIntoTheNextRound) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.cinematics = false;
    g.start("local");
    g.fighters[0].meter = 42;
    g.fighters[1].hp = 0;
    lg.steps(1);
    const double meter = g.fighters[0].meter;
    g.skipCinematic();
    EXPECT_EQ(g.fighters[0].meter, meter);
    EXPECT_EQ(g.fighters[0].rounds, 1);
}

}  // namespace
}  // namespace zorv
