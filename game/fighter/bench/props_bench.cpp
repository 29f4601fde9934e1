// CPU cost of placing the hand props for one drawn frame, on joints captured beforehand from
// the rig (the pose itself is measured in pose_bench): Thoth's staff carried, Thoth's staff
// through a whole thrust at a rival close enough to stop its head, and Socrates's chalice
// through the hemlock. Also the one-off building of both props' meshes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fighter/pose.h"
#include "fighter/prop_meshes.h"
#include "fighter/props.h"
#include "sim/moves.h"

namespace {

using zorv::Fighter;
using zorv::LimbCapture;
using namespace zorv::fighter;

struct Frame {
    Fighter f;
    LimbCapture own, rival;
};

// Every frame of `key` (or 60 standing frames) for `character` with Parmenides 1.3 m ahead.
std::vector<Frame> frames(double character, const char* key) {
    Fighter f = zorv::newFighter(0, character, 0), o = zorv::newFighter(1, 1, 1);
    f.x = 0;
    o.x = 1.3;
    double total = 60;
    if (key) {
        zorv::Move m;
        zorv::makeMove(key, f, m);
        f.attack.set(m);
        f.state = "attack";
        f.attackSerial = 1;
        total = m.start + m.active + m.recovery;
    }
    FighterPose a, b;
    std::vector<Frame> out;
    for (double n = 0; n <= total; n += 1) {
        f.attackFrame = n;
        a.pose({&f, n / 60, false, &o, false});
        b.pose({&o, n / 60, false, &f, false});
        Frame fr{f, {}, {}};
        captureJoints(a, n, fr.own);
        captureJoints(b, n, fr.rival);
        out.push_back(fr);
    }
    return out;
}

void BM_PlaceProps(benchmark::State& state, double character, const char* key) {
    const std::vector<Frame> all = frames(character, key);
    const Fighter rival = zorv::newFighter(1, 1, 1);
    PropRig rig;
    std::size_t k = 0;
    for (auto _ : state) {
        const Frame& fr = all[k];
        rig.place(fr.f, &fr.own, &rival, &fr.rival, static_cast<double>(k));
        benchmark::DoNotOptimize(rig.begin());
        k = k + 1 < all.size() ? k + 1 : 0;
    }
}
BENCHMARK_CAPTURE(BM_PlaceProps, staff_carried, 11.0, nullptr)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_PlaceProps, staff_thrust_stopping_at_rival, 11.0, "f2")->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_PlaceProps, chalice_through_hemlock, 5.0, "special")->Unit(benchmark::kNanosecond);

void BM_BuildPropMeshes(benchmark::State& state) {
    for (auto _ : state) {
        auto chalice = chaliceParts();
        auto staff = staffParts();
        benchmark::DoNotOptimize(chalice.data());
        benchmark::DoNotOptimize(staff.data());
    }
}
BENCHMARK(BM_BuildPropMeshes)->Unit(benchmark::kMicrosecond);

}  // namespace
