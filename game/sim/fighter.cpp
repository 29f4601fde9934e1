/*
 * Builds a fighter placed and turned for the start of a round, and empties a fighter's grapple
 * fields.
 */
#include "sim/fighter.h"

#include "sim/geometry.h"

namespace zorv {

Fighter newFighter(int index, double character, double palette) {
    Fighter f;
    // side is +1 for index 0 and -1 for any other index.
    const double side = index == 0 ? 1.0 : -1.0;
    f.index = index;
    f.character = character;
    f.palette = palette;
    f.x = -1.75 * side;
    f.yaw = side * kPi / 2;
    f.attackYaw = f.yaw;
    f.facing = side;
    return f;
}

void clearGrappleFields(Fighter& f) {
    f.grappleRole.clear();
    f.grappleFrame = 0;
    f.grappleStyle.clear();
    f.grappleDrive = 0;
    f.grappleBrace = 0;
    f.grappleImpact = 0;
}

}  // namespace zorv
