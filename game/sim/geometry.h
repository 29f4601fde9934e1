#pragma once
// Scalar and angle helpers shared by the simulation. Angles are radians with yaw 0 facing +z
// and pi/2 facing +x; yaw values are never wrapped, so they may grow past +-pi.
#include <cmath>

#include "sim/detmath.h"

namespace zorv {

inline constexpr double kPi = 3.14159265358979323846;

inline double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Smoothstep of a fraction clamped to 0..1.
inline double smooth(double u) {
    u = clamp(u, 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// The angle brought into (-pi, pi].
inline double wrapAngle(double a) { return dm::atan2(dm::sin(a), dm::cos(a)); }

// a turned toward b by at most s, along the shorter way round.
inline double turnToward(double a, double b, double s) { return a + clamp(wrapAngle(b - a), -s, s); }

// Distance on the floor plane between two things with x and z.
template <class A, class B>
double distanceXZ(const A& a, const B& b) {
    const double dx = b.x - a.x;
    const double dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace zorv
