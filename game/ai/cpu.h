#pragma once
// The CPU opponent: three levels that differ in what they know and do, a kit of measured moves
// per character, a perception that lags by the level's reaction delay, and a decision made
// once per step from the game's state and its random source alone. Its records go through the
// same command interpretation as a player's.
//
//   InputRecord in = cpu::decide(game, self, rival, game.cpu.minds[1], cpu::levelOf(game));
//
// Headless engine code, part of the simulation library.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/cpu_state.h"
#include "ai/frame_table.h"
#include "sim/input.h"

namespace zorv {

class FightGame;
struct Fighter;

namespace cpu {

// One level's parameters (see AIP). `gapBase` + a random whole number below `gapRange` steps
// lie between free decisions.
struct Level {
    double delay, block, lowBlock, duck, step, knowTrack, punish, punishMin, whiff, antiAir;
    double adapt, tech, gapBase, gapRange, string;
    bool confirm;
    double breakThrow, idle, throwRate, guardUp, oki, special, wall, dash;
};

// EASY, NORMAL, HARD.
extern const std::array<Level, 3> AIP;
inline constexpr std::array<const char*, 3> LEVEL_NAMES = {"EASY", "NORMAL", "HARD"};

// The level index the game's `difficulty` selects (0..2; NORMAL for a value that is no number).
int levelOf(const FightGame& game);

// One move the CPU may use: its frame-table entry, the reach it plans with and whether it is
// made crouching.
struct KitMove {
    FrameEntry entry;
    double reach = 0;
    bool crouch = false;
    const std::string& key() const { return entry.key; }
};

struct Kit {
    std::vector<KitMove> moves;  // frame-table order
    // Longest effective reach among the moves the CPU chooses from (0 when none).
    double longest = 0;
    const KitMove* find(std::string_view key) const;
};

// Effective reach of a table entry: reach (1 if none) + min(0.6, 0.14 x advance) + 0.08 for
// kicks or 0.02 otherwise.
double effectiveReach(const FrameEntry& e);
// The kit of a character, built from its frame table on first use and kept for the process's
// life (an empty kit, not kept, while the table cannot be had).
const Kit& kitOf(double character);
// Whether the CPU ever chooses this kit move. d1 and d2 are left out: the command
// interpretation turns a crouching 1 or 2 into d/f+1 or d/f+2, so pressing them would plan
// with one move's frame data and perform another.
bool choosable(const KitMove& m);

// ---------------------------------------------------------------------------------------------
// Building blocks (exposed for tests)

// A kit move as a record: crouching moves as y = -1 with the standing button, others as the
// move key itself.
InputRecord press(const KitMove& m);
// Weights below 0 count as 0; r = random x sum; subtract weights in order until r <= 0. The
// index of that item (the last one when rounding leaves none); -1 for an empty list.
int weighted(FightGame& game, std::span<const double> weights);
// Among the choosable kit moves with startup <= maxStartup, reach >= distance - 0.02 and key
// not `special`: the highest damage + 70 for a launcher + 25 for a knockdown on hit
// - 0.5 x startup; the first wins ties. Null when none fits.
const KitMove* bestFitting(const Kit& kit, double maxStartup, double distance);
// The z input (+1 or -1) that moves `self` toward the attacker's local +x side (sx = +1) or
// its -x side (sx = -1): the side of the right vector (cos yaw, -sin yaw).
double sideInput(const FightGame& game, const Fighter& self, const Fighter& attacker, double sx);
// Distance from the point 1.2 m behind `self` (away from `rival`) to the arena's walls; 9 when
// the arena has none.
double wallBehind(const FightGame& game, const Fighter& self, const Fighter& rival);

// ---------------------------------------------------------------------------------------------
// Perception

// A fighter's snapshot as it stands now.
Perceived snapshotOf(const Fighter& f);
// Appends both fighters' snapshots (after a fight-phase step of a game that is not a sandbox)
// and runs the CPU's every-step learning check.
void recordPerception(FightGame& game);
// What is perceived of fighter `index` with a reaction delay of `delay` steps: the snapshot
// `delay` entries back from the newest, the oldest kept when there are fewer, a fresh one when
// there are none.
Perceived perceived(const FightGame& game, int index, double delay);

// ---------------------------------------------------------------------------------------------
// Decision and lifecycle

// The CPU's input record for `self` against `rival` on this step, from the given mind and
// level. Records carry the CPU mark, except the three signature openers.
InputRecord decide(FightGame& game, Fighter& self, Fighter& rival, CpuMind& mind, int level);

// A new match: every mind and perception list cleared, both kits prepared (outside sandboxes).
void resetMatch(FightGame& game);
// A new round: the learned `L` stays, the rest of the minds and the perception lists go.
void resetRound(FightGame& game);
// The mind of fighter `index` cleared except what it learned.
void resetMindKeepingLearned(CpuMind& mind);

}  // namespace cpu
}  // namespace zorv
