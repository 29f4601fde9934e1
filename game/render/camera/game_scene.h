#pragma once
// Reading the displayed game for the director: the scene record of a frame, and the reactions'
// view of a `hit` or `wallSplat` event with what the game's records add to it.
#include <optional>
#include <string>

#include "render/camera/director.h"

namespace zorv {
class FightGame;
}

namespace zorv::camera {

// The director's view of `game`; the menu phase when there is no game.
SceneInput sceneOf(const FightGame* game);

// The fields of a game event the reactions read; `has*` tell which were present.
struct EventFields {
    std::string type;
    double x = 0, y = 0, z = 0;
    bool hasX = false, hasY = false;
    bool contact = false;
    double fighter = 0, attacker = 1;
    double rank = 2;
    bool hasRank = false;
    bool counter = false, down = false;
    std::string kind, anim;  // empty when the event does not carry them
    double dx = 0, dz = 0;
    bool hasDirection = false;
};

// A `hit` as the reactions see it. The blow's type, animation and launch come from the event
// when it carries them, else from the attacker's running move; the direction from the event,
// else from the two fighters' positions.
HitInfo hitOf(const EventFields& e, const FightGame& game);

// Where a `wallSplat` pushes the camera in: the splat's point (1.2 m up when no height is
// given), or the splatted fighter's chest.
Vec3 splatPointOf(const EventFields& e, const FightGame& game);

}  // namespace zorv::camera
