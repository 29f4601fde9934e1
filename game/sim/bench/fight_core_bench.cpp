// Cost of one fight step.
#include <benchmark/benchmark.h>

#include <array>

#include "sim/fight_game.h"
#include "sim/geometry.h"

namespace {

// Both fighters free: player 1 walks back and forth and crouches now and then, player 2 stands
// still.
void BM_FightStep(benchmark::State& state) {
    zorv::FightGame game(nullptr, 7);
    game.cinematics = false;
    game.start("local");
    zorv::InputRecord walk;
    const zorv::InputRecord idle;
    std::uint64_t n = 0;
    for (auto _ : state) {
        const std::uint64_t phase = n++ % 240;
        walk.x = phase < 100 ? 1 : (phase < 200 ? -1 : 0);
        walk.y = phase >= 220 ? -1 : 0;
        game.step(walk, idle);
        if (game.timer < 100) game.timer = 5940;  // stay in the fight phase
    }
    benchmark::DoNotOptimize(game.frame);
}
BENCHMARK(BM_FightStep);

// An exchange: both fighters close in, sidestep, jump, guard and attack when in range, so the
// steps include hit tests, contacts, blocks and hits.
void BM_FightStepExchange(benchmark::State& state) {
    using zorv::Action;
    zorv::FightGame game(nullptr, 7);
    game.cinematics = false;
    game.start("local", zorv::MatchSelection{{{3, 2}, {2, 3}}});  // Heraclitus, Pythagoras
    static constexpr Action kButtons[] = {Action::lp, Action::rp, Action::lk, Action::rk,
                                          Action::bothK, Action::df1, Action::f3};
    std::array<zorv::InputRecord, 2> in;
    std::uint64_t n = 0;
    for (auto _ : state) {
        const std::uint64_t i = n++;
        const bool close = zorv::distanceXZ(game.fighters[0], game.fighters[1]) < 1.3;
        for (int p = 0; p < 2; ++p) {
            zorv::InputRecord& r = in[p];
            const std::uint64_t t = i + 37 * p;
            // Forward is read relative to facing, so they keep meeting after switching sides.
            r.x = ((t % 90) < 60 ? 1 : ((t % 90) < 75 ? 0 : -1)) * game.fighters[p].facing;
            r.y = (t % 110) < 12 ? -1 : 0;
            r.z = (t % 95) < 6 ? 1 : 0;
            r.jump = (t % 170) < 3;
            r.guard = (t % 64) > 56;
            r.actions.clear();
            if (close && t % 9 == 0) r.add(kButtons[(t / 9) % 7]);
        }
        game.step(in[0], in[1]);
        // Keep the round going: no knockout, and a fighter left lying stands up again (the
        // get-up is not part of this measure). Cheap next to the step itself.
        for (zorv::Fighter& f : game.fighters) {
            f.hp = 1000;
            if (f.state == "down" && f.stateTime > 60) {
                f.state = "idle";
                f.stateTime = 0;
            }
        }
        if (game.timer < 100) game.timer = 5940;
    }
    const double contacts = game.stats.hits + game.stats.blocks;
    state.counters["contacts/kstep"] = contacts * 1000 / static_cast<double>(n);
    benchmark::DoNotOptimize(game.frame);
}
BENCHMARK(BM_FightStepExchange);

// Throws on a walled stage: player 1 walks in and throws whenever in reach, so most steps are
// grapple steps (scripted paths, clamps against the Ephesus walls, impact) and get-ups.
void BM_FightStepThrows(benchmark::State& state) {
    zorv::FightGame game(nullptr, 7);
    game.cinematics = false;
    game.stage = "ephesus";
    game.start("local");
    zorv::InputRecord p1, idle;
    std::uint64_t n = 0;
    std::uint64_t grappleSteps = 0;
    for (auto _ : state) {
        const std::uint64_t i = n++;
        p1.x = game.fighters[0].facing;
        p1.jump = false;
        p1.actions.clear();
        if (i % 4 == 0 && zorv::distanceXZ(game.fighters[0], game.fighters[1]) < 0.8)
            p1.add(zorv::Action::throw_);
        game.step(p1, idle);
        grappleSteps += game.grapple ? 1 : 0;
        for (zorv::Fighter& f : game.fighters) f.hp = 1000;
        if (game.timer < 200) game.timer = 5940;
    }
    state.counters["grapple%"] = 100.0 * static_cast<double>(grappleSteps) / static_cast<double>(n);
    benchmark::DoNotOptimize(game.frame);
}
BENCHMARK(BM_FightStepThrows);

// Signature moves with a full meter: Pythagoras and Plotinus trade projectiles from range, and
// Heraclitus' fire fist and Thales' sphere run their scripts up close (alternating matches).
void BM_FightStepSpecials(benchmark::State& state) {
    zorv::FightGame ranged(nullptr, 7), close(nullptr, 7);
    for (zorv::FightGame* g : {&ranged, &close}) g->cinematics = false;
    ranged.start("local", zorv::MatchSelection{{{2, 0}, {8, 1}}});
    close.start("local", zorv::MatchSelection{{{3, 0}, {0, 1}}});
    zorv::InputRecord special, idle;
    std::uint64_t n = 0;
    for (auto _ : state) {
        const std::uint64_t i = n++;
        zorv::FightGame& game = (i / 600) % 2 == 0 ? ranged : close;
        special.actions.clear();
        if (i % 30 == 0) special.add(zorv::Action::special);
        game.step(special, special);
        for (zorv::Fighter& f : game.fighters) {
            f.hp = 1000;
            f.meter = 100;
        }
        if (game.timer < 200) game.timer = 5940;
    }
    state.counters["projectiles"] = ranged.stats.projectiles;
    benchmark::DoNotOptimize(ranged.frame + close.frame);
}
BENCHMARK(BM_FightStepSpecials);

}  // namespace
