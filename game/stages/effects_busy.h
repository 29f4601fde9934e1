#pragma once
// The busiest frame the effects meet, for the benchmarks (native and WebAssembly): both
// fighters attacking with contact and fire trails, a water sphere running, a hit, a block and
// a landing every few frames, the surface kicked every frame so its 420 particles stay full.
#include <memory>

#include "sim/fight_game.h"
#include "stages/effects.h"

namespace zorv::fx {

class BusyScene {
public:
    BusyScene();
    // One drawn frame (1/60 s): feeds this frame's events and updates. Returns the records drawn.
    std::size_t frame();
    Effects fx;
    FightGame game;
    int index = 0;

private:
    Move punch_, kick_, sphere_;
};

}  // namespace zorv::fx
