#pragma once
// The full-body rig: a whole-body description (pelvis, torso axes, wrists, ankles, poles, hand
// and foot directions, head angles) keyed at a few frames, joined by Hermite splines with
// continuous velocity, and built into the 17 segment targets with their twists and guides.
// Used by the keyed moves (ground kicks, slaps, hemlock, parry) and by the get-up. GL-free.
#include <array>
#include <vector>

#include "fighter/pose.h"

namespace zorv::fighter {

// A body description in the fighter's local frame before the whole-body turn (+Z forward, +X
// his left). Arm 0 and leg 0 are the left (+X) limbs.
struct BodyDesc {
    Vec3 pel{0, 0.97, 0};
    Vec3 up{0, 1, 0}, fw{0, 0, 1};
    Vec3 a0w{0.15, 1.30, 0.30}, a0h{0.33, 1.05, 0.10}, a0d{0, 0.2, 1}, a0p{-1, 0.1, 0};
    Vec3 a1w{-0.15, 1.30, 0.30}, a1h{-0.33, 1.05, 0.10}, a1d{0, 0.2, 1}, a1p{1, 0.1, 0};
    Vec3 l0a{0.2, 0.12, 0.1}, l0p{0.2, 0.6, 0.8}, l0t{0, -0.35, 0.94};
    Vec3 l1a{-0.2, 0.12, -0.1}, l1p{-0.2, 0.6, 0.8}, l1t{0, -0.35, 0.94};
    double hy = 0, hp = 0;
};

// Every vector field of a description, in a fixed order (for splining and mirroring).
inline constexpr int kBodyVectors = 19;
std::array<Vec3*, kBodyVectors> bodyVectors(BodyDesc& p);
std::array<const Vec3*, kBodyVectors> bodyVectors(const BodyDesc& p);
extern const std::array<const char*, kBodyVectors> kBodyVectorNames;

template <class T>
struct SplineKey {
    double frame;
    T value;
};

// Cubic Hermite through the keys (sorted by frame) with Catmull-Rom tangents scaled to each
// span; the first key's outgoing and the last key's incoming tangents are 0, and the value is
// held before the first and after the last key. Vectors component by component.
double spline(const std::vector<SplineKey<double>>& keys, double t);
Vec3 spline(const std::vector<SplineKey<Vec3>>& keys, double t);

// Every field splined on its own over keyed descriptions.
BodyDesc track(const std::vector<SplineKey<BodyDesc>>& keys, double t);

// A built body: segment targets with their twists and the guides of the forearms, hands, feet
// and head.
struct BuiltBody {
    PoseTargets targets;
    std::array<bool, kSegmentCount> guided{};
};

// Builds the description, turned about `pivot` by ry(yaw); the head turns part of the way
// towards `look` (in the unturned body's frame).
BuiltBody build(const BodyDesc& p, double yaw, const Vec3& pivot, const Vec3& look);

// The signed roll about the posed segment a-b that carries the shortest-arc image of the rest
// +Z onto `wanted` (the sense of segmentTwist); 0 when either is degenerate.
double twistTowards(int segment, const Vec3& a, const Vec3& b, const Vec3& wanted);

}  // namespace zorv::fighter
