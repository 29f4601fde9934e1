#pragma once
// The fighters' hands, built once at load in a canonical hand frame (+Y from the wrist to the
// knuckles, +Z the palm side) and placed on the rest skeleton: a closed fist and an open hand
// for each side, skinned to the hand and, at the wrist plug, to the forearm. GL-free.
#include "render/math/builder.h"

namespace zorv::fighter {

// One hand in its canonical frame: side +1 is the left hand (thumb on -X), -1 the right.
Builder anatomicalHand(int side, bool open);

// Both fists, or both open hands, scaled, weighted and placed in rest space.
MeshData createFists();
MeshData createOpenHands();

}  // namespace zorv::fighter
