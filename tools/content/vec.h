/*
 * Provides a plain value-type 3-vector with componentwise arithmetic, dot, cross, length and
 * normalisation, plus scalar clamp, smoothstep and interpolation helpers; RGB reuses the vector so
 * colours blend with the same operators.
 */
#pragma once
// Small 3-vector and scalar helpers for the content generators.
#include <algorithm>
#include <cmath>

namespace content {

struct P3 {
    double x = 0, y = 0, z = 0;
};
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline P3 operator*(double s, P3 a) { return a * s; }
inline P3 mul(P3 a, P3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline P3 div(P3 a, P3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
inline double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double len(P3 a) { return std::sqrt(dot(a, a)); }
// A zero-length vector comes back unchanged instead of being divided by zero.
inline P3 unit(P3 a) {
    const double l = len(a);
    return l > 0 ? a * (1 / l) : a;
}
inline double clampd(double v, double a, double b) { return v < a ? a : (v > b ? b : v); }
// Smoothstep maps x from [a,b] onto 0..1 with zero slope at both ends, e.g. a=0, b=2, x=0.5 gives
// t=0.25 and 0.15625.
inline double sstep(double a, double b, double x) {
    const double t = clampd((x - a) / (b - a), 0, 1);
    return t * t * (3 - 2 * t);
}
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline P3 mix(P3 a, P3 b, double t) { return a + (b - a) * t; }
inline P3 absv(P3 a) { return {std::abs(a.x), std::abs(a.y), std::abs(a.z)}; }

using RGB = P3;  // linear 0..1 colours, sRGB-ish as stored in the JPEG
// Unpacks 0xRRGGBB into channels scaled to 0..1, e.g. 0xFF8000 gives {1, about 0.502, 0}.
inline RGB rgb(int hex) { return {((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0}; }

}  // namespace content
