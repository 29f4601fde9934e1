// The pre-fight dialogue: the tables, the script rule and how the script lives in the game.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "modes/story_dialogue.h"
#include "sim/fight_game.h"
#include "sim/state.h"

namespace zorv {
namespace {

// Checks the pre-fight dialogue data and its script rule through the header's lookup functions.
// ownerOf maps a line number back to its fighter by scanning every fighter's own range, and the
// draw tests use it to check that random picks land in the right list. Exchange line numbers are
// rebuilt as ownLineTotal plus two per exchange, following the header's numbering. The last test
// goes through FightGame, checking that the script survives saveState and adoptState and that the
// dialogue seed leaves the game's random sequence alone.
int ownerOf(int line) {
    for (int f = 0; f < kDialogueFighters; ++f) {
        const LineRange r = ownLines(f);
        if (line >= r.first && line < r.first + r.count) return f;
    }
    // Exchange lines lie past every own range, so they give -1 here, as do numbers outside the
    // table.
    return -1;
}

TEST(StoryDialogue, TablesHaveTheirCountsKeysAndSources) {
    const int counts[kDialogueFighters] = {2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 3, 2};
    for (int f = 0; f < kDialogueFighters; ++f) EXPECT_EQ(ownLines(f).count, counts[f]) << f;
    // The twelve counts sum to 26: ten fighters with two lines and fighters 8 and 10 with three.
    EXPECT_EQ(ownLineTotal(), 26);
    // Index 12 is one past kDialogueFighters; with -1 this tests both ends just outside the table.
    EXPECT_EQ(ownLines(12).count, 0);
    EXPECT_EQ(ownLines(-1).count, 0);
    // key, opener
    const std::pair<std::string, int> keys[] = {
        {"5-7", 5}, {"1-3", 3}, {"0-3", 0}, {"4-6", 6}, {"4-5", 4}, {"3-7", 3}, {"6-7", 6}, {"1-2", 2},
        {"2-5", 5}, {"9-10", 10}, {"8-10", 8}, {"4-8", 4}, {"7-10", 7}, {"5-11", 11}, {"4-11", 4}, {"3-9", 3},
    };
    std::set<std::string> seen;
    for (const DialogueExchange& x : dialogueExchanges()) {
        const std::string key = std::to_string(x.a) + "-" + std::to_string(x.b);
        EXPECT_LT(x.a, x.b);
        seen.insert(key);
        bool found = false;
        for (const auto& [k, opener] : keys)
            if (k == key) {
                found = true;
                EXPECT_EQ(x.opener, opener) << key;
            }
        EXPECT_TRUE(found) << key;
    }
    // Sixteen distinct keys, each matched in the list above, show every listed pair appears
    // exactly once.
    EXPECT_EQ(seen.size(), 16u);
    for (int id = 0; id < dialogueLineTotal(); ++id) {
        const DialogueLine* line = dialogueLine(id);
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->text.empty()) << id;
        EXPECT_FALSE(line->source.empty()) << id;
    }
    // The total is exclusive: 26 own lines plus 16 exchanges of two lines each gives 58, the first
    // number with no line.
    EXPECT_EQ(dialogueLine(dialogueLineTotal()), nullptr);
    EXPECT_EQ(dialogueLine(-1), nullptr);
}

TEST(StoryDialogue, ScriptFollowsTheExchangeOrTheOwnLists) {
    const int socratesEpicurus = exchangeIndex(5, 7);
    ASSERT_GE(socratesEpicurus, 0);
    // For exchange k, the opener is numbered 26 + 2k and the reply 26 + 2k + 1.
    const int opener = ownLineTotal() + 2 * socratesEpicurus, reply = opener + 1;
    struct Case {
        int a, b, first, p1, p2;  // p1/p2 -1: drawn from the fighter's own list
    };
    const Case cases[] = {
        {5, 7, 0, opener, reply},  // Socrates opens as player 1
        {7, 5, 1, reply, opener},  // still Socrates's opener, now from player 2's shot
        {0, 1, 0, -1, -1},         // Thales and Parmenides have no exchange
        {11, 6, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Seeds span 0 to the largest 32-bit value, so each expectation must hold from any
        // starting state.
        for (double seed : {0.0, 1.0, 12345.0, 4294967295.0}) {
            double state = seed;
            const DialogueScript s = chooseDialogue(c.a, c.b, state);
            EXPECT_EQ(s.first, c.first) << c.a << "-" << c.b;
            if (c.p1 >= 0) {
                EXPECT_EQ(s.lines[0], c.p1);
                EXPECT_EQ(s.lines[1], c.p2);
                // An unchanged state shows that an exchange consumes no draw from the random
                // source.
                EXPECT_EQ(state, seed) << "an exchange draws nothing";
            } else {
                EXPECT_EQ(ownerOf(s.lines[0]), c.a);
                EXPECT_EQ(ownerOf(s.lines[1]), c.b);
            }
        }
    }
    // A fighter outside the table speaks Thales's lines.
    double state = 7;
    // Fighter 99 is outside the table, so player 1 falls back to fighter 0's list.
    EXPECT_EQ(ownerOf(chooseDialogue(99, 1, state).lines[0]), 0);
}

TEST(StoryDialogue, DrawsCoverTheListsAndMirrorLinesDiffer) {
    std::set<int> platoFirst, plotinus;
    double state = 3;
    // Over 400 draws each list should be fully reached, and the mirror redraw must never leave
    // both players on one line.
    for (int n = 0; n < 400; ++n) {
        const DialogueScript mirror = chooseDialogue(4, 4, state);
        EXPECT_NE(mirror.lines[0], mirror.lines[1]);
        EXPECT_EQ(ownerOf(mirror.lines[1]), 4);
        platoFirst.insert(mirror.lines[0]);
        plotinus.insert(chooseDialogue(8, 0, state).lines[0]);
    }
    EXPECT_EQ(platoFirst.size(), 2u);
    // Two distinct picks for fighter 4 and three for fighter 8 show every own line is reachable.
    EXPECT_EQ(plotinus.size(), 3u);
}

TEST(StoryDialogue, ScriptLivesInTheStateAndLeavesTheGameRandomAlone) {
    const MatchSelection pair{{{4, 0}, {4, 1}}};
    FightGame a({}, 99);
    a.start("local", pair);
    EXPECT_NE(a.introLineP1, -1);
    EXPECT_NE(a.introLineP1, a.introLineP2);

    // Adopted state carries the script.
    FightGame b({}, 5);
    adoptState(b, saveState(a));
    EXPECT_EQ(b.introFirst, a.introFirst);
    EXPECT_EQ(b.introLineP1, a.introLineP1);
    EXPECT_EQ(b.introLineP2, a.introLineP2);
    EXPECT_EQ(b.dialogueSeed, a.dialogueSeed);

    // Another dialogue seed may change the lines, never the game's random sequence.
    FightGame c({}, 99);
    c.dialogueSeed = 1;
    c.start("local", pair);
    FightGame d({}, 99);
    d.start("local", pair);
    // The same game seed with different dialogue seeds yields identical game draws.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(c.random(), d.random());
    std::set<std::pair<double, double>> scripts;
    // More than one script across forty seeds shows that dialogueSeed actually feeds the choice.
    for (double seed = 0; seed < 40; ++seed) {
        FightGame e({}, 99);
        e.dialogueSeed = seed;
        e.start("local", pair);
        scripts.insert({e.introLineP1, e.introLineP2});
    }
    EXPECT_GT(scripts.size(), 1u);
}

}  // namespace
}  // namespace zorv
