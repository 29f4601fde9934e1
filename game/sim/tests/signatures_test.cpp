// Signature specials and supers: every one reaches its blows, the scripted beats and their
// events, projectiles cancelling, the hemlock's poison, and the parry with its counter.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/moves.h"
#include "sim/roster.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedGame;

// Events whose "kind" field is absent read as an empty string through value's default, so they
// only match when no kind filter is given.
int count(const LoggedGame& lg, const char* type, const char* kind = nullptr) {
    int n = 0;
    for (const auto& e : lg.events)
        if (e.type == type && (!kind || e.fields.value("kind", std::string()) == kind)) ++n;
    return n;
}

// A local fight between characters c0 and c1 standing `gap` metres apart.
void face(FightGame& g, double c0, double c1, double gap) {
    // With cinematics disabled, the tests below call beginAttack and step straight after start,
    // with no skipCinematic.
    g.cinematics = false;
    // Fighter 0 plays character c0 and fighter 1 plays c1, with second values 0 and 1 in the
    // selection.
    g.start("local", MatchSelection{{{c0, 0}, {c1, 1}}});
    // The fighters are placed symmetrically about zero, so a gap of 1.0 puts them at -0.5 and 0.5.
    g.fighters[0].x = -gap / 2;
    g.fighters[1].x = gap / 2;
}

TEST(Signatures, EverySpecialAndSuperReachesItsRival) {
    struct Case {
        double character;
        const char* key;
        const char* kind;  // signature event kind, or null
        // Expected number of signature events of that kind, for example four for character 3's
        // fire fist.
        int beats;
    };
    const Case cases[] = {
        {0, "special", "waterCollapse", 1}, {0, "super", "waterCollapse", 1},
        {1, "special", nullptr, 0},         {1, "super", nullptr, 0},
        {2, "special", nullptr, 0},         {2, "super", nullptr, 0},
        {3, "special", "fireFist", 4},      {3, "super", "fireFist", 4},
        {4, "special", "astralPunch", 1},   {4, "super", "astralPunch", 1},
        {5, "special", nullptr, 0},         {5, "super", nullptr, 0},
        {6, "special", nullptr, 0},         {6, "super", nullptr, 0},
        {7, "special", nullptr, 0},         {7, "super", nullptr, 0},
        {8, "special", nullptr, 0},         {8, "super", nullptr, 0},
        {9, "special", nullptr, 0},         {9, "super", nullptr, 0},
        {10, "special", nullptr, 0},        {10, "super", nullptr, 0},
        {11, "special", nullptr, 0},        {11, "super", nullptr, 0},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        face(lg.game, c.character, 1, 1.0);
        Fighter& f = lg.game.fighters[0];
        f.meter = 100;
        ASSERT_TRUE(lg.game.beginAttack(f, c.key)) << c.character << c.key;
        EXPECT_EQ(f.meter, 0) << c.character << c.key;
        // 150 steps leave time for each move, including a projectile's flight, to finish before hp
        // is checked.
        lg.steps(150);
        EXPECT_LT(lg.game.fighters[1].hp, 1000) << c.character << " " << c.key;
        if (c.kind) EXPECT_EQ(count(lg, "signature", c.kind), c.beats) << c.character << c.key;
        // Only character 2's moves and character 8's special throw a projectile, and each of these
        // fires exactly once and hits exactly once.
        const bool projectile = c.character == 2 || (c.character == 8 && std::string(c.key) == "special");
        EXPECT_EQ(count(lg, "projectile"), projectile ? 1 : 0) << c.character << c.key;
        EXPECT_EQ(count(lg, "projectileHit"), projectile ? 1 : 0) << c.character << c.key;
    }
}

TEST(Signatures, SpecialWithoutInsightIsRefusedAsEmpty) {
    LoggedGame lg;
    face(lg.game, 0, 1, 1.0);
    // A meter of 99, one short of 100, refuses both keys, and each refusal raises its own "empty"
    // event, so two in all.
    lg.game.fighters[0].meter = 99;
    EXPECT_FALSE(lg.game.beginAttack(lg.game.fighters[0], "special"));
    EXPECT_FALSE(lg.game.beginAttack(lg.game.fighters[0], "super"));
    EXPECT_EQ(count(lg, "empty"), 2);
}

TEST(Signatures, WaterSphereHoldsOnlyWithinRange) {
    struct Case {
        double gap;
        bool held;
    };
    // The sphere drifts 1.5 m, so a 2.0 m gap is within reach and a 5.0 m gap is not.
    for (const Case c : {Case{2.0, true}, Case{5.0, false}}) {  // the sphere drifts 1.5 m
        LoggedGame lg;
        face(lg.game, 0, 1, c.gap);
        Fighter& f = lg.game.fighters[0];
        f.meter = 100;
        ASSERT_TRUE(lg.game.beginAttack(f, "special"));
        bool floated = false;
        for (int i = 0; i < 50; ++i) {
            lg.game.step();
            // Held means the rival is both in "stun" and lifted above 0.1 at some step, not merely
            // stunned on the ground.
            floated = floated || (lg.game.fighters[1].state == "stun" && lg.game.fighters[1].y > 0.1);
        }
        EXPECT_EQ(floated, c.held) << c.gap;
    }
}

TEST(Projectiles, TwoProjectilesOfDifferentOwnersCancel) {
    LoggedGame lg;
    // Two character-2 fighters 7 m apart fire at once, so their projectiles meet between them and
    // produce one clash.
    face(lg.game, 2, 2, 7.0);
    for (Fighter& f : lg.game.fighters) {
        f.meter = 100;
        ASSERT_TRUE(lg.game.beginAttack(f, "special"));
    }
    lg.steps(120);
    EXPECT_EQ(count(lg, "projectile"), 2);
    EXPECT_EQ(count(lg, "clash"), 1);
    EXPECT_EQ(count(lg, "projectileHit"), 0);
    // A clash removes both projectiles, so neither fighter loses hp.
    EXPECT_TRUE(lg.game.projectiles.empty());
    EXPECT_EQ(lg.game.fighters[0].hp, 1000);
    EXPECT_EQ(lg.game.fighters[1].hp, 1000);
}

TEST(Poison, HemlockPoisonsEvenWhenBlockedAndNeverKills) {
    LoggedGame lg;
    face(lg.game, 5, 1, 1.2);
    Fighter& f = lg.game.fighters[0];
    Fighter& o = lg.game.fighters[1];
    // Starting the rival at 100 hp lets the poison run its full course near the floor, where the
    // never-kills rule applies.
    o.hp = 100;
    f.meter = 100;
    ASSERT_TRUE(lg.game.beginAttack(f, "special"));
    InputRecord guard;
    guard.guard = true;
    // Fighter 1 holds guard only until the poison appears, so that the one blocked hit still
    // poisons; the cap of 45 steps stops the loop if it never does.
    for (int i = 0; i < 45 && !o.poison; ++i) lg.game.step({}, guard);
    ASSERT_TRUE(o.poison);
    EXPECT_EQ(lg.game.stats.blocks, 1);
    lg.steps(300);
    EXPECT_FALSE(o.poison);
    // After 300 steps the poison has ended, and hp stays at 1 or more but below 5, so it drained
    // to the floor without killing.
    EXPECT_GE(o.hp, 1);
    EXPECT_LT(o.hp, 5);
}

TEST(Poison, EndsOutsideTheFight) {
    LoggedGame lg;
    face(lg.game, 5, 1, 1.2);
    Fighter& o = lg.game.fighters[1];
    // The second value is the drain per step, so 10 steps take 10 × 112/240 ≈ 4.667 hp, leaving
    // about 995.333.
    o.poison.set(Poison{240, 112.0 / 240});
    lg.steps(10);
    const double hp = o.hp;
    EXPECT_NEAR(hp, 1000 - 10 * 112.0 / 240, 1e-9);
    lg.game.finishRound();
    // Once the round is finished a single step clears the poison, and hp is left exactly where it
    // was.
    lg.steps(1);
    EXPECT_FALSE(o.poison);
    EXPECT_EQ(o.hp, hp);
}

TEST(Parry, CatchesThroughStep31AndCounters) {
    struct Case {
        double parryFrame;
        bool parried;
    };
    // Frames 3 and 31 are the ends of the parry window, and 32 is the first frame outside it.
    for (const Case c : {Case{3, true}, Case{31, true}, Case{32, false}}) {
        LoggedGame lg;
        face(lg.game, 0, 10, 0.9);  // Thales jabs Marcus
        Fighter& t = lg.game.fighters[0];
        Fighter& m = lg.game.fighters[1];
        m.meter = 100;
        ASSERT_TRUE(lg.game.beginAttack(m, "special"));
        // Moving the defender's special straight to the given frame, then calling hit directly,
        // tests the window without stepping through the move.
        m.attackFrame = c.parryFrame;
        Move jab;
        ASSERT_TRUE(makeMove("lp", t, jab));
        lg.game.hit(t, m, jab);
        EXPECT_EQ(count(lg, "parry"), c.parried ? 1 : 0) << c.parryFrame;
        EXPECT_EQ(m.hp < 1000, !c.parried) << c.parryFrame;
        if (!c.parried) continue;
        EXPECT_EQ(t.state, "stun");
        // A parried attacker is stunned for 30 frames, while the defender's attack becomes a
        // counter that starts at frame 7, soon enough to land within the 40 steps below.
        EXPECT_EQ(t.duration, 30);
        ASSERT_TRUE(m.attack);
        EXPECT_TRUE(m.attack->parryCounter);
        EXPECT_EQ(m.attack->start, 7);
        lg.steps(40);
        EXPECT_LT(t.hp, 1000) << "the counter lands";
    }
}

TEST(Parry, ProjectileIsTurnedAsideWithoutStunningTheThrower) {
    LoggedGame lg;
    face(lg.game, 2, 10, 4.0);
    Fighter& p = lg.game.fighters[0];
    Fighter& m = lg.game.fighters[1];
    p.meter = 100;
    ASSERT_TRUE(lg.game.beginAttack(p, "special"));
    // After 20 steps the projectile is in flight, so the parry below is started against a
    // projectile rather than a melee hit.
    lg.steps(20);  // the tetractys is on its way
    ASSERT_EQ(lg.game.projectiles.size(), 1u);
    m.meter = 100;
    ASSERT_TRUE(lg.game.beginAttack(m, "special"));
    // The loop ends as soon as the projectile is gone, or after 40 steps.
    for (int i = 0; i < 40 && !lg.game.projectiles.empty(); ++i) lg.game.step();
    EXPECT_EQ(count(lg, "parry"), 1);
    EXPECT_TRUE(lg.game.projectiles.empty());
    EXPECT_EQ(m.hp, 1000);
    // Unlike a melee parry, turning a projectile aside does not stun the fighter who threw it.
    EXPECT_NE(p.state, "stun");
}

}  // namespace
}  // namespace zorv
