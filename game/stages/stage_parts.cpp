/*
 * Builds the minor scenery shared by the stage builders. Trees and clouds go into named batches,
 * columns and braziers into a caller's Builder, and fires straight into a Stage as animated
 * pieces. The tree and cloud helpers draw from the caller's Lcg, so each call advances that
 * generator and changes every placement the caller makes after it.
 */
#include "stages/stage_parts.h"

#include <cmath>

namespace zorv::stages {

void olive(Batches& b, Lcg& r, const Vec3& base, double scale) {
    // lean tilts the trunk about z and shifts it lean·h/2 across. The crown sits lean·h across,
    // near the top of the tilted trunk.
    const double lean = r.range(-0.25, 0.25), h = 1.5 * scale;
    // Length h + 0.2 centred at h/2 - 0.1, so the trunk runs from 0.2 m below the base up to
    // height h.
    b.at("olive trunks", "#6e5d48", 9).cylinder({base.x + lean * h / 2, base.y + h / 2 - 0.1, base.z}, 0.11 * scale,
                                                   0.19 * scale, h + 0.2, 7, {0, 0, -lean});
    Builder& crown = b.at("olive crowns", "#7d8c5c", 0);
    for (int k = 0; k < 5; ++k) {
        // The first clump sits at the crown centre, yet its angle is still drawn.
        const double a = r.next() * 2 * kPi, d = k == 0 ? 0 : r.range(0.5, 0.9) * scale;
        const double rad = r.range(0.6, 0.95) * scale;
        crown.sphere({base.x + lean * h + d * std::cos(a), base.y + h + r.range(0.1, 0.6) * scale, base.z + d * std::sin(a)},
                     rad, 8, 5, {1, 0.72, 1});
    }
}

void cypress(Batches& b, Lcg& r, const Vec3& base, double height) {
    // The trunk spans base.y - 0.05 to 0.65. The cone above starts 0.4 up with a radius of 10..13
    // % of its height, and a sphere stretched 1.6 high fills its lower part.
    b.at("cypress trunks", "#5a4634", 9).cylinder({base.x, base.y + 0.3, base.z}, 0.1, 0.13, 0.7, 6);
    const double rad = height * r.range(0.1, 0.13);
    b.at("cypresses", "#3d5132", 0).cylinder({base.x, base.y + 0.4 + height / 2, base.z}, 0.04, rad, height, 9);
    b.at("cypresses", "#3d5132", 0).sphere({base.x, base.y + 0.4 + height * 0.22, base.z}, rad * 0.92, 9, 5, {1, 1.6, 1});
}

void palm(Batches& b, Lcg& r, const Vec3& base, double height) {
    Builder& trunk = b.at("palm trunks", "#8a6d4a", 9);
    const double bend = r.range(-0.6, 0.6), bendZ = r.range(-0.4, 0.4);
    Vec3 prev = base;
    const int n = 6;
    for (int k = 1; k <= n; ++k) {
        const double f = double(k) / n;
        // The sideways offset grows with f squared, reaching up to 1.5 x 0.6 = 0.9 m at the top,
        // so the trunk curves most near the crown. Segment thickness falls from 0.26 to 0.20.
        const Vec3 p{base.x + bend * f * f * 1.5, base.y + height * f, base.z + bendZ * f * f * 1.5};
        beam(trunk, prev, p, 0.26 - 0.06 * f, 0.26 - 0.06 * f);
        // prev ends at the crown point the fronds grow from.
        prev = p;
    }
    Builder& fronds = b.at("palm fronds", "#587a3a", 0);
    for (int k = 0; k < 9; ++k) {
        const double a = 2 * kPi * k / 9 + r.range(-0.2, 0.2);
        const double c = std::cos(a), s = std::sin(a);
        // Each frond rises 0.35 m over its first metre, then drops to 0.55 m below the crown at
        // 2.1 m out.
        const Vec3 mid{prev.x + 1.0 * c, prev.y + 0.35, prev.z + 1.0 * s};
        const Vec3 tip{prev.x + 2.1 * c, prev.y - 0.55, prev.z + 2.1 * s};
        beam(fronds, prev, mid, 0.5, 0.04);
        beam(fronds, mid, tip, 0.38, 0.03);
    }
}

void clouds(Batches& b, Lcg& r, std::string_view colour, int count, double z0, double z1) {
    Builder& c = b.at("clouds", colour, 0, 1, 0.6f, kTexNone, false);
    for (int k = 0; k < count; ++k) {
        const double x = r.range(-150, 150), y = r.range(28, 48), z = r.range(z0, z1);
        const int puffs = 3 + static_cast<int>(r.next() * 3);
        for (int p = 0; p < puffs; ++p) {
            const double rad = r.range(4, 8);
            c.sphere({x + r.range(-9, 9), y + r.range(-1, 1.5), z + r.range(-4, 4)}, rad, 10, 5, {1.6, 0.45, 1});
        }
    }
}

void column(Builder& into, const Vec3& base, double radius, double shaft, bool ionic) {
    // The stack from the foot: plinth 0..0.18, a base ring 0.18..0.30, the shaft from 0.3, then
    // the capital above top.
    into.box({base.x, base.y + 0.09, base.z}, {radius * 2.7, 0.18, radius * 2.7});
    into.cylinder({base.x, base.y + 0.24, base.z}, radius * 1.15, radius * 1.25, 0.12, 12, {}, false);
    into.cylinder({base.x, base.y + 0.3 + shaft / 2, base.z}, radius * 0.86, radius, shaft, 12, {}, false);
    const double top = base.y + 0.3 + shaft;
    into.cylinder({base.x, top + 0.08, base.z}, radius * 1.2, radius * 0.9, 0.16, 12, {}, false);
    into.box({base.x, top + 0.24, base.z}, {radius * 2.6, 0.14, radius * 2.6});
    if (ionic) {
        for (const double side : {-1.0, 1.0})
            into.torus({base.x + side * radius * 1.05, top + 0.1, base.z}, radius * 0.32, radius * 0.12, 10, 5,
                       {0, 0, kPi / 2});
    }
}

void addFire(Stage& s, const Vec3& centre, double size, double rate) {
    const char* colours[2] = {"#ff7a2e", "#ffd27a"};
    const float alphas[2] = {0.78f, 0.55f};
    for (int k = 0; k < 2; ++k) {
        Builder sphere;
        sphere.sphere({0, 0, 0}, 1, 12, 8);
        ArenaPiece p;
        p.name = k == 0 ? "fire outer" : "fire core";
        p.mesh = sphere.data();
        p.color = hex(colours[k]);
        p.alpha = alphas[k];
        p.additive = true;
        p.emissive = 1;
        p.cast = false;
        // The core is 0.62 of the outer size and raised 0.15 of the size.
        const double scale = size * (k == 0 ? 1.0 : 0.62);
        const Vec3 at{centre.x, centre.y + (k == 0 ? 0 : size * 0.15), centre.z};
        p.model = M::mul(M::translate(at), M::scale(scale));
        // The rate is passed as whole tenths, so 6.3 becomes 63 and 9.1 becomes 91.
        addAnimated(s, std::move(p), {Anim::Fire, static_cast<int>(std::lround(rate * 10)), scale, at});
    }
    // Counted once per call, though two pieces are added.
    s.counts["fires"] += 1;
}

void brazier(Builder& metal, const Vec3& foot, double top) {
    for (int k = 0; k < 3; ++k) {
        // Three legs 120 degrees apart, splayed from 0.32 m at the foot to 0.12 m. Each ends 0.25
        // below the rim, inside the bowl.
        const double a = 2 * kPi * k / 3;
        beam(metal, {foot.x + 0.32 * std::cos(a), foot.y, foot.z + 0.32 * std::sin(a)},
             {foot.x + 0.12 * std::cos(a), foot.y + top - 0.25, foot.z + 0.12 * std::sin(a)}, 0.05, 0.05);
    }
    // Centred at top - 0.14 with height 0.28, so the bowl's rim is exactly at top.
    metal.cylinder({foot.x, foot.y + top - 0.14, foot.z}, 0.42, 0.22, 0.28, 14);
}

}  // namespace zorv::stages
