#pragma once
// The page's effects: the one `Effects` of the displayed game, fed by the game's events while
// the step raises them, updated once per drawn frame and drawn into the renderer's dynamic
// list after the fighters. Spark boxes and orbs are batched: every record of one mesh, blend
// mode and glow goes into one vertex buffer written in place, its colour and opacity in a
// palette texel, so a frame costs a few draws per mesh and blend mode, not one per particle.
#include "stages/effects.h"

namespace zorv::fx {

Effects& pageEffects();

struct PageDrawStats {
    int drawCalls = 0;  // objects the effects added to the renderer's list this frame
    int batched = 0;    // records drawn through the batches
    int records = 0;
};

// One drawn frame: in menus the effects' objects are only taken away (and the trails and
// surface particles emptied by the update's menu rule); elsewhere the update runs with `dt`
// (0 while paused) and its records are drawn.
const PageDrawStats& drawPageEffects(double dt, double time, bool menu);
const PageDrawStats& lastPageEffectsStats();

}  // namespace zorv::fx
