#pragma once
// The rig's shared geometry: two-bone inverse kinematics, the matrices that carry a rest
// segment onto a posed one, and unit quaternions for dual-quaternion skinning. GL-free.
#include <array>

#include "render/math/math.h"

namespace zorv::fighter {

struct IkResult {
    Vec3 joint;  // elbow or knee
    Vec3 end;    // wrist or ankle (short of the target when it is out of reach)
};

// Two-bone IK from `a` towards `target` with bone lengths la and lb, bending towards `hint`.
// A limb never straightens past 98.2 % of its length, so the joint always has a direction.
IkResult ik(const Vec3& a, const Vec3& target, double la, double lb, const Vec3& hint);

// 1 - (1 - x)^2 on x clamped to 0..1.
double easeOutBlend(double x);

// Rotation about a normalised axis.
Mat4 axisRotation(const Vec3& axis, double angle);

// Carries rest segment ra-rb onto a-b by the shortest arc, then rolls it about its own axis.
Mat4 segmentTwist(const Vec3& ra, const Vec3& rb, const Vec3& a, const Vec3& b, double twist);

// Carries rest segment ra-rb onto a-b with the roll fixed by a guide direction: the rest frame
// (y along the segment, z from restGuide) is turned onto the posed one (z from guide).
Mat4 orientedSegment(const Vec3& ra, const Vec3& rb, const Vec3& a, const Vec3& b, const Vec3& restGuide,
                     const Vec3& guide);

using Quat = std::array<double, 4>;  // x, y, z, w

namespace Q {
// The unit quaternion of m's rotation part.
Quat fromMatrix(const Mat4& m);
// The dual part for translation t applied after rotation q: 1/2 (t, 0) q.
Quat dual(const Quat& q, const Vec3& t);
}  // namespace Q

}  // namespace zorv::fighter
