// CPU cost of posing both fighters for one drawn frame (the skirts join this figure when the
// cloth exists).
#include <benchmark/benchmark.h>

#include <numbers>

#include "fighter/pose.h"
#include "fighter/tunic_cloth.h"

namespace {

using zorv::Fighter;
using zorv::fighter::FighterPose;

Fighter walker(double facing) {
    Fighter f;
    f.character = facing > 0 ? 3 : 7;
    f.x = -1.2 * facing;
    f.yaw = facing * std::numbers::pi / 2;
    f.facing = facing;
    f.state = "walk";
    f.vx = 1.4 * facing;
    return f;
}

void BM_PoseBothFighters(benchmark::State& state) {
    std::array<Fighter, 2> f{walker(1), walker(-1)};
    std::array<FighterPose, 2> v;
    zorv::PoseCaptures captures;
    double time = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        for (int k = 0; k < 2; ++k) {
            f[k].x += f[k].vx / 60;
            v[k].pose({&f[k], time + 0.31 * k, false, &f[1 - k], false});
            zorv::fighter::captureJoints(v[k], time * 60, captures.limbs[k]);
        }
        benchmark::DoNotOptimize(v[0].dqd.data());
        benchmark::DoNotOptimize(v[1].dqd.data());
    }
}
BENCHMARK(BM_PoseBothFighters)->Unit(benchmark::kMicrosecond);

// Posing both fighters and simulating both skirts for one 60 Hz frame, by cloth quality.
void BM_PoseAndClothBothFighters(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    std::array<Fighter, 2> f{walker(1), walker(-1)};
    std::array<FighterPose, 2> v;
    std::array<zorv::fighter::TunicCloth, 2> cloth;
    double time = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        for (int k = 0; k < 2; ++k) {
            f[k].x += f[k].vx / 60;
            v[k].pose({&f[k], time + 0.31 * k, false, &f[1 - k], false});
            zorv::fighter::ClothInput in;
            in.bones = &v[k].bones;
            in.root = v[k].root;
            in.joints = &v[k].joints;
            in.calmFight = true;
            in.quality = quality;
            cloth[k].update(in, 1.0 / 60);
        }
        benchmark::DoNotOptimize(cloth[0].vertices().data());
        benchmark::DoNotOptimize(cloth[1].vertices().data());
    }
}
BENCHMARK(BM_PoseAndClothBothFighters)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
