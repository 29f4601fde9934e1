#pragma once
// Keeping two drawn bodies apart: each visual carries an (x, z) offset that its pose is drawn
// with, grown while the torsos come closer than 0.35 m and relaxed once they part. Drawing
// only: the simulation's positions never change. GL-free.
#include "fighter/pose.h"

namespace zorv::fighter {

// Closest distance between the segments [p0, p1] and [q0, q1].
double segmentDistance(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1);

// The smallest distance between the torsos (segments 0-2) of two drawn poses, and between
// either torso and the other's head plus 0.04; infinity while either has no joints.
double torsoGap(const FighterPose& a, const FighterPose& b);

struct SeparationStep {
    bool active = false;         // a fight frame with an opponent and no grapple
    double gap = 0;              // torsoGap of last frame's poses (infinity: unknown)
    Vec3 away{};                 // from the opponent towards this fighter, on the floor
    bool opponentLying = false;  // a lying opponent does not take his half
};

// One drawn frame's change of the offset.
void updateSeparation(Vec3& offset, const SeparationStep& step);

}  // namespace zorv::fighter
