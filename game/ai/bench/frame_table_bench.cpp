// Cost of measuring frame tables: every measured key of a character, on block and on hit,
// each in up to seven sandbox runs of at most 420 steps.
#include <benchmark/benchmark.h>

#include "ai/frame_table.h"
#include "sim/roster.h"

namespace {

void BM_FrameTableOneCharacter(benchmark::State& state) {
    for (auto _ : state) {
        zorv::FrameTable t = zorv::buildFrameTable(0);
        benchmark::DoNotOptimize(t.entries.data());
    }
}
BENCHMARK(BM_FrameTableOneCharacter)->Unit(benchmark::kMillisecond);

void BM_FrameTableWholeRoster(benchmark::State& state) {
    for (auto _ : state) {
        for (std::size_t c = 0; c < zorv::kRosterSize; ++c) {
            zorv::FrameTable t = zorv::buildFrameTable(static_cast<double>(c));
            benchmark::DoNotOptimize(t.entries.data());
        }
    }
}
BENCHMARK(BM_FrameTableWholeRoster)->Unit(benchmark::kMillisecond);

void BM_SandboxRun(benchmark::State& state) {
    for (auto _ : state) {
        zorv::SandboxRun run = zorv::simOnce(0, "lp", true, 0.8);
        benchmark::DoNotOptimize(run.started);
    }
}
BENCHMARK(BM_SandboxRun)->Unit(benchmark::kMicrosecond);

}  // namespace
