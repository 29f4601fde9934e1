// Ephesus: the marble forecourt with its paving and the star of Artemis, the sacred court with
// the processional way, stoas, porticoes and precinct walls, the great altar, the Temple of
// Artemis, statues, braziers, trees and hills.
#include <cmath>

#include "stages/scenery.h"
#include "stages/stage_parts.h"

namespace zorv::stages {
namespace {

// Distance outside the forecourt and the sacred court (0 inside either).
double outsideCourts(double x, double z) {
    // fx and fz measure how far the point is outside the forecourt box, |x| ≤ 30 and |z| ≤ 22. cx
    // and cz do the same for the sacred court, |x| ≤ 24.3 and z in [−98.8, −21.2]. At (35, 0) the
    // two distances are 5 and about 23.7, so the result is 5.
    const double fx = std::max(0.0, std::fabs(x) - 30), fz = std::max(0.0, std::fabs(z) - 22);
    const double cx = std::max(0.0, std::fabs(x) - 24.3), cz = std::max(0.0, std::fabs(z + 60) - 38.8);
    return std::min(std::hypot(fx, fz), std::hypot(cx, cz));
}

// A wall from a to c (on the floor) with dado, coping and a pier at each end.
void precinctWall(Batches& b, double ax, double az, double cx, double cz, double height) {
    const double len = std::hypot(cx - ax, cz - az);
    // The box's length is along its local x, and this yaw turns it from a toward c.
    const double yaw = -std::atan2(cz - az, cx - ax);
    const Vec3 mid{(ax + cx) / 2, 0, (az + cz) / 2};
    b.at("precinct walls", "#e7e0d1", 1).box({mid.x, height / 2, mid.z}, {len, height, 0.6}, {0, yaw, 0});
    // The dado is 0.68 deep against the wall's 0.6, so it stands 0.04 proud on each face. The
    // coping is wider still and 0.1 longer.
    b.at("wall dado", "#8e3f2c", 1).box({mid.x, 0.65, mid.z}, {len, 1.3, 0.68}, {0, yaw, 0});
    b.at("wall trim", "#c9bb9c", 1).box({mid.x, height + 0.09, mid.z}, {len + 0.1, 0.18, 0.8}, {0, yaw, 0});
    for (const Vec3 p : {Vec3{ax, 0, az}, Vec3{cx, 0, cz}}) {
        b.at("precinct walls", "#e7e0d1", 1).box({p.x, (height + 0.5) / 2, p.z}, {1.1, height + 0.5, 1.1});
        b.at("wall trim", "#c9bb9c", 1).box({p.x, height + 0.56, p.z}, {1.3, 0.14, 1.3});
    }
}

// A row of columns along z at x, with the beam over them, a back wall and a sloping roof.
void colonnade(Batches& b, double x, double backX, double z0, double z1, double spacing, double shaft) {
    Builder& cols = b.at("colonnades", "#ebe4d6", 1);
    // Counts the columns that fit from z0 at this spacing, including both ends. For −96 to −24 at
    // 3.0 that is 25 columns, the last at exactly −24.
    const int n = static_cast<int>(std::floor((z1 - z0) / spacing)) + 1;
    for (int k = 0; k < n; ++k) column(cols, {x, 0, z0 + k * spacing}, 0.28, shaft, false);
    const double top = shaft + 0.6;
    cols.box({x, top + 0.25, (z0 + z1) / 2}, {0.7, 0.5, z1 - z0 + 0.8});
    b.at("precinct walls", "#e7e0d1", 1).box({backX, (top + 0.7) / 2, (z0 + z1) / 2}, {0.5, top + 0.7, z1 - z0 + 0.8});
    const double w = std::fabs(backX - x) + 1.2, rise = 0.7;
    // The sign of the tilt follows which side the back wall is on, so mirrored stoas slope the
    // same way relative to their court.
    const double tilt = std::atan2(rise, w) * (backX > x ? 1 : -1);
    b.at("roofs", "#a4644a", 0).box({(x + backX) / 2, top + 0.55 + rise / 2, (z0 + z1) / 2}, {w, 0.22, z1 - z0 + 1.2},
                                  {0, 0, tilt});
}

}  // namespace

double ephesusHeight(double x, double z) {
    const double d = outsideCourts(x, z);
    // Inside either court the ground is flat, just under the paving.
    if (d <= 0) return -0.03;
    // Outside the courts, a rise of 0.8 ± 0.6 blends in over the first 8 units. Past 12 units a
    // steady slope of 0.05 per unit is added, so d = 20 gets an extra 0.4.
    return -0.03 + smooth(d / 8) * (0.8 + 0.6 * std::sin(0.05 * x) * std::sin(0.04 * z)) + std::max(0.0, d - 12) * 0.05;
}

void buildEphesus(Stage& s) {
    Lcg r(kSeedEphesus);
    Batches b;

    // 1. Terrain, terrace, paving with its joints, the worn oval, the star, the border, kerbs.
    paramGrid(b.at("ephesus ground", "#e6dccb", 6, 1, 0, kTexSand, false), 90, 95, [](double u, double v) {
        const double x = -180 + 360 * u, z = -190 + 380 * v;
        return Vec3{x, ephesusHeight(x, z), z};
    }, 7.0);
    // The terrace top sits at −0.004 and the paving top at −0.002. The joints below rise to 0.0,
    // just above the paving.
    b.at("terrace", "#d9d2c3", 1, 1, 0, kTexNone, false).box({0, -0.304, 0}, {60, 0.6, 44});
    b.at("paving", "#ece4d4", 1, 1, 0, kTexNone, false).box({0, -0.102, 0}, {44, 0.2, 30});
    Builder& joints = b.at("paving joints", "#b8ad96", 0, 1, 0, kTexNone, false);
    for (double x = -22 + 2.1; x < 22; x += 2.1) joints.box({x, -0.01, 0}, {0.045, 0.02, 30});
    for (double z = -15 + 2.0; z < 15; z += 2.0) joints.box({0, -0.01, z}, {44, 0.02, 0.045});
    ellipseDisc(b.at("worn oval", "#b9ad95", 0, 0.16f, 0, kTexNone, false), 0, 0, 10.8, 7.8, -0.0006, 64);
    Builder& inlay = b.at("star of Artemis", "#a98c5c", 1, 1, 0, kTexNone, false);
    // Eight bars are spaced π/8 apart, each through the centre, so the star has 16 points.
    for (int k = 0; k < 8; ++k) inlay.box({0, -0.0108, 0}, {2.6, 0.02, 0.16}, {0, kPi * k / 8, 0});
    for (const double rad : {2.7, 2.95}) {
        Builder ring;
        ellipseRing(ring, rad, rad, 0.09, -0.0008, 72);
        inlay.append(ring);
    }
    for (const double z : {-14.4, 14.4}) inlay.box({0, -0.0108, z}, {43.3, 0.02, 0.45});
    for (const double x : {-21.4, 21.4}) inlay.box({x, -0.0108, 0}, {0.45, 0.02, 28.8});
    b.at("kerbs", "#c9bb9c", 1).box({0, 0.07, -21.8}, {60, 0.14, 0.4});
    b.at("kerbs", "#c9bb9c", 1).box({0, 0.07, -15.15}, {44, 0.14, 0.3});

    // 2. The sacred court, the processional way, stoas, porticoes, walls and roofs.
    b.at("sacred court", "#d6ccb8", 1, 1, 0, kTexNone, false).box({0, -0.255, -60}, {48.6, 0.5, 77.6});
    b.at("processional way", "#e3dccd", 1, 1, 0, kTexNone, false).box({0, -0.1, -40}, {8.4, 0.2, 37});
    // Joint lines cross the processional way every 3.1, from z = −24.6 toward −58.5.
    for (double z = -21.5 - 3.1; z > -58.5; z -= 3.1) joints.box({0, -0.004, z}, {8.4, 0.02, 0.06});
    for (const double side : {-1.0, 1.0}) {
        // The inner stoas line the sacred court and the outer porticoes line the forecourt. Each
        // back wall sits 3.4 outside its columns.
        colonnade(b, side * 13.5, side * 16.9, -96, -24, 3.0, 5.0);
        colonnade(b, side * 25.2, side * 28.6, -19.5, 19.5, 3.0, 4.2);
    }
    s.counts["stoa columns a side"] = 25;
    // The front wall is built in two halves, leaving a 6.4 gap for the gateway.
    precinctWall(b, -28.9, 22, -3.2, 22, 4.6);
    precinctWall(b, 3.2, 22, 28.9, 22, 4.6);
    precinctWall(b, -28.9, -22, -28.9, 22, 4.6);
    precinctWall(b, 28.9, -22, 28.9, 22, 4.6);
    // Short returns at z = −22 join the wider forecourt walls to the narrower sacred court walls.
    precinctWall(b, -28.9, -22, -24.3, -22, 4.6);
    precinctWall(b, 24.3, -22, 28.9, -22, 4.6);
    precinctWall(b, -24.3, -98.8, -24.3, -22, 4.6);
    precinctWall(b, 24.3, -98.8, 24.3, -22, 4.6);
    precinctWall(b, -24.3, -98.8, 24.3, -98.8, 4.6);
    // The gateway in the front wall.
    b.at("precinct walls", "#e7e0d1", 1).box({-3.2, 3.1, 22}, {1.4, 6.2, 1.4});
    b.at("precinct walls", "#e7e0d1", 1).box({3.2, 3.1, 22}, {1.4, 6.2, 1.4});
    b.at("wall trim", "#c9bb9c", 1).box({0, 6.6, 22}, {8.2, 0.8, 1.6});
    b.at("roofs", "#a4644a", 0).box({0, 7.1, 22}, {8.6, 0.25, 2.2});

    // 3. The great altar and its eternal fire.
    b.at("altar", "#ddd5c4", 1).box({0, 0.2, -53.5}, {7, 0.4, 5});
    b.at("altar", "#ddd5c4", 1).box({0, 1.0, -53.5}, {5, 1.2, 3.4});
    b.at("wall trim", "#c9bb9c", 1).box({0, 1.66, -53.5}, {5.3, 0.12, 3.7});

    // 4. The temple: 8 columns across, 9 along each side, on three steps.
    const double spacing = 2.72, front = -64, halfWidth = 3.5 * spacing, back = front - 8 * spacing;
    Builder& marble = b.at("temple marble", "#ebe4d6", 1);
    for (int k = 0; k < 3; ++k) {
        // Three steps narrow by 0.6 per step, from a 2.4 overhang down to 1.2. The top step
        // reaches y = 1.2, the stylobate.
        const double out = 1.2 + 0.6 * (2 - k);
        marble.box({0, 0.2 + 0.4 * k, (front + back) / 2}, {2 * (halfWidth + out), 0.4, front - back + 2 * out});
    }
    const double stylobate = 1.2;
    int across = 0, along = 0;
    for (int i = 0; i < 8; ++i) {
        const double x = (i - 3.5) * spacing;
        for (const double z : {front, back}) column(marble, {x, stylobate, z}, 0.34, 5.6, true);
        ++across;
        // Sculpted lower drum on the front row.
        b.at("sculpted drums", "#d9cfbd", 1).cylinder({x, stylobate + 0.85, front}, 0.41, 0.41, 1.1, 14);
        // Six upright boxes around each front drum, yawed to follow it.
        for (int f = 0; f < 6; ++f) {
            const double a = 2 * kPi * f / 6 + 0.3;
            b.at("sculpted drums", "#d9cfbd", 1).box({x + 0.43 * std::cos(a), stylobate + 0.9, front + 0.43 * std::sin(a)},
                                                    {0.12, 0.8, 0.12}, {0, -a, 0});
        }
    }
    for (int j = 0; j < 9; ++j) {
        const double z = front - j * spacing;
        // Side columns are skipped at j = 0 and 8, because the front and back rows already stand
        // at those corners. along still counts all nine positions.
        if (j > 0 && j < 8)
            for (const double x : {-halfWidth, halfWidth}) column(marble, {x, stylobate, z}, 0.34, 5.6, true);
        ++along;
    }
    s.counts["temple columns across"] = across;
    s.counts["temple columns along"] = along;
    const double colTop = stylobate + 0.3 + 5.6 + 0.31;
    // Cella with its dark doorway.
    marble.box({0, stylobate + 3.0, (front + back) / 2 - 0.5}, {12.4, 6.0, front - back - 6.2});
    b.at("doorway", "#1e1a16", 0).box({0, stylobate + 2.1, front - 3.35 + 0.06}, {2.4, 4.2, 0.1});
    // Architrave in three bands, frieze, dentils, cornice.
    const double len = front - back;
    // Builds a rectangular frame of four boxes around the colonnade at height y, pushed outward by
    // `out`.
    const auto ring = [&](Builder& into, double y, double h, double out) {
        into.box({0, y + h / 2, front + out - 0.0}, {2 * (halfWidth + 0.45 + out), h, 0.9});
        into.box({0, y + h / 2, back - out}, {2 * (halfWidth + 0.45 + out), h, 0.9});
        for (const double x : {-halfWidth - out, halfWidth + out}) into.box({x, y + h / 2, (front + back) / 2}, {0.9, h, len + 0.9});
    };
    // Three architrave bands each step 0.04 further out. They end at colTop + 0.66, where the 0.62
    // frieze begins. The dentils are centred at +1.37, and the cornice runs from +1.45 to +1.75,
    // which is the eave.
    for (int k = 0; k < 3; ++k) ring(marble, colTop + 0.22 * k, 0.22, 0.04 * k);
    ring(b.at("frieze", "#5d7890", 1), colTop + 0.66, 0.62, 0.06);
    Builder& dentils = b.at("temple marble", "#ebe4d6", 1);
    for (double x = -halfWidth - 0.5; x <= halfWidth + 0.5; x += 0.34)
        for (const double z : {front + 0.62, back - 0.62}) dentils.box({x, colTop + 1.37, z}, {0.16, 0.16, 0.16});
    for (double z = back - 0.5; z <= front + 0.5; z += 0.34)
        for (const double x : {-halfWidth - 0.62, halfWidth + 0.62}) dentils.box({x, colTop + 1.37, z}, {0.16, 0.16, 0.16});
    ring(marble, colTop + 1.45, 0.3, 0.3);
    // Pediments with three openings, the roof, gilded finials.
    const double eave = colTop + 1.75, apex = eave + 2.9, half = halfWidth + 0.9;
    Builder& roof = b.at("temple roof", "#9c5b42", 0);
    // Each roof slab is tilted by this slope and lengthened by 0.3 past the hypotenuse so the two
    // halves meet over the ridge.
    const double slope = std::atan2(apex - eave, half);
    for (const double side : {-1.0, 1.0})
        roof.box({side * half / 2, (eave + apex) / 2 + 0.1, (front + back) / 2}, {std::hypot(half, apex - eave) + 0.3, 0.22, len + 2.2},
                 {0, 0, -side * slope});
    for (const double z : {front + 0.75, back - 0.75}) {
        // The facing is +1 for the front pediment and −1 for the back, so each triangle's normal
        // points outward.
        const double facing = z > (front + back) / 2 ? 1 : -1;
        const std::uint32_t q = marble.vertexCount();
        const Vec3 n{0, 0, facing};
        marble.vertex({-half, eave, z}, n);
        marble.vertex({half, eave, z}, n);
        marble.vertex({0, apex, z}, n);
        marble.tri(q, q + 1, q + 2);
        for (const double x : {-3.2, 0.0, 3.2}) {
            // The centre opening is 1.4 tall and the side ones 0.9. Each is set 0.03 in front of
            // the pediment.
            const double h = x == 0 ? 1.4 : 0.9;
            b.at("doorway", "#1e1a16", 0).box({x, eave + 0.25 + h / 2, z + facing * 0.03}, {0.8, h, 0.04});
        }
        Builder& gold = b.at("finials", "#d9aa4f", 4);
        gold.sphere({0, apex + 0.35, z}, 0.32, 10, 6);
        // A cylinder with a top radius of 0 makes a cone finial at each lower corner of the
        // pediment.
        for (const double x : {-half, half}) gold.cylinder({x, eave + 0.4, z}, 0, 0.3, 0.8, 8);
    }

    // 5. Bronze statues, braziers and their fires, the altar's fire.
    for (const double side : {-1.0, 1.0}) {
        const double x = side * 6.4, z = -24.2;
        marble.box({x, 0.8, z}, {1.4, 1.6, 1.4});
        Builder& bronze = b.at("bronze statues", "#6d5838", 4);
        const double y = 1.6;
        bronze.cylinder({x - 0.13, y + 0.45, z}, 0.08, 0.1, 0.9, 8);
        bronze.cylinder({x + 0.13, y + 0.45, z}, 0.08, 0.1, 0.9, 8);
        bronze.cylinder({x, y + 1.25, z}, 0.2, 0.26, 0.75, 10);
        bronze.sphere({x, y + 1.78, z}, 0.14, 10, 7);
        // The outer arm is raised, the inner arm lowered. The side factor mirrors the two statues.
        beam(bronze, {x + side * 0.22, y + 1.5, z}, {x + side * 0.5, y + 2.1, z + 0.15}, 0.09, 0.09);
        beam(bronze, {x - side * 0.22, y + 1.5, z}, {x - side * 0.3, y + 0.95, z}, 0.09, 0.09);
    }
    Builder& metal = b.at("braziers", "#5c4a35", 4);
    const Vec3 braziers[6] = {{-12.6, 0, -8.4}, {12.6, 0, -8.4}, {-12.6, 0, 8.4}, {12.6, 0, 8.4}, {-2.8, 0, -48.9}, {2.8, 0, -48.9}};
    for (const Vec3& p : braziers) brazier(metal, p, 1.15);
    s.counts["braziers"] = 6;

    // 6. Cypresses, olives, ridges of hills.
    for (int k = 0; k < 14; ++k) {
        const double side = k % 2 ? 1 : -1;
        // Integer division pairs the trees: k = 0 and 1 stand at z = −30, and k = 12 and 13 at
        // −84, on alternate sides.
        const double z = -30 - 9 * (k / 2);
        cypress(b, r, {side * 20.5, 0, z}, r.range(3.4, 5.6));
    }
    s.counts["cypresses"] = 14;
    const Vec3 olives[8] = {{-22.5, 0, 18}, {22.5, 0, 18}, {-22.5, 0, -18}, {22.5, 0, -18},
                            {-20, 0, -42}, {20, 0, -44}, {-20, 0, -80}, {20, 0, -82}};
    for (const Vec3& p : olives) olive(b, r, p, r.range(0.9, 1.2));
    s.counts["olives"] = 8;
    for (int ridge = 0; ridge < 2; ++ridge) {
        Builder& hills = b.at(ridge == 0 ? "hills near" : "hills far", ridge == 0 ? "#b7b196" : "#c8c4b0", 0, 1,
                              ridge == 0 ? 0.28f : 0.45f, kTexNone, false);
        for (int k = 0; k < 9; ++k) {
            const double x = -160 + 40 * k + r.range(-10, 10), z = (ridge == 0 ? -128 : -158) + r.range(-6, 6);
            // Squashed spheres centred below ground form the hills. The far ridge is 6 taller so
            // it shows over the near one.
            hills.sphere({x, -2, z}, 1, 16, 7, {r.range(26, 40), r.range(10, 22) + 6 * ridge, r.range(10, 16)});
        }
    }
    clouds(b, r, "#f3efe6", 8, -160, -60);
    b.flushInto(s);

    // The four forecourt braziers (z > −20) get 6.3 as the last argument and the two in the sacred
    // court get 9.1. The altar fire sits 0.3 above the trim top.
    for (const Vec3& p : braziers) addFire(s, {p.x, 1.32, p.z}, 0.32, (p.z > -20 ? 6.3 : 9.1));
    addFire(s, {0, 1.72 + 0.3, -53.5}, 0.55, 6.3);
}

}  // namespace zorv::stages
