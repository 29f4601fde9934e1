// CPU cost of posing both fighters for one drawn frame (the skirts join this figure when the
// cloth exists).
#include <benchmark/benchmark.h>

#include <numbers>

#include "fighter/cloth_walk.h"
#include "fighter/pose.h"
#include "fighter/tunic_cloth.h"
#include "fighter/bench/pose_cases.h"
#include "sim/moves.h"

namespace {

using zorv::Fighter;
using zorv::fighter::FighterPose;

// Builds a fighter walking toward the centre: facing 1 gives character 3 at x -1.2 moving at 1.4,
// facing -1 gives character 7 at x 1.2 moving at -1.4, each turned a quarter turn by yaw.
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
    // The records and rigs live outside the timed loop, so each iteration poses from the previous
    // frame's state.
    std::array<Fighter, 2> f{walker(1), walker(-1)};
    std::array<FighterPose, 2> v;
    zorv::PoseCaptures captures;
    double time = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        for (int k = 0; k < 2; ++k) {
            // Each fighter moves vx/60 per iteration (about 0.023 at 1.4); nothing stops them, so
            // they keep walking through and past each other.
            f[k].x += f[k].vx / 60;
            // The second fighter's clock runs 0.31 s ahead, and each fighter is given the other as
            // its rival.
            v[k].pose({&f[k], time + 0.31 * k, false, &f[1 - k], false});
            // The joints are captured with the frame number (time * 60) into that fighter's own
            // limb slot.
            zorv::fighter::captureJoints(v[k], time * 60, captures.limbs[k]);
        }
        // Marking both dual-quaternion arrays as used keeps the posing from being dropped by the
        // optimiser.
        benchmark::DoNotOptimize(v[0].dqd.data());
        benchmark::DoNotOptimize(v[1].dqd.data());
    }
}
BENCHMARK(BM_PoseBothFighters)->Unit(benchmark::kMicrosecond);

// Posing both fighters and simulating both skirts for one 60 Hz frame, by cloth quality (the
// same walking scene the WebAssembly bench times).
void BM_PoseAndClothBothFighters(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    // The walk scene is built once, so the cloth carries its state from frame to frame.
    zorv::fighter::ClothWalk walk;
    for (auto _ : state) {
        walk.frame(quality);
        benchmark::DoNotOptimize(walk.cloth[0].vertices().data());
        benchmark::DoNotOptimize(walk.cloth[1].vertices().data());
    }
}
BENCHMARK(BM_PoseAndClothBothFighters)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);


// Both fighters through a fixed script of actions (strikes, kicks, a throw, hit-stun, victory
// and idling), one drawn frame per iteration: the cost of the action layers on top of the
// standing pipeline.
struct Script {
    std::array<Fighter, 2> f{walker(1), walker(-1)};
    std::array<zorv::Move, 4> moves;
    Script() {
        // Both stand still, 0.55 on their own side of the centre: facing 1 gives x -0.55.
        for (int k = 0; k < 2; ++k) f[k].vx = 0, f[k].x = -0.55 * f[k].facing;
        const char* keys[] = {"lp", "rk", "bothK", "df2"};
        // All four moves are made for the first fighter, the only one that attacks.
        for (int m = 0; m < 4; ++m) zorv::makeMove(keys[m], f[0], moves[m]);
    }
    // Sets both records for step n of a 480-step cycle.
    void at(int n) {
        // The phase changes every 60 steps, and 8 phases give the 480-step cycle: n 250 is phase 4
        // (the throw) at t 10.
        const int phase = (n / 60) % 8, t = n % 60;
        for (int k = 0; k < 2; ++k) {
            Fighter& a = f[k];
            // Every step starts from idle with no attack and no grapple, so nothing from the last
            // phase carries over.
            a.attack.present = false;
            a.grappleRole.clear();
            a.grappleStyle.clear();
            a.state = "idle";
            a.stateTime = t;
            if (phase < 4) {
                if (k == 0) {
                    a.state = "attack";
                    a.attack.set(moves[phase]);
                    // The frame stops at the move's full length: with start + active + recovery
                    // 30, t 45 holds frame 30 until the phase ends.
                    a.attackFrame = std::min<double>(t, moves[phase].start + moves[phase].active + moves[phase].recovery);
                } else {
                    a.state = "stun";
                    // Phases 0 and 2 stun high and phases 1 and 3 stun mid; phases 6 and 7 leave
                    // both idle.
                    a.hitLevel = phase % 2 ? "mid" : "high";
                }
            } else if (phase == 4) {
                a.state = k == 0 ? "throwing" : "grabbed";
                a.grappleRole = k == 0 ? "attacker" : "victim";
                a.grappleStyle = "academyHip";
                // The grapple runs at 66/60 of the step count, so t 59 reaches about 64.9.
                a.grappleFrame = t * 66.0 / 60;
            } else if (phase == 5) {
                a.state = k == 0 ? "victory" : "idle";
                a.stateTime = 3 * t;
            }
        }
    }
};

void BM_PoseBothFightersInAction(benchmark::State& state) {
    Script script;
    std::array<FighterPose, 2> v;
    zorv::PoseCaptures captures;
    int n = 0;
    for (auto _ : state) {
        script.at(n);
        const double time = n / 60.0;
        for (int k = 0; k < 2; ++k) {
            // The last input is true only for n % 480 in 240 to 299, which is exactly the throw
            // phase.
            zorv::fighter::PoseInput in{&script.f[k], time + 0.31 * k, false, &script.f[1 - k], n % 480 >= 240 && n % 480 < 300};
            v[k].pose(in);
            zorv::fighter::captureJoints(v[k], n, captures.limbs[k]);
        }
        ++n;
        benchmark::DoNotOptimize(v[0].dqd.data());
        benchmark::DoNotOptimize(v[1].dqd.data());
    }
}
BENCHMARK(BM_PoseBothFightersInAction)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The keyed rig and the ragdoll, one drawn frame per iteration (see bench/pose_cases.h).
void BM_PoseCase(benchmark::State& state, const char* name, double hz) {
    // The case is built once; each frame() advances its own clock by 1/hz.
    zorv::fighter::bench::PoseCase c(name, hz);
    for (auto _ : state) {
        c.frame();
        benchmark::DoNotOptimize(c.rig(0).dqd.data());
    }
}
BENCHMARK_CAPTURE(BM_PoseCase, standing_two_fighters_60Hz, "standing", 60)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseCase, keyed_two_fighters_60Hz, "keyed", 60)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseCase, lying_two_fighters_60Hz, "lying", 60)->Unit(benchmark::kMicrosecond);
// At 144 Hz each frame steps 1/144 s, so it measures the cost per frame at the higher drawn rate.
BENCHMARK_CAPTURE(BM_PoseCase, lying_two_fighters_144Hz, "lying", 144)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseCase, getup_two_fighters_60Hz, "getup", 60)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseCase, ragdoll_step_one_fighter_60Hz, "ragdoll", 60)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseCase, ragdoll_step_one_fighter_144Hz, "ragdoll", 144)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseCase, keyed_track_and_build_one_fighter, "keyedBody", 60)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PoseCase, getup_routine_one_frame, "getupFrame", 60)->Unit(benchmark::kMicrosecond);

}  // namespace
