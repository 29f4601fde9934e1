// In-between frames: the cost added to each step (two snapshots) and to each drawn frame
// (shift and restore of the game's and both fighters' fields), on a real match.
#include <benchmark/benchmark.h>

#include "render/motion.h"
#include "sim/fight_game.h"

namespace {

using zorv::FightGame;
using zorv::render::Motion;

// A fight in progress, both fighters walking so that every field group has a delta.
void prepare(FightGame& g, Motion& m) {
    g.start("local");
    g.finishIntro();
    zorv::InputRecord walk;
    walk.x = 1;
    for (int k = 0; k < 20; ++k) {
        m.beforeStep(g);
        g.step(walk, walk);
        m.afterStep(g);
    }
}

void BM_MotionSnapshotsPerStep(benchmark::State& state) {
    FightGame g({}, 3);
    Motion m;
    prepare(g, m);
    for (auto _ : state) {
        m.beforeStep(g);
        // The step itself is not measured: a clock and a position move as a step moves them.
        g.fighters[0].stateTime += 1;
        g.fighters[1].x += 0.01;
        m.afterStep(g);
        benchmark::DoNotOptimize(m.delta());
    }
}
BENCHMARK(BM_MotionSnapshotsPerStep);

void BM_MotionShiftAndRestorePerFrame(benchmark::State& state) {
    FightGame g({}, 3);
    Motion m;
    prepare(g, m);
    // Without steps the fraction settles just below one step; the work per frame is the same
    // at any fraction.
    for (auto _ : state) {
        m.shift(&g, 1.0 / 144, 1);
        benchmark::ClobberMemory();
        m.restore();
    }
}
BENCHMARK(BM_MotionShiftAndRestorePerFrame);

}  // namespace
