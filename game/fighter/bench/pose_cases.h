#pragma once
// Drawn-frame workloads of the pose shared by the native benchmarks and the WebAssembly bench
// script: one call of frame() is one drawn frame (per fighter where the name says so).
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "fighter/getup.h"
#include "fighter/keyed_moves.h"
#include "fighter/pose.h"
#include "fighter/ragdoll.h"
#include "sim/moves.h"

namespace zorv::fighter::bench {

class PoseCase {
public:
    // name: "standing", "keyed", "lying", "getup" (whole pose of two fighters);
    // "ragdoll" (one fighter's ragdoll step), "keyedBody" (track + build of one fighter),
    // "getupFrame" (one get-up routine frame). hz: the drawn frame rate.
    PoseCase(std::string name, double hz) : name_(std::move(name)), dt_(1 / hz) {
        for (int k = 0; k < 2; ++k) {
            const double facing = k == 0 ? 1 : -1;
            Fighter& a = f_[k];
            a.character = k == 0 ? 3 : 7;  // the second is Epicurus
            a.x = -0.7 * facing;
            a.yaw = facing * std::numbers::pi / 2;
            a.facing = facing;
        }
        f_[0].crouch = true;  // crouching: the kick buttons give the ground kicks
        makeMove("bothK", f_[0], moves_[0]);
        makeMove("rp", f_[1], moves_[1]);
        plan_ = planMove(moves_[0], 1);
        if (!plan_) plan_ = MovePlan{};
        PoseTargets from = restTargets();
        for (auto& s : from.seg) s.start.y *= 0.15, s.end.y *= 0.15;
        from_ = from;
        start_ = measureGetup(from_, 1);
        newRagdoll();
    }

    void frame() {
        time_ += dt_;
        const int n = static_cast<int>(time_ * 60);
        if (name_ == "ragdoll") {
            if (ragdoll_->asleep()) newRagdoll();
            ragdoll_->step(dt_);
            return;
        }
        if (name_ == "keyedBody") {
            const double t = std::fmod(time_ * 60, 74.0);
            const BodyDesc P = track(plan_->keys, t);
            built_ = build(P, keyedYaw(*plan_, t), plan_->pivot, {0, 0, 1});
            return;
        }
        if (name_ == "getupFrame") {
            PoseTargets p = restTargets();
            getupPose(start_, from_, std::fmod(time_, 0.6) / 0.6, p);
            out_ = p;
            return;
        }
        for (int k = 0; k < 2; ++k) {
            Fighter& a = f_[k];
            a.attack.present = false;
            a.state = "idle";
            if (name_ == "keyed") {
                const Move& m = moves_[k];
                a.state = "attack";
                a.attack.set(m);
                a.attackFrame = std::fmod(time_ * 60, m.start + m.active + m.recovery);
            } else if (name_ == "lying") {
                // A new fall every four seconds (one standing frame drops the ragdoll).
                a.state = n % 240 == 0 ? "idle" : "down";
                a.stateTime = n % 240;
            } else if (name_ == "getup") {
                a.state = n % 40 == 0 ? "down" : "getup";
                a.stateTime = n % 40;
                a.duration = 32;
            }
            PoseInput in{&a, time_ + 0.31 * k, false, &f_[1 - k], false};
            rig_[k].pose(in);
        }
    }

    const FighterPose& rig(int k) const { return rig_[k]; }

private:
    void newRagdoll() {
        Fighter a = f_[0];
        a.vx = 1.5;
        a.y = 0.5;
        DrawRandom rng;
        ragdoll_ = std::make_unique<Ragdoll>(restTargets(), M::translate(a.x, 0, 0), a, FallStart{}, rng);
    }

    std::string name_;
    double dt_, time_ = 0;
    std::array<Fighter, 2> f_;
    std::array<Move, 2> moves_;
    std::array<FighterPose, 2> rig_;
    std::optional<MovePlan> plan_;
    BuiltBody built_;
    PoseTargets from_, out_;
    GetupStart start_;
    std::unique_ptr<Ragdoll> ragdoll_;
};

}  // namespace zorv::fighter::bench
