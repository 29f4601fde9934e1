// The camera director's cost per drawn frame: a fight with shake, an impact and a punch kick
// running (the most work a frame does), and a round-one intro shot with its captions.
#include <benchmark/benchmark.h>

#include "render/camera/director.h"

namespace {

using namespace zorv::camera;

SceneInput fightScene(Phase phase) {
    SceneInput s;
    s.phase = phase;
    s.phaseFrame = 40;
    s.viewYaw = 0.3;
    s.fighters[0] = {-1.2, 0, 0.1, 1.5, 0, 6};
    s.fighters[1] = {1.1, 0.2, -0.1, -1.6, 0, 4};
    return s;
}

void BM_DirectorFightFrame(benchmark::State& state) {
    Director d;
    SceneInput s = fightScene(Phase::Fight);
    ViewInput v;
    v.dt = 1.0 / 60;
    v.screen = Screen::Other;
    v.shake = 0.05;
    v.arena = "cave";
    HitInfo heavy;
    heavy.counter = true;
    heavy.rank = 4;
    heavy.dx = 1;
    heavy.punch = true;
    double now = 0;
    for (auto _ : state) {
        // A heavy hit every 1.2 s of frames keeps an impact and a kick running most of the time.
        if (static_cast<long long>(now * 60) % 72 == 0) d.hit(heavy, now, false);
        v.now = now;
        s.fighters[0].x = -1.2 + 0.3 * (now - static_cast<long long>(now));
        benchmark::DoNotOptimize(d.frame(s, v));
        now += v.dt;
    }
}
BENCHMARK(BM_DirectorFightFrame);

void BM_DirectorIntroFrame(benchmark::State& state) {
    Director d;
    SceneInput s = fightScene(Phase::Intro);
    ViewInput v;
    v.dt = 1.0 / 60;
    v.screen = Screen::Other;
    for (auto _ : state) {
        s.phaseFrame = s.phaseFrame >= 299 ? 0 : s.phaseFrame + 1;
        benchmark::DoNotOptimize(d.frame(s, v));
    }
}
BENCHMARK(BM_DirectorIntroFrame);

}  // namespace
