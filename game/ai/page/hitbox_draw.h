#pragma once
// Draws the training hitbox display into the page renderer's per-frame list.
#include <vector>

#include "ai/hitbox_overlay.h"

namespace zorv::ai {

// Replaces last frame's hitbox objects with this frame's pieces of the displayed game (none
// when `on` is false, outside a training match's fight phase, or without a renderer). Returns
// the pieces drawn.
const std::vector<OverlayPiece>& drawHitboxes(bool on);

}  // namespace zorv::ai
