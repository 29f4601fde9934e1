// Cost of one fight step with both fighters free: player 1 walks back and forth and crouches
// now and then, player 2 stands still.
#include <benchmark/benchmark.h>

#include "sim/fight_game.h"

namespace {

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

}  // namespace
