#pragma once
// Signed-distance primitives and blends (negative inside), value noise for sculpted detail.
#include <cstdint>

#include "vec.h"

namespace content {

inline double sdSphere(P3 p, P3 c, double r) { return len(p - c) - r; }

// Ellipsoid: a close bound (exact on the axes), good enough for smooth organic shapes.
inline double sdEllipsoid(P3 p, P3 c, P3 r) {
    const P3 q = p - c;
    const double k0 = len(div(q, r));
    const double k1 = len(div(q, mul(r, r)));
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

// Segment a-b with radius ra at a and rb at b (a rounded cone, linear radius along t).
inline double sdCapsule(P3 p, P3 a, P3 b, double ra, double rb) {
    const P3 ab = b - a;
    const double t = clampd(dot(p - a, ab) / std::max(dot(ab, ab), 1e-12), 0, 1);
    return len(p - (a + ab * t)) - mix(ra, rb, t);
}

inline double sdBox(P3 p, P3 c, P3 half, double round = 0) {
    const P3 q = absv(p - c) - half + P3{round, round, round};
    const P3 o{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return len(o) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0) - round;
}

// Torus around the Y axis through c: major radius R, tube r.
inline double sdTorusY(P3 p, P3 c, double R, double r) {
    const P3 q = p - c;
    const double a = std::sqrt(q.x * q.x + q.z * q.z) - R;
    return std::sqrt(a * a + q.y * q.y) - r;
}

inline double smin(double a, double b, double k) {
    if (k <= 0) return std::min(a, b);
    const double h = clampd(0.5 + 0.5 * (b - a) / k, 0, 1);
    return mix(b, a, h) - k * h * (1 - h);
}
inline double smax(double a, double b, double k) { return -smin(-a, -b, k); }

// Rotations of a point about the coordinate axes (radians).
inline P3 rotX(P3 p, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}
inline P3 rotY(P3 p, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
inline P3 rotZ(P3 p, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

// Deterministic lattice value noise in -1..1 and its fractal sum.
inline double hash3(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t seed) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                      static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull ^ (std::uint64_t{seed} << 32 | seed);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return (h & 0xFFFFFF) / double(0xFFFFFF) * 2 - 1;
}

inline double noise3(P3 p, std::uint32_t seed = 0) {
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy), iz = static_cast<std::int64_t>(fz);
    auto fade = [](double t) { return t * t * (3 - 2 * t); };
    const double u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
    double r = 0;
    for (int c = 0; c < 8; ++c) {
        const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
        r += hash3(ix + dx, iy + dy, iz + dz, seed) * (dx ? u : 1 - u) * (dy ? v : 1 - v) * (dz ? w : 1 - w);
    }
    return r;
}

inline double fbm(P3 p, int octaves, std::uint32_t seed = 0) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise3(p, seed + o * 17);
        norm += amp;
        p = p * 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

}  // namespace content
