// Thoth's ibis head on its long neck, and the sphinx statue of the arenas.
#include <cmath>

#include "head_fit_search.h"
#include "models.h"
#include "sdf.h"

namespace content {

namespace {

// The ibis: small head, long down-curved beak, long neck with a broad collar, a striped
// headdress with a moon disc. Modelled in the normalised head space.
class ThothModel : public Model {
public:
    // The box reaches from the neck base at y 1.6 up past the moon disc top at 2.195, and forward
    // past the beak tip at z 0.365.
    void bounds(P3& lo, P3& hi) const override {
        lo = {-0.2, 1.58, -0.18};
        hi = {0.2, 2.25, 0.42};
    }
    // The cell of 0.0033 is close to the beak tip's radius of 0.0035. Decimation afterwards brings
    // the mesh to the 34000-triangle target.
    double cell() const override { return 0.0033; }
    std::size_t triangleTarget() const override { return 34000; }

    // Centre line of the beak for t in 0..1. It starts at y 1.985, z 0.075 and bends down
    // quadratically; at t = 1 it reaches (0, 1.765, 0.365).
    P3 beak(double t) const { return {0, 1.985 - 0.2 * t * t - 0.02 * t, 0.075 + 0.29 * t}; }

    double neckAndHead(P3 p) const {
        double d = sdCapsule(p, {0, 1.6, -0.03}, {0, 1.8, 0.0}, 0.058, 0.046);
        d = smin(d, sdCapsule(p, {0, 1.8, 0.0}, {0, 1.93, -0.005}, 0.046, 0.042), 0.02);
        d = smin(d, sdEllipsoid(p, {0, 1.995, 0.0}, {0.062, 0.068, 0.085}), 0.03);
        // Ten chained capsules follow the beak curve, with a radius tapering linearly from 0.02 to
        // 0.0035. The small blend of 0.006 rounds the joints without thickening the beak.
        for (int k = 0; k < 10; ++k) {
            const double t0 = k / 10.0, t1 = (k + 1) / 10.0;
            d = smin(d, sdCapsule(p, beak(t0), beak(t1), mix(0.02, 0.0035, t0), mix(0.02, 0.0035, t1)), 0.006);
        }
        // Cuts a 0.011 sphere on each side. colour paints the same centres dark, within 0.014.
        for (int side : {-1, 1}) d = smax(d, -sdSphere(p, {side * 0.05, 2.01, 0.045}, 0.011), 0.004);
        return d;
    }
    double collar(P3 p) const {
        // A broad collar lying on the shoulders, sloping down from the neck.
        const double r = std::sqrt(p.x * p.x + (p.z + 0.01) * (p.z + 0.01));
        double c = sdEllipsoid(p, {0, 1.7 - 0.0, -0.01}, {0.175, 0.05, 0.14});
        // Keeps only a shell 0.012 thick around the surface y = 1.745 - 0.35 r, so the collar
        // slopes down as r, the distance from the neck axis, grows.
        c = smax(c, std::abs(p.y - (1.745 - 0.35 * r)) - 0.012, 0.006);
        // Removes everything inside r < 0.05, leaving the opening the neck passes through.
        return smax(c, 0.05 - r, 0.01);
    }
    double headdress(P3 p) const {
        double cap = sdEllipsoid(p, {0, 2.0, -0.025}, {0.098, 0.088, 0.105});
        // Trims the cap to z below 0.03, leaving the face and beak uncovered.
        cap = smax(cap, p.z - 0.03, 0.015);
        for (int side : {-1, 1}) {
            cap = smin(cap, sdBox(p, {side * 0.1, 1.86, 0.0}, {0.016, 0.11, 0.04}, 0.01), 0.03);
        }
        // Ripples of amplitude 0.0015 and period about 0.024 in y give the stripes relief.
        cap -= 0.0015 * std::sin(p.y * 260);
        const double disc = sdBox(p, {0, 2.14, -0.02}, {0.055, 0.055, 0.006}, 0.0) ;
        // A square plate intersected with a circle of radius 0.055 in x-y, at the same thickness,
        // gives a round disc.
        const double round = std::max(len(P3{p.x, p.y - 2.14, 0}) - 0.055, std::abs(p.z + 0.02) - 0.006);
        return std::min(cap, std::max(disc, round));
    }
    double sdf(P3 p) const override { return std::min({neckAndHead(p), collar(p), headdress(p)}); }
    // True where the headdress is nearer than the neck and head. makeThothHead passes it to
    // setWidestSlice.
    bool softMass(P3 p) const override { return headdress(p) < neckAndHead(p); }

    Attrs attributes(P3 p, P3 n, int) const override {
        Attrs a{};
        const double h = neckAndHead(p), c = collar(p), w = headdress(p);
        // Slot 0 marks the collar and slot 2 the headdress, each only where that part's distance
        // is strictly smallest. A tie leaves both at 0, so the point gets the feather colours.
        a[0] = static_cast<float>(c < std::min(h, w));
        a[2] = static_cast<float>(w < std::min(h, c));
        a[4] = static_cast<float>(fieldOcclusion(*this, p, n, 0.004));
        return a;
    }
    RGB colour(P3 p, P3, const Attrs& a) const override {
        RGB c;
        // Runs from 0 at the beak's base z of 0.075 to 1 at the tip z of 0.365.
        const double beakT = (p.z - 0.075) / 0.29;
        if (a[0] > 0.5) {
            // Broad collar: rings of gold, lapis and carnelian.
            const double r = std::sqrt(p.x * p.x + (p.z + 0.01) * (p.z + 0.01));
            // Rings are 0.018 wide, and the modulo repeats the ten colours. r = 0.05 falls in band
            // 2; r = 0.2 gives band 11, which is colour index 1.
            const int band = static_cast<int>(r / 0.018);
            static const int colours[] = {0xd6b777, 0x1f4f8f, 0xd6b777, 0x9a3b2a, 0xd6b777, 0x2a6f73, 0xd6b777, 0x1f4f8f, 0xd6b777, 0x9a3b2a};
            c = rgb(colours[band % 10]);
        } else if (a[2] > 0.5) {
            // Below y 2.08, stripes alternate every 0.014 in y and wave by 0.004 along x.
            // Everything above 2.08 is one pale gold.
            const bool gold = p.y > 2.08 || static_cast<int>((p.y + 0.004 * std::sin(p.x * 60)) / 0.014) % 2 == 0;
            c = p.y > 2.08 ? rgb(0xe8d9a0) : (gold ? rgb(0xc9a659) : rgb(0x1e3f78));
        } else if (p.z > 0.08 && beakT > 0) {
            c = mix(rgb(0x3a3430), rgb(0x141210), beakT);  // the dark beak
        } else {
            // White ibis feathers darkening to the black neck plumes below.
            c = mix(rgb(0x1d1b1a), rgb(0xe8e4dc), sstep(1.74, 1.86, p.y)) * (0.88 + 0.12 * noise3({p.x * 500, p.y * 120, p.z * 500}, 5));
            for (int side : {-1, 1}) {
                if (len(p - P3{side * 0.05, 2.01, 0.045}) < 0.014) c = rgb(0x0c0a08);
            }
        }
        // Full occlusion (0) halves the colour, while 1 leaves it unchanged.
        return c * mix(0.5, 1.0, a[4]);
    }
    SkinBinding skin(P3 p) const override {
        // Neck and collar blend over bones 2 and 3 into the head's bone.
        if (p.y >= 1.89) return {{4, 0, 0, 0}, {1, 0, 0, 0}};
        if (p.y >= 1.79) {
            const double t = sstep(1.79, 1.89, p.y);
            return {{3, 4, 0, 0}, {1 - t, t, 0, 0}};
        }
        const double t = sstep(1.62, 1.79, p.y);
        return {{2, 3, 0, 0}, {1 - t, t, 0, 0}};
    }
    AtlasOptions atlas() const override {
        AtlasOptions o;
        o.axisBias = {1.1, 1.1, 0.9, 0.9, 1, 1};
        return o;
    }
};

// A couchant lion with a human head in the striped headdress, weathered sandstone. Faces +Z,
// rests on y = 0, about 2 m long.
class SphinxModel : public Model {
public:
    // The footprint lies within |x| 0.42 and z from -1.08 to 1.12, resting on y = 0.
    void bounds(P3& lo, P3& hi) const override {
        lo = {-0.42, -0.01, -1.08};
        hi = {0.42, 1.02, 1.12};
    }
    double cell() const override { return 0.011; }
    std::size_t triangleTarget() const override { return 32000; }

    double sdf(P3 p) const override {
        // Mirroring x lets each paired part be placed once, on the +x side, and appear on both
        // sides.
        const P3 q{std::abs(p.x), p.y, p.z};
        double d = sdEllipsoid(p, {0, 0.3, -0.25}, {0.26, 0.27, 0.72});                      // body
        d = smin(d, sdEllipsoid(p, {0, 0.42, 0.38}, {0.22, 0.34, 0.24}), 0.12);               // chest
        d = smin(d, sdEllipsoid(q, {0.2, 0.22, -0.68}, {0.1, 0.2, 0.3}), 0.06);               // haunches
        d = smin(d, sdCapsule(q, {0.16, 0.13, 0.35}, {0.17, 0.08, 0.95}, 0.085, 0.07), 0.06);  // forelegs
        d = smin(d, sdEllipsoid(q, {0.17, 0.05, 0.98}, {0.08, 0.05, 0.09}), 0.03);            // paws
        d = smin(d, sdCapsule(q, {0.28, 0.06, -0.95}, {0.3, 0.05, -0.2}, 0.035, 0.025), 0.02); // tail
        // Head and headdress.
        const P3 head{0, 0.84, 0.56};
        d = smin(d, sdEllipsoid(p, head, {0.125, 0.155, 0.14}), 0.04);
        double nemes = sdEllipsoid(p, head + P3{0, 0.045, -0.035}, {0.165, 0.15, 0.15});
        nemes = smax(nemes, head.z + 0.035 - p.z, 0.02);
        nemes = smin(nemes, sdBox(q, {0.155, 0.62, 0.55}, {0.03, 0.19, 0.06}, 0.03), 0.08);   // lappets
        nemes -= 0.0025 * std::sin(p.y * 160);
        d = smin(d, nemes, 0.02);
        d = smin(d, sdCapsule(p, head + P3{0, 0.02, 0.13}, head + P3{0, -0.04, 0.155}, 0.014, 0.02), 0.012);  // nose
        // Carves two hollows either side of the nose line. The next line carves a thin slit below
        // the nose.
        for (int s : {-1, 1}) d = smax(d, -sdEllipsoid(p, head + P3{s * 0.05, 0.03, 0.128}, {0.026, 0.012, 0.02}), 0.006);
        d = smax(d, -sdEllipsoid(p, head + P3{0, -0.075, 0.14}, {0.036, 0.005, 0.02}), 0.004);
        d = smin(d, sdCapsule(p, head + P3{0, -0.15, 0.1}, head + P3{0, -0.24, 0.09}, 0.024, 0.018), 0.02);  // beard
        // Weathering.
        d += 0.006 * fbm(p * 9, 4, 101) + 0.002 * noise3(p * 60, 103);
        // Smoothly intersects with y ≥ 0 to give a flat base. The weathering before it shifts the
        // surface by at most about 0.008.
        return smax(d, -p.y, 0.01);
    }
    Attrs attributes(P3 p, P3 n, int) const override {
        Attrs a{};
        a[4] = static_cast<float>(fieldOcclusion(*this, p, n, 0.015));
        return a;
    }
    RGB colour(P3 p, P3 n, const Attrs& a) const override {
        RGB c = rgb(0xcaa878) * (0.9 + 0.14 * fbm(p * 14, 4, 111));
        // Faded paint on the headdress stripes, darker weathering where water ran.
        const P3 head{0, 0.84, 0.56};
        // The stripe region lies above y 0.45, inside a sphere of 0.24 around the head stretched
        // to 0.4 in x, and not more than 0.05 in front of the head centre. Stripes alternate every
        // 1/110 in y.
        if (p.y > 0.45 && len(mul(p - head, {0.6, 1, 1})) < 0.24 && p.z < head.z + 0.05) {
            if (static_cast<int>(p.y * 110) % 2 == 0) c = mix(c, rgb(0x7d8fa0), 0.35);
        }
        // Darkens by up to 15% where the streak noise is high, weighted by 0.5 - 0.5 n.y: nothing
        // on upward faces, full strength on downward ones.
        c = c * (1 - 0.15 * sstep(0.2, 0.7, fbm({p.x * 6, p.y * 30, p.z * 6}, 3, 113)) * (0.5 - 0.5 * n.y));
        return c * mix(0.5, 1.0, a[4]);
    }
    // The whole statue hangs on bone 0 with weight 1, so it moves rigidly.
    SkinBinding skin(P3) const override { return {{0, 0, 0, 0}, {1, 0, 0, 0}}; }
};

}  // namespace

void makeThothHead(Output& out) {
    ThothModel model;
    // The reshape runs on the polygonised mesh before attributes and texturing. softMass tells
    // headdress from neck and head.
    Built b = buildModel(model, 1024, [&](RawMesh& mesh, std::size_t field) {
        setWidestSlice(mesh, field, 1.985 - 0.055, 0.139 * 0.9595, [&](P3 p) { return model.softMass(p); });
    });
    // No face landmarks: the eyes and the beak tip keep their modelled places.
    const P3 tip = model.beak(1.0);
    // The eye points match the carved sockets at x ±0.05, y 2.01, and the third point is the beak
    // tip at (0, 1.765).
    const FacePoints reference{-0.05, 2.01, 0.05, 2.01, tip.x, tip.y};
    const PlacedHead placed = placeForNormalisation(b.mesh, "thoth", reference);
    out.stats << "thoth reference error after normalisation " << placed.errorPx << " px\n";
    out.add("thoth", b.mesh, b.texture, 86);
    out.look("thoth", b.mesh, b.texture, {0, 1.93, 0.1}, 0.3);
}

void makeSphinx(Output& out) {
    SphinxModel model;
    // No reshape is passed, so buildModel skips that step.
    Built b = buildModel(model, 1024);
    out.add("sphinx", b.mesh, b.texture, 84);
    out.look("sphinx", b.mesh, b.texture, {0, 0.5, 0}, 1.1);
}

}  // namespace content
