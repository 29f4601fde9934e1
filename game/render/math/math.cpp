/*
 * Vectors, colours and 4x4 matrices as math.h declares them. Every matrix is built as 16 doubles
 * and rounded to float once in store, and products read the float elements back as doubles.
 * Rotations and projections take their trigonometry from the dm functions.
 */
#include "render/math/math.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "sim/detmath.h"

namespace zorv {

namespace {

// A value of -1 marks a character that hex must reject.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A matrix from 16 doubles in column-major order, rounded once per element.
Mat4 store(const double (&e)[16]) {
    Mat4 m;
    for (int k = 0; k < 16; ++k) m[k] = static_cast<float>(e[k]);
    return m;
}

}  // namespace

Vec3 hex(std::string_view text) {
    // For example, "#ff8000" gives (1, 128/255, 0), which is about (1, 0.502, 0).
    if (text.size() != 7 || text[0] != '#') throw std::invalid_argument("not a #rrggbb colour: " + std::string(text));
    double rgb[3];
    for (int c = 0; c < 3; ++c) {
        const int hi = hexDigit(text[1 + 2 * c]);
        const int lo = hexDigit(text[2 + 2 * c]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("not a #rrggbb colour: " + std::string(text));
        rgb[c] = (hi * 16 + lo) / 255.0;
    }
    return {rgb[0], rgb[1], rgb[2]};
}

namespace V {

double len(const Vec3& a) { return std::sqrt(dot(a, a)); }

Vec3 norm(const Vec3& a) {
    const double l = len(a);
    return mul(a, 1.0 / (l > 0 ? l : 1.0));
}

}  // namespace V

namespace M {

Mat4 id() { return store({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }

Mat4 mul(const Mat4& a, const Mat4& b) {
    double e[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            // Element (r, c) is row r of a times column c of b; a's element (r, k) is at index k*4
            // + r.
            for (int k = 0; k < 4; ++k) s += static_cast<double>(a[k * 4 + r]) * b[c * 4 + k];
            e[c * 4 + r] = s;
        }
    }
    return store(e);
}

Mat4 translate(double x, double y, double z) {
    // The translation sits in elements 12 to 14, the fourth column.
    return store({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

Mat4 scale(double x, double y, double z) {
    return store({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
}

Mat4 rx(double t) {
    const double c = dm::cos(t), s = dm::sin(t);
    return store({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}

Mat4 ry(double t) {
    const double c = dm::cos(t), s = dm::sin(t);
    return store({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

Mat4 rz(double t) {
    const double c = dm::cos(t), s = dm::sin(t);
    return store({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

Mat4 trs(const Vec3& p, const Vec3& r, const Vec3& s) {
    // Applied to a point, the scale acts first, then rz, rx and ry, then the translation.
    Mat4 m = translate(p);
    m = mul(m, ry(r.y));
    m = mul(m, rx(r.x));
    m = mul(m, rz(r.z));
    return mul(m, scale(s.x, s.y, s.z));
}

Vec3 point(const Mat4& m, const Vec3& p) {
    const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const double z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // For the affine matrices built here, w is 1. After perspective, w is -z.
    return {x / w, y / w, z / w};
}

Vec3 vector(const Mat4& m, const Vec3& p) {
    return V::norm({m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
                    m[2] * p.x + m[6] * p.y + m[10] * p.z});
}

Mat4 perspective(double fov, double aspect, double near, double far) {
    // For example, a vertical fov of pi/2 gives f = 1.
    const double f = 1.0 / dm::tan(fov / 2);
    const double nf = 1.0 / (near - far);
    return store({f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) * nf, -1, 0, 0, 2 * far * near * nf, 0});
}

Mat4 ortho(double l, double r, double b, double t, double n, double f) {
    return store({2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
                  -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1});
}

Mat4 look(const Vec3& eye, const Vec3& at, const Vec3& up) {
    const Vec3 z = V::norm(V::sub(eye, at));
    const Vec3 x = V::norm(V::cross(up, z));
    const Vec3 y = V::cross(z, x);
    // The rows of the rotation are x, y and z, and the last column is minus their dot products
    // with the eye. The camera looks down its -z, since z points from at to eye.
    return store({x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,
                  -V::dot(x, eye), -V::dot(y, eye), -V::dot(z, eye), 1});
}

Mat4 quat(double x, double y, double z, double w) {
    return store({1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                  2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                  2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                  0, 0, 0, 1});
}

Mat4 fromTo(const Vec3& from, const Vec3& to) {
    const Vec3 a = V::norm(from);
    const Vec3 b = V::norm(to);
    const double d = V::dot(a, b);
    // Within 1e-5 of exactly opposite, the cross product is too short to give an axis.
    if (1 + d < 0.00001) {
        // Opposite: the cross product vanishes, so turn half way round any perpendicular axis.
        const Vec3 axis = V::norm(std::fabs(a.x) < 0.8 ? V::cross(a, {1, 0, 0}) : V::cross(a, {0, 1, 0}));
        // A unit quaternion with w = 0 turns by 180 degrees about its axis.
        return quat(axis.x, axis.y, axis.z, 0);
    }
    const Vec3 c = V::cross(a, b);
    // Normalising (a x b, 1 + a.b) gives the half-angle quaternion. For a = (1,0,0) and b =
    // (0,1,0): c = (0,0,1), w = 1, l = sqrt 2, which is a 90-degree turn about Z.
    const double w = 1 + d;
    const double l = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z + w * w);
    return quat(c.x / l, c.y / l, c.z / l, w / l);
}

}  // namespace M

}  // namespace zorv
