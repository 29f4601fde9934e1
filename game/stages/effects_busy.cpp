/*
 * Drives one fixed, crowded fight through the effects. The constructor poses Heraclitus and Thales
 * mid-attack on the Giza stage. Each frame() call steps the game's frame counters and re-poses the
 * attacks. It feeds scheduled hit, block and land events and a surface kick, then runs one update.
 */
#include "stages/effects_busy.h"

#include "sim/events.h"
#include "sim/moves.h"

namespace zorv::fx {

// The game's event callback discards everything; frame() feeds the effects by hand.
BusyScene::BusyScene() : game([](const GameEvent&) {}, 5) {
    game.cinematics = false;
    game.start("training", {{{3, 0}, {0, 1}}});  // Heraclitus (fire) against Thales (water)
    game.finishIntro();
    game.phase = "fight";
    game.stage = "giza";
    game.fighters[0].x = -0.8, game.fighters[0].yaw = 1.5708;
    game.fighters[1].x = 0.8, game.fighters[1].yaw = -1.5708;
    makeMove("rp", game.fighters[0], punch_);
    makeMove("rk", game.fighters[0], kick_);
    makeMove("special", game.fighters[1], sphere_);
    game.fighters[0].state = game.fighters[1].state = "attack";
}

std::size_t BusyScene::frame() {
    const int i = index++;
    Fighter& a = game.fighters[0];
    Fighter& b = game.fighters[1];
    // Switches every 24 frames: frames 0..23 kick, 24..47 punch.
    a.attack.set((i / 24) % 2 ? punch_ : kick_);
    a.attackFrame = i % 24;
    b.attack.set(sphere_);
    // Keeps the attack frame between start and start + 29.
    b.attackFrame = sphere_.start + i % 30;  // the sphere stays up
    game.frame += 1;
    game.visualFrame += 1;
    // Hits every third frame, blocks every fourth, landings every tenth; frame 0 gets all three.
    if (i % 3 == 0)
        fx.event(GameEvent("hit").number("x", 0).number("y", 1.3).number("z", 0).number("rank", 3).text("kind", "punch")
                     .text("element", "fire").number("fighter", 1).number("attacker", 0).number("dx", 1).number("dz", 0),
                 &game);
    if (i % 4 == 0) fx.event(GameEvent("block").number("x", 0).number("y", 1.1).number("z", 0).number("fighter", 1), &game);
    if (i % 10 == 0) fx.event(GameEvent("land").number("fighter", 0).number("x", -0.8).number("z", 0).text("state", "down"), &game);
    fx.kick(game.stage, -0.8, 0, 2);
    return fx.update(1.0 / 60, game, i / 60.0, FrameView{}).size();
}

}  // namespace zorv::fx
