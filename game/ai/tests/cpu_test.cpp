/*
 * GoogleTest suite for the CPU opponent. It covers the level table and the helper functions the
 * CPU decides with. It checks what the CPU perceives and when it answers, guard-stun punishes,
 * throw breaks, strings, whiff punishes, habit learning, and that its inputs go through the same
 * command path as the player's. Most tests build a CpuMatch, a fight-phase game with fighter 0 as
 * the player and fighter 1 as the CPU, and place the fighters. They then step the game with
 * scripted inputs and count outcomes over several seeds where the CPU's choices are random.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ai/cpu.h"
#include "ai/cpu_json.h"
#include "ai/learning.h"
#include "controls/commands.h"
#include "sim/detmath.h"
#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/moves.h"
#include "sim/roster.h"
#include "sim/stages.h"
#include "sim/state.h"

namespace zorv {
namespace {

// Levels index cpu::AIP and the game's difficulty; the three doubles are roster indices.
constexpr int kEasy = 0, kNormal = 1, kHard = 2;
constexpr double kSocrates = 5, kPlato = 4, kAristotle = 6;

// A match against the CPU in the fight phase, fighters `distance` apart facing each other.
struct CpuMatch {
    FightGame g;
    // The game has an empty event sink and the given seed. Both selections are passed in fighter
    // order, and the fighters are then placed at the requested distance.
    CpuMatch(int level, double player, double cpuChar, std::uint32_t seed, double distance = 1.6,
             const char* stage = "aegean", const char* mode = "cpu")
        : g(FightGame::EventSink{}, seed) {
        g.cinematics = false;
        g.stage = stage;
        g.difficulty = level;
        g.start(mode, MatchSelection{{{player, 0}, {cpuChar, 1}}});
        place(distance);
    }
    // Example with 1.6: fighter 0 stands at x -0.8 with facing 1 and yaw π/2, fighter 1 at x 0.8
    // with facing -1 and yaw -π/2, both on z 0.
    void place(double distance) {
        for (int i = 0; i < 2; ++i) {
            Fighter& f = g.fighters[i];
            const double side = i == 0 ? -1.0 : 1.0;
            f.x = side * distance / 2;
            f.z = 0;
            f.yaw = -side * kPi / 2;
            f.facing = -side;
        }
    }
    Fighter& player() { return g.fighters[0]; }
    Fighter& cpu() { return g.fighters[1]; }
    CpuMind& mind() { return g.cpu.minds[1]; }
    // The CPU takes no free decision for the rest of the test.
    void quiet() { mind().nextAct = 1e9; }
};

// y lets a caller hold a vertical direction together with the button.
InputRecord pressed(std::string_view key, double y = 0) {
    InputRecord in;
    in.y = y;
    in.actions.push_back(actionCode(key));
    return in;
}

// Guard, a downward y or any z input counts as the CPU reacting.
bool answered(const Fighter& f) { return f.input.guard || f.input.y < 0 || f.input.z != 0; }

// A move of `character` the player can press that runs long enough to be seen on every level,
// does not travel and is no low: the reaction-delay probe.
const cpu::KitMove* slowMove(double character) {
    // Moves whose key, level or travel disqualify them are skipped. The record must run at least
    // 34 frames, longer than Easy's delay of 24 plus the answering step, so the move is still
    // running when any level reacts.
    for (const cpu::KitMove& k : cpu::kitOf(character).moves) {
        const FrameEntry& e = k.entry;
        if (!cpu::choosable(k) || k.crouch || e.key == "special" || e.key == "rise") continue;
        if (e.level == "low" || e.advance > 0) continue;
        const std::vector<NamedMove> records = moveRecords(character);
        for (const NamedMove& r : records)
            if (r.id == e.key && r.move.start + r.move.active + r.move.recovery >= 34) return &k;
    }
    return nullptr;
}

double moveReach(double character, std::string_view key) {
    for (const NamedMove& r : moveRecords(character))
        if (r.id == key) return r.move.reach > 0 ? r.move.reach : 1;
    return 1;
}

// ----- the level table --------------------------------------------------------------------------

TEST(Levels, TableHoldsEveryParameterOfTheThreeLevels) {
    struct Row {
        const char* name;
        std::array<double, 3> v;
    };
    const std::vector<Row> rows = {
        {"delay", {24, 15, 9}},         {"block", {0.30, 0.60, 0.86}},
        {"lowBlock", {0.10, 0.38, 0.72}}, {"duck", {0, 0.14, 0.42}},
        {"step", {0.04, 0.14, 0.26}},   {"knowTrack", {0, 0.5, 1}},
        {"punish", {0, 0.55, 0.93}},    {"punishMin", {99, 12, 10}},
        {"whiff", {0.05, 0.30, 0.72}},  {"antiAir", {0.10, 0.42, 0.78}},
        {"adapt", {0, 0.55, 1}},        {"tech", {0.12, 0.45, 0.82}},
        {"string", {0.30, 0.45, 0.72}}, {"breakThrow", {0.05, 0.22, 0.50}},
        {"idle", {0.28, 0.08, 0}},      {"throwRate", {0.04, 0.10, 0.14}},
        {"guardUp", {0.08, 0.30, 0.45}}, {"oki", {0.10, 0.35, 0.70}},
        {"special", {0.25, 0.5, 0.8}},  {"wall", {0, 0.5, 1}},
        {"dash", {0.05, 0.18, 0.3}},
    };
    // The parsed JSON must hold exactly three levels, each matching every row value.
    const nlohmann::json levels = nlohmann::json::parse(cpuLevelsJson());
    ASSERT_EQ(levels.size(), 3u);
    const char* names[] = {"EASY", "NORMAL", "HARD"};
    const double gaps[3][2] = {{30, 24}, {17, 12}, {9, 9}};
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(names[l]);
        EXPECT_EQ(levels[l]["name"], names[l]);
        for (const Row& r : rows) EXPECT_DOUBLE_EQ(levels[l][r.name].get<double>(), r.v[l]) << r.name;
        EXPECT_EQ(levels[l]["gap"], nlohmann::json::array({gaps[l][0], gaps[l][1]}));
        EXPECT_EQ(levels[l]["confirm"].get<bool>(), l == 2);
        // 24 fields are the 21 rows above plus gap, confirm and the name. Only HARD has confirm
        // set.
        EXPECT_EQ(levels[l].size(), 24u);  // 23 parameters and the name
    }
    // The game's difficulty picks the level on every step.
    FightGame g(FightGame::EventSink{}, 1);
    for (double d : {0.0, 1.0, 2.0}) {
        g.difficulty = d;
        EXPECT_EQ(cpu::levelOf(g), static_cast<int>(d));
    }
    // A NaN difficulty falls back to level 1, NORMAL.
    g.difficulty = NAN;
    EXPECT_EQ(cpu::levelOf(g), 1);
}

// ----- building blocks --------------------------------------------------------------------------

TEST(BuildingBlocks, WeightedPicksByWeightIgnoringNegatives) {
    FightGame g(FightGame::EventSink{}, 7);
    struct Case {
        std::vector<double> weights;
        std::vector<double> expectedShare;  // per item, +-0.04
    };
    const std::vector<Case> cases = {
        {{0, -1, 2}, {0, 0, 1}},
        {{1, 0, 1}, {0.5, 0, 0.5}},
        {{3, 1}, {0.75, 0.25}},
        {{0, 0}, {1, 0}},  // nothing to subtract: the first item
    };
    // Each case draws 4000 times from the game's random source and compares each item's share
    // within 0.04.
    for (const Case& c : cases) {
        std::vector<int> counts(c.weights.size());
        const int n = 4000;
        for (int i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(cpu::weighted(g, c.weights))];
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_NEAR(counts[i] / double(n), c.expectedShare[i], 0.04) << "item " << i;
    }
    // An empty weight list gives -1.
    EXPECT_EQ(cpu::weighted(g, {}), -1);
}

cpu::KitMove kitMove(const char* key, double startup, double damage, double reach, double launch = 0,
                     bool down = false) {
    cpu::KitMove k;
    k.entry.key = key;
    k.entry.startup = startup;
    k.entry.damage = damage;
    k.entry.launch = launch;
    k.entry.down = down;
    k.reach = reach;
    // Only two-letter keys starting with d (d1 to d4) are crouching, so "df2" is not.
    k.crouch = std::string_view(key).starts_with("d") && std::string_view(key).size() == 2;
    return k;
}

TEST(BuildingBlocks, BestFittingScoresDamageLaunchAndKnockdown) {
    cpu::Kit kit;
    kit.moves = {
        kitMove("lp", 8, 20, 1.0),          // 16
        kitMove("rp", 10, 26, 1.1),         // 21
        kitMove("f4", 16, 30, 1.5, 0, true),// 47
        kitMove("df2", 14, 24, 0.9, 1),     // 87
        kitMove("special", 6, 200, 3),      // never
        kitMove("d1", 6, 100, 3),           // never: it would start as d/f+1
        kitMove("lk", 10, 26, 1.1),         // ties rp: the first wins
    };
    struct Case {
        double maxStartup, distance;
        const char* expected;  // nullptr: none
    };
    const Case cases[] = {
        {7, 0.5, nullptr}, {8, 0.5, "lp"}, {12, 0.5, "rp"}, {12, 1.12, "rp"}, {12, 1.13, nullptr},
        {15, 0.5, "df2"}, {15, 1.0, "rp"}, {20, 1.0, "f4"}, {20, 0.5, "df2"},
    };
    for (const Case& c : cases) {
        const cpu::KitMove* k = cpu::bestFitting(kit, c.maxStartup, c.distance);
        SCOPED_TRACE(std::to_string(c.maxStartup) + " / " + std::to_string(c.distance));
        if (!c.expected) {
            EXPECT_EQ(k, nullptr);
        } else {
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->key(), c.expected);
        }
    }
}

TEST(BuildingBlocks, SideInputStepsTowardTheAskedSideOfTheAttacker) {
    CpuMatch m(kNormal, kSocrates, kPlato, 3);
    struct Case {
        double cx, cz, ax, az;
    };
    const Case cases[] = {{0.8, 0, -0.8, 0}, {-0.8, 0, 0.8, 0}, {0.3, 0.9, -0.2, -0.4}, {0, -1, 0, 1}};
    for (const Case& c : cases) {
        Fighter& self = m.cpu();
        Fighter& att = m.player();
        self.x = c.cx, self.z = c.cz, att.x = c.ax, att.z = c.az;
        // Each fighter's yaw is set to face the other through atan2 of the x and z differences.
        att.yaw = dm::atan2(self.x - att.x, self.z - att.z);
        self.yaw = dm::atan2(att.x - self.x, att.z - self.z);
        m.g.updateView();
        // (rx, rz) is perpendicular to the attacker's facing. The step's projection on it, times
        // sx, must be positive, so sx picks which side the CPU steps to.
        const double rx = dm::cos(att.yaw), rz = -dm::sin(att.yaw);
        for (double sx : {1.0, -1.0}) {
            const double z = cpu::sideInput(m.g, self, att, sx);
            const PlanarVec step = m.g.movement(self, 0, z);
            EXPECT_GT((step.x * rx + step.z * rz) * sx, 0) << c.cx << "," << c.cz << " side " << sx;
        }
    }
}

TEST(BuildingBlocks, WallBehindNeverCornersOnAnOpenStage) {
    CpuMatch open(kHard, kSocrates, kPlato, 3);
    for (double x : {-9.0, -5.0, 0.0, 5.0, 9.4}) {
        open.cpu().x = x;
        open.player().x = x - 1;
        // On a stage without walls, wallBehind reports 9 at every x tried.
        EXPECT_EQ(cpu::wallBehind(open.g, open.cpu(), open.player()), 9);
    }
    CpuMatch walled(kHard, kSocrates, kPlato, 3, 1.6, "ephesus");
    const WallDef* w = walled.g.walls();
    ASSERT_NE(w, nullptr);
    double edge = 0;  // how far +x reaches inside the walls on the z = 0 line
    while (insideDist(*w, edge + 0.01, 0) > 0) edge += 0.01;
    struct Case {
        double cpuX, rivalX;
        bool cornered;
    };
    const Case cases[] = {
        {edge - 1.5, edge - 2.5, true},   // back to the wall
        {edge - 1.5, edge - 0.5, false},  // the wall is in front
        {0, -1, false},                   // mid-arena
    };
    for (const Case& c : cases) {
        walled.cpu().x = c.cpuX;
        walled.player().x = c.rivalX;
        // Cornered means less than 0.7 of room behind the CPU, away from its rival.
        EXPECT_EQ(cpu::wallBehind(walled.g, walled.cpu(), walled.player()) < 0.7, c.cornered) << c.cpuX;
    }
}

// ----- perception -------------------------------------------------------------------------------

TEST(Perception, SeesTheSnapshotDelayStepsBackOrTheOldest) {
    CpuMatch m(kHard, kSocrates, kPlato, 5, 3.0);
    m.quiet();
    // No snapshot yet: what is there now.
    m.player().x = -1.234;
    // Before any snapshot exists, perceived returns the fighter as it is now.
    EXPECT_EQ(cpu::perceived(m.g, 0, 9).x, -1.234);
    std::vector<double> xs;  // the player's x after each step
    InputRecord walk;
    walk.x = 1;
    for (int i = 0; i < 60; ++i) {
        m.g.step(walk);
        xs.push_back(m.player().x);
        const std::size_t n = xs.size();
        for (double delay : {0.0, 9.0, 15.0, 24.0}) {
            const std::size_t back = static_cast<std::size_t>(delay);
            // A delay within the recorded steps sees the x from that many steps back. Otherwise it
            // sees the oldest of at most 40 entries. Example: after 10 steps, delay 15 sees xs[0];
            // after 50 steps, delay 24 sees xs[25].
            const double want = back < n ? xs[n - 1 - back] : xs[n > 40 ? n - 40 : 0];
            ASSERT_EQ(cpu::perceived(m.g, 0, delay).x, want) << "step " << i << " delay " << delay;
        }
    }
    EXPECT_EQ(m.g.cpu.seen[0].entries.size(), 40u);
    // A ring position out of range (an adopted state) starts the ring over at its first entry.
    for (double bad : {static_cast<double>(NAN), -3.0, 40.0, 1e30}) {
        m.g.cpu.seen[0].next = bad;
        m.g.step(walk);
        EXPECT_EQ(m.g.cpu.seen[0].entries[0].x, m.player().x);
        EXPECT_EQ(cpu::perceived(m.g, 0, 0).x, m.player().x);
        EXPECT_EQ(m.g.cpu.seen[0].next, 1);
    }
    // A sandbox keeps no snapshots.
    FightGame sandbox(FightGame::EventSink{}, 1);
    sandbox.sandbox = true;
    sandbox.cinematics = false;
    sandbox.start("training");
    sandbox.step();
    EXPECT_TRUE(sandbox.cpu.seen[0].entries.empty());
}

// The first answer to an attack comes exactly delay + 1 steps after the step it began.
TEST(Perception, FirstAnswerComesDelayPlusOneStepsAfterTheAttackBegan) {
    const double attacker = kAristotle;
    for (int level : {kEasy, kNormal, kHard}) {
        SCOPED_TRACE(level);
        const int delay = static_cast<int>(cpu::AIP[level].delay);
        int answeredCount = 0;
        for (std::uint32_t seed = 1; seed <= 16; ++seed) {
            CpuMatch m(level, attacker, kPlato, seed);
            const cpu::KitMove* probe = slowMove(attacker);
            ASSERT_NE(probe, nullptr);
            // Placed 0.4 beyond the probe's reach, so that distance alone does not start a
            // reaction.
            m.place(moveReach(attacker, probe->key()) + 0.4);
            m.quiet();
            // A full perception list first: with fewer snapshots the oldest would be seen.
            for (int s = 0; s < 45; ++s) m.g.step();
            m.place(moveReach(attacker, probe->key()) + 0.4);
            m.cpu().invuln = 200;  // the blow must not land before the slowest level sees it
            // The player presses the probe, and the CPU must not have answered on that same step.
            m.g.step(cpu::press(*probe));
            ASSERT_TRUE(m.player().attack) << probe->key();
            ASSERT_FALSE(answered(m.cpu()));
            for (int s = 1; s <= delay + 1; ++s) {
                m.g.step();
                if (answered(m.cpu())) {
                    // The first answer must come exactly on step delay + 1, for example on step 16
                    // for Normal's delay of 15. An answer on any earlier step fails.
                    EXPECT_EQ(s, delay + 1) << "seed " << seed;
                    ++answeredCount;
                    break;
                }
            }
        }
        // Answering is random, so only more than 4 of the 16 seeds need to answer within the
        // window.
        EXPECT_GT(answeredCount, 4);
    }
}

// ----- guard stun, throw break, strings ---------------------------------------------------------

struct UnsafeMove {
    double character = -1;
    std::string key;
    double block = 0;
};

// A standing mid or high of some character that is -10 or worse on block.
UnsafeMove unsafeMove() {
    // Scans the whole roster for the first standing mid or high that is untagged, -10 or worse on
    // block and barely travels. Character -1 means none was found.
    for (double c = 0; c < kRosterSize; ++c) {
        for (const cpu::KitMove& k : cpu::kitOf(c).moves) {
            const FrameEntry& e = k.entry;
            if (!cpu::choosable(k) || k.crouch || e.key == "special" || e.key == "rise") continue;
            if (e.level != "mid" && e.level != "high") continue;
            if (e.block && e.blockTag.empty() && e.block.value <= -10 && e.advance < 0.5)
                return {c, e.key, e.block.value};
        }
    }
    return {};
}

TEST(GuardStun, HardPunishesAnUnsafeBlockedMoveWhenThreeStepsRemainEasyNever) {
    const UnsafeMove u = unsafeMove();
    ASSERT_GE(u.character, 0);
    for (int level : {kHard, kEasy}) {
        SCOPED_TRACE(level);
        int punished = 0, blocks = 0;
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            CpuMatch m(level, u.character, kSocrates, seed, 0.7);
            InputRecord guard;
            guard.guard = true;
            // The CPU is held in guard for the whole run, so it blocks the player's move.
            m.mind().hold.set(CpuPlan{guard, 1e9});
            m.g.step(pressed(u.key));
            bool blocked = false, pressedPunish = false;
            double hpBefore = 0;
            // The distance is taken on the first guard step, where the punish is chosen, and kept
            // from then on.
            double dAtBlock = -1;  // the punish is chosen on the first guard step
            for (int s = 0; s < 90; ++s) {
                const bool guarding = m.cpu().state == "guard";
                const double remaining = m.cpu().duration - m.cpu().stateTime;
                const std::size_t buttons = m.cpu().buttonHistory.size();
                if (guarding && dAtBlock < 0)
                    dAtBlock = std::hypot(m.cpu().x - m.player().x, m.cpu().z - m.player().z);
                const double d = dAtBlock;
                hpBefore = m.player().hp;
                m.g.step();
                blocked = blocked || m.cpu().state == "guard";
                // A new button while the CPU was guarding is the punish. It must be pressed with
                // exactly three frames of stun left.
                if (m.cpu().buttonHistory.size() > buttons && guarding) {
                    EXPECT_EQ(remaining, 3);
                    pressedPunish = true;
                    // The expected punisher is the kit's best fit for the move's block
                    // disadvantage as startup limit, at the recorded distance plus 0.05.
                    const cpu::KitMove* best = cpu::bestFitting(cpu::kitOf(kSocrates), -u.block, d + 0.05);
                    ASSERT_NE(best, nullptr) << u.character << " " << u.key << " " << u.block << " d " << d
                                             << " started " << m.cpu().atkKey;
                    EXPECT_EQ(m.cpu().atkKey, best->key());
                    EXPECT_LE(best->entry.startup, -u.block);
                    for (int k = 0; k < 40 && m.player().hp == hpBefore; ++k) m.g.step();
                    EXPECT_LT(m.player().hp, hpBefore) << "the punish lands";
                    break;
                }
            }
            blocks += blocked;
            punished += pressedPunish;
        }
        // More than 8 of 12 seeds must block. Easy must never punish, and Hard must punish in more
        // than half of the blocking seeds.
        EXPECT_GT(blocks, 8);
        if (level == kEasy) EXPECT_EQ(punished, 0);
        else EXPECT_GT(punished, blocks / 2);
    }
}

TEST(ThrowBreak, PressedAtTheLevelsReactionThroughTheCommandPath) {
    for (int level : {kEasy, kNormal, kHard}) {
        SCOPED_TRACE(level);
        // Examples: Easy delay 24 gives floor(16.8 + 0.5) = 17, Normal 15 gives 11 and Hard 9
        // gives 6, with a floor of 3.
        const double wait = std::max(3.0, std::floor(0.7 * cpu::AIP[level].delay + 0.5));
        int breaks = 0;
        // Easy's low break rate needs many more seeds before at least one break occurs.
        for (std::uint32_t seed = 1; seed <= (level == kEasy ? 150u : 20u); ++seed) {
            CpuMatch m(level, kSocrates, kPlato, seed, 0.7);
            m.quiet();
            m.g.step(pressed("throw"));
            double firstWindowFrame = -1;
            for (int s = 0; s < 40; ++s) {
                const bool windowBefore = m.cpu().throwWindow.present;
                const double techs = m.g.stats.throwTechs;
                m.g.step();
                // The first frame reached after a step that began with the throw window open. The
                // tech must come exactly `wait` frames after it.
                if (windowBefore && firstWindowFrame < 0) firstWindowFrame = m.g.frame;
                if (m.g.stats.throwTechs > techs) {
                    ASSERT_GE(firstWindowFrame, 0);
                    EXPECT_EQ(m.g.frame - firstWindowFrame, wait) << "seed " << seed;
                    ++breaks;
                    break;
                }
            }
            ASSERT_GE(firstWindowFrame, 0) << "the throw connects";
        }
        EXPECT_GT(breaks, 0);
    }
}

TEST(Strings, HardContinuesOnlyWhenTheFirstHitLandedNormalAlsoOnBlock) {
    struct Case {
        int level;
        bool playerGuards;
        bool mayContinue;
    };
    const Case cases[] = {{kHard, true, false}, {kHard, false, true}, {kNormal, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.playerGuards ? " guarded" : " hit"));
        int continued = 0, connected = 0;
        for (std::uint32_t seed = 1; seed <= 24; ++seed) {
            CpuMatch m(c.level, kSocrates, kPlato, seed, 0.8);
            m.quiet();
            InputRecord p1;
            p1.guard = c.playerGuards;
            m.g.step(p1);
            // The CPU's lp is started directly, bypassing its own decision, while the quieted mind
            // handles only the follow-up.
            ASSERT_TRUE(m.g.beginAttack(m.cpu(), "lp"));
            for (int s = 0; s < 40 && m.cpu().attack; ++s) {
                const double depth = m.cpu().stringDepth;
                const bool hitBefore = m.cpu().attackHit;
                const std::string playerState = m.player().state;
                m.g.step(p1);
                // A connection is counted on the step where attackHit turns true.
                if (m.cpu().attackHit) connected += !hitBefore;
                if (m.cpu().stringDepth > depth) {
                    ++continued;
                    // On Hard a continuation is allowed only if the player was stunned or down
                    // before that step.
                    if (c.level == kHard) EXPECT_TRUE(playerState == "stun" || playerState == "down");
                    break;
                }
            }
        }
        EXPECT_GT(connected, 20);
        if (c.mayContinue) EXPECT_GT(continued, 2);
        else EXPECT_EQ(continued, 0);
    }
}

TEST(WhiffPunish, HardAnswersAWhiffedSlowRecoveryEasyRarely) {
    // Socrates' d/f+2 (25 frames of recovery), thrown from beyond its reach and beyond the
    // distance at which the CPU would guard it.
    struct Result {
        int started = 0, landed = 0;
    };
    auto run = [](int level) {
        Result r;
        for (std::uint32_t seed = 1; seed <= 16; ++seed) {
            CpuMatch m(level, kSocrates, kPlato, seed, 3.0);
            m.quiet();
            // Warm-up steps fill the perception ring before the whiff.
            for (int s = 0; s < 45; ++s) m.g.step();
            // 0.6 beyond df2's reach, so the move whiffs.
            m.place(moveReach(kSocrates, "df2") + 0.6);
            m.g.step(pressed("df2"));
            EXPECT_TRUE(m.player().attack && m.player().attack->key == "df2");
            const double id = m.cpu().atkId;
            while (m.player().attack) {
                m.g.step();
                // A changed atkId means the CPU started an attack while df2 was still running. It
                // counts as landed if the player's hp drops below 1000 within 30 steps.
                if (m.cpu().atkId != id) {
                    ++r.started;
                    for (int k = 0; k < 30 && m.player().hp == 1000; ++k) m.g.step();
                    r.landed += m.player().hp < 1000;
                    break;
                }
            }
        }
        return r;
    };
    const Result hard = run(kHard), easy = run(kEasy);
    EXPECT_GE(hard.started, 8);
    EXPECT_GE(hard.landed, hard.started / 2);
    EXPECT_LE(easy.started, 3);
}

// ----- learning ---------------------------------------------------------------------------------

TEST(Learning, CountsHabitsWithDecayAndKeepsTheLastTenKeys) {
    CpuMatch m(kNormal, kSocrates, kPlato, 9);
    Fighter& p = m.player();
    Fighter& c = m.cpu();
    const CpuLearned& L = m.mind().L;
    struct Step {
        std::function<void()> event;
        double standBlock, lowBlock, stepped, mash, mashChance, techs;
    };
    // Every counted event adds to its field and then multiplies every habit count by k. Example: a
    // standing block gives standBlock 1·k; a crouching block then gives standBlock k², lowBlock k
    // and mashChance (1·k + 1)·k.
    const double k = kLearnDecay;
    const std::vector<Step> steps = {
        {[&] { p.crouch = false; cpuLearn(m.g, LearnEvent::Blocked, c, p, nullptr); }, k, 0, 0, 0, k, 0},
        {[&] { p.crouch = true; cpuLearn(m.g, LearnEvent::Blocked, c, p, nullptr); }, k * k, k, 0, 0, (k + 1) * k, 0},
        {[&] { c.atkId = 77; cpuLearn(m.g, LearnEvent::Stepped, c, p, nullptr); }, k * k * k, k * k, k, 0, (k + 1) * k * k, 0},
        // The same attack missing again on a later step counts once.
        {[&] { cpuLearn(m.g, LearnEvent::Stepped, c, p, nullptr); }, k * k * k, k * k, k, 0, (k + 1) * k * k, 0},
        {[&] { m.g.techRoll(p, 1); }, k * k * k * k, k * k * k, k * k, 0, (k + 1) * k * k * k, k},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].event();
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(L.standBlock, steps[i].standBlock);
        EXPECT_DOUBLE_EQ(L.lowBlock, steps[i].lowBlock);
        EXPECT_DOUBLE_EQ(L.stepped, steps[i].stepped);
        EXPECT_DOUBLE_EQ(L.mashChance, steps[i].mashChance);
        EXPECT_DOUBLE_EQ(L.techs, steps[i].techs);
    }
    EXPECT_EQ(m.mind().lastOwnBlocked, m.g.frame);

    // A move started within 12 frames after the guard stun the CPU caused is mashing; a later
    // one is not. Both join the list of keys.
    m.mind().rivalGuardEnd = m.g.frame;
    m.mind().mashOpen = true;
    // 12 frames after the guard end is still within kMashFrames, so mash becomes 1·k. At 13 frames
    // it is not counted, but the decay still gives k².
    m.g.frame += 12;
    p.atkKey = "lp";
    cpuLearn(m.g, LearnEvent::Attack, p, c, nullptr);
    EXPECT_DOUBLE_EQ(L.mash, k);
    m.mind().rivalGuardEnd = m.g.frame;
    m.mind().mashOpen = true;
    m.g.frame += 13;
    cpuLearn(m.g, LearnEvent::Attack, p, c, nullptr);
    EXPECT_DOUBLE_EQ(L.mash, k * k);

    // With the two earlier "lp" attacks, 14 keys are pushed. The last ten are keys[2] to keys[11].
    const char* keys[] = {"lp", "rp", "lk", "rk", "df1", "df2", "f2", "f3", "f4", "bothK", "d3", "d4"};
    for (const char* key : keys) {
        p.atkKey = key;
        cpuLearn(m.g, LearnEvent::Attack, p, c, nullptr);
    }
    ASSERT_EQ(L.moves.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(L.moves[i].key, keys[i + 2]);

    // A low of the CPU that hits a standing player lowers standBlock, never below 0.
    m.mind().L.standBlock = 0.3;
    Move low;
    low.key = "lk";
    low.level = "low";
    c.attack.set(low);
    // With fd reset, the Hit event reads the low from c.attack. 0.3 minus 0.5 is clamped to 0, and
    // decay keeps it 0.
    m.g.fd.reset();
    p.crouch = false;
    cpuLearn(m.g, LearnEvent::Hit, c, p, nullptr);
    EXPECT_DOUBLE_EQ(L.standBlock, 0);

    // Nothing is learned when no CPU plays.
    CpuMatch local(kNormal, kSocrates, kPlato, 9, 1.6, "aegean", "local");
    cpuLearn(local.g, LearnEvent::Blocked, local.cpu(), local.player(), nullptr);
    EXPECT_EQ(local.g.cpu.minds[1].L.standBlock, 0);
}

TEST(Learning, DucksARepeatedSlowHighMoreOftenOnNormalAndHard) {
    // A slow high of some character (by its move record, which the perception reads).
    double attacker = -1;
    std::string key;
    // The outer loop stops once attacker is set, since the break leaves only the inner loop.
    for (double c = 0; c < kRosterSize && attacker < 0; ++c)
        for (const NamedMove& r : moveRecords(c))
            if (isNormalKey(r.id) && r.move.level == "high" && r.move.start >= 12) {
                attacker = c;
                key = r.id;
                break;
            }
    for (int level : {kEasy, kNormal, kHard}) {
        SCOPED_TRACE(level);
        CpuMatch m(level, attacker, kPlato, 4, 1.2);
        m.quiet();
        ASSERT_TRUE(m.g.beginAttack(m.player(), key));
        // The ring is cleared and refilled now, so the CPU perceives the started attack without
        // any delay.
        m.g.cpu.seen[0].entries.clear();
        cpu::recordPerception(m.g);
        const CpuMind start = m.mind();
        int ducks[2] = {0, 0};
        const int trials = 3000;
        for (int expected = 0; expected < 2; ++expected) {
            for (int t = 0; t < trials; ++t) {
                // Each trial decides from a fresh copy of the mind, with the random state seeded
                // by trial number. Both runs therefore see the same draws and differ only in the
                // learned keys.
                CpuMind mind = start;
                if (expected)
                    for (const char* k : {"lp", key.c_str(), "rp", key.c_str(), "lk", key.c_str()})
                        mind.L.moves.push_back(CpuMoveKey{k});
                m.g.random.setState(1000u + static_cast<std::uint32_t>(t));
                const InputRecord in = cpu::decide(m.g, m.cpu(), m.player(), mind, level);
                // A duck is a downward input without guard.
                ducks[expected] += in.y < 0 && !in.guard;
            }
        }
        const double duck = cpu::AIP[level].duck;
        EXPECT_NEAR(ducks[0] / double(trials), duck, 0.03);
        if (level == kEasy) EXPECT_EQ(ducks[1], 0);
        else EXPECT_NEAR(ducks[1] / double(ducks[0]), 1.6, 0.15);
    }
}

TEST(Learning, WhatWasLearnedSurvivesARoundButNotAMatch) {
    CpuMatch m(kHard, kSocrates, kPlato, 2);
    m.mind().L.standBlock = 5;
    m.mind().L.moves.push_back(CpuMoveKey{"lp"});
    m.mind().nextAct = 400;
    m.mind().hold.set(CpuPlan{InputRecord{}, 500});
    m.g.step();
    ASSERT_FALSE(m.g.cpu.seen[0].entries.empty());
    // A new round clears nextAct, the held plan and the perception ring but keeps what was
    // learned; start() of a new match clears the learned counts and keys.
    m.g.round = 2;
    m.g.newRound();
    EXPECT_EQ(m.mind().L.standBlock, 5);
    EXPECT_EQ(m.mind().L.moves.size(), 1u);
    EXPECT_EQ(m.mind().nextAct, 0);
    EXPECT_FALSE(m.mind().hold);
    EXPECT_TRUE(m.g.cpu.seen[0].entries.empty());
    m.g.start("cpu", MatchSelection{{{kSocrates, 0}, {kPlato, 1}}});
    EXPECT_EQ(m.mind().L.standBlock, 0);
    EXPECT_TRUE(m.mind().L.moves.empty());
}

// ----- one input path ---------------------------------------------------------------------------

TEST(InputPath, MarkedRecordsGetNoDirectionLeniency) {
    for (bool mark : {false, true}) {
        CpuMatch m(kNormal, kSocrates, kPlato, 1, 1.6, "aegean", "local");
        Fighter& f = m.player();
        InputRecord fwd;
        fwd.x = f.facing;
        fwd.ai = mark;
        // Forward, then neutral, then rp: an unmarked record reads this as f2, while a record
        // marked ai stays rp.
        m.g.step(fwd);
        InputRecord neutral;
        neutral.ai = mark;
        m.g.step(neutral);
        InputRecord rp = pressed("rp");
        rp.ai = mark;
        m.g.step(rp);
        ASSERT_TRUE(f.attack);
        EXPECT_EQ(f.attack->key, mark ? "rp" : "f2");
    }
}

TEST(InputPath, EveryChosenMoveStartsAsThatMove) {
    for (double c : {0.0, 5.0, 8.0, 11.0}) {
        const cpu::Kit& kit = cpu::kitOf(c);
        ASSERT_FALSE(kit.moves.empty());
        for (const cpu::KitMove& k : kit.moves) {
            CpuMatch m(kNormal, c, kPlato, 1, 1.6, "aegean", "local");
            InputRecord in = cpu::press(k);
            in.ai = true;
            m.g.step(in);
            Fighter& f = m.player();
            // A special that didn't start is retried once with a full meter.
            if (!f.attack && k.key() == "special") {
                // Some specials need meter; the CPU presses them only with a full one.
                m.player().meter = 100;
                m.g.step(in);
            }
            ASSERT_TRUE(f.attack) << c << " " << k.key();
            // d1 and d2 would start as d/f+1 and d/f+2: the CPU never chooses them.
            if (cpu::choosable(k)) EXPECT_EQ(f.atkKey, k.key()) << c;
            else EXPECT_EQ(f.atkKey, k.key() == "d1" ? "df1" : "df2") << c;
            EXPECT_FALSE(f.buttonHistory.empty());
        }
    }
}

// A whole match against the CPU: its moves go through the command path (button history) and
// every record it makes carries the mark; a copied state continues identically.
TEST(InputPath, CpuMatchPlaysThroughCommandsAndCopiesContinueIdentically) {
    for (int level : {kEasy, kHard}) {
        SCOPED_TRACE(level);
        CpuMatch m(level, kSocrates, kAristotle, 21, 2.0, "ephesus");
        // Player inputs come from a separately seeded Mulberry32, so both games in the copy check
        // receive the same sequence.
        Mulberry32 script(5);
        auto playerInput = [&] {
            InputRecord in;
            const double r = script();
            // 40% forward, 15% back, otherwise neutral. About 8% of steps also press one of action
            // codes 0 to 3.
            in.x = r < 0.4 ? m.player().facing : (r < 0.55 ? -m.player().facing : 0);
            if (script() < 0.08) in.actions.push_back(static_cast<double>(static_cast<int>(script() * 4)));
            return in;
        };
        double cpuMoves = 0, marked = 0, steps = 0;
        // The loop stops when the match phase is reached or after 1500 steps.
        for (int s = 0; s < 1500 && m.g.phase != "match"; ++s) {
            const double id = m.cpu().atkId;
            m.g.step(playerInput());
            cpuMoves += m.cpu().atkId != id;
            if (m.g.phase == "fight" && !m.g.paused) {
                ++steps;
                marked += m.cpu().input.ai;
            }
        }
        EXPECT_GT(cpuMoves, 5);
        EXPECT_FALSE(m.cpu().buttonHistory.empty());
        EXPECT_GT(marked, steps * 0.95);  // the signature openers are the only unmarked records

        FightGame copy(FightGame::EventSink{}, 99);
        // The copy starts with another seed. It adopts the saved state and then takes the
        // original's random source, so its checksum must match at once and its full saved state
        // after 900 identical steps.
        adoptState(copy, saveState(m.g));
        copy.random = m.g.random;
        ASSERT_EQ(stateChecksum(copy), stateChecksum(m.g));
        for (int s = 0; s < 900; ++s) {
            const InputRecord in = playerInput();
            m.g.step(in);
            copy.step(in);
        }
        EXPECT_EQ(stateChecksum(copy), stateChecksum(m.g));
        EXPECT_EQ(saveState(copy), saveState(m.g));
    }
}

TEST(Automation, MindAndPerceivedAreNullWithoutACpu) {
    CpuMatch local(kNormal, kSocrates, kPlato, 1, 1.6, "aegean", "local");
    // Without a CPU, both dumps are the JSON literal null.
    EXPECT_EQ(cpuMindJson(local.g), "null");
    EXPECT_EQ(cpuPerceivedJson(local.g), "null");
    CpuMatch m(kHard, kSocrates, kPlato, 1);
    m.mind().L.moves.push_back(CpuMoveKey{"f4"});
    m.g.step();
    const nlohmann::json mind = nlohmann::json::parse(cpuMindJson(m.g));
    EXPECT_EQ(mind["L"]["moves"], nlohmann::json::array({"f4"}));
    for (const char* field : {"hold", "move", "nextAct", "defId", "whiffId", "aaAt", "tb", "wakeDone",
                              "wake", "blocked", "own", "strDone", "guardLow", "lastOwnBlocked"})
        EXPECT_TRUE(mind.contains(field)) << field;
    const nlohmann::json seen = nlohmann::json::parse(cpuPerceivedJson(m.g));
    // After one step, the perceived dump's x is the first ring entry.
    EXPECT_EQ(seen["x"].get<double>(), m.g.cpu.seen[0].entries[0].x);
    const nlohmann::json kit = nlohmann::json::parse(cpuKitJson(kSocrates));
    ASSERT_FALSE(kit.empty());
    for (const auto& k : kit) {
        // Every kit key must exist in the frame table, none may be a signature move, and each
        // reported reach must equal effectiveReach of the entry.
        const FrameEntry* e = frameTable(kSocrates).find(k["key"].get<std::string>());
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->sig);
        EXPECT_DOUBLE_EQ(k["reach"].get<double>(), cpu::effectiveReach(*e));
    }
}

}  // namespace
}  // namespace zorv
