#pragma once
// Shared 3D math: 3-vectors (`V`), column-major 4x4 matrices (`M`) and the scalar helpers.
// GL-free and deterministic, so the simulation's hit tests, the rig and the renderer can all
// use the same operations: trigonometry comes from the project's own elementary functions
// (sim/detmath.h), so native and WebAssembly builds agree to the bit.
//
// Matrices hold 16 single-precision floats, element (row r, column c) at index c*4 + r, and
// multiply column vectors (p' = M p). Every operation computes in double precision and rounds
// only when it stores a matrix element, the way a float array filled from doubles behaves.
#include <array>
#include <string_view>

#include "sim/geometry.h"  // clamp, smooth (shared with the simulation)

namespace zorv {

struct Vec3 {
    double x = 0, y = 0, z = 0;

    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

using Mat4 = std::array<float, 16>;

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

// "#rrggbb" as a linear RGB triple (each pair of digits / 255). Throws std::invalid_argument
// for any other text: colours come from the program's own tables, so a bad one is a bug.
Vec3 hex(std::string_view text);
// A triple passes through unchanged.
inline Vec3 hex(const Vec3& rgb) { return rgb; }

namespace V {

inline Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 mul(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double len(const Vec3& a);
// Unit vector; a zero vector stays zero (it is divided by 1).
Vec3 norm(const Vec3& a);
inline Vec3 lerp(const Vec3& a, const Vec3& b, double t) {
    return {zorv::lerp(a.x, b.x, t), zorv::lerp(a.y, b.y, t), zorv::lerp(a.z, b.z, t)};
}

}  // namespace V

namespace M {

Mat4 id();
// a * b: b is applied first.
Mat4 mul(const Mat4& a, const Mat4& b);
Mat4 translate(double x, double y, double z);
inline Mat4 translate(const Vec3& p) { return translate(p.x, p.y, p.z); }
Mat4 scale(double x, double y, double z);
inline Mat4 scale(double s) { return scale(s, s, s); }
// Right-handed rotations about X, Y and Z.
Mat4 rx(double t);
Mat4 ry(double t);
Mat4 rz(double t);
// translate(p) * ry(r.y) * rx(r.x) * rz(r.z) * scale(s).
Mat4 trs(const Vec3& p, const Vec3& r = {}, const Vec3& s = {1, 1, 1});
// A point through m, divided by the resulting w.
Vec3 point(const Mat4& m, const Vec3& p);
// A direction through the upper 3x3 of m, normalised (normals are carried the same way).
Vec3 vector(const Mat4& m, const Vec3& p);
// OpenGL projections: symmetric perspective with vertical `fov`, clip z in -1..1.
Mat4 perspective(double fov, double aspect, double near, double far);
Mat4 ortho(double l, double r, double b, double t, double n, double f);
// View matrix looking from `eye` at `at`.
Mat4 look(const Vec3& eye, const Vec3& at, const Vec3& up = {0, 1, 0});
// Rotation by the shortest arc taking direction a onto direction b. Opposite directions turn
// half way round an axis perpendicular to a.
Mat4 fromTo(const Vec3& a, const Vec3& b);
// Rotation matrix of a unit quaternion (x, y, z, w).
Mat4 quat(double x, double y, double z, double w);

}  // namespace M

}  // namespace zorv
