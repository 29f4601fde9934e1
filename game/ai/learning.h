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
};

// The CPU opponent's learning operation. It reads the game and may write only the CPU's own
// memory; until the CPU opponent keeps a memory it learns nothing.
void cpuLearn(FightGame& game, LearnEvent event, Fighter& f, Fighter& o,
              const FrameMeasurement* measurement);

}  // namespace zorv
