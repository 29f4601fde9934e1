/*
 * Adapts the simulation to the camera director. sceneOf copies the displayed game's phase, timing,
 * yaws and per-fighter state into a SceneInput. hitOf and splatPointOf turn an event's fields into
 * a hit description and an impact point, falling back to fighter positions when the event lacks
 * them.
 */
#include "render/camera/game_scene.h"

#include <algorithm>
#include <cmath>

#include "sim/fight_game.h"

namespace zorv::camera {

namespace {

const Fighter& fighterAt(const FightGame& game, double index) {
    // Any index other than 1 selects fighter 0.
    return game.fighters[index == 1 ? 1 : 0];
}

// A chest point 1.2 above the fighter's own height.
Vec3 chestOf(const Fighter& f) { return {f.x, 1.2 + f.y, f.z}; }

}  // namespace

SceneInput sceneOf(const FightGame* game) {
    SceneInput s;
    // A null game yields the default SceneInput, which is the menu phase.
    if (!game) return s;
    s.phase = phaseNamed(game->phase);
    s.phaseFrame = game->phaseFrame;
    s.round = game->round;
    s.introFirst = game->introFirst;
    s.introLines = {game->introLineP1, game->introLineP2};
    s.winner = game->winner;
    s.resultYaw = game->resultYaw;
    s.viewYaw = game->viewYaw;
    s.paused = game->paused;
    for (std::size_t i = 0; i < 2; ++i) {
        const Fighter& f = game->fighters[i];
        s.fighters[i] = {f.x, f.y, f.z, f.yaw, f.rounds, static_cast<int>(f.character)};
    }
    return s;
}

HitInfo hitOf(const EventFields& e, const FightGame& game) {
    const Fighter& victim = fighterAt(game, e.fighter);
    const Fighter& attacker = fighterAt(game, e.attacker);
    HitInfo h;
    // The event's point is used only when it is flagged as a contact and carries coordinates.
    h.point = e.contact && e.hasX ? Vec3{e.x, e.y, e.z} : chestOf(victim);
    if (e.hasDirection) {
        h.dx = e.dx;
        h.dz = e.dz;
    } else {
        const double dx = victim.x - attacker.x, dz = victim.z - attacker.z;
        const double d = std::sqrt(dx * dx + dz * dz);
        // Coincident fighters leave the direction at zero, so the kick has no push.
        if (d > 0) {
            h.dx = dx / d;
            h.dz = dz / d;
        }
    }
    const Move* move = attacker.attack ? &*attacker.attack : nullptr;
    // A non-empty event kind or anim wins. Otherwise the attacker's current move supplies it, or
    // the empty event value if there is none.
    const std::string& kind = !e.kind.empty() || !move ? e.kind : move->type;
    const std::string& anim = !e.anim.empty() || !move ? e.anim : move->anim;
    h.rank = e.hasRank ? e.rank : 2;
    h.counter = e.counter;
    h.knockdown = e.down;
    h.launcher = move && move->launch > 0;
    h.punch = isPunch(kind, anim);
    return h;
}

Vec3 splatPointOf(const EventFields& e, const FightGame& game) {
    // A missing y defaults to 1.2, the chest height before any fighter height is added.
    if (e.hasX) return {e.x, e.hasY ? e.y : 1.2, e.z};
    return chestOf(fighterAt(game, e.fighter));
}

}  // namespace zorv::camera
