#include "fighter/garments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace zorv::fighter {
namespace {

constexpr double kPi = std::numbers::pi;

Vec3 positionAt(const MeshData& m, std::uint32_t k) {
    const float* r = &m.v[std::size_t(k) * kVertexFloats];
    return {r[0], r[1], r[2]};
}
Vec3 normalAt(const MeshData& m, std::uint32_t k) {
    const float* r = &m.v[std::size_t(k) * kVertexFloats];
    return {r[3], r[4], r[5]};
}
Vec3 centroid(const MeshData& m, std::size_t t) {
    return V::mul(V::add(V::add(positionAt(m, m.i[t]), positionAt(m, m.i[t + 1])), positionAt(m, m.i[t + 2])), 1.0 / 3);
}

// A torso (an elliptic cylinder: half-width 0.17, front at z 0.11, back at -0.13, from 0.95
// to 1.85 m) and one hand triangle beyond the right wrist, prepared as the rig prepares the
// shipped body.
const PreparedBody& torso() {
    static const PreparedBody body = [] {
        Builder b;
        constexpr int around = 48, rows = 36;
        for (int r = 0; r <= rows; ++r)
            for (int k = 0; k < around; ++k) {
                const double y = 0.95 + 0.9 * r / rows, a = 2 * kPi * k / around;
                const double depth = std::cos(a) > 0 ? 0.11 : 0.13;
                b.vertex({0.17 * std::sin(a), y, depth * std::cos(a)}, V::norm({std::sin(a) / 0.17, 0, std::cos(a) / depth}));
            }
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < around; ++k) {
                const std::uint32_t i00 = std::uint32_t(r * around + k), i10 = std::uint32_t(r * around + (k + 1) % around);
                b.quad(i00, i10, i10 + around, i00 + around);
            }
        const std::uint32_t hand = b.vertexCount();
        for (const Vec3& p : {Vec3{-0.74, 1.30, 0}, Vec3{-0.76, 1.33, 0}, Vec3{-0.75, 1.31, 0.02}})
            b.vertex(p, {0, 0, 1}, {0, 0}, {10, 0, 0, 0}, {1, 0, 0, 0});
        b.tri(hand, hand + 1, hand + 2);
        return prepareBody(b.data());
    }();
    return body;
}

const GarmentSet& chitonClothing() {
    static const GarmentSet set = createClothing(measureChestFit(torso().vBare));
    return set;
}

TEST(Garments, TableDefaultsAndTheSlotRule) {
    const char* ids[] = {"chiton", "exomis", "bare", "sash"};
    const char* labels[] = {"FITTED CHITON", "ONE-SHOULDER EXOMIS", "BARE-CHESTED", "KILT AND SASH"};
    for (std::size_t k = 0; k < GARMENTS.size(); ++k) {
        EXPECT_STREQ(GARMENTS[k].id, ids[k]);
        EXPECT_STREQ(GARMENTS[k].label, labels[k]);
        EXPECT_EQ(garmentById(ids[k]), static_cast<Garment>(k));
    }
    EXPECT_STREQ(garmentInfo(Garment::Sash).name, "SASH");
    const Garment expected[] = {Garment::Chiton, Garment::Chiton, Garment::Chiton, Garment::Bare,
                                Garment::Exomis, Garment::Exomis, Garment::Chiton, Garment::Chiton,
                                Garment::Chiton, Garment::Exomis, Garment::Chiton, Garment::Sash};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(defaultGarment(k), expected[k]) << "roster " << k;

    struct Case {
        const char* chosen;
        int roster;
        Garment wears;
    };
    for (const Case& c : {Case{"", 3, Garment::Bare}, Case{"sash", 0, Garment::Sash}, Case{"chiton", 11, Garment::Chiton},
                          Case{"cape", 11, Garment::Sash}, Case{"", 12, Garment::Chiton}, Case{"", -1, Garment::Chiton},
                          Case{"BARE", 0, Garment::Chiton}})
        EXPECT_EQ(slotGarment(c.chosen, c.roster), c.wears) << c.chosen << " on " << c.roster;
}

TEST(Garments, ExposureByGarmentAndHeight) {
    struct Case {
        Garment g;
        double x, y, exposure;
    };
    const double onCut = exomisEdge(0) - 0.012 + 0.02;  // half way up the exomis's soft edge
    for (const Case& c : {
             Case{Garment::Chiton, -0.2, 1.7, 0},
             Case{Garment::Bare, 0, 1.285, 0},
             Case{Garment::Bare, 0, 1.31, 0.5},
             Case{Garment::Sash, 0.2, 1.7, 1},
             Case{Garment::Sash, 0, 1.20, 0},
             Case{Garment::Exomis, -0.2, 1.60, 1},   // right chest: bare
             Case{Garment::Exomis, 0.2, 1.60, 0},    // left chest: under the cloth
             Case{Garment::Exomis, 0, onCut, 0.5},
             Case{Garment::Exomis, -0.4, 1.31, 0.5},  // above the cut, half way down the waist blend
             Case{Garment::Exomis, -0.3, 1.30, 0},    // below the cut
         })
        EXPECT_NEAR(garmentExposure(c.g, c.x, c.y), c.exposure, 1e-9) << garmentInfo(c.g).id << " at " << c.x << ", " << c.y;
    EXPECT_NEAR(exomisEdge(-0.2), 1.425, 1e-12);
    EXPECT_NEAR(exomisEdge(0.2), 1.725, 1e-12);
}

// The height at x where garment g's exposure is e (bisection; exposure rises with y there).
double heightFor(Garment g, double x, double e) {
    double lo = 1.0, hi = 2.0;
    for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        (garmentExposure(g, x, mid) < e ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

TEST(Garments, BodyVariantKeepsExposedAndChitonDrawnTriangles) {
    struct Case {
        const char* what;
        Garment g;
        double x, topExposure;
        bool chitonDraws, kept;
    };
    const Case cases[] = {
        {"just exposed", Garment::Bare, 0.0, 0.03, false, true},
        {"barely exposed, hidden by the chiton", Garment::Bare, 0.0, 0.01, false, false},
        {"barely exposed, drawn by the chiton", Garment::Bare, 0.0, 0.01, true, true},
        {"straddling the exomis cut", Garment::Exomis, 0.1, 0.03, false, true},
        {"under the exomis cut", Garment::Exomis, 0.1, 0.01, false, false},
        {"fully bare", Garment::Bare, -0.1, 1.0, false, true},
    };
    for (const Case& c : cases) {
        // One triangle whose top vertex has the case's exposure, its others lower down; the
        // fitted copy is pulled in, with another normal.
        PreparedBody body;
        const double top = c.topExposure >= 1 ? 1.6 : heightFor(c.g, c.x, c.topExposure);
        Builder bare, fitted;
        for (const Vec3& p : {Vec3{c.x, top, 0.1}, Vec3{c.x - 0.01, top - 0.03, 0.1}, Vec3{c.x + 0.01, top - 0.03, 0.1}}) {
            bare.vertex(p, {1, 0, 0});
            fitted.vertex({p.x * 0.95, p.y, p.z * 0.8}, {0, 0, 1});
        }
        body.v = fitted.v;
        body.vBare = bare.v;
        body.bareI = {0, 1, 2};
        if (c.chitonDraws) body.i = {0, 1, 2};
        const GarmentMeshes m = buildGarment(c.g, body, chitonClothing());
        EXPECT_EQ(m.body.i.size(), c.kept ? 3u : 0u) << c.what;
        // Each vertex moved towards its bare shape by its exposure, its normal renormalised.
        for (std::uint32_t k = 0; k < 3; ++k) {
            const Vec3 b = positionAt(MeshData{bare.v, {}}, k), f = positionAt(MeshData{fitted.v, {}}, k);
            const double e = garmentExposure(c.g, b.x, b.y);
            const Vec3 p = positionAt(m.body, k), n = normalAt(m.body, k);
            EXPECT_NEAR(p.z, lerp(f.z, b.z, e), 1e-6) << c.what;
            EXPECT_NEAR(V::len(n), 1, 1e-6) << c.what;
            EXPECT_NEAR(n.x, e > 0 ? e / std::hypot(e, 1 - e) : 0, 1e-6) << c.what;
        }
    }
}

TEST(Garments, VariantsOfAPreparedBodyCutAtTheirEdges) {
    const PreparedBody& body = torso();
    for (const Garment g : {Garment::Exomis, Garment::Bare, Garment::Sash}) {
        SCOPED_TRACE(garmentInfo(g).id);
        const GarmentMeshes m = buildGarment(g, body, chitonClothing());
        // The hand stays with the separate hands even where it is bare; the uncovered chest
        // comes back.
        const std::uint32_t hand = body.vertexCount() - 3;
        for (const std::uint32_t k : m.body.i) ASSERT_LT(k, hand);
        EXPECT_GT(m.body.i.size(), body.i.size());
        ASSERT_GT(m.tunicCutIndices, 0u);
        ASSERT_GT(m.trimCutIndices, 0u);
        for (std::size_t t = 0; t < m.tunicCutIndices; t += 3) {
            const Vec3 c = centroid(m.tunic, t);
            ASSERT_LT(c.y, g == Garment::Exomis ? exomisEdge(c.x) : 1.285) << "tunic at " << c.x;
        }
        for (std::size_t t = 0; t < m.trimCutIndices; t += 3) {
            const Vec3 c = centroid(m.trim, t);
            ASSERT_LT(c.y, g == Garment::Exomis ? exomisEdge(c.x) - 0.01 : 1.30) << "trim at " << c.x;
        }
        // The exomis leaves the right (-X) chest bare and keeps the cloth high on the left.
        if (g == Garment::Exomis) {
            double left = 0, right = 0;
            for (std::size_t t = 0; t < m.tunicCutIndices; t += 3) {
                const Vec3 c = centroid(m.tunic, t);
                if (c.x > 0.1) left = std::max(left, c.y);
                if (c.x < -0.1) right = std::max(right, c.y);
            }
            EXPECT_GT(left, 1.68);
            EXPECT_LT(right, exomisEdge(-0.1));
        }
        EXPECT_EQ(m.tunic.i.size() > m.tunicCutIndices, g == Garment::Sash);
        EXPECT_EQ(m.trim.i.size() > m.trimCutIndices, g == Garment::Exomis);
    }
}

TEST(Garments, ExomisHemHangsFromEveryCutBoundaryEdgeNearTheLine) {
    const GarmentMeshes m = buildGarment(Garment::Exomis, torso(), chitonClothing());
    // The cut tunic's boundary edges (one triangle each) with both ends near the cut line.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t t = 0; t < m.tunicCutIndices; t += 3)
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = m.tunic.i[t + e], b = m.tunic.i[t + (e + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    auto nearLine = [](const Vec3& p) { return std::abs(p.y - exomisEdge(p.x)) / 1.25 <= 0.035; };
    std::vector<std::pair<Vec3, Vec3>> lifted;  // expected hem tops
    for (const auto& [edge, n] : uses) {
        if (n != 1) continue;
        const Vec3 a = positionAt(m.tunic, edge.first), b = positionAt(m.tunic, edge.second);
        if (nearLine(a) && nearLine(b))
            lifted.push_back({V::add(a, V::mul(normalAt(m.tunic, edge.first), 0.0025)),
                              V::add(b, V::mul(normalAt(m.tunic, edge.second), 0.0025))});
    }
    ASSERT_GT(lifted.size(), 20u);
    const std::size_t hemIndices = m.trim.i.size() - m.trimCutIndices;
    ASSERT_EQ(hemIndices, lifted.size() * 6);
    // Each quad: two tops on a lifted boundary edge, each with its bottom 0.02 below, normals
    // kept, UV 0.
    std::uint32_t first = m.trim.vertexCount();
    for (std::size_t k = m.trimCutIndices; k < m.trim.i.size(); ++k) first = std::min(first, m.trim.i[k]);
    ASSERT_EQ(m.trim.vertexCount() - first, lifted.size() * 4);
    for (std::size_t q = 0; q < lifted.size(); ++q) {
        const std::uint32_t k = first + std::uint32_t(4 * q);
        const Vec3 a = positionAt(m.trim, k), b = positionAt(m.trim, k + 2);
        bool onEdge = false;
        for (const auto& [ea, eb] : lifted)
            onEdge = onEdge || (V::len(V::sub(ea, a)) < 1e-5 && V::len(V::sub(eb, b)) < 1e-5) ||
                     (V::len(V::sub(eb, a)) < 1e-5 && V::len(V::sub(ea, b)) < 1e-5);
        EXPECT_TRUE(onEdge) << "hem quad " << q;
        for (const std::uint32_t top : {k, k + 2}) {
            EXPECT_NEAR(V::len(V::sub(positionAt(m.trim, top + 1), V::sub(positionAt(m.trim, top), {0, 0.02, 0}))), 0, 1e-6);
            EXPECT_EQ(normalAt(m.trim, top), normalAt(m.trim, top + 1));
            EXPECT_EQ(m.trim.v[std::size_t(top) * kVertexFloats + 6], 0.0f);
            EXPECT_EQ(m.trim.v[std::size_t(top) * kVertexFloats + 7], 0.0f);
        }
    }
}

TEST(Garments, SashBandClearsTheTorsoAndClosesRoundTheLoop) {
    const PreparedBody& body = torso();
    const SashBand band = buildSashBand(body);
    ASSERT_GT(band.samples, 0);
    EXPECT_NEAR(band.zc, -0.01, 0.01);  // the cylinder's mean depth
    // The widest torso sample near the plane in each bin, measured here from the body itself.
    std::array<double, kSashBins> widest;
    widest.fill(0);
    for (std::uint32_t k = 0; k < body.vertexCount(); ++k) {
        const Vec3 p = positionAt(MeshData{body.vBare, {}}, k);
        if (std::abs(sashPlaneDistance(p)) > 0.080 || p.y < 1.2 || p.y > 1.8 || std::abs(p.x) > 0.5) continue;
        const double angle = std::atan2(p.x, p.z - band.zc);
        const int b = int((std::lround(angle / (2 * kPi) * kSashBins) % kSashBins + kSashBins) % kSashBins);
        widest[b] = std::max(widest[b], std::hypot(p.x, p.z - band.zc));
    }
    const MeshData& m = band.mesh;
    auto front = [&](int column, int j) { return positionAt(m, std::uint32_t(column * kSashAcross + j)); };
    for (int b = 0; b < kSashBins; ++b) {
        ASSERT_GE(band.smoothed[b], band.radius[b]);
        // The middle of the band stands at least 0.02 - 0.0075 (the deepest fold) off the
        // widest sample of its bin, and the plane carries it.
        const Vec3 c = front(b, 3);
        EXPECT_GE(std::hypot(c.x, c.z - band.zc) - widest[b], 0.0125 - 1e-6) << "bin " << b;
        EXPECT_NEAR(sashPlaneDistance(c), 0, 1e-6);
        // The borders stand half the width either side of the plane, tipped out by 0.004.
        EXPECT_NEAR(std::abs(sashPlaneDistance(front(b, 0))), 0.068, 0.004);
    }
    // The last column lies on the first, front and back, so the loop has no seam.
    for (int j = 0; j < kSashAcross; ++j) {
        EXPECT_EQ(front(kSashBins, j), front(0, j));
        const std::uint32_t back = std::uint32_t((kSashBins + 1) * kSashAcross);
        EXPECT_EQ(positionAt(m, back + std::uint32_t(kSashBins * kSashAcross + j)), positionAt(m, back + std::uint32_t(j)));
    }
    // UVs run along the band; both borders sit in the gold hem band, the middle clear of it.
    EXPECT_GT(m.v[std::size_t(kSashBins * kSashAcross) * kVertexFloats + 6], 9 * 2 * kPi * 0.12);
    EXPECT_EQ(m.v[std::size_t(0 * kSashAcross + 0) * kVertexFloats + 7], 0.0f);
    EXPECT_EQ(m.v[std::size_t(0 * kSashAcross + 6) * kVertexFloats + 7], 0.0f);
    EXPECT_NEAR(m.v[std::size_t(0 * kSashAcross + 3) * kVertexFloats + 7], 0.5f, 1e-6);
    // Front normals face out of the loop.
    for (int b = 0; b < kSashBins; b += 7) {
        const Vec3 n = normalAt(m, std::uint32_t(b * kSashAcross + 3));
        EXPECT_GT(V::dot(n, {std::sin(2 * kPi * b / kSashBins), 0, std::cos(2 * kPi * b / kSashBins)}), 0.3) << b;
    }
    // The knot sits at the right hip (-X, the plane's low side); the longer end hangs 0.30 below.
    const Vec3 hip = front(band.knotColumn, 3);
    EXPECT_LT(hip.x, -0.1);
    double lowest = 9;
    for (std::uint32_t k = 0; k < m.vertexCount(); ++k) lowest = std::min(lowest, positionAt(m, k).y);
    EXPECT_NEAR(lowest, hip.y - 0.30, 0.01);
    // Everything in the band follows the torso bones, skinned as the samples it lies on.
    for (std::size_t k = 0; k < m.v.size(); k += kVertexFloats) {
        double torso = 0, all = 0;
        for (int j = 0; j < 4; ++j) {
            all += m.v[k + 12 + j];
            if (m.v[k + 8 + j] <= 3) torso += m.v[k + 12 + j];
        }
        ASSERT_NEAR(all, 1, 1e-5);
        ASSERT_GE(torso, 0.7);
    }
}

TEST(Garments, ChitonUntouchedAndFailedBuildsKeepIt) {
    const GarmentSet chiton = chitonClothing();
    const PreparedBody body = torso();
    std::vector<std::string> warnings;
    auto warn = [&](const std::string& w) { warnings.push_back(w); };
    GarmentCache cache;
    EXPECT_EQ(cache.get(Garment::Chiton, body, chiton, warn), nullptr);
    EXPECT_FALSE(cache.attempted(Garment::Chiton));
    for (const Garment g : {Garment::Exomis, Garment::Bare, Garment::Sash}) {
        const GarmentMeshes* built = cache.get(g, body, chiton, warn);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(cache.get(g, body, chiton, warn), built);  // built once
    }
    EXPECT_TRUE(warnings.empty());
    // Building read the chiton's meshes and the body without changing them.
    EXPECT_EQ(body.v, torso().v);
    EXPECT_EQ(body.i, torso().i);
    EXPECT_EQ(chiton.cloth.v, chitonClothing().cloth.v);
    EXPECT_EQ(chiton.cloth.i, chitonClothing().cloth.i);
    EXPECT_EQ(chiton.trim.i, chitonClothing().trim.i);

    struct Broken {
        const char* what;
        Garment g;
        PreparedBody body;
        const char* error;
    };
    PreparedBody shortBare = body, badIndex = body, noTorso;
    shortBare.vBare.resize(shortBare.vBare.size() - kVertexFloats);
    badIndex.bareI.back() = body.vertexCount();
    Builder legs;
    for (int k = 0; k < 3; ++k) legs.vertex({0.1 * k, 0.5, 0}, {0, 0, 1}, {0, 0}, {11, 0, 0, 0});
    noTorso.v = noTorso.vBare = legs.v;
    noTorso.bareI = {0, 1, 2};
    const Broken cases[] = {
        {"unfitted copy short", Garment::Exomis, shortBare, "unfitted copy"},
        {"bare triangle out of range", Garment::Bare, badIndex, "beyond"},
        {"sash without a torso", Garment::Sash, noTorso, "sash plane"},
    };
    for (const Broken& c : cases) {
        GarmentCache fresh;
        warnings.clear();
        EXPECT_EQ(fresh.get(c.g, c.body, chiton, warn), nullptr) << c.what;
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_EQ(warnings[0].rfind(std::string("v0.11 garment build failed ") + garmentInfo(c.g).id + ": ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.error), std::string::npos) << warnings[0];
        // Never retried, and the chiton's meshes are as they were.
        EXPECT_EQ(fresh.get(c.g, c.body, chiton, warn), nullptr);
        EXPECT_TRUE(fresh.attempted(c.g));
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(chiton.trim.v, chitonClothing().trim.v);
    }
}

}  // namespace
}  // namespace zorv::fighter
