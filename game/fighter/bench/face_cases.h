#pragma once
// The face update workload shared by the native benchmark and the WebAssembly bench script:
// one call of frame() advances both fighters' faces by one drawn frame (one mid-jab, one
// guarding, each looking at the other's head).
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "fighter/face_rig.h"
#include "fighter/face_state.h"

namespace zorv::fighter::bench {

class FaceCase {
public:
    FaceCase() {
        rig_.geometry.eyes = {Vec3{-0.042, 1.99, 0.1}, Vec3{0.042, 1.99, 0.1}};
        rig_.geometry.mouth = {0, 1.9, 0.09};
        rig_.capRect = {-0.08, 1.95, 0.16, 0.08};
        f_[0].x = -0.8;
        f_[1].x = 0.8;
        f_[0].state = "attack";
        Move jab;
        jab.type = "punch";
        jab.rank = 1;
        jab.start = 8;
        jab.active = 3;
        f_[0].attack.set(jab);
        f_[1].state = "guard";
        f_[1].character = 7;
        heads_ = {M::trs({-0.8, 0, 0}, {0, std::numbers::pi / 2, 0}), M::trs({0.8, 0, 0}, {0, -std::numbers::pi / 2, 0})};
    }

    // Both faces, one drawn frame; returns a value of the records so the work is kept.
    float frame() {
        time_ += 1.0 / 60;
        f_[0].attackFrame = std::fmod(time_ * 60, 25);
        float sum = 0;
        for (int k = 0; k < 2; ++k) {
            FaceInput in;
            in.fighter = &f_[k];
            in.time = time_;
            in.head = heads_[k];
            in.target = faceGazeTarget(f_[k], &f_[1 - k], false, std::nullopt);
            sum += faces_[k].update(in, rig_).d[1];
        }
        return sum;
    }

private:
    FaceRig rig_;
    std::array<Fighter, 2> f_;
    std::array<FaceState, 2> faces_{FaceState(1), FaceState(2)};
    std::array<Mat4, 2> heads_;
    double time_ = 0;
};

}  // namespace zorv::fighter::bench
