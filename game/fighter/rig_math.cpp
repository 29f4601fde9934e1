/*
 * Holds stateless geometry helpers for the rig: two-bone IK, matrices that carry a rest segment
 * onto a posed one, and conversion to unit and dual quaternions. One segment mapping uses a
 * shortest arc plus a roll about the segment; the other uses two frames built from guide
 * directions. The matrices are column-major with the translation in elements 12 to 14, as the
 * element indexing in orientedSegment and fromMatrix shows.
 */
#include "fighter/rig_math.h"

#include <cmath>

#include "sim/detmath.h"

namespace zorv::fighter {

IkResult ik(const Vec3& a, const Vec3& target, double la, double lb, const Vec3& hint) {
    const Vec3 toTarget = V::sub(target, a);
    // Example: with la 0.47, lb 0.45 and the target 1.0 away, d is clamped to 0.982 * 0.92 ≈
    // 0.903. The lower bound keeps the triangle from collapsing.
    const double d = clamp(V::len(toTarget), std::abs(la - lb) + 0.004, 0.982 * (la + lb));
    const Vec3 dir = V::norm(toTarget);
    const Vec3 end = V::add(a, V::mul(dir, d));
    // Law of cosines: x is the distance along dir to the foot of the joint's perpendicular. With
    // la = lb = 0.5 and d = 0.8, x = 0.4 and h = 0.3.
    const double x = (la * la - lb * lb + d * d) / (2 * d);
    // max() absorbs a tiny negative left by rounding.
    const double h = std::sqrt(std::max(0.0, la * la - x * x));
    const Vec3 toHint = V::sub(hint, a);
    Vec3 pole = V::sub(toHint, V::mul(dir, V::dot(toHint, dir)));
    // When the hint lies on the a-target line, any perpendicular is used, crossing with X unless
    // dir is close to X.
    if (V::len(pole) < 0.0001) pole = std::abs(dir.x) < 0.8 ? V::cross(dir, {1, 0, 0}) : V::cross(dir, {0, 0, 1});
    const Vec3 joint = V::add(V::add(a, V::mul(dir, x)), V::mul(V::norm(pole), h));
    return {joint, end};
}

double easeOutBlend(double x) {
    // Example: x = 0.5 gives u = 0.5 and a result of 0.75.
    const double u = 1 - clamp(x, 0.0, 1.0);
    return 1 - u * u;
}

Mat4 axisRotation(const Vec3& axis, double angle) {
    const Vec3 n = V::norm(axis);
    // Quaternion half-angle form, so the matrix turns by the full angle.
    const double s = dm::sin(angle / 2), c = dm::cos(angle / 2);
    return M::quat(n.x * s, n.y * s, n.z * s, c);
}

Mat4 segmentTwist(const Vec3& ra, const Vec3& rb, const Vec3& a, const Vec3& b, double twist) {
    const Vec3 posed = V::sub(b, a);
    // Read right to left: ra moves to the origin, the rest direction turns onto the posed one, the
    // result rolls by twist about it, then moves to a.
    return M::mul(M::mul(M::translate(a), axisRotation(posed, twist)),
                  M::mul(M::fromTo(V::sub(rb, ra), posed), M::translate(V::mul(ra, -1))));
}

namespace {

// Columns x, y, z of an orthonormal frame with y along `along` and z from `guide`.
std::array<Vec3, 3> frameOf(const Vec3& along, const Vec3& guide) {
    const Vec3 y = V::norm(along);
    // z is the guide with its component along y removed; a nearly parallel guide falls back to a
    // fixed cross product.
    Vec3 z = V::sub(guide, V::mul(y, V::dot(guide, y)));
    if (V::len(z) < 0.01) z = V::cross(y, {1, 0.01, 0});
    z = V::norm(z);
    const Vec3 x = V::cross(y, z);
    return {x, y, z};
}

}  // namespace

Mat4 orientedSegment(const Vec3& ra, const Vec3& rb, const Vec3& a, const Vec3& b, const Vec3& restGuide,
                     const Vec3& guide) {
    const auto rest = frameOf(V::sub(rb, ra), restGuide);
    const auto posed = frameOf(V::sub(b, a), guide);
    // R = posed * rest^T, computed in double and rounded once per element.
    Mat4 m = M::id();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            // posed[k][r] is row r of column k, so this sums P Rᵀ over the three columns.
            for (int k = 0; k < 3; ++k) sum += posed[k][r] * rest[k][c];
            m[c * 4 + r] = static_cast<float>(sum);
        }
    }
    // Translation: a - R ra.
    double rotated[3];
    for (int r = 0; r < 3; ++r) {
        double sum = 0;
        // R * ra is formed from rest columns dotted with ra, then posed columns, all in double.
        for (int k = 0; k < 3; ++k) sum += posed[k][r] * (rest[k].x * ra.x + rest[k].y * ra.y + rest[k].z * ra.z);
        rotated[r] = sum;
    }
    m[12] = static_cast<float>(a.x - rotated[0]);
    m[13] = static_cast<float>(a.y - rotated[1]);
    m[14] = static_cast<float>(a.z - rotated[2]);
    return m;
}

namespace Q {

Quat fromMatrix(const Mat4& m) {
    const double m00 = m[0], m11 = m[5], m22 = m[10];
    const double m01 = m[4], m02 = m[8], m10 = m[1], m12 = m[9], m20 = m[2], m21 = m[6];
    const double trace = m00 + m11 + m22;
    Quat q;
    // The branch keeps the square root's argument large, so s is never close to zero.
    if (trace > 0) {
        const double s = 0.5 / std::sqrt(trace + 1);
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25 / s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = 2 * std::sqrt(1 + m00 - m11 - m22);
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = 2 * std::sqrt(1 + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = 2 * std::sqrt(1 + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    // Renormalised because the matrix entries were stored as float.
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q) c /= n;
    return q;
}

Quat dual(const Quat& q, const Vec3& t) {
    // (t, 0) * q, halved.
    const double x = t.x * q[3] + t.y * q[2] - t.z * q[1];
    const double y = -t.x * q[2] + t.y * q[3] + t.z * q[0];
    const double z = t.x * q[1] - t.y * q[0] + t.z * q[3];
    const double w = -t.x * q[0] - t.y * q[1] - t.z * q[2];
    return {0.5 * x, 0.5 * y, 0.5 * z, 0.5 * w};
}

}  // namespace Q

}  // namespace zorv::fighter
