// Strikes: starting moves (strings, cancels, late chords, Insight), their life, and resolving
// blows into blocks, armour absorptions and hits with their damage, stun and combo rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sim/geometry.h"
#include "sim/hit_test.h"
#include "sim/moves.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedEvent;
using testing::LoggedGame;
using testing::stick;

// A local match in its fight phase: attacker f (fighter 0) at x = 0 facing +x, defender o
// (fighter 1) 0.9 m ahead facing back.
struct Bout {
    // Declared first because members are built in declaration order: g, f and o bind to parts of
    // lg.game, so lg must exist before them.
    LoggedGame lg;
    FightGame& g;
    Fighter& f;
    Fighter& o;
    // The two numbers become the first entry of each fighter's selection pair; the tests below
    // treat the default 0 and 1 as Thales attacking and Parmenides defending.
    explicit Bout(double attacker = 0, double defender = 1)
        : g(lg.game), f(lg.game.fighters[0]), o(lg.game.fighters[1]) {
        g.cinematics = false;
        // start places the fighters itself, so the positions are set only after it: whatever start
        // chose, the gap ends up 0.9 m.
        g.start("local", MatchSelection{{{attacker, 0}, {defender, 1}}});
        f.x = 0;
        o.x = 0.9;
        // Drops the events logged while starting the match, so last() only finds what the test
        // itself triggers.
        lg.events.clear();
    }
    // f's move `key`, running at its first active step (as beginAttack leaves the record).
    Move arm(const char* key) {
        Move m;
        // EXPECT rather than ASSERT, so an unknown key is reported but still returns the
        // default-built move.
        EXPECT_TRUE(makeMove(key, f, m));
        // A geometric strike with more than one recovery step moves one step from recovery to
        // active, keeping the total length. Thales's jab, 6/3/10 in the table, becomes 6/4/9; his
        // 4 kick goes from 7 active and 23 recovery to 8 and 22.
        if (isGeometricStrike(m) && m.recovery > 1) {
            m.active += 1;
            m.recovery -= 1;
        }
        f.attack.set(m);
        f.state = "attack";
        // attackFrame = start puts the move at its first active step, where hit() expects to meet
        // it.
        f.attackFrame = m.start;
        return m;
    }
    // A further blow of the same move: a new damage attempt.
    void blow(const Move& a) {
        // A new serial makes hit() treat the call as a fresh damage attempt. Without it, a second
        // hit() on the same frame, step and defender is refused, as EachDamageAttemptCountsOnce
        // shows.
        f.attackSerial += 1;
        g.hit(f, o, a);
    }
    const LoggedEvent* last(const char* type) const {
        // Walks the log newest first, so the most recent event of the type wins; returns nullptr
        // when none was logged.
        for (auto it = lg.events.rbegin(); it != lg.events.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
};

TEST(Strikes, JabOnAFreshOpponent) {
    Bout b;
    const Move jab = b.arm("lp");
    b.g.hit(b.f, b.o, jab);
    EXPECT_EQ(b.o.hp, 970);
    EXPECT_EQ(b.o.state, "stun");
    // 19 steps of hit stun; the advantage below works out to 19 minus the jab's 13 remaining
    // steps, 19 − (6 + 4 + 9 − 6) = 6.
    EXPECT_EQ(b.o.duration, 19);
    EXPECT_DOUBLE_EQ(b.o.vx, 1.71);
    EXPECT_EQ(b.o.vz, 0);
    EXPECT_EQ(b.g.hitstop, 5);
    EXPECT_EQ(b.f.meter, 11);
    EXPECT_EQ(b.o.meter, 7);
    // The attacker's push-back is negative: fighter 0 faces +x, so it is pushed away from the
    // defender.
    EXPECT_DOUBLE_EQ(b.f.vx, -0.38);  // the attacker recoils
    EXPECT_EQ(b.g.stats.hits, 1);
    EXPECT_EQ(b.o.comboHits, 1);
    EXPECT_EQ(b.f.comboCount, 1);
    EXPECT_EQ(b.o.lastDamage, b.g.frame);
    ASSERT_TRUE(b.f.frameData);
    EXPECT_EQ(b.f.frameData->result, "HIT");
    EXPECT_EQ(b.f.frameData->startup, 6);
    EXPECT_EQ(b.f.frameData->advantage, 19 - (6 + 4 + 9 - 6));
    const LoggedEvent* hit = b.last("hit");
    ASSERT_NE(hit, nullptr);
    // A fresh opponent takes the jab's full 30 with no scaling; the combo count starts at 1.
    EXPECT_EQ(hit->fields["damage"], 30);
    EXPECT_EQ(hit->fields["rank"], 1);
    EXPECT_EQ(hit->fields["fighter"], 1);
    EXPECT_EQ(hit->fields["attacker"], 0);
    EXPECT_EQ(hit->fields["element"], "water");
    EXPECT_EQ(hit->fields["combo"], 1);
    EXPECT_EQ(hit->fields["counter"], false);
    EXPECT_DOUBLE_EQ(hit->fields["x"].get<double>(), 0.72);        // 0.18 m toward the attacker
    // The event height is the mean of the two heights, 1.73.
    EXPECT_DOUBLE_EQ(hit->fields["y"].get<double>(), (1.5 + 1.96) / 2);
}

TEST(Strikes, DamageScalingRoundsHalfUp) {
    struct Case {
        const char* name;
        double damage;
        std::function<void(Fighter& f, Fighter& o)> setup;
        double dealt, stun;
        const char* feedback;
    };
    // Puts the defender inside its 4 kick's startup, before any active step, which makes the jab a
    // counter hit. o.state is left as it is; only the running move matters here.
    auto startup = [](Fighter&, Fighter& o) {
        Move kick;
        makeMove("rk", o, kick);
        o.attack.set(kick);
        o.attackFrame = 3;
    };
    // Puts the defender two steps past the kick's last active step, in recovery, which makes the
    // jab a punish.
    auto recovery = [](Fighter&, Fighter& o) {
        Move kick;
        makeMove("rk", o, kick);
        o.attack.set(kick);
        o.attackFrame = kick.start + kick.active + 2;
    };
    // Half-up rounding shows in the names: 25 scaled to 18.5 deals 19, 50 scaled to 43.5 deals 44,
    // and 35 with rage, 38.5, deals 39. The third hit of 30 deals 22. A counter hit raises both
    // damage, 30 to 35, and stun, 19 to 24; a punish leaves them as they are.
    const Case cases[] = {
        {"counter hit", 30, startup, 35, 24, "COUNTER HIT"},
        {"punish", 30, recovery, 30, 19, "PUNISH"},
        {"third hit of a combo", 30, [](Fighter&, Fighter& o) { o.comboHits = 2; }, 22, 19, ""},
        {"18.5 rounds up", 25, [](Fighter&, Fighter& o) { o.comboHits = 2; }, 19, 19, ""},
        {"43.5 rounds up", 50, [](Fighter&, Fighter& o) { o.comboHits = 1; }, 44, 19, ""},
        {"rage 38.5", 35, [](Fighter& f, Fighter&) { f.rage = true; }, 39, 19, ""},
        // The 7th grounded hit: 40 % of the damage and 70 % of the stun.
        {"scaling floor", 30, [](Fighter&, Fighter& o) { o.comboHits = 6; }, 12, 13, ""},
        {"back turned", 30, [](Fighter&, Fighter& o) { o.yaw = kPi / 2; }, 32, 19, "BACK TURNED"},
    };
    // Each case gets a fresh Bout, so hp starts at 1000 and no stat or combo count carries over
    // from the previous case.
    for (const Case& c : cases) {
        Bout b;
        Move jab = b.arm("lp");
        // The damage is set before setup runs, so setup can only change the fighters, never the
        // move.
        jab.damage = c.damage;
        c.setup(b.f, b.o);
        b.g.hit(b.f, b.o, jab);
        EXPECT_EQ(1000 - b.o.hp, c.dealt) << c.name;
        EXPECT_EQ(b.o.duration, c.stun) << c.name;
        EXPECT_EQ(b.f.feedback, c.feedback) << c.name;
    }
    // Checks the counter-hit bookkeeping that the table cannot express: the stat, the frame data
    // label and the event flag.
    Bout b;
    const Move jab = b.arm("lp");
    startup(b.f, b.o);
    b.g.hit(b.f, b.o, jab);
    EXPECT_EQ(b.g.stats.counters, 1);
    EXPECT_EQ(b.f.frameData->result, "COUNTER");
    EXPECT_EQ(b.last("hit")->fields["counter"], true);
    EXPECT_FALSE(b.o.attack);  // a hit ends the defender's move
}

TEST(Strikes, GuardLevelsAndDirections) {
    struct Case {
        const char* name;
        const char* level;
        std::function<void(FightGame& g, Fighter& o)> setup;
        bool blocked;
    };
    // The defender faces -x: holding screen right (+x) is holding away.
    auto back = [](FightGame&, Fighter& o) { o.input = stick(1); };
    auto downBack = [](FightGame&, Fighter& o) { o.input = stick(1, -1); };
    auto button = [](FightGame&, Fighter& o) { o.input.guard = true; };
    // Lows need a crouching guard and mids a standing one, while highs and overheads are held by
    // the standing guard. Facing away, being airborne or being in hit stun all stop a block. Block
    // stun and landing still allow one, and blockAll guards even a low with the back turned.
    const Case cases[] = {
        {"standing guard, high", "high", back, true},
        {"standing guard, mid", "mid", back, true},
        {"standing guard, overhead", "overhead", back, true},
        {"standing guard, low", "low", back, false},
        {"crouching guard, low", "low", downBack, true},
        {"crouching guard, mid", "mid", downBack, false},
        {"guard button", "mid", button, true},
        {"neutral", "mid", [](FightGame&, Fighter&) {}, false},
        {"holding away while sidestepping", "mid",
         [](FightGame&, Fighter& o) { o.input = stick(1, 0, 0.5); }, false},
        {"back to the attacker", "mid",
         [&](FightGame& g, Fighter& o) { button(g, o); o.yaw = kPi / 2; }, false},
        {"training dummy guards everything", "low",
         [](FightGame&, Fighter& o) { o.input.blockAll = true; o.yaw = kPi / 2; }, true},
        {"in hit stun", "mid", [&](FightGame& g, Fighter& o) { button(g, o); o.state = "stun"; }, false},
        {"in block stun", "mid", [&](FightGame& g, Fighter& o) { button(g, o); o.state = "guard"; }, true},
        {"landing", "mid", [&](FightGame& g, Fighter& o) { button(g, o); o.state = "landing"; }, true},
        {"airborne", "mid", [&](FightGame& g, Fighter& o) { button(g, o); o.y = 0.5; }, false},
        {"guard released 3 frames ago", "mid",
         [](FightGame& g, Fighter& o) { o.guardHeldUntil = g.frame; }, true},
        {"guard released 5 frames ago", "mid",
         [](FightGame& g, Fighter& o) { o.guardHeldUntil = g.frame - 1; }, false},
    };
    for (const Case& c : cases) {
        Bout b;
        Move jab = b.arm("lp");
        jab.level = c.level;
        c.setup(b.g, b.o);
        // Copies the input first, so the check below can show that a block through the release
        // grace does not switch the guard flag back on.
        const InputRecord input = b.o.input;
        b.g.hit(b.f, b.o, jab);
        // A block is judged three ways at once: guard state, exactly one block in the stats, and
        // hp untouched.
        EXPECT_EQ(b.o.state == "guard", c.blocked) << c.name;
        EXPECT_EQ(b.g.stats.blocks, c.blocked ? 1 : 0) << c.name;
        EXPECT_EQ(b.o.hp == 1000, c.blocked) << c.name;
        EXPECT_EQ(b.o.input.guard, input.guard) << c.name << ": the grace is not kept";
    }
}

TEST(Strikes, PerfectGuardAndChip) {
    struct Case {
        const char* name;
        double pressedAgo, hp;
        double stun, hpAfter, meter, defenderSpeed;
        const char* feedback;
    };
    // A rank 4 blow of 100 damage and 18 steps of block stun; chip is 5.5 rounded up.
    const Case cases[] = {
        {"perfect: 4 frames", 4, 1000, 14, 1000, 11, 1.66, "PERFECT GUARD"},
        {"ordinary: 5 frames", 5, 1000, 18, 994, 4, 1.3, ""},
        {"chip leaves the last point", 5, 3, 18, 1, 4, 1.3, ""},
    };
    for (const Case& c : cases) {
        Bout b;
        Move blow = b.arm("lp");
        blow.rank = 4;
        blow.damage = 100;
        blow.block = 18;
        b.o.input = stick(1);
        // guardStart is placed pressedAgo frames before now; that gap alone decides a perfect
        // guard.
        b.o.guardStart = b.g.frame - c.pressedAgo;
        b.o.hp = c.hp;
        b.g.hit(b.f, b.o, blow);
        EXPECT_EQ(b.o.state, "guard") << c.name;
        EXPECT_EQ(b.o.duration, c.stun) << c.name;
        EXPECT_EQ(b.o.hp, c.hpAfter) << c.name;
        EXPECT_EQ(b.o.meter, c.meter) << c.name;
        EXPECT_EQ(b.f.meter, 3) << c.name;
        EXPECT_EQ(b.o.feedback, c.feedback) << c.name;
        // A clean block on a fresh guard parts the two a little more.
        EXPECT_NEAR(b.o.vx, c.defenderSpeed, 1e-12) << c.name;
        EXPECT_EQ(b.g.hitstop, 4) << c.name;
        EXPECT_EQ(b.f.frameData->result, "BLOCKED") << c.name;
        // Advantage is the block stun minus the attacker's 13 remaining steps: +1 on a perfect
        // guard, +5 on an ordinary one.
        EXPECT_EQ(b.f.frameData->advantage, c.stun - (6 + 4 + 9 - 6)) << c.name;
        const LoggedEvent* block = b.last("block");
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(block->fields["x"].get<double>(), 0.7) << c.name;
        EXPECT_DOUBLE_EQ(block->fields["y"].get<double>(), 1.35) << c.name;
    }
}

TEST(Strikes, ArmourAbsorbsOneNonLowBlowDuringItsStartup) {
    // Parmenides's shoulder rush: armour, start 19. Thales's jab deals 30; 60 % is 18.
    struct Case {
        double armourFrame;
        const char* level;
        bool absorbed;
    };
    // Each Case is a copy taken from the braced list: 4 is just before the window, 5 and 18 its
    // edges, 19 just after, and 10 a low inside it.
    for (const Case c : {Case{4, "high", false}, Case{5, "high", true}, Case{18, "mid", true},
                         Case{19, "high", false}, Case{10, "low", false}}) {
        Bout b;
        Move jab = b.arm("lp");
        jab.level = c.level;
        Move rush;
        makeMove("special", b.o, rush);
        ASSERT_TRUE(rush.armor);
        b.o.attack.set(rush);
        b.o.state = "attack";
        b.o.attackFrame = c.armourFrame;
        b.g.hit(b.f, b.o, jab);
        const std::string name = std::string(c.level) + " at " + std::to_string(c.armourFrame);
        EXPECT_EQ(b.o.state == "attack", c.absorbed) << name;
        // Blows the armour did not take are checked only by state; the rest of the loop tests the
        // absorption.
        if (!c.absorbed) continue;
        EXPECT_EQ(b.o.hp, 982) << name;
        EXPECT_TRUE(b.o.armorUsed) << name;
        EXPECT_EQ(b.o.feedback, "POWER ARMOR") << name;
        EXPECT_EQ(b.g.hitstop, 4) << name;
        ASSERT_NE(b.last("armor"), nullptr) << name;
        EXPECT_EQ(b.last("armor")->fields["y"], 1.35) << name;
        EXPECT_EQ(b.last("hit"), nullptr) << name;
        // Only once: the next blow lands as a counter hit.
        b.blow(jab);
        // armorUsed is already set, so this blow counts as a counter hit in the rush's startup: 35
        // damage, leaving 982 − 35 = 947.
        EXPECT_EQ(b.o.state, "stun") << name;
        EXPECT_EQ(b.o.hp, 982 - 35) << name;
    }
}

TEST(Strikes, JugglesLaunchersAndKnockdowns) {
    Bout b;
    Move jab = b.arm("lp");
    b.o.y = 1;
    // Each airborne blow raises juggleHits. The defender's new vy is 1.5 − 0.6k, so 0.9, 0.3 and
    // −0.3 after the first three hits; the 4th hit turns the juggle into a knockdown.
    for (int k = 1; k <= 4; ++k) {
        b.o.vy = -3;  // falling at each blow
        b.blow(jab);
        EXPECT_EQ(b.o.juggleHits, k);
        if (k < 4) {
            EXPECT_EQ(b.o.state, "stun");
            EXPECT_DOUBLE_EQ(b.o.vy, std::min(2.0, 1.5 - 0.6 * k)) << "hit " << k;
        }
    }
    EXPECT_EQ(b.o.state, "down");  // the juggle limit
    EXPECT_EQ(b.o.duration, 48);
    EXPECT_LE(b.o.vy, -1.1);

    Bout launch;
    const Move launcher = launch.arm("df2");
    launch.o.juggleHits = 3;
    // A launcher clears the juggle count even at 3 and throws the defender up at 4.6.
    launch.g.hit(launch.f, launch.o, launcher);
    EXPECT_EQ(launch.o.vy, 4.6);
    EXPECT_GT(launch.o.y, 0);
    EXPECT_EQ(launch.o.juggleHits, 0);

    Bout down;
    const Move rise = down.arm("rise");
    // The rise move knocks down; its hitstop is rank 4's 9 plus 1 for the knockdown.
    down.g.hit(down.f, down.o, rise);
    EXPECT_EQ(down.o.state, "down");
    EXPECT_EQ(down.o.duration, 58);
    EXPECT_EQ(down.o.vy, 3.3);
    EXPECT_DOUBLE_EQ(down.o.vx, 3.4);
    EXPECT_EQ(down.g.hitstop, 10);  // rank 4: 9, + 1 for a knockdown
    EXPECT_EQ(down.last("hit")->fields["down"], true);
}

TEST(Strikes, LongGroundedCombosDecayAndBreak) {
    Bout b;
    Move jab = b.arm("lp");
    // Stun 19 from the 4th hit: x 0.925, 0.85, ... 0.55 on the 9th, rounded half up.
    const double stun[] = {19, 19, 19, 18, 16, 15, 13, 12, 10};
    for (int k = 0; k < 9; ++k) {
        b.blow(jab);
        EXPECT_EQ(b.o.duration, stun[k]) << "hit " << k + 1;
        EXPECT_EQ(b.o.state, "stun");
    }
    // Hitstop is cleared so that the 5 checked below can only come from the break.
    b.g.hitstop = 0;
    // A buffered command for the attacker and a queued one for the defender; both must be thrown
    // away by the break.
    b.f.buffer.set(Command{"rp", 1e9, 1, 0});
    b.o.commandQueue.push_back(Command{"lk", 1e9, 1, 0});
    b.blow(jab);  // the 10th grounded hit
    // The 10th grounded hit breaks the combo. The defender is knocked down with 60 steps and at
    // least 20 of invulnerability, and the attacker drops to idle, with its move and buffer
    // cleared.
    EXPECT_EQ(b.o.state, "down");
    EXPECT_EQ(b.o.duration, 60);
    EXPECT_DOUBLE_EQ(b.o.vx, 4.8);
    EXPECT_GE(b.o.vy, 3.4);
    EXPECT_GE(b.o.invuln, 20);
    EXPECT_EQ(b.f.state, "idle");
    EXPECT_FALSE(b.f.attack);
    EXPECT_FALSE(b.f.buffer);
    EXPECT_TRUE(b.o.commandQueue.empty());
    EXPECT_DOUBLE_EQ(b.f.vx, -1.15);
    EXPECT_EQ(b.f.feedback, "COMBO BREAK");
    EXPECT_EQ(b.g.hitstop, 5);

    Bout floor;
    Move quick = floor.arm("lp");
    quick.stun = 12;
    floor.o.comboHits = 8;
    // The floor keeps the 9th hit's 6.6 steps of stun at 8.
    floor.g.hit(floor.f, floor.o, quick);  // 9th: 12 x 0.55 = 6.6, never below 8
    EXPECT_EQ(floor.o.duration, 8);

    Bout cap;
    const Move jab2 = cap.arm("lp");
    // With 14 recorded hits, one more airborne blow leaves both counts at 14, so the count stops
    // there.
    cap.o.comboHits = 14;
    cap.o.y = 1;  // airborne: no combo break
    cap.g.hit(cap.f, cap.o, jab2);
    EXPECT_EQ(cap.o.comboHits, 14);
    EXPECT_EQ(cap.f.comboCount, 14);
}

TEST(Strikes, EachDamageAttemptCountsOnce) {
    Bout b;
    const Move jab = b.arm("lp");
    b.g.hit(b.f, b.o, jab);
    // The defender's state is reset, so the refusal below comes from the attempt being repeated
    // and not from hit stun.
    b.o.state = "idle";
    b.g.hit(b.f, b.o, jab);  // same frame, move, step and defender: refused
    EXPECT_EQ(b.o.hp, 970);
    EXPECT_EQ(b.g.stats.hits, 1);
    b.f.attackFrame += 1;  // the next step of the move is a new attempt
    b.g.hit(b.f, b.o, jab);
    EXPECT_EQ(b.g.stats.hits, 2);
    // A blow on a fighter who is getting up spends its new serial but lands nothing, so the hit
    // count stays at 2.
    b.o.state = "getup";  // spent without effect
    b.f.attackSerial += 1;
    b.g.hit(b.f, b.o, jab);
    EXPECT_EQ(b.g.stats.hits, 2);
}

TEST(Strikes, WhatMayStartAMove) {
    struct Case {
        const char* name;
        const char* previous;  // running move, or null for a free fighter
        double attackFrame;
        bool hit;
        double depth;
        const char* next;
        bool starts;
    };
    // Thales: jab 6/4/9 once running, d/f+1 11/4/15; routes lp -> rp, df1; df1 -> rp, df2.
    const Case cases[] = {
        {"free", nullptr, 0, false, 0, "rk", true},
        {"string after a hit", "lp", 10, true, 0, "rp", true},
        {"not a follower nor heavier", "lp", 10, true, 0, "lp", false},
        {"cancel into a heavier move", "lp", 10, true, 0, "rk", true},
        {"no string without a hit", "lp", 10, false, 0, "rp", false},
        {"late chord", "lp", 3, false, 0, "throw", true},
        {"late chord too late", "lp", 4, false, 0, "throw", false},
        {"late chord of a normal", "lp", 2, false, 0, "lk", false},
        {"recovery cancel", "lp", 13, false, 0, "lk", true},
        {"before the recovery cancel", "lp", 12, false, 0, "lk", false},
        {"third follow-up", "df1", 15, true, 2, "rp", true},
        {"fourth follow-up", "df1", 15, true, 3, "rp", false},
        {"past the string window: recovery cancel", "df1", 27, true, 0, "df2", true},
    };
    for (const Case& c : cases) {
        Bout b;
        // A null previous leaves the fighter free, with no running move.
        if (c.previous) {
            b.arm(c.previous);
            b.f.attackFrame = c.attackFrame;
            b.f.attackHit = c.hit;
            b.f.stringDepth = c.depth;
        }
        EXPECT_EQ(b.g.beginAttack(b.f, c.next), c.starts) << c.name;
        if (c.starts) {
            EXPECT_EQ(b.f.attack->key, c.next) << c.name;
            // A chained start goes one string level deeper than the move it replaces; a start from
            // free begins at depth 0.
            EXPECT_EQ(b.f.stringDepth, c.previous ? c.depth + 1 : 0) << c.name;
            EXPECT_EQ(b.f.attackFrame, 0) << c.name;
        }
    }
    Bout stunned;
    // Hit stun and being airborne both refuse a start, even for a special.
    stunned.f.state = "stun";
    EXPECT_FALSE(stunned.g.beginAttack(stunned.f, "lp"));
    Bout air;
    air.f.y = 1;
    EXPECT_FALSE(air.g.beginAttack(air.f, "special"));
}

TEST(Strikes, SuperAndSpecialNeedAFullMeter) {
    Bout b(1, 0);  // Parmenides: an armoured rush for both
    // 99.99 is not enough: the super needs the whole 100. The refusal event has no kind field for
    // a super.
    b.f.meter = 99.99;
    EXPECT_FALSE(b.g.beginAttack(b.f, "super"));
    ASSERT_NE(b.last("empty"), nullptr);
    EXPECT_FALSE(b.last("empty")->fields.contains("kind"));
    b.f.meter = 100;
    ASSERT_TRUE(b.g.beginAttack(b.f, "super"));
    EXPECT_EQ(b.f.meter, 0);
    // A super costs the whole meter and grants 10 steps of invulnerability, with a 9-step freeze.
    // Its attack event is logged after the super event.
    EXPECT_EQ(b.f.invuln, 10);
    EXPECT_EQ(b.g.hitstop, 9);
    EXPECT_EQ(b.g.stats.supers, 1);
    EXPECT_EQ(b.last("super")->fields["name"], "WHAT IS, IS");
    EXPECT_EQ(b.lg.events.back().type, "attack");

    Bout s(1, 0);
    s.f.meter = 60;
    // A special refused for lack of meter clears the buffer and drops the queued special, but
    // keeps the queued jab.
    s.f.buffer.set(Command{"special", 1e9, 2, 0});
    s.f.commandQueue.push_back(Command{"special", 1e9, 2, 0});
    s.f.commandQueue.push_back(Command{"lp", 1e9, 1, 0});
    EXPECT_FALSE(s.g.beginAttack(s.f, "special"));
    EXPECT_FALSE(s.f.buffer);
    ASSERT_EQ(s.f.commandQueue.size(), 1u);
    EXPECT_EQ(s.f.commandQueue[0].key, "lp");
    EXPECT_EQ(s.last("empty")->fields["kind"], "special");
    EXPECT_EQ(s.last("empty")->fields["required"], 100);
    // 18 frames after the first refusal no event is logged; at 19 one is, so two in all.
    s.g.frame += 18;
    s.g.beginAttack(s.f, "special");
    s.g.frame += 1;
    s.g.beginAttack(s.f, "special");
    int empties = 0;
    for (const auto& e : s.lg.events) empties += e.type == "empty";
    EXPECT_EQ(empties, 2);  // at most one refusal event per 19 frames
    s.f.meter = 100;
    ASSERT_TRUE(s.g.beginAttack(s.f, "special"));
    EXPECT_EQ(s.f.meter, 0);
    // Unlike the super, a special with a full meter spends all of it but starts no freeze.
    EXPECT_EQ(s.g.hitstop, 0);
}

TEST(Strikes, MoveLifeStrikeTimingAndWhiff) {
    struct Case {
        const char* key;
        double active, recovery, total;
        const char* feedback;
    };
    // Thales: 4 is 14/7/23, 1 is 6/3/10; a running strike gets one more active step.
    for (const Case c : {Case{"rk", 8, 22, 44, "WHIFF"}, Case{"lp", 4, 9, 19, ""}}) {
        LoggedGame lg;
        FightGame& g = lg.game;
        g.cinematics = false;
        g.start("local");
        Fighter& f = g.fighters[0];
        // The move starts on the first step, which consumes the buffered command.
        f.buffer.set(Command{c.key, 1e9, 1, 0});
        lg.steps(1);
        ASSERT_TRUE(f.attack) << c.key;
        EXPECT_EQ(f.attack->active, c.active) << c.key;
        EXPECT_EQ(f.attack->recovery, c.recovery) << c.key;
        EXPECT_EQ(f.lastMove, f.attack->label) << c.key;
        ASSERT_EQ(lg.events.back().type, "attack");
        // After total − 1 steps the move is still running; the total-th step returns the fighter
        // to idle.
        lg.steps(static_cast<int>(c.total) - 2);
        EXPECT_EQ(f.state, "attack") << c.key;
        lg.steps(1);
        EXPECT_EQ(f.state, "idle") << c.key;
        EXPECT_FALSE(f.attack) << c.key;
        EXPECT_EQ(f.feedback, c.feedback) << c.key;
    }
}

TEST(Strikes, TradesResolveFighterZeroFirst) {
    LoggedGame lg;
    FightGame& g = lg.game;
    g.cinematics = false;
    g.start("local", MatchSelection{{{0, 0}, {0, 1}}});
    // 0.9 m apart, the same gap as Bout, so both jabs land on their first active step.
    g.fighters[0].x = -0.45;
    g.fighters[1].x = 0.45;
    for (Fighter& f : g.fighters) f.buffer.set(Command{"lp", 1e9, 1, 0});
    lg.steps(6);  // both jabs first active on the sixth step
    std::vector<double> victims;
    for (const auto& e : lg.events)
        if (e.type == "hit") victims.push_back(e.fields["fighter"].get<double>());
    // Fighter 0's blow is resolved first, yet fighter 1's still lands: each loses 30.
    EXPECT_EQ(victims, (std::vector<double>{1, 0}));
    EXPECT_EQ(g.fighters[0].hp, 970);
    EXPECT_EQ(g.fighters[1].hp, 970);
}

TEST(Strikes, DrawnContactPlacesTheEvent) {
    Bout b;
    const Move jab = b.arm("lp");
    PoseCaptures poses;
    // Each body is a vertical column of segments, fighter 0 at x = 0 and fighter 1 at 0.9.
    for (int i = 0; i < 2; ++i) {
        LimbCapture& c = poses.limbs[static_cast<std::size_t>(i)];
        c.present = true;
        c.stamp = b.g.frame;
        const double x = i == 0 ? 0 : 0.9;
        for (Segment& s : c.now) s = {{x, 1.3, 0}, {x, 1.5, 0}};  // a column per body
    }
    // Segment 7 of fighter 0 becomes a horizontal bar at height 1.4 reaching to 0.7; the height
    // checked below, 1.4, is this bar's height.
    poses.limbs[0].now[7] = {{0.4, 1.4, 0}, {0.7, 1.4, 0}};  // the striking hand
    // The game reads the drawn poses through this pointer, so overlap judges contact from these
    // segments.
    b.g.drawnPoses = &poses;
    ASSERT_TRUE(b.g.overlap(b.f, b.o, jab));
    ASSERT_TRUE(b.f.contactPt);
    EXPECT_EQ(b.f.contactFrame, b.g.frame);
    b.g.hit(b.f, b.o, jab);
    const LoggedEvent* hit = b.last("hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->fields["contact"], true);
    // With drawn contact the event takes its position from the contact point and no longer from
    // the fixed offset of 0.72 seen in the jab test.
    EXPECT_DOUBLE_EQ(hit->fields["x"].get<double>(), 0.8);
    EXPECT_DOUBLE_EQ(hit->fields["y"].get<double>(), 1.4);
}

}  // namespace
}  // namespace zorv
