// The shared body: an adult male in the rest A-pose, skinned to bones 0-16, without a head.
#include <cmath>

#include "fighter/skeleton.h"
#include "models.h"
#include "sdf.h"

namespace content {

namespace {

P3 at(const zorv::Vec3& v) { return {v.x, v.y, v.z}; }
P3 boneStart(int b) { return at(zorv::fighter::REST[b].start); }
P3 boneEnd(int b) { return at(zorv::fighter::REST[b].end); }

class BodyModel : public Model {
public:
    void bounds(P3& lo, P3& hi) const override {
        lo = {-0.9, -0.01, -0.22};
        hi = {0.9, 1.93, 0.32};
    }
    double cell() const override { return 0.0062; }
    std::size_t triangleTarget() const override { return 46000; }

    // One side of the body (x >= 0); the field mirrors it.
    double side(P3 q) const {
        // Shoulder and arm (bones 5-7).
        const P3 sh = boneStart(5), el = boneStart(6), wr = boneStart(7), hand = boneEnd(7);
        double d = sdEllipsoid(q, sh + P3{0.0, -0.01, -0.005}, {0.075, 0.07, 0.068});               // deltoid
        d = smin(d, sdCapsule(q, sh, el, 0.058, 0.046), 0.05);                                   // upper arm
        d = smin(d, sdEllipsoid(q, mix(sh, el, 0.5) + P3{0, 0.0, 0.012}, {0.046, 0.07, 0.044}), 0.04);  // biceps
        d = smin(d, sdCapsule(q, el, wr, 0.046, 0.031), 0.04);                                   // forearm
        d = smin(d, sdEllipsoid(q, mix(el, wr, 0.3), {0.036, 0.07, 0.035}), 0.06);
        // Mitten hand with a thumb (hidden at run time behind the separate hands).
        const P3 palm = mix(wr, hand, 0.55);
        d = smin(d, sdEllipsoid(q, palm, {0.024, 0.05, 0.042}), 0.015);
        d = smin(d, sdCapsule(q, mix(wr, hand, 0.2) + P3{-0.01, 0, 0.03}, mix(wr, hand, 0.8) + P3{-0.025, -0.02, 0.045}, 0.012, 0.01), 0.01);
        // Leg (bones 11-13).
        const P3 hip = boneStart(11), knee = boneStart(12), ankle = boneStart(13);
        double leg = sdCapsule(q, hip + P3{0.01, 0, 0}, knee, 0.102, 0.063);
        leg = smin(leg, sdEllipsoid(q, mix(hip, knee, 0.42) + P3{0.005, 0, 0.03}, {0.075, 0.2, 0.07}), 0.04);   // quadriceps
        leg = smin(leg, sdSphere(q, knee + P3{0, 0.0, 0.012}, 0.055), 0.03);
        leg = smin(leg, sdCapsule(q, knee, ankle, 0.056, 0.034), 0.03);
        leg = smin(leg, sdEllipsoid(q, mix(knee, ankle, 0.3) + P3{0.004, 0, -0.028}, {0.05, 0.11, 0.048}), 0.04);  // calf
        // Foot: heel to toes, sole flat on the floor.
        double foot = sdBox(q, P3{0.19, 0.038, 0.055}, P3{0.042, 0.038, 0.118}, 0.03);
        foot = smin(foot, sdSphere(q, ankle + P3{0, -0.03, 0}, 0.045), 0.03);
        leg = smin(leg, foot, 0.03);
        d = std::min(d, leg);
        // Buttock, pectoral and shoulder blade.
        d = smin(d, sdSphere(q, {0.078, 0.97, -0.065}, 0.085), 0.05);
        d = smin(d, sdEllipsoid(q, {0.085, 1.5, 0.08}, {0.09, 0.06, 0.045}), 0.05);
        d = smin(d, sdEllipsoid(q, {0.1, 1.54, -0.1}, {0.08, 0.1, 0.05}), 0.05);
        return d;
    }

    // The torso as a loft of elliptical cross-sections (half-width, front, back by height),
    // through the rows on Catmull-Rom curves: smooth, without the lumps of stacked blobs.
    static double torso(P3 p) {
        struct Row {
            double y, rx, front, back;
        };
        static constexpr Row rows[] = {
            {0.86, 0.150, 0.090, -0.120}, {0.96, 0.172, 0.108, -0.138}, {1.06, 0.168, 0.114, -0.128},
            {1.18, 0.156, 0.118, -0.118}, {1.30, 0.160, 0.124, -0.116}, {1.42, 0.178, 0.128, -0.128},
            {1.52, 0.200, 0.126, -0.140}, {1.60, 0.208, 0.112, -0.142}, {1.68, 0.190, 0.074, -0.124},
            {1.74, 0.130, 0.046, -0.090}, {1.80, 0.075, 0.050, -0.060},
        };
        const double y = clampd(p.y, rows[0].y, rows[10].y);
        int k = 1;
        while (k < 10 && rows[k].y < y) ++k;
        const Row& a = rows[k - 1];
        const Row& b = rows[k];
        const Row& before = rows[std::max(k - 2, 0)];
        const Row& after = rows[std::min(k + 1, 10)];
        const double t = (y - a.y) / (b.y - a.y);
        auto curve = [t](double p0, double p1, double p2, double p3) {
            return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
        };
        const double rx = curve(before.rx, a.rx, b.rx, after.rx);
        const double front = curve(before.front, a.front, b.front, after.front);
        const double back = curve(before.back, a.back, b.back, after.back);
        const double zc = (front + back) / 2, rz = (front - back) / 2;
        const double qx = p.x / rx, qz = (p.z - zc) / rz;
        double d = (std::sqrt(qx * qx + qz * qz) - 1) * std::min(rx, rz);
        d = smax(d, rows[0].y + 0.02 - p.y, 0.05);
        return smax(d, p.y - rows[10].y, 0.02);
    }

    double sdf(P3 p) const override {
        const P3 q{std::abs(p.x), p.y, p.z};
        double d = torso(p);
        d = smin(d, sdCapsule(p, {0, 1.7, -0.02}, {0, 1.875, -0.005}, 0.066, 0.06), 0.05);   // neck
        d = smin(d, side(q), 0.055);
        d = smax(d, -sdSphere(p, {0, 1.12, 0.121}, 0.008), 0.004);                             // navel
        // Feet stand on the floor; the neck ends inside the head's own neck.
        d = smax(d, p.y - 1.885, 0.01);
        return smax(d, -p.y, 0.004);
    }

    Attrs attributes(P3 p, P3 n, int) const override {
        Attrs a{};
        a[4] = static_cast<float>(fieldOcclusion(*this, p, n, 0.008));
        return a;
    }

    RGB colour(P3 p, P3, const Attrs& a) const override {
        // Light, nearly neutral skin: the renderer re-tints bright texels with each fighter's tone.
        RGB c = rgb(0xe9d2c2) * (1 + 0.05 * fbm(p * 40, 3, 91));
        const double nipple = std::exp(-(std::pow((std::abs(p.x) - 0.1) / 0.008, 2) + std::pow((p.y - 1.47) / 0.008, 2))) * (p.z > 0.05);
        c = mix(c, rgb(0xb88474), 0.45 * nipple);
        return c * mix(0.55, 1.0, a[4]);
    }

    SkinBinding skin(P3 p) const override {
        // The two nearest bones by distance to their segments; the game re-weights the body.
        double best[2] = {1e9, 1e9};
        int bone[2] = {0, 0};
        for (int b = 0; b < 17; ++b) {
            if (b == 4) continue;
            const P3 s = boneStart(b), e = boneEnd(b);
            const double d = std::max(1e-4, sdCapsule(p, s, e, 0, 0));
            if (d < best[0]) best[1] = best[0], bone[1] = bone[0], best[0] = d, bone[0] = b;
            else if (d < best[1]) best[1] = d, bone[1] = b;
        }
        const double w0 = 1 / (best[0] * best[0]), w1 = 1 / (best[1] * best[1]);
        return {{bone[0], bone[1], 0, 0}, {w0 / (w0 + w1), w1 / (w0 + w1), 0, 0}};
    }
};

}  // namespace

void makeBody(Output& out) {
    BodyModel model;
    Built b = buildModel(model, 1024);
    out.add("body", b.mesh, b.texture, 84);
    out.look("body", b.mesh, b.texture, {0, 0.96, 0}, 1.0);
}

}  // namespace content
