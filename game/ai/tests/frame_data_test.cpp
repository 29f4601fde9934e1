/*
 * Tests for frame-data measurement, the move tables built from it and how those tables are shown.
 * The watcher tests step a FightGame directly: a strike's contact sets `fd` to an unfinished
 * measurement, and `fdLast` receives it once it ends, is displaced or gives up. The sandbox tests
 * check that `measure`, `simOnce` and `buildFrameTable` give results that match the tables, repeat
 * exactly and leave a running game untouched. The rest feed hand-built moves, tables and values to
 * `bestPunisher`, `keyOf`, `cellText` and `colourClass`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/frame_table.h"
#include "ai/frame_watch.h"
#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/moves.h"
#include "sim/roster.h"
#include "sim/state.h"

namespace zorv {
namespace {

// Character identifiers, passed as doubles like every character argument to the sim and table API.
constexpr double kThales = 0, kParmenides = 1, kSocrates = 5, kAristotle = 6;

// Lets case tables write `value(4)` for a present advantage beside `{}` for an absent one.
Nullable<double> value(double v) {
    Nullable<double> n;
    n.set(v);
    return n;
}

// A training game with both fighters standing `distance` apart, facing each other.
FightGame trainingGame(double attacker, bool guard, double distance = 0.8) {
    FightGame g(FightGame::EventSink{}, 3);
    g.cinematics = false;
    // Fighter 0 is the chosen attacker and fighter 1 is always Socrates, the defender the
    // measurements run against.
    g.start("training", MatchSelection{{{attacker, 0}, {kSocrates, 1}}});
    // Decides whether the training dummy blocks, so one setup serves both block and hit cases.
    g.trainingGuard = guard;
    for (int i = 0; i < 2; ++i) {
        Fighter& f = g.fighters[i];
        // With the default distance 0.8, fighter 0 ends at x = −0.4 with facing +1 and fighter 1
        // at x = 0.4 with facing −1. The yaw of −side·π/2 turns each fighter toward the other.
        const double side = i == 0 ? -1.0 : 1.0;
        f.x = side * distance / 2;
        f.yaw = -side * kPi / 2;
        f.facing = -side;
    }
    return g;
}

// Steps until the attacker's strike made contact (a measurement started); false if none came.
bool stepToContact(FightGame& g, int limit = 60) {
    for (int i = 0; i < limit; ++i) {
        g.step();
        // A measurement that exists but is not done marks the step where contact began.
        if (g.fd && !g.fd->done) return true;
    }
    return false;
}

// ----- measurement against the move tables ---------------------------------------------------
// A strike that connects on its first active frame leaves the attacker active + recovery
// frames to run; the defender is held for the move's block stun (on block) or stun (on hit).

struct MeasureCase {
    double character;
    const char* key;
    bool block;
    // Expected text of the block cell when `block` is set, otherwise of the hit cell.
    const char* cell;  // cellText of the measured value
    const char* colour;
};

class Measured : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(Measured, MatchesTheMoveTables) {
    const MeasureCase& c = GetParam();
    // Runs the move in the sandbox. `started` reports that the strike launched, and `measurement`
    // is present only if it made contact.
    const SandboxRun run = measure(c.character, c.key, c.block);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.measurement.has_value());
    const FrameMeasurement& m = *run.measurement;
    EXPECT_EQ(m.att, 0);
    EXPECT_EQ(m.result == "BLOCK", c.block);
    // The third argument selects the hit-cell rendering, so it is the inverse of the block flag.
    EXPECT_EQ(cellText(m.adv, m.tag, !c.block), c.cell);
    EXPECT_EQ(colourClass(m.adv, m.tag), c.colour);
}

// In each comment the second and third frame figures are active and recovery. For Thales 1 that is
// 3 + 10 = 13, so block gives 10 − 13 = −3 and hit gives 19 − 13 = +6. The −11 case is coloured
// "unsafe" while −9 stays "minus".
INSTANTIATE_TEST_SUITE_P(
    Table, Measured,
    ::testing::Values(
        // Thales 1: {6, 3, 10}, stun 19, block 10: 10 - 13 and 19 - 13.
        MeasureCase{kThales, "lp", true, "\xE2\x88\x92" "3", "minus"},
        MeasureCase{kThales, "lp", false, "+6", "plus"},
        // Thales f+4: {18, 4, 28}, block 21: 21 - 32.
        MeasureCase{kThales, "f4", true, "\xE2\x88\x92" "11", "unsafe"},
        // Thales d/f+2 launches; the rising tide knocks down.
        MeasureCase{kThales, "df2", false, "LAUNCH", "knd"},
        MeasureCase{kThales, "rise", false, "KND", "knd"},
        // Thales d+3 (crab heel, {12, 4, 19}, stun 26, block 14): 14 - 23 and 26 - 23.
        MeasureCase{kThales, "d3", true, "\xE2\x88\x92" "9", "minus"},
        MeasureCase{kThales, "d3", false, "+3", "plus"},
        // Parmenides 4: {18, 7, 19}, stun 31, block 20: 20 - 26 and 31 - 26.
        MeasureCase{kParmenides, "rk", true, "\xE2\x88\x92" "6", "minus"},
        MeasureCase{kParmenides, "rk", false, "+5", "plus"}));

// Signature moves keep their entry but have no block or hit advantage and an empty track, while
// normal moves carry input notation, label and advantages.
TEST(FrameTable, SignatureMovesCarryNoValues) {
    const FrameTable& t = frameTable(kThales);
    const FrameEntry* special = t.find("special");
    ASSERT_NE(special, nullptr);
    EXPECT_TRUE(special->sig);
    EXPECT_FALSE(special->block);
    EXPECT_FALSE(special->hit);
    EXPECT_EQ(special->track, "");
    const FrameEntry* jab = t.find("lp");
    ASSERT_NE(jab, nullptr);
    EXPECT_EQ(jab->input, "1");
    EXPECT_EQ(jab->label, "STREAM JAB");
    ASSERT_TRUE(jab->block);
    EXPECT_EQ(*jab->block, -3);
    EXPECT_EQ(t.find("f2")->bounce, true);  // Thales' ground-bounce move
    const FrameEntry* crouching = t.find("d1");
    ASSERT_NE(crouching, nullptr);
    EXPECT_EQ(crouching->input, "d+1");
}

// ----- the watcher -----------------------------------------------------------------------------

TEST(Watcher, AnAttackBegunBeforeTheFirstCouldEndIsAString) {
    // A follow-up started while the first attack is still running turns its measurement into a
    // STRING entry with no advantage.
    FightGame g = trainingGame(kThales, false);
    Fighter& f = g.fighters[0];
    ASSERT_TRUE(g.beginAttack(f, "lp"));
    ASSERT_TRUE(stepToContact(g));
    const double firstId = f.atkId;
    // Past the hit-stop, the jab's string follow-up starts at once.
    while (g.hitstop > 0) g.step();
    // Takes the first follow-up the fighter's string route allows after the jab.
    const char* next = stringRoute(f).followers("lp")[0];
    ASSERT_TRUE(g.beginAttack(f, next));
    g.step();
    ASSERT_TRUE(g.fdLast);
    // The finished entry is the first attack's measurement, not one for the follow-up.
    EXPECT_EQ(g.fdLast->atkId, firstId);
    EXPECT_EQ(g.fdLast->tag, "STRING");
    EXPECT_FALSE(g.fdLast->adv);
}

TEST(Watcher, HitStopNeverCountsTowardAdvantage) {
    // Thales 4 is rank 3: its hit freezes the fight for several steps.
    FightGame g = trainingGame(kThales, false, 1.15);
    Fighter& f = g.fighters[0];
    ASSERT_TRUE(g.beginAttack(f, "rk"));
    ASSERT_TRUE(stepToContact(g));
    EXPECT_GE(g.hitstop, 8);
    // What the blow leaves: the defender's stun against the attacker's frames left.
    const double expected = g.fighters[1].duration - g.fd->remaining;
    // Runs until the measurement finishes, bounded so a stuck watcher fails the test instead of
    // looping.
    for (int i = 0; i < 200 && !g.fdLast; ++i) g.step();
    ASSERT_TRUE(g.fdLast);
    ASSERT_TRUE(g.fdLast->adv);
    EXPECT_EQ(*g.fdLast->adv, expected);
    EXPECT_EQ(g.fdLast->tag, "");
}

TEST(Watcher, ANewContactReplacesAnUnfinishedMeasurement) {
    FightGame g = trainingGame(kThales, false);
    // An unfinished measurement of the dummy's blow: the dummy is held in a long stun, so it
    // never becomes free.
    Fighter& dummy = g.fighters[1];
    // Holding the dummy in a 1000-frame stun keeps the stale measurement from ever finishing on
    // its own.
    dummy.state = "stun";
    dummy.duration = 1000;
    FrameMeasurement stale;
    stale.att = 1;
    stale.def = 0;
    stale.atkId = 999;
    stale.result = "BLOCK";
    stale.vf = g.visualFrame;
    g.fd.set(stale);
    ASSERT_TRUE(g.beginAttack(g.fighters[0], "lp"));
    // Stops as soon as contact from fighter 0 replaces the stale record. The limit of 60 steps
    // bounds a failure.
    for (int i = 0; i < 60 && g.fd->atkId == 999; ++i) g.step();
    EXPECT_EQ(g.fd->atkId, g.fighters[0].atkId);
    EXPECT_EQ(g.fd->att, 0);
    EXPECT_EQ(g.fd->result, "HIT");
    // A replaced measurement is dropped, not moved into `fdLast`.
    EXPECT_FALSE(g.fdLast);  // the stale one never finished
}

TEST(Watcher, GivesUpAfter240VisibleFrames) {
    FightGame g = trainingGame(kThales, false);
    Fighter& att = g.fighters[0];
    // The attacker never becomes free, so only the visible-frame limit can end the measurement.
    att.state = "stun";  // never free within the test
    att.duration = 10000;
    FrameMeasurement m;
    m.att = 0;
    m.def = 1;
    m.atkId = 1;
    m.result = "HIT";
    m.vf = g.visualFrame;
    g.fd.set(m);
    // After 240 steps the limit is not yet exceeded, and the 241st step makes the watcher give up
    // with the "—" tag.
    for (int i = 0; i < 240; ++i) g.step();
    EXPECT_FALSE(g.fdLast);
    g.step();
    ASSERT_TRUE(g.fdLast);
    EXPECT_EQ(g.fdLast->tag, "—");
    // The given-up entry is stamped with the frame on which it was abandoned.
    EXPECT_EQ(g.fdLast->doneFrame, g.frame);
}

// ----- attack identity ---------------------------------------------------------------------------

TEST(AttackIdentity, StartsAreNumberedAndACopiedStateContinues) {
    FightGame g = trainingGame(kThales, false);
    Fighter& f = g.fighters[0];
    // In a crouch, the `lp` command resolves to the crouching jab `d1`.
    f.crouch = true;
    f.state = "crouch";
    ASSERT_TRUE(g.beginAttack(f, "lp"));
    EXPECT_EQ(f.atkKey, "d1");
    // Each attack start is recorded per fighter slot with its id and resolved key.
    ASSERT_TRUE(g.fdStart[0]);
    EXPECT_EQ(g.fdStart[0]->id, f.atkId);
    EXPECT_EQ(g.fdStart[0]->key, "d1");
    FightGame copy(FightGame::EventSink{}, 3);
    // Restores a saved state into a fresh game, which must then step and number attacks exactly
    // like the source.
    adoptState(copy, saveState(g));
    for (int i = 0; i < 40; ++i) {
        g.step();
        copy.step();
    }
    ASSERT_TRUE(g.beginAttack(g.fighters[0], "rp"));
    ASSERT_TRUE(copy.beginAttack(copy.fighters[0], "rp"));
    EXPECT_EQ(g.fighters[0].atkId, f.atkId);
    // The copied game's attack counter continues from the saved state, so both give the next
    // attack the same id.
    EXPECT_EQ(copy.fighters[0].atkId, g.fighters[0].atkId);
    // Matching checksums after 40 lock-stepped steps and a new attack show the copy carries the
    // full state.
    EXPECT_EQ(stateChecksum(copy), stateChecksum(g));
}

// ----- the sandbox -------------------------------------------------------------------------------

TEST(Sandbox, BuildingATableLeavesALiveGameUntouched) {
    std::vector<std::string> events;
    FightGame live([&](const GameEvent& e) { events.push_back(e.type()); }, 7);
    live.start("training", MatchSelection{{{kThales, 0}, {kParmenides, 1}}});
    InputRecord press;
    // Actions are stored as doubles in the input record.
    press.actions.push_back(static_cast<double>(Action::lp));
    live.step(press);
    for (int i = 0; i < 5; ++i) live.step();
    // Checksum, RNG state, event count and saved text together catch any change the table build
    // could make to the live game.
    const auto checksum = stateChecksum(live);
    const auto random = live.random.state();
    const std::size_t eventCount = events.size();
    const std::string saved = saveState(live);

    const FrameTable table = buildFrameTable(kPythagoras);
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(stateChecksum(live), checksum);
    EXPECT_EQ(live.random.state(), random);
    EXPECT_EQ(events.size(), eventCount);
    EXPECT_EQ(saveState(live), saved);
}

TEST(Sandbox, SocratesIsMeasuredAgainstAristotle) {
    // A character is never measured against itself. Socrates gets Aristotle as the dummy, and the
    // others get Socrates.
    EXPECT_EQ(simOnce(kSocrates, "lp", true, 0.8).dummy, kAristotle);
    EXPECT_EQ(simOnce(kThales, "lp", true, 0.8).dummy, kSocrates);
}

// Flattens each entry to "key:startup,block,hit;" so two tables compare as one string, including
// their tags.
std::string tableText(const FrameTable& t) {
    std::string out;
    for (const FrameEntry& e : t.entries)
        out += e.key + ":" + std::to_string(e.startup) + "," + cellText(e.block, e.blockTag, false) +
               "," + cellText(e.hit, e.hitTag, true) + ";";
    return out;
}

TEST(Sandbox, TwoBuildsGiveIdenticalTables) {
    EXPECT_EQ(tableText(buildFrameTable(kSocrates)), tableText(buildFrameTable(kSocrates)));
}

// ----- best punisher, key and presentation tables ------------------------------------------------

FrameEntry entry(const char* key, double startup, double damage, double launch = 0, bool sig = false) {
    FrameEntry e;
    e.key = key;
    e.startup = startup;
    e.damage = damage;
    e.launch = launch;
    e.sig = sig;
    return e;
}

TEST(BestPunisher, PicksTheStrongestFastEnoughMove) {
    FrameTable t;
    t.entries = {entry("lp", 8, 30), entry("rp", 10, 50), entry("lk", 12, 60), entry("df2", 15, 40, 4.6),
                 entry("f2", 12, 60), entry("d1", 8, 200, 0, true)};
    struct Case {
        double adv;
        const char* expected;  // null: none
    };
    // A move qualifies when its startup is no greater than the defender's disadvantage. At −8 that
    // leaves `lp` (30) and the signature `d1` (200), and `d1` is excluded. At −15, `df2` scores 40
    // + 60 = 100 against 60 for `lk` and `f2`.
    const Case cases[] = {
        {-3, nullptr},   // nothing starts in 3 frames
        {-8, "lp"},      // the signature move is never a punisher
        {-10, "rp"},
        {-12, "f2"},     // f2 and lk tie at 60: f2 comes first in punisher order
        {-15, "df2"},    // the launcher counts 60 more
    };
    for (const Case& c : cases) {
        const FrameEntry* p = bestPunisher(t, c.adv);
        if (!c.expected) {
            EXPECT_EQ(p, nullptr) << c.adv;
        } else {
            ASSERT_NE(p, nullptr) << c.adv;
            EXPECT_EQ(p->key, c.expected) << c.adv;
        }
    }
}

// A "d+N ·" label turns `lp`, `rp`, `lk` and `rk` into `d1`–`d4`, but only when N is that button's
// own digit. Other keys and "d+3+4" labels are left unchanged.
TEST(KeyOf, CrouchingNormalsGetTheirOwnKeys) {
    struct Case {
        const char* key;
        const char* label;
        const char* expected;
    };
    const Case cases[] = {
        {"lp", "d+1 · LOW JAB", "d1"},   {"rp", "d+2 · BODY CROSS", "d2"},
        {"lk", "d+3 · CRAB HEEL", "d3"}, {"rk", "d+4 · FULL-CIRCLE SWEEP", "d4"},
        {"lp", "1 · STREAM JAB", "lp"},  {"rp", "d+1 · LOW JAB", "rp"},
        {"bothK", "d+3+4 · WINDMILL", "bothK"}, {"lk", "d+3+4 · X", "lk"},
    };
    for (const Case& c : cases) {
        Move m;
        m.key = c.key;
        m.label = c.label;
        EXPECT_EQ(keyOf(m), c.expected) << c.key << " " << c.label;
    }
}

// Positive advantages get "+". −9 is still "minus" on a hit cell, while −10 is "unsafe". With no
// advantage, the tag is shown, "—" stands in for an empty tag, and only KND and LAUNCH get the
// "knd" colour.
TEST(Presentation, SignsTagsAndColours) {
    struct Case {
        Nullable<double> adv;
        const char* tag;
        bool hitCell;
        const char* text;
        const char* colour;
    };
    const Case cases[] = {
        {value(4), "", false, "+4", "plus"},
        {value(0), "", false, "\xC2\xB1" "0", "even"},
        {value(-3), "", false, "\xE2\x88\x92" "3", "minus"},
        {value(-9), "", true, "\xE2\x88\x92" "9", "minus"},
        {value(-10), "", false, "\xE2\x88\x92" "10", "unsafe"},
        {{}, "", true, "—", ""},
        {{}, "KND", true, "KND", "knd"},
        {{}, "LAUNCH", true, "LAUNCH", "knd"},
        {{}, "STRING", false, "STRING", ""},
        {{}, "—", false, "—", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellText(c.adv, c.tag, c.hitCell), c.text) << c.text;
        EXPECT_EQ(colourClass(c.adv, c.tag), c.colour) << c.text;
    }
}

}  // namespace
}  // namespace zorv
