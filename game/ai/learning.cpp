#include "ai/learning.h"

#include <algorithm>
#include <initializer_list>

#include "ai/cpu_state.h"
#include "sim/fight_game.h"

namespace zorv {

namespace {

// A button this many frames after the end of a guard stun the CPU caused counts as mashing.
constexpr double kMashFrames = 12;

void decay(CpuLearned& L) {
    for (double* v : {&L.standBlock, &L.lowBlock, &L.ducked, &L.stepped, &L.mash, &L.mashChance,
                      &L.techs})
        *v *= kLearnDecay;
}

// What the CPU (fighter II) learns of the player (fighter I).
void learnHabits(FightGame& game, LearnEvent event, Fighter& f, Fighter& o) {
    CpuMind& m = game.cpu.minds[1];
    CpuLearned& L = m.L;
    const double now = game.frame;
    const bool playerActs = f.index == 0;
    switch (event) {
        case LearnEvent::Attack: {
            if (!playerActs) return;
            CpuMoveKey k;
            k.key = f.atkKey;
            L.moves.push_back(k);
            if (m.mashOpen && now <= m.rivalGuardEnd + kMashFrames) L.mash += 1;
            m.mashOpen = false;
            break;
        }
        case LearnEvent::Blocked: {
            if (playerActs) return;
            if (o.crouch) L.lowBlock += 1;
            else L.standBlock += 1;
            L.mashChance += 1;
            m.lastOwnBlocked = now;
            // The player's guard stun ends here; a button soon after is the habit the bait
            // rule watches for.
            m.rivalGuardEnd = now + std::max(0.0, o.duration - o.stateTime);
            m.mashOpen = true;
            break;
        }
        case LearnEvent::Hit: {
            if (playerActs) return;
            const Move* a = game.fd && game.fd->atkId == f.atkId ? &game.fd->move
                                                                    : (f.attack ? &*f.attack : nullptr);
            if (!a || a->level != "low" || o.crouch) return;
            L.standBlock = std::max(0.0, L.standBlock - 0.5);
            break;
        }
        case LearnEvent::Stepped: {
            if (playerActs || m.stepSeen == f.atkId) return;
            m.stepSeen = f.atkId;
            L.stepped += 1;
            break;
        }
        case LearnEvent::Tech: {
            if (o.index != 0) return;
            L.techs += 1;
            break;
        }
        case LearnEvent::Measured:
            return;
    }
    decay(L);
}

}  // namespace

void cpuLearn(FightGame& game, LearnEvent event, Fighter& f, Fighter& o, const FrameMeasurement*) {
    if (game.sandbox) return;
    // The blocked move is remembered by whichever fighter blocked it: the game's CPU, or a
    // fighter a tool drives with the same decision.
    if (event == LearnEvent::Blocked) {
        CpuBlocked b;
        b.key = f.atkKey;
        b.frame = game.frame;
        game.cpu.minds[o.index == 1 ? 1 : 0].blocked.set(b);
    }
    if (game.cpuControls(1)) learnHabits(game, event, f, o);
}

}  // namespace zorv
