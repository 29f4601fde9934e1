// CPU cost of the shared math and of building meshes: arenas and props are built with the
// builder while a loading card shows, and the rig and hit tests run matrix operations every
// frame.
#include <benchmark/benchmark.h>

#include "render/math/builder.h"

namespace zorv {
namespace {

void BM_Trs(benchmark::State& state) {
    double yaw = 0;
    for (auto _ : state) {
        yaw += 0.01;
        benchmark::DoNotOptimize(M::trs({1, 2, 3}, {0.1, yaw, 0.2}, {1, 2, 1}));
    }
}
BENCHMARK(BM_Trs);

void BM_FromTo(benchmark::State& state) {
    double t = 0;
    for (auto _ : state) {
        t += 0.01;
        benchmark::DoNotOptimize(M::fromTo({0, 1, 0}, {t, 1 - t, 0.3}));
    }
}
BENCHMARK(BM_FromTo);

// A column with capitals: the kind of piece an arena is assembled from.
void BM_BuildColumn(benchmark::State& state) {
    for (auto _ : state) {
        Builder b;
        b.cylinder({0, 2, 0}, 0.3, 0.34, 4, 24);
        b.box({0, 4.1, 0}, {0.9, 0.2, 0.9});
        b.box({0, -0.1, 0}, {0.9, 0.2, 0.9});
        b.torus({0, 3.9, 0}, 0.32, 0.05, 48, 7);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_BuildColumn);

// A whole colonnade: 40 columns appended under their own placement.
void BM_AppendColonnade(benchmark::State& state) {
    Builder column;
    column.cylinder({0, 2, 0}, 0.3, 0.34, 4, 24).box({0, 4.1, 0}, {0.9, 0.2, 0.9}).sphere({0, 4.4, 0}, 0.2);
    for (auto _ : state) {
        Builder colonnade;
        for (int k = 0; k < 40; ++k) colonnade.append(column, M::trs({k * 1.5 - 30.0, 0, -12}, {0, 0.1 * k, 0}));
        benchmark::DoNotOptimize(colonnade.v.data());
        state.counters["vertices"] = colonnade.vertexCount();
    }
}
BENCHMARK(BM_AppendColonnade)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorv
