// The Colosseum: the sand with raked arcs and trapdoors, the cavea in its bands up to the attic,
// the podium with its painted band, railing and gates, the crowd in six tunic colours, the
// emperor's box, banners and the velarium.
#include <algorithm>
#include <cmath>

#include "stages/scenery.h"
#include "stages/stage_parts.h"

namespace zorv::stages {
namespace {

// Every cavea offset d is added to both semi-axes, so the tiers are scaled ellipses rather than
// true parallel curves. At d = 26 the ring is 55.3 × 45.3.
constexpr double kA = 29.3, kB = 19.3;  // the podium's ellipse
// The number of quads around each ring band built by tread and riser.
constexpr int kSegments = 96;

// A point `d` metres out from the podium's ellipse at angle a, at height y.
Vec3 cavea(double a, double d, double y) { return {(kA + d) * std::cos(a), y, (kB + d) * std::sin(a)}; }

// Inward unit normal of the ellipse at angle a.
Vec3 inward(double a) { return V::norm({-std::cos(a) / kA, 0, -std::sin(a) / kB}); }

// A horizontal ring band between offsets d0 and d1 at height y.
void tread(Builder& b, double d0, double d1, double y) {
    // v sweeps the offset from d0 to d1 at a fixed height, giving a flat ring.
    paramGrid(b, kSegments, 1, [&](double u, double v) { return cavea(2 * kPi * u, d0 + (d1 - d0) * v, y); }, 2.0, true);
}

// A vertical ring band at offset d from y0 to y1 facing the arena.
void riser(Builder& b, double d, double y0, double y1) {
    // v sweeps the height from y0 to y1 at a fixed offset, giving a wall.
    paramGrid(b, kSegments, 1, [&](double u, double v) { return cavea(2 * kPi * u, d, y0 + (y1 - y0) * v); }, 2.0, true);
}

// One tier of seating: offsets d0–d1 from the podium, heights y0–y1, split into `steps` seat rows,
// built into the named batch.
struct Band {
    double d0, d1, y0, y1;
    int steps;
    const char* name;
    const char* colour;
    int kind;
};

}  // namespace

void buildColosseum(Stage& s) {
    Lcg r(kSeedColosseum);
    Batches b;

    // 1. The sand, raked arcs and trapdoors.
    {
        Builder& sand = b.at("colosseum ground", "#f0e4cc", 6, 1, 0, kTexSand, false);
        // The vertex count is taken before the disc is added, so the loop touches only the disc's
        // vertices.
        const std::uint32_t from = sand.vertexCount();
        ellipseDisc(sand, 0, 0, 29.4, 19.4, 0, 96);
        for (std::uint32_t k = from; k < sand.vertexCount(); ++k) {
            float* v = sand.v.data() + static_cast<std::size_t>(k) * kVertexFloats;
            // Overwrites floats 6 and 7 of each disc vertex from its x and z (floats 0 and 2). The
            // sand texture then tiles every 6 world units.
            v[6] = v[0] / 6.0f;
            v[7] = v[2] / 6.0f;
        }
    }
    Builder& arcs = b.at("raked arcs", "#b89768", 0, 1, 0, kTexNone, false);
    for (int k = 0; k < 5; ++k) {
        // Five arcs are set at rx = 13.5 to 25.5. rz keeps the arena's 19:29 ratio plus 1.2, so
        // for k = 0, rz ≈ 10.04.
        const double rx = 13.5 + 3.0 * k, rz = rx * 19.0 / 29.0 + 1.2;
        for (int q = 0; q < 4; ++q) {
            // Each quarter arc is trimmed 0.25 rad at both ends, leaving 0.5 rad gaps between
            // quarters.
            const double a0 = q * kPi / 2 + 0.25, a1 = a0 + kPi / 2 - 0.5;
            const std::uint32_t start = arcs.vertexCount();
            const int n = 24;
            for (int i = 0; i <= n; ++i) {
                const double a = a0 + (a1 - a0) * i / n;
                // Inner and outer vertices alternate, making a strip 0.12 wide lifted 0.003 above
                // the sand.
                arcs.vertex({(rx - 0.06) * std::cos(a), 0.003, (rz - 0.06) * std::sin(a)}, {0, 1, 0});
                arcs.vertex({(rx + 0.06) * std::cos(a), 0.003, (rz + 0.06) * std::sin(a)}, {0, 1, 0});
            }
            // Quad i joins pair i to pair i+1: inner i, inner i+1, outer i+1, outer i.
            for (int i = 0; i < n; ++i) arcs.quad(start + 2 * i, start + 2 * i + 2, start + 2 * i + 3, start + 2 * i + 1);
        }
    }
    for (const double x : {-19.0, 19.0}) b.at("trapdoors", "#5a4330", 9).box({x, 0.002, 0}, {2.4, 0.02, 1.7});
    s.counts["trapdoors"] = 2;

    // 2. The cavea: podium, the three bands of seats with their walls, the attic.
    Builder& podium = b.at("cavea marble", "#e6dfcf", 1);
    riser(podium, 0, 0, 3.6);
    // The painted band sits 0.03 in front of the podium wall, between heights 2.2 and 2.9.
    riser(b.at("podium band", "#9b3b2b", 0), -0.03, 2.2, 2.9);
    {
        Builder& rail = b.at("railing", "#6b4a2e", 9);
        // 128 posts stand just inside the podium edge at d = −0.1, spanning y = 3.6 to 4.5. The
        // rail top is built in its own Builder and appended.
        for (int k = 0; k < 128; ++k) {
            const double a = 2 * kPi * k / 128;
            const Vec3 p = cavea(a, -0.1, 4.05);
            rail.box(p, {0.08, 0.9, 0.08});
        }
        Builder top;
        riser(top, -0.12, 4.45, 4.55);
        rail.append(top);
    }
    // Each band starts higher and further out than the previous one ends. The gaps are filled by
    // the connecting surfaces in the loop below.
    const Band bands[4] = {{0.0, 4.0, 3.6, 5.2, 4, "cavea marble", "#e6dfcf", 1},
                           {4.4, 13.0, 6.0, 11.0, 10, "cavea stone", "#b8a282", 1},
                           {13.4, 21.0, 12.5, 17.0, 8, "cavea stone", "#b8a282", 1},
                           {21.4, 26.0, 18.5, 22.0, 6, "upper wooden tiers", "#8a6a48", 9}};
    struct Row { double d, y; };
    std::vector<Row> rows;
    for (int k = 0; k < 4; ++k) {
        const Band& band = bands[k];
        Builder& seats = b.at(band.name, band.colour, band.kind);
        if (k > 0) {
            // For k = 1 this adds a riser at d = 4.0 from 5.2 up to 6.05 and a tread from 4.0 to
            // 4.4 at y = 6.0. It also adds the band's wall at d = 4.4 from 5.4 to 6.9.
            riser(b.at("cavea stone", "#b8a282", 1), bands[k - 1].d1, bands[k - 1].y1, band.y0 + 0.05);
            tread(b.at("cavea stone", "#b8a282", 1), bands[k - 1].d1, band.d0, band.y0);
            riser(b.at("cavea stone", "#b8a282", 1), band.d0, band.y0 - 0.6, band.y0 + 0.9);  // the band's wall
        }
        // For the second band this gives steps 0.86 deep and 0.5 high.
        const double depth = (band.d1 - band.d0) / band.steps, rise = (band.y1 - band.y0) / band.steps;
        for (int step = 0; step < band.steps; ++step) {
            const double d = band.d0 + depth * step, y = band.y0 + rise * step;
            riser(seats, d, y, y + rise);
            tread(seats, d, d + depth, y + rise);
            // Each step's seating position is 45% into its tread, at the tread's height. The crowd
            // is placed from these rows.
            rows.push_back({d + depth * 0.45, y + rise});
        }
    }
    s.counts["cavea bands"] = 3;
    Builder& attic = b.at("attic", "#a58e6e", 1);
    riser(attic, 26.0, 22.0, 30.5);
    tread(attic, 26.0, 27.2, 30.5);
    // 64 small blocks project along the attic wall at height 28.8.
    for (int k = 0; k < 64; ++k) {
        const double a = 2 * kPi * k / 64;
        attic.box(V::add(cavea(a, 25.85, 28.8), {0, 0, 0}), {0.4, 0.3, 0.4});
    }
    // Vomitoria in every band's wall and the two great gates with their braziers.
    Builder& vomitoria = b.at("vomitoria", "#231a14", 0);
    for (int k = 0; k < 4; ++k) {
        for (int v = 0; v < 20; ++v) {
            // Twenty openings per band; odd bands are shifted half a spacing so doors don't line
            // up vertically.
            const double a = 2 * kPi * (v + 0.5 * (k % 2)) / 20;
            const Vec3 n = inward(a);
            const Vec3 p = V::add(cavea(a, bands[k].d0 - 0.03, bands[k].y0 + (k == 0 ? 1.0 : 0.55)), V::mul(n, 0.02));
            // Each opening sits 0.03 inside the band's wall and is pushed 0.02 further along the
            // inward normal. The yaw from that normal turns the box face along the wall. The
            // bottom band's doors are taller (1.8) and set higher.
            vomitoria.box(p, {1.3, k == 0 ? 1.8 : 1.2, 0.08}, {0, -std::atan2(n.z, n.x) + kPi / 2, 0});
        }
    }
    s.counts["vomitoria"] = 80;
    Builder& metal = b.at("braziers", "#8a6a3a", 4);
    for (const double side : {-1.0, 1.0}) {
        // At each end of the long axis there is a dark gate panel just inside the podium, a marble
        // lintel above it, and a brazier beside it at z = 3.4.
        b.at("gates", "#1f1813", 0).box({side * (kA - 0.06), 1.7, 0}, {0.1, 3.4, 4.2});
        b.at("cavea marble", "#e6dfcf", 1).box({side * (kA - 0.15), 3.55, 0}, {0.3, 0.4, 5.0});
        brazier(metal, {side * 27.2, 0, 3.4}, 1.3);
    }
    s.counts["gates"] = 2;

    // 4. The emperor's box on the far side, facing the fighters: throne, purple awning,
    // banners and flags; the velarium on its masts.
    const double boxD = 1.0, boxY = 4.0;
    // At angle −π/2 this is (0, 4, −20.3), on the −z side of the long axis. The box's floor,
    // columns and throne are laid out from this z.
    const Vec3 boxCentre = cavea(-kPi / 2, boxD, boxY);
    b.at("cavea marble", "#e6dfcf", 1).box({0, boxY - 0.2, boxCentre.z}, {9, 0.4, 3.6});
    for (const double x : {-4.2, -1.4, 1.4, 4.2}) column(b.at("cavea marble", "#e6dfcf", 1), {x, boxY, boxCentre.z + 1.5}, 0.16, 3.4, false);
    Builder& throne = b.at("throne", "#c9a14a", 4);
    throne.box({0, boxY + 0.25, boxCentre.z - 0.5}, {1.0, 0.5, 0.8});
    throne.box({0, boxY + 0.95, boxCentre.z - 0.85}, {1.0, 1.4, 0.15});
    for (const double x : {-0.5, 0.5}) throne.box({x, boxY + 0.6, boxCentre.z - 0.5}, {0.12, 0.3, 0.8});
    b.at("awning", "#7a2a70", 0, 1, 0.25f).box({0, boxY + 4.1, boxCentre.z + 0.2}, {9.8, 0.16, 4.4}, {-0.12, 0, 0});
    Builder& banners = b.at("banners", "#a12a22", 0);
    // Six banners hang on the podium face at z = −kB + 0.08, from x = −6 to 6.
    for (int k = 0; k < 6; ++k) banners.box({-6 + 2.4 * k, 1.6, -kB + 0.08}, {0.9, 2.6, 0.04});
    for (int k = 0; k < 16; ++k) {
        const double a = 2 * kPi * k / 16 + 0.1;
        // Sixteen masts stand on the attic top. Each has a flag 7 above the base, yawed by −a to
        // face around the ring.
        const Vec3 base = cavea(a, 26.6, 30.5);
        b.at("velarium masts", "#6b4a2e", 9).cylinder({base.x, base.y + 4, base.z}, 0.09, 0.12, 8, 6);
        banners.box({base.x, base.y + 7, base.z}, {1.4, 0.9, 0.05}, {0, -a, 0});
    }
    s.counts["flags"] = 16;
    for (int k = 0; k < 48; ++k) {
        // Skipping every third of 48 positions leaves 32 shorter masts between the flagged ones.
        if (k % 3 == 0) continue;
        const double a = 2 * kPi * k / 48;
        const Vec3 base = cavea(a, 26.6, 30.5);
        b.at("velarium masts", "#6b4a2e", 9).cylinder({base.x, base.y + 3, base.z}, 0.07, 0.1, 6, 6);
    }
    for (int colour = 0; colour < 2; ++colour) {
        Builder& canvas = b.at(colour == 0 ? "velarium" : "velarium red", colour == 0 ? "#efe4c8" : "#b9492f", 0, 0.93f, 0.1f,
                               kTexNone, false);
        const int panels = 32;
        // The 32 wedge panels alternate colour: even k are plain, odd k are red.
        for (int k = colour; k < panels; k += 2) {
            const double a0 = 2 * kPi * k / panels, a1 = 2 * kPi * (k + 1) / panels;
            paramGrid(canvas, 4, 3, [&](double u, double v) {
                // Each panel runs from the attic (d = 26.4) 15 units inward and falls from y =
                // 32.5 to 29.3. It sags up to 0.5 mid-panel, so at u = v = 0.5 the height is 30.4.
                const double a = a0 + (a1 - a0) * u, d = 26.4 - 15 * v;
                return cavea(a, d, 32.5 - 3.2 * v - 0.5 * std::sin(kPi * u) * std::sin(kPi * v));
            }, 4.0, true);
        }
    }

    // 3. The crowd: seated spectators in six tunic colours with heads, one mesh per colour
    // group so that each group bobs as one.
    const char* tunics[6] = {"#ece5d2", "#d8cfb6", "#b8452f", "#3f5f8f", "#c69a3a", "#5d7a4a"};
    Builder crowd[6], heads[6];
    int spectators = 0;
    for (const Row& row : rows) {
        // Approximates the ring's perimeter as 2π times the root mean square of the semi-axes. For
        // the first row (d = 0.45) that is about 158.6, which gives 203 seats at 0.78 apiece.
        const double perimeter = 2 * kPi * std::sqrt(((kA + row.d) * (kA + row.d) + (kB + row.d) * (kB + row.d)) / 2);
        const int seats = static_cast<int>(perimeter / 0.78);
        for (int k = 0; k < seats; ++k) {
            const double a = 2 * kPi * (k + r.range(-0.15, 0.15)) / seats;
            // Caps the group at 5 in case r.next()·6 reaches 6.
            const int group = std::min(5, static_cast<int>(r.next() * 6));
            const double h = r.range(0.42, 0.56);
            // The jitter, group and height are drawn before any seat is skipped, so the number of
            // draws per seat does not depend on the gap rules below.
            if (r.next() > 0.74) continue;
            // Gaps: the gates, the emperor's box, the vomitoria.
            const double ca = std::cos(a), sa = std::sin(a);
            // |cos a| > 0.985 is within about 10° of the long axis, where the gates are. sin a <
            // −0.96 is within about 16° of the emperor's box. Both gaps apply only to rows below y
            // = 6.
            if (std::fabs(ca) > 0.985 && row.y < 6) continue;
            if (sa < -0.96 && row.y < 6) continue;
            // The +100 keeps the fmod argument positive when jitter makes a slightly negative.
            // Seats within 0.06 of a twentieth of a turn on either side of each multiple of 2π/20
            // are dropped.
            const double vom = std::fmod(a * 20 / (2 * kPi) + 100, 1.0);
            if (vom < 0.06 || vom > 0.94) continue;
            const Vec3 n = inward(a);
            // The yaw from the inward normal turns each spectator to face the arena. Heads are
            // nudged 0.03 inward along it.
            const double yaw = -std::atan2(n.z, n.x) + kPi / 2;
            const Vec3 p = cavea(a, row.d, row.y);
            crowd[group].box({p.x, p.y + h / 2, p.z}, {0.44, h, 0.3}, {0.1, yaw, 0});
            heads[group].box({p.x + n.x * 0.03, p.y + h + 0.12, p.z + n.z * 0.03}, {0.2, 0.24, 0.2}, {0, yaw, 0});
            ++spectators;
        }
    }
    s.counts["spectators"] = spectators;
    b.flushInto(s);
    // Bodies and heads of one colour group get the same Crowd index, so heads bob with their
    // bodies.
    for (int group = 0; group < 6; ++group) {
        ArenaPiece tunic;
        tunic.name = "crowd " + std::to_string(group + 1);
        tunic.mesh = crowd[group].data();
        tunic.color = hex(tunics[group]);
        addAnimated(s, std::move(tunic), {Anim::Crowd, group});
        ArenaPiece head;
        head.name = "crowd heads " + std::to_string(group + 1);
        head.mesh = heads[group].data();
        head.color = hex("#b98b64");
        addAnimated(s, std::move(head), {Anim::Crowd, group});
    }
    s.counts["crowd colour groups"] = 6;
    // The fires sit on the two braziers built beside the gates.
    for (const double side : {-1.0, 1.0}) addFire(s, {side * 27.2, 1.42, 3.4}, 0.3, 9.1);
}

}  // namespace zorv::stages
