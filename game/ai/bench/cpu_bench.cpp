// Cost of one CPU decision (the `ai` call alone) and of the fight step with and without the
// CPU playing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ai/cpu.h"
#include "sim/fight_game.h"

namespace {

using zorv::FightGame;
using zorv::InputRecord;

// Player 1 walks in and out, guards now and then and presses a button every few steps.
InputRecord scripted(const FightGame& g, std::uint64_t i) {
    InputRecord in;
    const std::uint64_t t = i % 150;
    in.x = (t < 70 ? 1 : (t < 110 ? 0 : -1)) * g.fighters[0].facing;
    in.guard = t >= 70 && t < 90;
    if (i % 23 == 0) in.add(static_cast<zorv::Action>(i / 23 % 4));
    return in;
}

FightGame match(const char* mode) {
    FightGame g(nullptr, 7);
    g.cinematics = false;
    g.difficulty = 2;
    g.start(mode, zorv::MatchSelection{{{5, 0}, {6, 1}}});  // Socrates, Aristotle
    return g;
}

// Keeps the round going: no knockout, no time-out.
void keepFighting(FightGame& g) {
    if (g.timer < 100) g.timer = 5940;
    for (zorv::Fighter& f : g.fighters) f.hp = std::max(f.hp, 500.0);
}

void stepLoop(benchmark::State& state, const char* mode) {
    FightGame g = match(mode);
    std::uint64_t n = 0;
    for (auto _ : state) {
        g.step(scripted(g, n++));
        keepFighting(g);
    }
    benchmark::DoNotOptimize(g.frame);
}

void BM_StepWithCpu(benchmark::State& state) { stepLoop(state, "cpu"); }
void BM_StepWithoutCpu(benchmark::State& state) { stepLoop(state, "local"); }
BENCHMARK(BM_StepWithCpu);
BENCHMARK(BM_StepWithoutCpu);

// One decision on states taken from a running match (a new state every 64 decisions). The mind
// is copied back in before each call (the copy is measured alone below), so every call decides
// from scratch rather than repeating a plan.
std::vector<FightGame> matchStates() {
    FightGame g = match("cpu");
    std::vector<FightGame> states;
    for (std::uint64_t i = 0; i < 64 * 40; ++i) {
        g.step(scripted(g, i));
        keepFighting(g);
        if (i % 64 == 63) {
            states.push_back(g);
            states.back().cpu.minds[1].hold.reset();
            states.back().cpu.minds[1].nextAct = 0;
        }
    }
    return states;
}

void decisions(benchmark::State& state, bool decide) {
    std::vector<FightGame> states = matchStates();
    std::size_t k = 0;
    std::uint64_t n = 0;
    zorv::CpuMind mind;
    for (auto _ : state) {
        FightGame& s = states[k];
        if (++n % 64 == 0) k = (k + 1) % states.size();
        mind = s.cpu.minds[1];
        if (decide) {
            InputRecord in = zorv::cpu::decide(s, s.fighters[1], s.fighters[0], mind, 2);
            benchmark::DoNotOptimize(in);
        }
        benchmark::DoNotOptimize(mind);
    }
}
void BM_CpuDecision(benchmark::State& state) { decisions(state, true); }
void BM_CpuMindCopyOnly(benchmark::State& state) { decisions(state, false); }
BENCHMARK(BM_CpuDecision);
BENCHMARK(BM_CpuMindCopyOnly);

}  // namespace
