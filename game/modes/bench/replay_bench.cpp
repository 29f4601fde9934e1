// The K.O. replay's costs beside a fight step: recording one step (snapshot into the full ring
// and the step's event notes), preparing one replayed frame (interpolating and swapping it in
// and out), and the ring's memory.
#include <benchmark/benchmark.h>

#include "modes/replay.h"

namespace {

using zorv::FightGame;
using zorv::GameEvent;
using zorv::InputRecord;
using zorv::replay::Replay;

struct Match {
    Replay replay{5};
    int notes = 0;
    FightGame game;
    Match() : game([this](const GameEvent& e) { if (noting) replay.onEvent(e); }, 3) {
        game.cinematics = false;
        game.start("cpu");
    }
    bool noting = true;
    InputRecord input(int i) const {
        InputRecord p1;
        p1.x = (i / 40) % 3 - 1.0;
        p1.y = (i % 90) < 20 ? -1 : 0;
        p1.z = (i % 70) < 10 ? 1 : 0;
        if (i % 13 == 0) p1.add(zorv::Action::rp);
        return p1;
    }
    void warm(int n) {
        for (int i = 0; i < n; ++i) {
            game.step(input(i), InputRecord{});
            replay.afterStep(game);
        }
    }
};

void BM_FightStep(benchmark::State& state) {
    Match m;
    m.noting = false;
    m.warm(600);
    int i = 600;
    for (auto _ : state) {
        m.game.step(m.input(i++), InputRecord{});
        if (m.game.phase != "fight") { m.game.newRound(); }
    }
}
BENCHMARK(BM_FightStep);

// A step's recording alone: the snapshot copied into the full ring, plus a typical step's notes.
void BM_RecordStep(benchmark::State& state) {
    Match m;
    m.warm(600);
    GameEvent step("step");
    step.number("fighter", 0).number("x", 1).number("z", 0);
    GameEvent hit("hit");
    hit.number("x", 0.4).number("y", 1.2).number("z", 0).number("rank", 3).number("damage", 40).text("kind", "punch");
    for (auto _ : state) {
        m.replay.onEvent(step);
        m.replay.onEvent(hit);
        m.replay.afterStep(m.game);
    }
    state.counters["ring_bytes"] = static_cast<double>(m.replay.recorder.memoryBytes());
    state.counters["notes"] = static_cast<double>(m.replay.recorder.eventCount());
}
BENCHMARK(BM_RecordStep);

// The snapshot alone, without notes.
void BM_SnapshotStep(benchmark::State& state) {
    Match m;
    m.warm(600);
    for (auto _ : state) m.replay.afterStep(m.game);
}
BENCHMARK(BM_SnapshotStep);

void BM_PrepareReplayFrame(benchmark::State& state) {
    Match m;
    m.warm(600);
    zorv::replay::Frame frame;
    double t = 0;
    for (auto _ : state) {
        m.replay.frameAt(t, frame);
        {
            zorv::replay::FrameSwap swap(m.game, frame);
            benchmark::DoNotOptimize(m.game.fighters[0].x);
        }
        t += 0.37;
        if (t > 258) t = 0;
    }
}
BENCHMARK(BM_PrepareReplayFrame);

}  // namespace
