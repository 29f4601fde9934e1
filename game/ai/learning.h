#pragma once
// Where the CPU opponent learns the player's habits. The fight step calls it in every game that
// is not a measurement sandbox, as deterministic engine code, so that native and WebAssembly
// runs of the same match stay identical.
#include "ai/frame_watch.h"

namespace zorv {

class FightGame;
struct Fighter;

enum class LearnEvent {
    Attack,    // f started a move
    Hit,       // f's strike on o landed
    Blocked,   // f's strike on o was blocked
    Measured,  // a measurement finished (`measurement` is set): f attacked, o defended
    Stepped,   // o sidestepped f's strike (it missed a side the move does not cover)
    Tech,      // o tech-rolled; f is its rival
};

// The CPU opponent's learning operation. It writes only the CPU's memory in the game's state:
// what it learns of the player (fighter I) while the CPU plays fighter II, and in any game the
// record of the rival move a fighter just blocked (for its punish and turn-taking rules).
void cpuLearn(FightGame& game, LearnEvent event, Fighter& f, Fighter& o,
              const FrameMeasurement* measurement);

// Multiplier applied to every learned number after each learning event.
inline constexpr double kLearnDecay = 0.995;

}  // namespace zorv
