// Alexandria: the paved quay over the Great Harbour, the Pharos on its island with the beacon,
// galleys, the eastern shore with the city, and the Mouseion behind the fighters.
#include <algorithm>
#include <cmath>

#include "stages/scenery.h"
#include "stages/stage_parts.h"

namespace zorv::stages {
namespace {

// The same water level as the meadow's sea.
constexpr double kWaterY = -0.88;
constexpr double kQuayEdge = -11.6;

// At z -20 this gives about 58 - 5.05 = 52.95. At z -170 the 0.12 slope adds 18, giving about
// 71.2, so the shore bends east as it recedes.
double eastShoreX(double z) { return 58 + 6 * std::sin(0.05 * z) + 0.12 * (-z - 20); }

void building(Batches& b, const Vec3& p, double w, double h, double d, double yaw, bool warehouse) {
    // Warehouses get a three-sided tiled roof. Houses get a flat terrace slab 0.2 wider each way,
    // sitting on the top at h.
    b.at(warehouse ? "warehouses" : "houses", warehouse ? "#c9b48e" : "#e6dcc6", 1).box({p.x, p.y + h / 2, p.z}, {w, h, d}, {0, yaw, 0});
    if (warehouse) {
        b.at("tiled roofs", "#a4613f", 0).cylinder({p.x, p.y + h, p.z}, 0.01, d * 0.62, w, 3, {0, yaw, kPi / 2}, true);
    } else {
        b.at("roof terraces", "#d4c6a8", 1).box({p.x, p.y + h + 0.1, p.z}, {w + 0.2, 0.2, d + 0.2}, {0, yaw, 0});
    }
}

// A temple front: platform, six columns, pediment and roof, facing `facing` (+1: +z).
void templeFront(Batches& b, const Vec3& p, double facing, double scale) {
    Builder& marble = b.at("temples", "#eadfc6", 1);
    // At scale 1 the platform is 14 x 20. The cella is set back 2 units from the front. The six
    // columns span w - 2 with five gaps, falling at x ± 5, 2 apart.
    const double w = 12 * scale, d = 18 * scale, h = 6 * scale;
    marble.box({p.x, p.y + 0.6 * scale, p.z}, {w + 2, 1.2 * scale, d + 2});
    marble.box({p.x, p.y + 1.2 * scale + h / 2, p.z - facing * 2 * scale}, {w - 2 * scale, h, d - 4 * scale});
    for (int k = 0; k < 6; ++k)
        column(marble, {p.x - w / 2 + 1 * scale + k * (w - 2 * scale) / 5, p.y + 1.2 * scale, p.z + facing * (d / 2 - 0.5)}, 0.4 * scale,
               h - 0.7, false);
    // The entablature sits 0.4 above the columns' nominal height h.
    const double top = p.y + 1.2 * scale + h + 0.4;
    marble.box({p.x, top, p.z}, {w + 0.6, 0.8, d + 0.6});
    b.at("tiled roofs", "#a4613f", 0).cylinder({p.x, top + 0.4 + 1.2 * scale, p.z}, 0.01, w * 0.6, d + 0.8, 3, {kPi / 2, 0, 0}, true);
}

}  // namespace

void buildAlexandria(Stage& s) {
    Lcg r(kSeedAlexandria);
    Batches b;

    // 1. The quay: staggered slabs over dark joints, top at 0; the quay face and coping; the
    // balustrade along the water; the harbour.
    b.at("quay ground", "#6d5f4c", 0, 1, 0, kTexNone, false).box({0, -0.262, 11.2}, {120, 0.5, 45.6});
    const char* tones[3] = {"#d8c8a6", "#cfbf9c", "#c6b593"};
    int slabs = 0;
    // Rows are 1.2 apart and slabs 1.14 deep. Each row starts at a random offset of 0..1.8 to
    // stagger joints. Slabs are 1.5 to 2.3 long, clipped at x 60 and inset 0.03 at each end.
    for (double z = kQuayEdge + 0.55; z < 34; z += 1.2) {
        double x = -60 + r.range(0, 1.8);
        while (x < 60) {
            const double len = r.range(1.5, 2.3);
            const double x1 = std::min(60.0, x + len);
            // next() is below 1, so the tone is 0, 1 or 2. min only guards the upper bound.
            const int tone = std::min(2, static_cast<int>(r.next() * 3));
            // Each tone is a separate batch, giving three slab meshes.
            Builder& slab = b.at(std::string("quay slabs ") + std::to_string(tone + 1), tones[tone], 1, 1, 0, kTexNone, true);
            const std::uint32_t q = slab.vertexCount();
            const double z0 = z - 0.57, z1 = z + 0.57;
            slab.vertex({x + 0.03, 0, z0}, {0, 1, 0}, {0, 0});
            slab.vertex({x + 0.03, 0, z1}, {0, 1, 0}, {0, 1});
            slab.vertex({x1 - 0.03, 0, z1}, {0, 1, 0}, {1, 1});
            slab.vertex({x1 - 0.03, 0, z0}, {0, 1, 0}, {1, 0});
            slab.quad(q, q + 1, q + 2, q + 3);
            ++slabs;
            x = x1;
        }
    }
    s.counts["quay slabs"] = slabs;
    Builder& stone = b.at("quay face", "#b9a37e", 1);
    // The centre is at (-0.88 - 1.2)/2 = -1.04 and the height 2.08, so the face runs from -2.08 up
    // to the quay top at 0.
    stone.box({0, (kWaterY - 1.2) / 2, kQuayEdge - 0.2}, {120, -(kWaterY - 1.2), 0.4});
    stone.box({0, -0.07, kQuayEdge + 0.12}, {120.4, 0.14, 0.55});
    stone.cylinder({0, -0.24, kQuayEdge - 0.1}, 0.12, 0.12, 120.4, 8, {0, 0, kPi / 2}, false);
    Builder& rail = b.at("balustrade", "#e3d5b6", 1);
    // Posts stand 1.2 apart from -59.4 to 59.4, 100 in all. The 59.5 bound absorbs rounding in the
    // running sum.
    for (double x = -59.4; x <= 59.5; x += 1.2) rail.box({x, 0.43, kQuayEdge + 0.3}, {0.14, 0.86, 0.14});
    rail.box({0, 0.91, kQuayEdge + 0.3}, {119.2, 0.1, 0.22});
    paramGrid(b.at("harbour", "#2f7f93", 5, 1, 0, kTexNone, false), 64, 48, [](double u, double v) {
        return Vec3{-190 + 380 * u, kWaterY, kQuayEdge - 178.4 * v};
    }, 10.0);

    // 2. Pharos island, the causeway and the lighthouse, drawn at 1.35 about (-24, -112).
    const Mat4 pharos = M::mul(M::translate(-24, kWaterY, -112), M::scale(1.35));
    {
        // These builders work in island space. They are appended through the pharos matrix, so
        // every size here is multiplied by 1.35 and centred on (-24, water, -112).
        Builder island, causeway, body, trim, windows, gold;
        island.sphere({0, -1.2, 0}, 1, 24, 8, {26, 4.2, 18});
        causeway.box({60, 0.4, 4}, {76, 1.6, 7});
        body.box({0, 3.6, 0}, {22, 2.4, 22});
        body.cylinder({0, 18.8, 0}, 6.2, 7.8, 28, 4, {0, kPi / 4, 0}, true);
        for (int face = 0; face < 4; ++face) {
            const double a = kPi / 2 * face;
            const double c = std::cos(a), sn = std::sin(a);
            for (int row = 0; row < 6; ++row) {
                const double y = 7.5 + 4 * row;
                // This follows the tower face, tapering from 7.8 at y 4.8 to 6.2 at y 32.8.
                // cos(π/4) turns that radius into the square's half-width, and 0.05 stands each
                // window proud. At y 7.5 it is about 5.46.
                const double apothem = (7.8 + (6.2 - 7.8) * (y - 4.8) / 28) * std::cos(kPi / 4) + 0.05;
                for (int k = -1; k <= 1; ++k)
                    windows.box({c * apothem - sn * k * 2.4, y, sn * apothem + c * k * 2.4}, {0.15, 1.4, 0.8}, {0, -a, 0});
            }
        }
        trim.box({0, 33.2, 0}, {12, 0.8, 12});
        for (int k = 0; k < 4; ++k) {
            // Four corner posts at ±5.4 on the top platform.
            const double x = (k % 2 ? 1 : -1) * 5.4, z = (k / 2 ? 1 : -1) * 5.4;
            trim.cylinder({x, 34.6, z}, 0.3, 0.45, 2.0, 8);
            trim.sphere({x, 35.9, z}, 0.35, 8, 6);
        }
        body.cylinder({0, 40.6, 0}, 4.0, 4.7, 14, 8, {0, kPi / 8, 0}, true);
        trim.cylinder({0, 47.8, 0}, 5.0, 5.0, 0.6, 16);
        for (int k = 0; k < 8; ++k) {
            const double a = 2 * kPi * k / 8;
            // Eight columns ring the lantern at radius 2.6.
            trim.cylinder({2.6 * std::cos(a), 50.6, 2.6 * std::sin(a)}, 0.22, 0.22, 5, 8, {}, false);
        }
        trim.cylinder({0, 53.4, 0}, 3.1, 3.1, 0.6, 16);
        body.cylinder({0, 55.0, 0}, 0.3, 3.0, 2.6, 16);
        gold.cylinder({0, 57.6, 0}, 0.45, 0.6, 2.6, 10);
        gold.sphere({0, 59.3, 0}, 0.45, 10, 6);
        beam(gold, {0, 58.4, 0}, {0.9, 60.2, 0.2}, 0.22, 0.22);
        b.at("pharos island", "#9b8a6c", 1).append(island, pharos);
        b.at("heptastadion", "#a79377", 1).append(causeway, pharos);
        b.at("lighthouse", "#eadfc6", 1, 1, 0.1f).append(body, pharos);
        b.at("lighthouse trim", "#d8c7a2", 1, 1, 0.1f).append(trim, pharos);
        b.at("lighthouse windows", "#3a3128", 0).append(windows, pharos);
        b.at("pharos statue", "#c9a14a", 4).append(gold, pharos);
    }
    // Recorded for tests and the note. The beacon parts below also carry 1.35 as their scale.
    s.counts["pharos scale"] = 1.35;

    // 4. The eastern shore with the city and the royal quarter.
    paramGrid(b.at("eastern shore", "#b8a27e", 1, 1, 0.12f, kTexNone, false), 12, 30, [](double u, double v) {
        const double z = -186 + 172 * v;
        // The shore strip begins 4 units into the water, 0.2 below its level. Smoothing over the
        // next 5 units lifts it by up to 1.9, and it then runs flat to x 196.
        const double x0 = eastShoreX(z);
        const double x = x0 - 4 + (196 - x0) * u;
        return Vec3{x, kWaterY + 1.9 * smooth((x - x0 + 4) / 5) - 0.2, z};
    }, 8.0);
    for (int k = 0; k < 70; ++k) {
        const double z = r.range(-170, -22);
        const double x = eastShoreX(z) + r.range(5, 70);
        // r.next() is drawn only for buildings within 14 of the shore, so moving that test changes
        // every later draw. Warehouses are also turned a quarter turn.
        const bool warehouse = x < eastShoreX(z) + 14 && r.next() < 0.6;
        building(b, {x, kWaterY + 1.6, z}, warehouse ? r.range(9, 14) : r.range(3, 6), warehouse ? r.range(4, 6) : r.range(3, 7),
                 warehouse ? r.range(5, 7) : r.range(3, 6), r.range(-0.2, 0.2) + (warehouse ? kPi / 2 : 0), warehouse);
    }
    // The royal quarter: a palace front and a temple on the shore.
    templeFront(b, {eastShoreX(-45) + 20, kWaterY + 1.6, -45}, -1, 1.6);
    templeFront(b, {eastShoreX(-95) + 26, kWaterY + 1.6, -95}, -1, 1.3);
    s.counts["temples"] = 2;

    // The Mouseion behind the fighters: steps, colonnade, back wall, doors, pediment and roof,
    // with two sphinxes guarding the steps.
    Builder& marble = b.at("mouseion", "#eadfc6", 1);
    // Three steps 0.2 high, each lower one 0.9 wider and deeper. The top step ends at 0.6, the
    // colonnade floor.
    for (int k = 0; k < 3; ++k) marble.box({0, 0.1 + 0.2 * k, 18.9 - 0.45 * (2 - k) + 3.5}, {40 + 0.9 * (2 - k), 0.2, 8 + 0.9 * (2 - k)});
    const double floorY = 0.6;
    // Fourteen columns, 3 apart, from x -19.5 to 19.5.
    for (int k = 0; k < 14; ++k) column(marble, {-19.5 + 3 * k, floorY, 19.6}, 0.38, 5.6, false);
    marble.box({0, floorY + 3.5, 25.4}, {40, 7, 0.8});
    marble.box({0, floorY + 6.8, 22.5}, {40.6, 0.8, 7});
    for (const double x : {-8.0, 0.0, 8.0}) b.at("doors", "#2a231c", 0).box({x, floorY + 1.7, 24.95}, {2.0, 3.4, 0.1});
    {
        const std::uint32_t q = marble.vertexCount();
        Builder& ped = b.at("mouseion pediment", "#e1d5bb", 1);
        // The pediment is one triangle, 24 wide and 3 high, facing -z toward the harbour.
        const std::uint32_t p0 = ped.vertexCount();
        (void)q;
        ped.vertex({-12, floorY + 7.2, 19.1}, {0, 0, -1});
        ped.vertex({12, floorY + 7.2, 19.1}, {0, 0, -1});
        ped.vertex({0, floorY + 10.2, 19.1}, {0, 0, -1});
        ped.tri(p0, p0 + 1, p0 + 2);
    }
    b.at("tiled roofs", "#a4613f", 0).cylinder({0, floorY + 7.25, 22.5}, 0.01, 4.6, 41, 3, {0, 0, kPi / 2}, true);
    for (const double x : {-5.5, 5.5}) b.at("sphinx plinths", "#d9c9a8", 1).box({x, 0.4, 15.6}, {1.8, 0.8, 4.2});
    s.counts["mouseion sphinxes"] = 2;
    // Obelisks with gilded tips on the quay.
    for (const double x : {-16.5, 16.5}) {
        b.at("obelisks", "#b58f78", 1).box({x, 0.3, -9.2}, {2.0, 0.6, 2.0});
        // The shaft is centred at 6.1 and 11 long, so it ends at 11.6, where the gilded tip
        // stands.
        b.at("obelisks", "#b58f78", 1).cylinder({x, 0.6 + 5.5, -9.2}, 0.5, 0.78, 11, 4, {0, kPi / 4, 0}, false);
        pyramid(b.at("gilded tips", "#d9aa4f", 4), {x, 11.6, -9.2}, 0.72, 0.8, 0);
    }
    for (int k = 0; k < 10; ++k) {
        const double side = k % 2 ? 1 : -1;
        palm(b, r, {side * r.range(23, 42), 0, r.range(-8, 14)}, r.range(6, 8.5));
    }
    templeFront(b, {-36, 0, 27}, -1, 1.0);
    for (int k = 0; k < 14; ++k) building(b, {(k % 2 ? 1 : -1) * r.range(24, 60), 0, r.range(30, 45)}, r.range(4, 7), r.range(4, 8), r.range(4, 7), r.range(-0.2, 0.2), false);
    clouds(b, r, "#f7e1c0", 12, -160, -50);
    // The flush comes before the sphinxes and the beacon, so those pieces follow every batched
    // one.
    b.flushInto(s);

    // The sphinxes (the embedded statue) guarding the steps, facing the harbour.
    for (const double x : {-5.5, 5.5}) {
        ArenaPiece p;
        p.name = "sphinx";
        p.external = "sphinx";
        p.texture = kTexSphinx;
        Builder box;
        box.box({0, 0.51, 0.02}, {0.84, 1.02, 2.2});
        p.mesh = box.data();
        // Raised to 0.8, the top of the plinth, scaled by 1.8 and turned π to face the harbour.
        p.model = M::mul(M::translate(x, 0.8, 15.6), M::mul(M::ry(kPi), M::scale(1.8)));
        s.pieces.push_back(std::move(p));
        // An empty animation keeps exactly one anims entry per piece.
        s.anims.push_back({});
    }

    // The beacon: rising puffs, a glow and a wide halo over the lantern.
    const Vec3 beacon = M::point(pharos, {0, 50.0, 0});
    // Six puffs share the beacon point. Indices 0–1 are pale, 2–3 orange and 4–5 red. The puff
    // index tells the animation how to stagger them.
    for (int k = 0; k < 6; ++k) {
        Builder puff;
        puff.sphere({0, 0, 0}, 1, 10, 7);
        ArenaPiece p;
        p.name = "beacon flame";
        p.mesh = puff.data();
        p.color = hex(k < 2 ? "#fff1b8" : (k < 4 ? "#ffb347" : "#ff6a2a"));
        p.alpha = 0.8f;
        p.additive = true;
        p.emissive = 1;
        p.cast = false;
        p.model = M::translate(beacon);
        addAnimated(s, std::move(p), {Anim::Beacon, k, 1.35, beacon});
    }
    // Piece 0 is the brighter glow (alpha 0.16) and piece 1 the faint wide halo (alpha 0.05).
    for (int k = 0; k < 2; ++k) {
        Builder sphere;
        sphere.sphere({0, 0, 0}, 1, 14, 9);
        ArenaPiece p;
        p.name = k == 0 ? "beacon glow" : "beacon halo";
        p.mesh = sphere.data();
        p.color = hex(k == 0 ? "#ffc070" : "#ffe0a0");
        p.alpha = k == 0 ? 0.16f : 0.05f;
        p.additive = true;
        p.emissive = 1;
        p.cast = false;
        p.model = M::translate(beacon);
        addAnimated(s, std::move(p), {k == 0 ? Anim::BeaconGlow : Anim::BeaconHalo, 0, 1.35, beacon});
    }

    // 3. Four galleys.
    for (const Galley& g : {Galley{8, -30, 0.95, 0.22, -1, 0}, Galley{-30, -46, 0.85, 0.18, 1, 2},
                            Galley{40, -60, 0.75, 0.15, -1, 4}, Galley{-5, -95, 0.65, 0.12, 1, 1}})
        addGalley(s, g);
}

}  // namespace zorv::stages
