// The galley of the meadow and the harbour: a lofted hull with deck, paint, ram, eyes, mast,
// yard, rigging, a billowing sail, twenty oars on their own bones and a pale wake. Ship space:
// x along the keel from the stern (-4.15) to the prow (4.15), y up, the waterline near y = 0.
#include <algorithm>
#include <cmath>

#include "stages/scenery.h"

namespace zorv::stages {
namespace {

constexpr int kSections = 8;
constexpr double kHalfWidth[kSections] = {0.02, 0.29, 0.51, 0.65, 0.62, 0.44, 0.20, 0.018};
constexpr double kKeelRaise[kSections] = {0.57, 0.27, 0.09, 0, 0.015, 0.18, 0.48, 0.91};
constexpr double kStern = -4.15, kProw = 4.15;
constexpr double kKeelY = -0.5, kGunwaleY = 0.55, kDeckY = 0.42;
constexpr double kOarPivotY = 0.5;

// Catmull-Rom through the eight sections, by x.
double sectionValue(const double* table, double x) {
    const double u = std::clamp((x - kStern) / (kProw - kStern), 0.0, 1.0) * (kSections - 1);
    const int k = std::min(kSections - 2, static_cast<int>(u));
    const double f = u - k;
    const double p0 = table[std::max(0, k - 1)], p1 = table[k], p2 = table[k + 1],
                 p3 = table[std::min(kSections - 1, k + 2)];
    const double f2 = f * f, f3 = f2 * f;
    return 0.5 * (2 * p1 + (p2 - p0) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * f2 + (3 * p1 - p0 - 3 * p2 + p3) * f3);
}

double keelY(double x) { return kKeelY + sectionValue(kKeelRaise, x); }

// A point of the hull: along the keel u in 0..1, round the half-circle v in 0..1 (from the
// starboard gunwale down through the keel to the port one), `out` metres off the skin.
Vec3 hullPoint(double u, double v, double out = 0) {
    const double x = kStern + (kProw - kStern) * u;
    const double hw = std::max(0.012, galleyHalfWidth(x)) + out;
    const double depth = kGunwaleY - keelY(x) + out;
    const double a = kPi * v;
    return {x, kGunwaleY - depth * std::sin(a), hw * std::cos(a)};
}

void setJoint(Builder& b, std::uint32_t from, int joint) {
    for (std::uint32_t k = from; k < b.vertexCount(); ++k) {
        float* vtx = b.v.data() + static_cast<std::size_t>(k) * kVertexFloats;
        vtx[8] = static_cast<float>(joint);
        vtx[9] = vtx[10] = vtx[11] = 0;
        vtx[12] = 1;
        vtx[13] = vtx[14] = vtx[15] = 0;
    }
}

// A band of the hull's skin between two heights of the half-circle, on both sides.
void strake(Builder& b, double v0, double v1) {
    for (int side = 0; side < 2; ++side) {
        const double a = side == 0 ? v0 : 1 - v1, c = side == 0 ? v1 : 1 - v0;
        paramGrid(b, 28, 1, [&](double u, double v) { return hullPoint(0.04 + 0.92 * u, a + (c - a) * v, 0.012); }, 1.0);
    }
}

}  // namespace

double galleyHalfWidth(double x) { return sectionValue(kHalfWidth, x); }

void galleyOarBones(const Galley& g, double t, float* palette) {
    const double s = std::sin(2.15 * t + g.phase);
    const double feather = 0.065 * std::cos(2.15 * t + g.phase);
    for (int side = 0; side < 2; ++side) {
        const double sgn = side == 0 ? 1 : -1;
        for (int i = 0; i < kOarsPerSide; ++i) {
            const double x = -2.9 + 0.61 * i;
            const Vec3 pivot{x, kOarPivotY, sgn * galleyHalfWidth(x)};
            // Swing about the vertical (both banks sweep their blades aft together), then the
            // feathering turn about the loom.
            Mat4 m = M::mul(M::translate(pivot), M::ry(sgn * 0.22 * s));
            m = M::mul(m, M::rx(sgn * feather));
            m = M::mul(m, M::translate(-pivot.x, -pivot.y, -pivot.z));
            std::copy(m.begin(), m.end(), palette + (side * kOarsPerSide + i) * 16);
        }
    }
}

void addGalley(Stage& s, const Galley& g) {
    const int index = static_cast<int>(s.galleys.size());
    s.galleys.push_back(g);
    Builder wood, deck, paint, bronze, eyes, rigging, sail, oars, wake;

    // Hull, lofted through the sections (12 segments round each half-circle).
    paramGrid(wood, 28, 12, [](double u, double v) { return hullPoint(u, v); }, 1.0);
    // Deck just under the gunwale.
    paramGrid(deck, 28, 2, [](double u, double v) {
        const double x = kStern + 0.15 + (kProw - kStern - 0.3) * u;
        return Vec3{x, kDeckY, (2 * v - 1) * 0.97 * galleyHalfWidth(x)};
    }, 1.0);
    // Gunwale rails and painted strakes.
    for (int side = 0; side < 2; ++side) {
        const double sgn = side == 0 ? 1 : -1;
        for (int k = 0; k < 28; ++k) {
            const double x0 = kStern + 0.1 + 8.1 * k / 28, x1 = kStern + 0.1 + 8.1 * (k + 1) / 28;
            beam(paint, {x0, kGunwaleY + 0.03, sgn * (galleyHalfWidth(x0) + 0.015)},
                 {x1, kGunwaleY + 0.03, sgn * (galleyHalfWidth(x1) + 0.015)}, 0.07, 0.06);
        }
    }
    strake(paint, 0.10, 0.16);
    strake(paint, 0.26, 0.30);
    // The raised curling stern post.
    Vec3 prev{kStern, keelY(kStern) + 0.1, 0};
    for (int k = 1; k <= 14; ++k) {
        const double a = 3.7 * k / 14;
        const Vec3 p{kStern - 0.55 * std::sin(a), 0.45 + 0.85 * (1 - std::cos(a)), 0};
        beam(wood, prev, p, 0.16 - 0.007 * k, 0.16 - 0.007 * k);
        prev = p;
    }
    // Stem down to the ram, the bronze ram and its knob.
    beam(wood, {kProw, keelY(kProw) + 0.1, 0}, {kProw + 0.12, -0.02, 0}, 0.12, 0.12);
    bronze.cylinder({kProw + 0.45, -0.02, 0}, 0.07, 0.16, 0.8, 10, {0, 0, -kPi / 2});
    bronze.sphere({kProw + 0.86, -0.02, 0}, 0.1, 10, 6);
    for (const double y : {0.12, -0.14}) bronze.box({kProw + 0.45, y, 0}, {0.55, 0.03, 0.2});
    // Painted eyes either side of the prow.
    for (int side = 0; side < 2; ++side) {
        const double sgn = side == 0 ? 1 : -1;
        const double x = 3.45, z = sgn * (galleyHalfWidth(x) + 0.02);
        const double yaw = sgn * std::atan2(galleyHalfWidth(3.7) - galleyHalfWidth(3.2), 0.5);
        paint.box({x, 0.3, z}, {0.42, 0.22, 0.02}, {0, yaw, 0});
        eyes.sphere({x + 0.04, 0.3, z + sgn * 0.015}, 0.075, 10, 6, {1.2, 0.9, 0.25});
    }
    // Mast 3.6 high on the deck, yard 4.6 wide, four rigging lines.
    const double mastX = 0.2, mastTop = kDeckY + 3.6, yardY = mastTop - 0.25;
    wood.cylinder({mastX, kDeckY + 1.8, 0}, 0.06, 0.09, 3.6, 10);
    wood.cylinder({mastX + 0.06, yardY, 0}, 0.045, 0.045, 4.6, 8, {kPi / 2, 0, 0});
    beam(rigging, {mastX, mastTop, 0}, {kProw - 0.2, kGunwaleY + 0.1, 0}, 0.025, 0.025);
    beam(rigging, {mastX, mastTop, 0}, {kStern + 0.5, kGunwaleY + 0.6, 0}, 0.025, 0.025);
    beam(rigging, {mastX + 0.06, yardY, 2.3}, {mastX - 0.3, kGunwaleY, galleyHalfWidth(mastX - 0.3)}, 0.02, 0.02);
    beam(rigging, {mastX + 0.06, yardY, -2.3}, {mastX - 0.3, kGunwaleY, -galleyHalfWidth(mastX - 0.3)}, 0.02, 0.02);
    // The square sail, 19 x 15 vertices, billowing forward by 0.34.
    {
        const int nu = 19, nv = 15;
        const double width = 4.2, top = yardY - 0.05, bottom = 1.35;
        const std::uint32_t start = sail.vertexCount();
        const auto at = [&](double u, double v) {
            const double bulge = 0.34 * std::sin(kPi * u) * (0.35 + 0.65 * std::sin(kPi * std::min(1.0, v * 0.9 + 0.1)));
            return Vec3{mastX + 0.12 + bulge, top - (top - bottom) * v, (u - 0.5) * width};
        };
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                const double u = double(i) / (nu - 1), v = double(j) / (nv - 1);
                const Vec3 du = V::sub(at(std::min(1.0, u + 0.02), v), at(std::max(0.0, u - 0.02), v));
                const Vec3 dv = V::sub(at(u, std::min(1.0, v + 0.02)), at(u, std::max(0.0, v - 0.02)));
                sail.vertex(at(u, v), V::norm(V::cross(du, dv)), UV{float(u), float(1 - v)});
            }
        }
        for (int j = 0; j < nv - 1; ++j)
            for (int i = 0; i < nu - 1; ++i) {
                const std::uint32_t a = start + j * nu + i;
                sail.quad(a, a + nu, a + nu + 1, a + 1);
            }
    }
    // Ten oars a side, each on its own bone about its pivot at the gunwale.
    for (int side = 0; side < 2; ++side) {
        const double sgn = side == 0 ? 1 : -1;
        for (int i = 0; i < kOarsPerSide; ++i) {
            const double x = -2.9 + 0.61 * i;
            const Vec3 pivot{x, kOarPivotY, sgn * galleyHalfWidth(x)};
            const Vec3 handle{x, kOarPivotY + 0.25, sgn * (galleyHalfWidth(x) - 0.55)};
            const Vec3 blade{x, -0.35, sgn * (galleyHalfWidth(x) + 2.3)};
            const std::uint32_t from = oars.vertexCount();
            beam(oars, handle, blade, 0.045, 0.045);
            const Vec3 d = V::norm(V::sub(blade, pivot));
            beam(oars, V::sub(blade, V::mul(d, 0.5)), V::add(blade, V::mul(d, 0.05)), 0.18, 0.025);
            setJoint(oars, from, side * kOarsPerSide + i);
        }
    }
    // The wake: five pale streaks a side trailing from the stern.
    for (int side = 0; side < 2; ++side) {
        const double sgn = side == 0 ? 1 : -1;
        for (int k = 0; k < 5; ++k) {
            const double length = 3.2 + 1.1 * k;
            const double z0 = sgn * (0.25 + 0.2 * k), z1 = sgn * (0.7 + 0.85 * k);
            const double y = -0.02;
            const double w = 0.09 + 0.03 * k;
            const Vec3 a{kStern + 0.3 - 0.4 * k, y, z0}, c{kStern - length, y, z1};
            const Vec3 across = V::mul(V::norm({-(c.z - a.z), 0, c.x - a.x}), w);
            const std::uint32_t q = wake.vertexCount();
            wake.vertex(V::sub(a, across), {0, 1, 0}, {0, 0});
            wake.vertex(V::add(a, across), {0, 1, 0}, {1, 0});
            wake.vertex(V::add(c, V::mul(across, 2)), {0, 1, 0}, {1, 1});
            wake.vertex(V::sub(c, V::mul(across, 2)), {0, 1, 0}, {0, 1});
            wake.quad(q, q + 1, q + 2, q + 3);
        }
    }

    const Mat4 model = galleyModel(g, galleyPose(g, 0));
    const auto add = [&](const char* name, Builder& b, std::string_view colour, int kind, float alpha, bool skinned) {
        ArenaPiece p;
        p.name = name;
        p.mesh = b.data();
        p.color = hex(colour);
        p.kind = kind;
        p.alpha = alpha;
        p.cast = alpha >= 1;
        p.skinned = skinned;
        p.model = model;
        addAnimated(s, std::move(p), {skinned ? Anim::ShipOars : Anim::ShipPart, index});
    };
    add("galley hull", wood, "#644735", 9, 1, false);
    add("galley deck", deck, "#98704e", 9, 1, false);
    add("galley paint", paint, "#b3674b", 0, 1, false);
    add("galley ram", bronze, "#af894f", 4, 1, false);
    add("galley eyes", eyes, "#26383d", 0, 1, false);
    add("galley rigging", rigging, "#7c735a", 0, 1, false);
    add("galley sail", sail, "#e6d6ac", 10, 1, false);
    add("galley oars", oars, "#9b7a52", 9, 1, true);
    add("galley wake", wake, "#c4e1dc", 0, 0.30f, false);
    s.counts["galleys"] = static_cast<int>(s.galleys.size());
    s.counts["oars"] += 2 * kOarsPerSide;
}

}  // namespace zorv::stages
