// Move records, posture variants, string routes and the roster's side tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/fight_game.h"
#include "sim/json_record.h"
#include "sim/moves.h"
#include "sim/roster.h"
#include "sim/state.h"

namespace zorv {
namespace {

// Picks which variant of a key makeMove builds, through the crouch flag and height that fighterOf
// sets.
enum class Posture { Standing, Crouching, Airborne };

// A fresh fighter of the given roster character. Crouching sets only the crouch flag and airborne
// only lifts y to 0.6, because these two fields are what makeMove reads to choose the posture
// variant.
Fighter fighterOf(int character, Posture posture = Posture::Standing, double facing = 1) {
    Fighter f = newFighter(0, character, 0);
    f.facing = facing;
    f.crouch = posture == Posture::Crouching;
    f.y = posture == Posture::Airborne ? 0.6 : 0;
    return f;
}

// A failed makeMove is reported with its key through EXPECT_TRUE, and the test keeps running with
// whatever the record holds.
Move build(const char* key, int character, Posture posture = Posture::Standing, double facing = 1) {
    Move m;
    EXPECT_TRUE(makeMove(key, fighterOf(character, posture, facing), m)) << key;
    return m;
}

// Serialises the whole record, rare fields included, so two moves can be compared as a unit by
// string equality.
std::string recordJson(const Move& m) { return json::toJson(m).dump(); }

// The main columns of a move, written out from the character tables.
struct Row {
    int character;
    const char* key;
    Posture posture;
    double facing;
    const char* label;
    const char* type;
    const char* anim;
    const char* limb;
    const char* level;
    // low and high are kept ordered (low < high) for every move, as
    // EveryKeyOfEveryFighterInEveryPosture checks.
    double rank, start, active, recovery, damage, stun, block, reach, low, high;
};

// Rows mix standing, crouching and airborne builds and both facings. Facing swaps the limb:
// character 0's crouching lk reads "R" at facing -1 but "L" at facing 1, and its crouching rk
// reads "L" at -1 but "R" at 1.
TEST(MoveRecords, SampleRowsMatchTheCharacterTables) {
    const auto S = Posture::Standing, C = Posture::Crouching, A = Posture::Airborne;
    const std::vector<Row> rows = {
        {0, "rk", S, 1, "4 · AEGEAN TAEKWONDO HIGH KICK", "kick", "taekwondoHigh", "R", "high", 3, 14, 7, 23, 86, 31, 20, 1.4, 1.1, 2.15},
        {0, "lk", C, -1, "d+3 · CRAB HEEL", "kick", "bdSnap", "R", "low", 2, 12, 4, 19, 50, 26, 14, 1.18, 0.04, 0.55},
        {0, "rk", C, -1, "d+4 · FULL-CIRCLE SWEEP", "kick", "bdSweep", "L", "low", 3, 18, 6, 28, 76, 48, 22, 1.42, 0.03, 0.42},
        {1, "f2", S, 1, "f+2 · UNYIELDING SHOULDER", "punch", "shoulder", "R", "mid", 3, 24, 6, 28, 112, 31, 20, 0.81, 0.88, 1.81},
        {1, "lp", A, 1, "AIR 1 · LEFT JAB", "punch", "jab", "L", "overhead", 1, 4, 3, 16, 41, 19, 10, 0.8, 0.50, 1.43},
        {2, "f4", S, 1, "f+4 · DOUBLE INTERVAL", "kick", "doublekick", "R", "mid", 3, 12, 14, 25, 36, 33, 21, 1.3, 0.67, 1.73},
        {2, "lk", C, 1, "d+3 · CRAB HEEL", "kick", "bdSnap", "L", "low", 2, 11, 4, 19, 47, 26, 14, 1.18, 0.04, 0.55},
        {3, "f4", S, 1, "f+4 · ASHEN REAP", "kick", "sweep", "R", "low", 3, 22, 4, 25, 84, 33, 21, 1.3, 0.06, 0.72},
        {3, "rk", A, 1, "AIR 4 · RIGHT ROUNDHOUSE", "kick", "kungfuHigh", "R", "overhead", 3, 12, 8, 16, 97, 31, 20, 1.46, 0.50, 1.43},
        {4, "lk", S, 1, "3 · WRESTLER’S CHECK", "kick", "frontkick", "L", "low", 2, 12, 5, 16, 53, 26, 15, 1.14, 0.08, 0.72},
        {4, "throw", C, 1, "d+1+3 · LOW TAKEDOWN", "throw", "throw", "L", "throw", 4, 10, 2, 26, 112, 52, 0, 0.82, 0.05, 1.1},
        {5, "rp", C, 1, "d+2 · BODY CROSS", "punch", "body", "R", "mid", 2, 10, 3, 13, 67, 24, 14, 0.93, 0.55, 1.25},
        {5, "super", S, 1, "THE ELENCHUS", "rush", "elbow", "R", "mid", 5, 19, 9, 36, 219, 34, 20, 1.03, 0.68, 1.9},
        {6, "super", S, 1, "FINAL CAUSE", "kick", "sidekick", "R", "mid", 5, 22, 7, 36, 209, 34, 20, 1.35, 0.65, 1.91},
        {6, "f4", A, 1, "AIR f+4 · RIGHT SIDE KICK", "kick", "karateHigh", "R", "overhead", 3, 14, 7, 16, 98, 33, 21, 1.44, 0.50, 1.43},
        {7, "bothK", C, 1, "d+3+4 · WINDMILL", "kick", "bdWindmill", "B", "low", 3, 18, 30, 25, 31, 22, 12, 1.40, 0.05, 0.95},
        {7, "lp", C, 1, "d+1 · LOW JAB", "punch", "body", "L", "mid", 1, 6, 3, 10, 23, 19, 10, 0.8, 0.55, 1.25},
        {8, "special", S, 1, "EMANATION", "projectile", "palm", "L", "mid", 3, 15, 3, 25, 120, 36, 14, 0.4, 0.7, 1.8},
        {8, "throw", S, 1, "1+3 · THE SOUL’S DESCENT", "throw", "throw", "L", "throw", 4, 10, 2, 26, 108, 52, 0, 0.82, 0.2, 1.95},
        {9, "lk", C, 1, "d+3 · CRAB HEEL", "kick", "bdSnap", "L", "low", 2, 12, 4, 19, 51, 26, 14, 1.18, 0.04, 0.55},
        {9, "f4", A, -1, "AIR f+4 · RIGHT SIDE KICK", "kick", "axe", "R", "overhead", 3, 22, 4, 15, 100, 33, 21, 1.3, 0.50, 1.43},
        {10, "throwR", C, 1, "d+2+4 · LOW TAKEDOWN", "throw", "throw", "R", "throw", 4, 11, 2, 26, 107, 52, 0, 0.82, 0.05, 1.1},
        {10, "lk", S, 1, "3 · DANUBE LOW KICK", "kick", "frontkick", "L", "low", 2, 13, 4, 18, 56, 26, 15, 1.14, 0.06, 0.7},
        {11, "rp", S, 1, "2 · CADUCEUS CROSS", "punch", "cross", "R", "high", 2, 11, 3, 14, 58, 24, 14, 1.12, 1.46, 1.95},
        {11, "df2", A, 1, "AIR d/f+2 · RISING LAUNCHER", "punch", "uppercut", "R", "overhead", 3, 12, 4, 16, 69, 43, 21, 0.98, 0.50, 1.43},
    };
    for (const Row& r : rows) {
        // Tags every failure in the loop with the character's short name and the key.
        SCOPED_TRACE(std::string(ROSTER[r.character].shortName) + " " + r.key);
        const Move m = build(r.key, r.character, r.posture, r.facing);
        EXPECT_EQ(m.key, r.key);
        EXPECT_EQ(m.character, r.character);
        EXPECT_EQ(m.label, r.label);
        EXPECT_EQ(m.type, r.type);
        EXPECT_EQ(m.anim, r.anim);
        EXPECT_EQ(m.limb, r.limb);
        EXPECT_EQ(m.level, r.level);
        // Exact equality on doubles: the table literals must match the stored values exactly, with
        // no tolerance.
        EXPECT_EQ(m.rank, r.rank);
        EXPECT_EQ(m.start, r.start);
        EXPECT_EQ(m.active, r.active);
        EXPECT_EQ(m.recovery, r.recovery);
        EXPECT_EQ(m.damage, r.damage);
        EXPECT_EQ(m.stun, r.stun);
        EXPECT_EQ(m.block, r.block);
        EXPECT_EQ(m.reach, r.reach);
        EXPECT_EQ(m.low, r.low);
        EXPECT_EQ(m.high, r.high);
    }
}

// Copies a FixedList of hit offsets into a vector so it can be compared with a braced literal.
std::vector<double> offsets(const FixedList<double, 8>& list) { return {list.begin(), list.end()}; }

TEST(MoveRecords, RarerFieldsOfTheCharacterTables) {
    const Move thalesSuper = build("super", 0);
    EXPECT_EQ(thalesSuper.type, "watersphere");
    EXPECT_EQ(thalesSuper.advance, 4.9);
    EXPECT_TRUE(thalesSuper.down);

    const Move shoulder = build("special", 1);
    EXPECT_EQ(shoulder.advance, 3.6);
    EXPECT_EQ(shoulder.push, 3.4);
    EXPECT_TRUE(shoulder.armor);
    EXPECT_TRUE(shoulder.down);
    EXPECT_FALSE(shoulder.homing);

    const Move tetractys = build("special", 2);
    EXPECT_EQ(tetractys.projectileScale, 3.05);
    EXPECT_EQ(tetractys.projectileSpeed, 6.4);
    // multi lists the hit offsets of a multi-hit move; this f4 has two, at 0 and 10.
    EXPECT_EQ(offsets(build("f4", 2).multi), (std::vector<double>{0, 10}));

    const Move fireFist = build("special", 3);
    EXPECT_EQ(fireFist.type, "firecombo");
    EXPECT_EQ(offsets(fireFist.multi), (std::vector<double>{0, 8, 17, 28}));
    EXPECT_FALSE(fireFist.down);

    EXPECT_EQ(build("df2", 4).launch, 5.45);
    EXPECT_EQ(build("throwR", 4).throwStyle, "dialecticReversal");
    EXPECT_EQ(offsets(build("super", 7).multi), (std::vector<double>{0, 5, 10, 15, 20, 25, 30}));
    EXPECT_TRUE(build("f4", 7).homing);
    EXPECT_EQ(build("special", 9).launch, 4.4);

    const Move words = build("special", 11);
    EXPECT_TRUE(words.glyph);
    // ASSERT stops the test before an empty zone is dereferenced.
    ASSERT_TRUE(words.zone);
    EXPECT_EQ(words.zone->near, 0.45);
    EXPECT_EQ(words.zone->far, 2.15);
    EXPECT_EQ(words.zone->width, 0.72);
    const Move weighing = build("super", 11);
    ASSERT_TRUE(weighing.zone);
    EXPECT_EQ(weighing.zone->near, 0.35);
    EXPECT_EQ(weighing.zone->far, 1.9);
    EXPECT_EQ(weighing.zone->width, 0.8);
    // A plain normal such as rp carries no zone.
    EXPECT_FALSE(build("rp", 11).zone);
}

// Both specials start at 32. The poison move has no parry windows and no advance. The other has
// two parry values, 3 and 31, no multi offsets, and neither parryCounter nor poison.
TEST(MoveRecords, SocratesAndMarcusSpecials) {
    const Move hemlock = build("special", 5);
    EXPECT_EQ(hemlock.label, "THE HEMLOCK");
    EXPECT_EQ(hemlock.start, 32);
    EXPECT_EQ(hemlock.anim, "hemlock");
    EXPECT_TRUE(hemlock.poison);
    EXPECT_EQ(hemlock.advance, 0);
    EXPECT_TRUE(hemlock.parry.empty());

    const Move obstacle = build("special", 10);
    EXPECT_EQ(obstacle.label, "THE OBSTACLE IS THE WAY");
    EXPECT_EQ(obstacle.start, 32);
    EXPECT_EQ(obstacle.anim, "parry");
    EXPECT_EQ(offsets(obstacle.multi), std::vector<double>{});
    // Size is asserted before parry is indexed.
    ASSERT_EQ(obstacle.parry.size(), 2u);
    EXPECT_EQ(obstacle.parry[0], 3);
    EXPECT_EQ(obstacle.parry[1], 31);
    EXPECT_FALSE(obstacle.parryCounter);
    EXPECT_FALSE(obstacle.poison);
}

// Start and damage of the ground moves and damage of the low takedowns, per character.
TEST(MoveVariants, GroundMovesAndLowTakedownsScaleByCharacter) {
    struct Case {
        double crab[2], sweep[2], windmill[2], takedown[2];
    };
    const Case cases[kRosterSize] = {
        {{12, 50}, {18, 76}, {19, 34}, {86, 90}},   {{13, 55}, {19, 83}, {20, 37}, {120, 115}},
        {{11, 47}, {17, 71}, {18, 32}, {74, 77}},   {{12, 52}, {18, 79}, {19, 35}, {101, 98}},
        {{12, 51}, {18, 78}, {19, 35}, {112, 109}}, {{12, 52}, {18, 78}, {19, 35}, {107, 115}},
        {{12, 51}, {18, 78}, {19, 35}, {104, 109}}, {{11, 45}, {17, 68}, {18, 31}, {85, 89}},
        {{12, 49}, {18, 74}, {19, 33}, {99, 103}},  {{12, 51}, {18, 78}, {19, 35}, {105, 107}},
        {{12, 50}, {18, 76}, {19, 34}, {103, 107}}, {{12, 50}, {18, 76}, {19, 34}, {101, 105}},
    };
    const auto C = Posture::Crouching;
    // A crouching lk, rk and bothK build the crab heel, the sweep and the windmill for each
    // character.
    for (int c = 0; c < static_cast<int>(kRosterSize); ++c) {
        SCOPED_TRACE(ROSTER[c].shortName);
        const Case& e = cases[c];
        const Move crab = build("lk", c, C), sweep = build("rk", c, C), mill = build("bothK", c, C);
        EXPECT_EQ(crab.start, e.crab[0]);
        EXPECT_EQ(crab.damage, e.crab[1]);
        EXPECT_EQ(sweep.start, e.sweep[0]);
        EXPECT_EQ(sweep.damage, e.sweep[1]);
        EXPECT_EQ(mill.start, e.windmill[0]);
        EXPECT_EQ(mill.damage, e.windmill[1]);
        EXPECT_EQ(build("throw", c, C).damage, e.takedown[0]);
        EXPECT_EQ(build("throwR", c, C).damage, e.takedown[1]);
        // All three ground moves are low-profile kicks.
        for (const Move* m : {&crab, &sweep, &mill}) {
            EXPECT_EQ(m->type, "kick");
            EXPECT_TRUE(m->lowProfile);
        }
        EXPECT_TRUE(sweep.down);
        // The windmill's offsets are 6, 11 and 21 for every character.
        EXPECT_EQ(offsets(mill.multi), (std::vector<double>{6, 11, 21}));
    }
}

// Crouching variants overwrite only some fields. push, homing and down carry over from the
// standing move, so they differ by character: 2.4, 2.2 or 0 push. advance is replaced.
TEST(MoveVariants, GroundMovesKeepWhatTheyDoNotSet) {
    const auto C = Posture::Crouching;
    EXPECT_EQ(build("lk", 0, C).push, 2.4);   // Thales's river push
    EXPECT_EQ(build("lk", 9, C).push, 2.2);   // Julian's marching kick
    EXPECT_EQ(build("lk", 1, C).push, 0);
    EXPECT_TRUE(build("bothK", 0, C).homing);
    EXPECT_TRUE(build("bothK", 1, C).down);   // Parmenides' standing heel knocks down
    EXPECT_FALSE(build("bothK", 0, C).down);
    EXPECT_EQ(build("bothK", 3, C).advance, 0.8);  // replaces the standing 1.6
    // At facing 1 rk uses "R" and lk "L"; bothK stays "B" whatever the facing.
    EXPECT_EQ(build("rk", 0, C, 1).limb, "R");
    EXPECT_EQ(build("lk", 0, C, 1).limb, "L");
    EXPECT_EQ(build("bothK", 0, C, -1).limb, "B");

    const Move takedown = build("throw", 0, C);
    EXPECT_TRUE(takedown.lowThrow);
    EXPECT_EQ(takedown.throwStyle, "lowTakedown");
    EXPECT_EQ(takedown.reach, 0.82);  // raised from 0.73
    EXPECT_TRUE(takedown.down);
    // Only the crouching throw is a low throw.
    EXPECT_FALSE(build("throw", 0).lowThrow);
}

// Compares the full JSON of each posture build with the standing build. Crouching leaves df1
// through super unchanged, and airborne leaves special, rise, throw, throwR and super unchanged.
TEST(MoveVariants, PostureChangesOnlyTheKeysThatHaveVariants) {
    for (int c = 0; c < static_cast<int>(kRosterSize); ++c) {
        for (const char* key : {"df1", "df2", "f2", "f3", "f4", "special", "rise", "super"})
            EXPECT_EQ(recordJson(build(key, c, Posture::Crouching)), recordJson(build(key, c)))
                << c << " " << key;
        for (const char* key : {"special", "rise", "throw", "throwR", "super"})
            EXPECT_EQ(recordJson(build(key, c, Posture::Airborne)), recordJson(build(key, c)))
                << c << " " << key;
    }
    // Crouching in the air is no crouch: the air attack wins.
    Fighter f = fighterOf(0, Posture::Airborne);
    f.crouch = true;
    Move m;
    ASSERT_TRUE(makeMove("lk", f, m));
    EXPECT_EQ(m.label, "AIR 3 · LEFT FRONT KICK");
}

// Covers every key in MOVE_KEYS for every character in every posture. Each record must have
// positive start, active, recovery, damage and reach, low < high, a limb of L, R or B, and the
// level "throw" exactly when the type is "throw".
TEST(MoveRecords, EveryKeyOfEveryFighterInEveryPosture) {
    for (int c = 0; c < static_cast<int>(kRosterSize); ++c) {
        for (const Posture p : {Posture::Standing, Posture::Crouching, Posture::Airborne}) {
            for (const char* key : MOVE_KEYS) {
                SCOPED_TRACE(std::string(ROSTER[c].shortName) + " " + key + " posture " +
                             std::to_string(static_cast<int>(p)));
                const Move m = build(key, c, p);
                EXPECT_EQ(m.key, key);
                EXPECT_EQ(m.character, c);
                EXPECT_FALSE(m.label.empty());
                EXPECT_GT(m.start, 0);
                EXPECT_GT(m.active, 0);
                EXPECT_GT(m.recovery, 0);
                EXPECT_GT(m.damage, 0);
                EXPECT_GT(m.reach, 0);
                EXPECT_LT(m.low, m.high);
                EXPECT_TRUE(m.limb == "L" || m.limb == "R" || m.limb == "B");
                EXPECT_EQ(m.level == "throw", m.type == "throw");
            }
        }
    }
}

// Rejected keys make makeMove return false and leave the record as it was, shown by the unchanged
// JSON. Keys match exactly: case, a trailing space and the empty string all fail. Character 12 is
// one past the last roster index.
TEST(MoveRecords, NotAMoveKey) {
    Move m = build("lp", 0);
    const std::string before = recordJson(m);
    for (const char* key : {"", "bothP", "kick", "LP", "lp "}) EXPECT_FALSE(makeMove(key, fighterOf(0), m)) << key;
    EXPECT_EQ(recordJson(m), before);
    Fighter stranger = fighterOf(0);
    stranger.character = 12;
    EXPECT_FALSE(makeMove("lp", stranger, m));
}

// Each makeMove overwrites every field. A record that passed through a zoned super, a special with
// parry windows and hand-set flags ends up identical to a fresh jab.
TEST(MoveRecords, EachBuildIsAFreshIndependentRecord) {
    // A record that used every rare field, rebuilt as a plain jab, equals a jab built from scratch.
    Move reused = build("super", 11);
    reused.parryCounter = true;
    reused.lowProfile = true;
    // Rebuilds in sequence into one record, so leftovers from the earlier builds would show in the
    // JSON below.
    ASSERT_TRUE(makeMove("special", fighterOf(10), reused));
    ASSERT_TRUE(makeMove("lp", fighterOf(0), reused));
    EXPECT_EQ(recordJson(reused), recordJson(build("lp", 0)));

    // Two fighters of one character: changing one's attack leaves the other's alone.
    FightGame game([](const GameEvent&) {}, 1);
    game.start("local", {{{3, 0}, {3, 1}}});
    for (Fighter& f : game.fighters) {
        // The attack slot is filled with an empty Move before makeMove writes into it.
        f.attack.set(Move{});
        ASSERT_TRUE(makeMove("special", f, *f.attack));
    }
    game.fighters[0].attack->damage = 1;
    // Edits to fighter 0's record, its damage and one offset, must not reach fighter 1's record or
    // a fresh build, which keep 50 damage and four offsets.
    game.fighters[0].attack->multi.eraseAt(1);
    EXPECT_EQ(game.fighters[1].attack->damage, 50);
    EXPECT_EQ(game.fighters[1].attack->multi.size(), 4u);
    EXPECT_EQ(build("special", 3).damage, 50);
}

// Fighters holding an attack and a preAtk survive a save into a second game. The windmill's
// offsets, the parry windows and the checksum come through, and saving again yields the same
// string.
TEST(MoveRecords, FightersHoldingMovesSurviveSaveAndAdopt) {
    FightGame a([](const GameEvent&) {}, 7);
    a.start("local", {{{11, 0}, {10, 2}}});
    Fighter& thoth = a.fighters[0];
    Fighter& marcus = a.fighters[1];
    thoth.attack.set(Move{});
    ASSERT_TRUE(makeMove("super", thoth, *thoth.attack));
    // The crouch is set before building bothK so the windmill variant, with offsets 6, 11 and 21,
    // is stored.
    marcus.crouch = true;
    marcus.attack.set(Move{});
    ASSERT_TRUE(makeMove("bothK", marcus, *marcus.attack));
    marcus.preAtk.set(Move{});
    ASSERT_TRUE(makeMove("special", marcus, *marcus.preAtk));

    const std::string saved = saveState(a);
    FightGame b([](const GameEvent&) {}, 8);
    adoptState(b, saved);
    // Re-saving the adopted game must reproduce the saved string exactly.
    EXPECT_EQ(saveState(b), saved);
    EXPECT_EQ(recordJson(*b.fighters[0].attack), recordJson(*thoth.attack));
    EXPECT_EQ(offsets(b.fighters[1].attack->multi), (std::vector<double>{6, 11, 21}));
    ASSERT_EQ(b.fighters[1].preAtk->parry.size(), 2u);
    EXPECT_EQ(b.fighters[1].preAtk->parry[1], 31);
    EXPECT_EQ(stateChecksum(b), stateChecksum(a));
}

// followers() returns the allowed next keys in table order, and allows() tests one pair. bothK and
// f4 have no followers.
TEST(MoveStringRoutes, FollowersByCharacter) {
    const StringRouteTable& thales = stringRouteOf(0);
    const auto lp = thales.followers("lp");
    ASSERT_EQ(lp.size(), 2u);
    EXPECT_STREQ(lp[0], "rp");
    EXPECT_STREQ(lp[1], "df1");
    EXPECT_TRUE(thales.allows("df1", "df2"));
    EXPECT_FALSE(thales.allows("df1", "lp"));
    EXPECT_TRUE(thales.followers("bothK").empty());
    EXPECT_TRUE(thales.followers("f4").empty());

    const auto epicurus = stringRouteOf(7).followers("lp");
    EXPECT_EQ(std::vector<std::string>(epicurus.begin(), epicurus.end()),
              (std::vector<std::string>{"rp", "lp", "f2"}));
    EXPECT_TRUE(stringRouteOf(2).allows("rk", "bothK"));
    EXPECT_TRUE(stringRouteOf(4).allows("f3", "rk"));
    EXPECT_FALSE(stringRouteOf(10).allows("f2", "lk"));
    EXPECT_TRUE(stringRouteOf(11).allows("f2", "lk"));

    // Compared by address: both calls return the same static table. Character 12 and -1 fall back
    // to table 0.
    EXPECT_EQ(&stringRoute(fighterOf(6)), &STRING_ROUTES[6]);
    EXPECT_EQ(&stringRouteOf(12), &STRING_ROUTES[0]);  // no table: the first
    EXPECT_EQ(&stringRouteOf(-1), &STRING_ROUTES[0]);

    // Every listed route leads from a normal to normals, with its count matching its list.
    for (const StringRouteTable& table : STRING_ROUTES) {
        for (const StringRoute& r : table.routes) {
            if (!r.from) continue;
            EXPECT_TRUE(isNormalKey(r.from)) << r.from;
            for (std::size_t i = 0; i < r.next.size(); ++i) {
                EXPECT_EQ(r.next[i] != nullptr, i < r.count) << r.from;
                if (r.next[i]) {
                    EXPECT_TRUE(isNormalKey(r.next[i])) << r.next[i];
                }
            }
        }
    }
}

// Each case's expected string joins the route's button labels with "›". Character 3's route ends
// early at f+2, which has no follower.
TEST(MoveStringRoutes, TrainingRoute) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "1 › 2 › 3 › f+4"},
        {1, "1 › d/f+1 › 2 › f+3"},
        {2, "1 › 2 › 3 › 4"},
        {3, "1 › 2 › f+2"},           // f+2 has no follower: the route stops
        {5, "1 › d/f+1 › f+3 › d/f+2"},
        {7, "1 › 2 › f+2 › 3"},       // 1 is already shown, so 2 goes on to f+2
        {10, "1 › 2 › f+3 › 4"},
    };
    for (const auto& [c, route] : cases) EXPECT_EQ(trainRoute(c), route) << c;
}

// Spot checks on the palette, stance and roster tables. The final loop requires every roster
// palette index to be below kPaletteCount, so it can index PALETTES.
TEST(MoveRosterTables, PalettesStancesAndRosterSamples) {
    EXPECT_STREQ(PALETTES[0].name, "AEGEAN");
    EXPECT_STREQ(PALETTES[0].color, "#245f96");
    EXPECT_STREQ(PALETTES[0].glow, "#77caff");
    EXPECT_STREQ(PALETTES[9].name, "PORPHYRY");
    EXPECT_STREQ(PALETTES[10].color, "#23478f");

    const Stance& plato = STANCES[4];
    EXPECT_STREQ(plato.name, "Academy boxer-wrestler guard");
    EXPECT_EQ(plato.width, 0.205);
    EXPECT_EQ(plato.bounce, 0.0075);
    // std::array equality compares all three components exactly.
    EXPECT_EQ(plato.lead, (std::array<double, 3>{0.14, 1.7, 0.47}));
    EXPECT_EQ(plato.rear, (std::array<double, 3>{-0.17, 1.74, 0.29}));
    const Stance& epicurus = STANCES[7];
    EXPECT_EQ(epicurus.turn, 0.2);
    EXPECT_EQ(epicurus.lead, (std::array<double, 3>{0.085, 1.77, 0.25}));
    EXPECT_EQ(epicurus.sway, 0.024);
    EXPECT_STREQ(STANCES[11].name, "Temple staff guard");

    EXPECT_STREQ(ROSTER[0].id, "plato");
    EXPECT_STREQ(ROSTER[4].id, "plato_athens");
    EXPECT_EQ(ROSTER[1].startup, 1);
    EXPECT_EQ(ROSTER[7].damage, 0.9);
    EXPECT_STREQ(ROSTER[9].style, "Campaign · soldier’s elbows, knees and charges");
    EXPECT_EQ(ROSTER[11].skin, (std::array<double, 3>{0.84, 0.68, 0.52}));
    for (const RosterEntry& r : ROSTER) EXPECT_LT(r.palette, static_cast<double>(kPaletteCount));
}

}  // namespace
}  // namespace zorv
