#pragma once
// The rig's rest skeleton: bones 0-16 are body segments with a start and an end point in rest
// space (metres; +Y up, the fighter faces +Z, +X is his anatomical left, feet on y = 0).
// Bones 17-24 are the hem bones, which no shipped mesh is weighted to.
#include <array>

#include "render/math/math.h"

namespace zorv::fighter {

inline constexpr int BONE_COUNT = 25;
inline constexpr int kSegmentCount = 17;

struct Segment {
    Vec3 start;
    Vec3 end;
};

inline constexpr std::array<Segment, kSegmentCount> REST{{
    {{0, 1.04, 0}, {0, 1.26, 0}},               // 0 pelvis to waist
    {{0, 1.26, 0}, {0, 1.56, -0.012}},          // 1 waist to chest
    {{0, 1.56, -0.012}, {0, 1.79, 0}},          // 2 chest to base of neck
    {{0, 1.79, 0}, {0, 1.89, 0}},               // 3 neck
    {{0, 1.89, 0}, {0, 2.20, 0}},               // 4 head
    {{0.23, 1.735, -0.018}, {0.47, 1.495, -0.016}},   // 5 left upper arm
    {{0.47, 1.495, -0.016}, {0.69, 1.29, 0}},         // 6 left forearm
    {{0.69, 1.29, 0}, {0.78, 1.23, 0.02}},            // 7 left hand
    {{-0.23, 1.735, -0.018}, {-0.47, 1.495, -0.016}}, // 8 right upper arm
    {{-0.47, 1.495, -0.016}, {-0.69, 1.29, 0}},       // 9 right forearm
    {{-0.69, 1.29, 0}, {-0.78, 1.23, 0.02}},          // 10 right hand
    {{0.125, 1.04, 0}, {0.155, 0.57, 0.025}},         // 11 left thigh
    {{0.155, 0.57, 0.025}, {0.185, 0.12, -0.01}},     // 12 left shin
    {{0.185, 0.12, -0.01}, {0.19, 0.06, 0.145}},      // 13 left foot
    {{-0.125, 1.04, 0}, {-0.155, 0.57, 0.025}},       // 14 right thigh
    {{-0.155, 0.57, 0.025}, {-0.185, 0.12, -0.01}},   // 15 right shin
    {{-0.185, 0.12, -0.01}, {-0.19, 0.06, 0.145}},    // 16 right foot
}};

}  // namespace zorv::fighter
