/*
 * Tests the built stages and their animation: flat fight areas, sampled floor heights, recorded
 * counts checked against the pieces that back them, identical rebuilds, galley motion and oar
 * bones, the cave fire's light and view-projection, fading pieces, and the crowd's cheer. `built`
 * keeps one `buildStage` result per id for the whole test binary, so most tests share the same
 * geometry. `eachVertex` and `surfaceTop` read meshes through each piece's model matrix.
 * `surfaceTop` finds the highest floor under a point by testing every triangle's projection on the
 * xz plane. `StageAnimator` tests drive `update` with a clock, a frame step and an eye position,
 * then read per-piece state, fades and cheer.
 */
#include "stages/scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sim/stages.h"

namespace zorv::stages {
namespace {

// Inside the fight boundary widened by the wall thickness (open stages: the ellipse widened by
// half a metre, the margin of their open boundary).
bool inFightArea(std::string_view id, double x, double z) {
    // The point counts while its signed distance from `insideDist` is above minus the wall
    // thickness, so a band as deep as the wall past the boundary is included.
    if (const WallDef* w = wallsOf(id)) return insideDist(*w, x, z) > -w->thickness;
    // Semi-axes 10.1 and 7.8: (10.1, 0) gives exactly 1 and is inside, (0, 7.9) gives about 1.03
    // and is outside.
    const double a = 9.6 + 0.5, b = 7.3 + 0.5;
    return (x / a) * (x / a) + (z / b) * (z / b) <= 1;
}

// Anything this high over the floor is sky, cloud or vault, out of any fighter's or camera's way.
constexpr double kOverhead = 6;

// Steps through the floats of each vertex in `kVertexFloats` strides and passes its first three
// floats, the position, to `f` after transforming them by the piece's model matrix; the `k + 2`
// guard stops at a short tail.
template <class F>
void eachVertex(const ArenaPiece& p, F f) {
    for (std::size_t k = 0; k + 2 < p.mesh.v.size(); k += kVertexFloats)
        f(M::point(p.model, {p.mesh.v[k], p.mesh.v[k + 1], p.mesh.v[k + 2]}));
}

const Stage& built(const std::string& id) {
    // Static, so each stage is built once however many tests ask; references into a `std::map`
    // stay valid as later ids are inserted.
    static std::map<std::string, Stage> cache;
    auto found = cache.find(id);
    if (found == cache.end()) found = cache.emplace(id, buildStage(id)).first;
    return found->second;
}

// Ids come back in the order of `STAGES`.
std::vector<std::string> stageIds() {
    std::vector<std::string> ids;
    for (const StageInfo& s : STAGES) ids.push_back(s.id);
    return ids;
}

// Counts pieces whose name matches exactly, not by prefix.
int piecesNamed(const Stage& s, const std::string& name) {
    return static_cast<int>(std::count_if(s.pieces.begin(), s.pieces.end(), [&](const ArenaPiece& p) { return p.name == name; }));
}

// The highest surface over (x, z): the largest height of any triangle covering the point.
double surfaceTop(const Stage& s, double x, double z) {
    // The sentinel stays when no triangle covers the point, which then fails the `-0.015` lower
    // bound in the sampling test.
    double top = -1e9;
    for (const ArenaPiece& p : s.pieces) {
        // The same pieces the first test skips: the meadow's tufts and the wall sections.
        if (p.name == "grass tufts" || p.section >= 0) continue;
        // World-space copies of every vertex, so the index buffer can address them directly.
        std::vector<Vec3> w(p.mesh.v.size() / kVertexFloats);
        for (std::size_t k = 0; k < w.size(); ++k)
            w[k] = M::point(p.model, {p.mesh.v[k * kVertexFloats], p.mesh.v[k * kVertexFloats + 1], p.mesh.v[k * kVertexFloats + 2]});
        for (std::size_t t = 0; t + 2 < p.mesh.i.size(); t += 3) {
            const Vec3 &a = w[p.mesh.i[t]], &b = w[p.mesh.i[t + 1]], &c = w[p.mesh.i[t + 2]];
            // Twice the signed area of the triangle projected on xz; near zero means an edge-on or
            // degenerate triangle, skipped rather than divided by.
            const double d = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
            if (std::fabs(d) < 1e-12) continue;
            // Solves (x, z) − a = u(b − a) + v(c − a) by Cramer's rule. With a = (0,0), b = (1,0),
            // c = (0,1) and the point (0.25, 0.5): d = 1, u = 0.25, v = 0.5, u + v = 0.75, so the
            // point is inside.
            const double u = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / d;
            const double v = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / d;
            if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9) continue;  // points on shared edges count
            // Interpolates height with the same weights; in the example y = a.y + 0.25(b.y − a.y)
            // + 0.5(c.y − a.y).
            const double y = a.y + u * (b.y - a.y) + v * (c.y - a.y);
            // Heights at or above `kOverhead` are ignored, so a vault or sky over the point never
            // counts as its floor.
            if (y < kOverhead) top = std::max(top, y);
        }
    }
    return top;
}

TEST(Scenery, NothingRisesAboveTheFightPlaneInsideTheBoundary) {
    for (const std::string& id : stageIds()) {
        const Stage& s = built(id);
        // Pieces and their animation entries are paired by index.
        ASSERT_EQ(s.pieces.size(), s.anims.size()) << id;
        for (const ArenaPiece& p : s.pieces) {
            if (p.name == "grass tufts") continue;  // the meadow's strays, checked below
            if (p.section >= 0) continue;           // the walls themselves
            eachVertex(p, [&](const Vec3& v) {
                // Sky, clouds and the cave's vault pass high over the fight.
                if (!inFightArea(id, v.x, v.z) || v.y > kOverhead) return;
                // Anything low inside the fight area must sit at or under the plane, with 1e-6
                // slack.
                EXPECT_LE(v.y, 1e-6) << id << ": " << p.name << " at (" << v.x << ", " << v.y << ", " << v.z << ")";
            });
        }
    }
}

TEST(Scenery, TheFightingSurfaceLiesAtTheFightPlane) {
    // Sampled every 1.3 m over the boundary: a surface everywhere, its top at 0 or at most a
    // joint's depth below (the meadow's ground 9 mm, Giza's sand 6 mm under its packed oval).
    struct Case { const char* id; double highest; };
    // `highest` is the expected largest sampled floor height for each stage, exact to 1e-6.
    for (const Case c : {Case{"aegean", -0.006}, Case{"giza", -0.004}, Case{"ephesus", 0}, Case{"cave", 0},
                         Case{"alexandria", 0}, Case{"colosseum", 0}}) {
        const Stage& s = built(c.id);
        double highest = -1e9;
        // The grid runs x from -9.1 to 9.1 in 15 columns and z from -6.5 to 6.5 in 11 rows; the
        // upper bounds of 9.2 and 6.6 leave room for rounding in the repeated additions.
        for (double x = -9.1; x <= 9.2; x += 1.3) {
            for (double z = -6.5; z <= 6.6; z += 1.3) {
                if (!inFightArea(c.id, x, z)) continue;
                const double top = surfaceTop(s, x, z);
                EXPECT_LE(top, 1e-6) << c.id << " at " << x << ", " << z;
                // Every sampled point inside the boundary must have some floor, no lower than 15
                // mm below the plane.
                EXPECT_GE(top, -0.015) << c.id << " at " << x << ", " << z;
                highest = std::max(highest, top);
            }
        }
        EXPECT_NEAR(highest, c.highest, 1e-6) << c.id;
    }
    // `terrainHeight` gives the joint depths named in the case comment, at the stage centre.
    EXPECT_NEAR(terrainHeight("aegean", 0, 0), -0.009, 1e-12);
    EXPECT_NEAR(terrainHeight("giza", 0, 0), -0.006, 1e-12);
}

TEST(Scenery, MeadowTuftsStayOutOfTheFightOvalButAFew) {
    const Stage& s = built("aegean");
    const auto tufts = std::find_if(s.pieces.begin(), s.pieces.end(), [](const ArenaPiece& p) { return p.name == "grass tufts"; });
    ASSERT_NE(tufts, s.pieces.end());
    // Three blades (three vertices each) per tuft, in order.
    const std::size_t perTuft = 9 * kVertexFloats;
    ASSERT_EQ(tufts->mesh.v.size(), 3650 * perTuft);
    int inside = 0;
    for (std::size_t t = 0; t < 3650; ++t) {
        const float* base = tufts->mesh.v.data() + t * perTuft;
        double x = 0, z = 0, y0 = 1e9, y1 = -1e9;
        for (int k = 0; k < 9; ++k) {
            const float* v = base + k * kVertexFloats;
            // x and z are taken from the vertex whose float at offset 7 is zero.
            if (v[7] == 0) x = v[0], z = v[2];
            // `y0` and `y1` track the tuft's lowest and highest vertex.
            y0 = std::min(y0, double(v[1]));
            y1 = std::max(y1, double(v[1]));
        }
        // This oval, 10.4 by 7.9, is slightly wider than the 10.1 by 7.8 of `inFightArea`.
        if ((x / 10.4) * (x / 10.4) + (z / 7.9) * (z / 7.9) < 1) {
            ++inside;
            // A tuft inside the oval must stay at or under 0.18.
            EXPECT_LE(y1, 0.18) << "stray tuft " << t;
        }
    }
    EXPECT_GT(inside, 0);
    // At most 1.5% of 3650, that is 54 tufts.
    EXPECT_LE(inside, 3650 * 0.015);
    // The stage records the same number under its own count key.
    EXPECT_EQ(inside, s.counts.at("tufts in the fight oval"));
}

TEST(Scenery, NumberedItemsOfEachLayout) {
    struct Case { const char* id; const char* what; double value; };
    for (const Case& c : {Case{"giza", "ring blocks", 22}, Case{"giza", "standing stones", 4}, Case{"giza", "pyramids", 6},
                          Case{"giza", "pyramid 1 height", 42}, Case{"giza", "pyramid 2 height", 39},
                          Case{"giza", "pyramid 3 height", 20}, Case{"giza", "pyramid 6 height", 3.4},
                          Case{"giza", "palms", 7}, Case{"aegean", "tufts", 3650}, Case{"aegean", "rocks", 48},
                          Case{"aegean", "galleys", 5}, Case{"alexandria", "galleys", 4},
                          Case{"ephesus", "temple columns across", 8}, Case{"ephesus", "temple columns along", 9},
                          Case{"ephesus", "fires", 7}, Case{"cave", "flame puffs", 13}, Case{"cave", "prisoners a side", 6},
                          Case{"colosseum", "crowd colour groups", 6}}) {
        const Stage& s = built(c.id);
        ASSERT_TRUE(s.counts.count(c.what)) << c.id << " " << c.what;
        // Compared to within a few ulps, so the recorded values must match exactly in practice.
        EXPECT_DOUBLE_EQ(s.counts.at(c.what), c.value) << c.id << " " << c.what;
    }
    // What stands behind the counts.
    EXPECT_EQ(piecesNamed(built("aegean"), "galley hull"), 5);
    EXPECT_EQ(piecesNamed(built("alexandria"), "galley oars"), 4);
    EXPECT_EQ(piecesNamed(built("cave"), "flame puff"), 13);
    EXPECT_EQ(piecesNamed(built("giza"), "sphinx"), 1);
    EXPECT_EQ(built("aegean").galleys.size(), 5u);
    for (int g = 1; g <= 4; ++g) {
        // Keys are spelled "standing stone 1 height" through "standing stone 4 height".
        const double h = built("giza").counts.at("standing stone " + std::to_string(g) + " height");
        EXPECT_GE(h, 2.4);
        EXPECT_LE(h, 3.2);
    }
    // Every seventh block from the fourth is missing: 26 places, 22 blocks of 24 triangles.
    const Stage& giza = built("giza");
    const auto blocks = std::find_if(giza.pieces.begin(), giza.pieces.end(), [](const ArenaPiece& p) { return p.name == "ring blocks"; });
    ASSERT_NE(blocks, giza.pieces.end());
    EXPECT_EQ(blocks->mesh.i.size() / 36, 22u);
    // The prisoners: six on each side, each side its own fading group.
    const Stage& cave = built("cave");
    // Each side is a single piece, so it fades as one.
    for (const char* side : {"prisoners left", "prisoners right"}) EXPECT_EQ(piecesNamed(cave, side), 1) << side;
}

TEST(Scenery, EveryBuildIsIdentical) {
    for (const std::string& id : stageIds()) {
        // `a` is a fresh build and `b` the cached one; vectors compare element by element, so this
        // demands bit-identical floats.
        const Stage a = buildStage(id), &b = built(id);
        ASSERT_EQ(a.pieces.size(), b.pieces.size()) << id;
        for (std::size_t k = 0; k < a.pieces.size(); ++k) {
            EXPECT_EQ(a.pieces[k].name, b.pieces[k].name);
            EXPECT_TRUE(a.pieces[k].mesh.v == b.pieces[k].mesh.v) << id << " " << a.pieces[k].name;
            EXPECT_TRUE(a.pieces[k].mesh.i == b.pieces[k].mesh.i) << id << " " << a.pieces[k].name;
            EXPECT_EQ(a.pieces[k].color, b.pieces[k].color);
        }
    }
    EXPECT_TRUE(sandTexture() == sandTexture());
    EXPECT_TRUE(fieldTexture() == fieldTexture());
    // 512 × 512 texels at four bytes each.
    EXPECT_EQ(sandTexture().size(), 512u * 512 * 4);
}

TEST(Galley, WrapsAcrossBothEndsWithHeadingAndStroke) {
    // `wrapShipX` keeps x in a span 114 wide: 57 becomes -57 and -57.25 becomes 56.75. The east
    // case at t = 115.5 has crossed the seam twice and lands at -56.5.
    const Galley east{56, -30, 1, 1, +1, 0.4}, west{-56, -48, 1, 1, -1, 2.1};
    struct Case { const Galley* g; double t, x, heading; };
    for (const Case& c : {Case{&east, 0.5, 56.5, 0}, Case{&east, 1.5, -56.5, 0}, Case{&east, 115.5, -56.5, 0},
                          Case{&west, 0.5, -56.5, kPi}, Case{&west, 1.5, 56.5, kPi}, Case{&west, 229.5, 56.5, kPi}}) {
        // Heading is 0 for the ship moving toward +x and π for the one moving toward −x, whatever
        // the time.
        const ShipPose p = galleyPose(*c.g, c.t);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.t;
        EXPECT_DOUBLE_EQ(p.heading, c.heading);
        EXPECT_DOUBLE_EQ(p.z, c.g->z);
        // The stroke and the vertical bob are sines of time plus the galley's phase, at rates 2.15
        // and 0.92.
        EXPECT_DOUBLE_EQ(p.stroke, std::sin(2.15 * c.t + c.g->phase));
        EXPECT_NEAR(p.y, -0.84 + 0.04 * std::sin(0.92 * c.t + c.g->phase), 1e-12);
    }
    EXPECT_DOUBLE_EQ(wrapShipX(57), -57);
    EXPECT_DOUBLE_EQ(wrapShipX(-57.25), 56.75);
    // Each oar turns about its own pivot on the gunwale.
    std::array<float, 25 * 16> palette{};
    galleyOarBones(east, 0.3, palette.data());
    for (const int oar : {0, 9, 10, 19}) {
        Mat4 m;
        std::copy(palette.begin() + oar * 16, palette.begin() + oar * 16 + 16, m.begin());
        // Oar pivots are spaced 0.61 apart from x = -2.9, at ± `galleyHalfWidth(x)` by side.
        const double x = -2.9 + 0.61 * (oar % 10), z = (oar < 10 ? 1 : -1) * galleyHalfWidth(x);
        const Vec3 pivot = M::point(m, {x, 0.5, z});
        EXPECT_NEAR(pivot.x, x, 1e-5);
        EXPECT_NEAR(pivot.z, z, 1e-5);
        // A point below and farther out along the oar must move more than 5 cm in x, while the
        // pivot stays put.
        const Vec3 blade = M::point(m, {x, -0.35, z * 4});
        EXPECT_GT(std::fabs(blade.x - x), 0.05) << "the oar swings";
    }
}

TEST(CaveFire, LightAndShadowProjection) {
    for (const double t : {0.0, 0.37, 1.9, 12.25, 300.0}) {
        const CaveFire f = caveFire(t);
        // With these bounds `flicker` must stay between 0.61 and 1.03.
        EXPECT_GE(f.flicker, 0.82 - 0.1 - 0.06 - 0.05) << t;
        EXPECT_LE(f.flicker, 0.82 + 0.1 + 0.06 + 0.05) << t;
        EXPECT_EQ(f.light.ambLo, (Vec3{0.06, 0.05, 0.045}));
        EXPECT_EQ(f.light.ambHi, (Vec3{0.24, 0.17, 0.11}));
        EXPECT_EQ(f.light.fill, (Vec3{0.1, 0.12, 0.17}));
        EXPECT_EQ(f.light.fireCol, (Vec3{1.0, 0.52, 0.2}));
        EXPECT_NEAR(f.light.key.x, 1.32 * f.flicker, 1e-12);
        EXPECT_NEAR(f.light.key.z, 0.38 * f.flicker, 1e-12);
        EXPECT_FLOAT_EQ(f.light.fire[1], 1.2f);
        EXPECT_FLOAT_EQ(f.light.fire[2], 12.9f);
        EXPECT_NEAR(f.light.fire[3], 2.4 * f.flicker, 1e-6);
        EXPECT_NEAR(V::len(f.light.dir), 1, 1e-12);
        EXPECT_GT(f.light.dir.z, 0.99);
        // The wall target lands in the middle of the map; the near and far planes at -1 and 1.
        const Vec3 target{0, 2.8, -10.9};
        const Vec3 centre = M::point(f.lightVP, target);
        EXPECT_NEAR(centre.x, 0, 1e-5);
        EXPECT_NEAR(centre.y, 0, 1e-5);
        const Vec3 dir = V::norm(V::sub(target, f.from));
        // Points 2.2 and 30 along the view direction map to depths -1 and 1.
        EXPECT_NEAR(M::point(f.lightVP, V::add(f.from, V::mul(dir, 2.2))).z, -1, 1e-4);
        EXPECT_NEAR(M::point(f.lightVP, V::add(f.from, V::mul(dir, 30))).z, 1, 1e-4);
        // A fighter's head at the centre of the fight throws its shadow high on the wall.
        const Vec3 head = M::point(f.lightVP, {0, 1.7, 0});
        EXPECT_LT(std::fabs(head.x), 1);
        EXPECT_LT(std::fabs(head.y), 1);
    }
    // Flicker changes with time.
    EXPECT_NE(caveFire(0.2).flicker, caveFire(0.3).flicker);
}

TEST(CaveFire, ParapetAndLedgesFadeWithTheEye) {
    const Stage& cave = built("cave");
    StageAnimator a(cave);
    ASSERT_TRUE(a.lit());
    std::size_t parapet = 0, right = 0, left = 0;
    for (std::size_t k = 0; k < cave.pieces.size(); ++k) {
        if (cave.pieces[k].name == "parapet") parapet = k;
        if (cave.pieces[k].name == "prisoners right") right = k;
        if (cave.pieces[k].name == "prisoners left") left = k;
    }
    // Index 0 stands for not found, so none of the three pieces may be first.
    ASSERT_TRUE(parapet && right && left);
    // Behind the parapet and out on the right: both fade at 9 x dt of the way per frame.
    a.update(0.1, 0.016, 0.016, {10.5, 2, 12});
    EXPECT_NEAR(a.fade(0), 1 - 9 * 0.016, 1e-12);
    EXPECT_NEAR(a.fade(2), 1 - 9 * 0.016, 1e-12);
    EXPECT_EQ(a.fade(1), 1);
    // Sixty more steps take both fading groups to zero, and the pieces stop drawing.
    for (int k = 0; k < 60; ++k) a.update(0.1 + k * 0.016, 0.016, 0.016, {10.5, 2, 12});
    EXPECT_FALSE(a.state(parapet).visible);
    EXPECT_FALSE(a.state(right).visible);
    EXPECT_TRUE(a.state(left).visible);
    EXPECT_EQ(a.state(left).alpha, 1.0f);
    // A frame shorter than 16 ms still moves as one of 16 ms; the eye back inside brings them back.
    a.update(1.2, 0.001, 0.001, {0, 2, 8});
    EXPECT_NEAR(a.fade(0), 9 * 0.016, 0.01);
    for (int k = 0; k < 80; ++k) a.update(1.2, 0.016, 0.016, {0, 2, 8});
    EXPECT_EQ(a.state(parapet).alpha, 1.0f);
    EXPECT_TRUE(a.state(right).visible);
    EXPECT_TRUE(a.state(parapet).cast);
}

TEST(Crowd, CheerRisesToAtLeastItsLevelAndFalls) {
    StageAnimator a(built("colosseum"));
    struct Step { const char* type; double rank; double dt; double cheer; };
    // Zero steps add cheer without decay. After the knockout and super it is 1; one idle second
    // drops it to 0.55; a super then only lifts it to 0.6; ten idle seconds bring it to 0.
    const Step steps[] = {
        {"hit", 3, 0, 0},        {"block", 5, 0, 0},   {"hit", 4, 0, 0.45}, {"throwImpact", 0, 0, 0.5},
        {"ko", 0, 0, 1},         {"super", 0, 0, 1},   {"", 0, 1, 0.55},    {"", 0, 0, 0.55},
        {"super", 0, 0, 0.6},    {"", 0, 10, 0},       {"", 0, 1, 0},
    };
    double t = 0;
    for (const Step& s : steps) {
        // An empty type only advances time.
        if (*s.type) a.cheerFor(s.type, s.rank);
        t += s.dt;
        a.update(t, s.dt, s.dt, {0, 2, 8});
        EXPECT_NEAR(a.cheer(), s.cheer, 1e-12) << s.type << " after " << t;
    }
    // The crowd bobs harder while it cheers.
    const Stage& c = built("colosseum");
    std::size_t group = 0;
    for (std::size_t k = 0; k < c.pieces.size(); ++k)
        if (c.pieces[k].name == "crowd 3") group = k;
    ASSERT_NE(group, 0u);
    double calm = 0, loud = 0;
    for (int k = 0; k < 200; ++k) {
        a.update(20 + k * 0.01, 0, 0, {0, 2, 8});
        // Tracks the peak of element 13 of group 3's model matrix over two seconds.
        calm = std::max(calm, double(a.state(group).model[13]));
    }
    // Cheer at full makes the same measurement peak near 0.102 instead of 0.012.
    a.raiseCheer(1);
    for (int k = 0; k < 200; ++k) {
        a.update(30 + k * 0.01, 0, 0, {0, 2, 8});
        loud = std::max(loud, double(a.state(group).model[13]));
    }
    EXPECT_NEAR(calm, 0.012, 0.002);
    EXPECT_NEAR(loud, 0.102, 0.01);
}

TEST(Scenery, AnimatedPiecesMoveWithTheArenaClockOnly) {
    const Stage& meadow = built("aegean");
    StageAnimator a(meadow), b(meadow);
    ASSERT_EQ(a.ships(), 5u);
    a.update(12.5, 0.016, 0.016, {0, 2, 8});
    // `b` differs in frame step and eye, but the models must match `a`'s because they follow the
    // clock alone.
    b.update(12.5, 0, 0.5, {5, 3, 2});  // the same clock, another step and eye
    for (const int k : a.animated()) EXPECT_EQ(a.state(k).model, b.state(k).model) << meadow.pieces[k].name;
    // Ship 0 starts at -13 and moves 0.30 per second: -13 + 3.75 = -9.25 at t = 12.5.
    EXPECT_DOUBLE_EQ(a.ship(0).x, wrapShipX(-13 + 0.30 * 12.5));
    // Ship 1 runs the other way: 18 − 2.875 = 15.125.
    EXPECT_DOUBLE_EQ(a.ship(1).x, wrapShipX(18 - 0.23 * 12.5));
}

}  // namespace
}  // namespace zorv::stages
