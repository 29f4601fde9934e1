// CPU cost of one busy drawn frame of the effects (see stages/effects_busy.h): the update with
// its draw records, and the peak particle and record counts it reaches.
#include <benchmark/benchmark.h>

#include "stages/effects_busy.h"

namespace {

void BM_EffectsBusyFrame(benchmark::State& state) {
    zorv::fx::BusyScene scene;
    for (int i = 0; i < 240; ++i) scene.frame();  // warm up: every pool at its busy level
    std::size_t records = 0;
    for (auto _ : state) {
        records = scene.frame();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["particles"] = static_cast<double>(scene.fx.items().size());
    state.counters["surface"] = static_cast<double>(scene.fx.surface().size());
    state.counters["peakParticles"] = static_cast<double>(scene.fx.peakParticles);
    state.counters["peakRecords"] = static_cast<double>(scene.fx.peakRecords);
}
BENCHMARK(BM_EffectsBusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
