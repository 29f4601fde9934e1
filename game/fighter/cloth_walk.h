// A fixed scene for comparing two ways of solving the skirt: two fighters walking to and fro,
// posed and dressed every drawn frame. The paired and the one-by-one constraint solve must agree
// bit for bit in every build.
#pragma once

#include <array>
#include <string>

#include "fighter/pose.h"
#include "fighter/tunic_cloth.h"

namespace zorv::fighter {

/** Two fighters walking to and fro, each posed and dressed on every drawn frame. */
struct ClothWalk {
    std::array<Fighter, 2> fighters;
    std::array<FighterPose, 2> rig;
    std::array<TunicCloth, 2> cloth;
    double time = 0;

    ClothWalk();
    /** One drawn frame (1/60 s) at cloth `quality`. */
    void frame(int quality);
};

/** Runs the scene for `frames` drawn frames at cloth `quality` (constraints solved in pairs or
 *  one by one) and returns a 64-bit FNV-1a fingerprint (16 hex digits) of every skirt particle
 *  position after every frame. */
std::string clothWalkFingerprint(int quality, int frames, bool pairedSolve);

}  // namespace zorv::fighter
