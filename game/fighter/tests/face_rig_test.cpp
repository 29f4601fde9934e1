#include "fighter/face_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace zorv::fighter {
namespace {

MeshData pointsAt(const std::vector<Vec3>& points) {
    MeshData m;
    for (const Vec3& p : points) {
        const float v[16] = {float(p.x), float(p.y), float(p.z), 0, 0, 1, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
        m.v.insert(m.v.end(), v, v + 16);
    }
    return m;
}

// A made-up face at scale k: eyes at (-/+0.042 k, 1.92 + 0.07 k), the mouth at (0, 1.92 - 0.02 k),
// the eye surface at z 0.10 and the mouth's at 0.09. Offsets scale about (0, 1.92), which is
// how the landmark pixels scale too.
struct Face {
    double k;
    Vec3 eye1() const { return at(-0.042, 0.07, 0.10); }
    Vec3 eye2() const { return at(0.042, 0.07, 0.10); }
    Vec3 mouth() const { return at(0, -0.02, 0.09); }
    Vec3 at(double x, double y, double z) const { return {k * x, 1.92 + k * y, z}; }
    FaceLandmarks landmarks() const {
        auto px = [](const Vec3& p) { return PixelPoint{pixelU(p.x), pixelV(p.y)}; };
        return {"test", px(eye1()), px(eye2()), px(mouth())};
    }
};

struct PointCase {
    const char* what;
    double x, y;      // offsets from the face's origin, in units of the scale
    double surface;   // the surface depth the point is measured from
    double dz;        // in units of the scale
    std::map<int, int> channels;  // every other channel must be 0
};

// The three surface vertices come first so that every later point is weighed against them.
const PointCase kPoints[] = {
    {"eye 1 centre", -0.042, 0.07, 0.10, 0, {{kFaceLid1, 255}, {kFaceIris1, 255}}},
    {"eye 2 centre", 0.042, 0.07, 0.10, 0, {{kFaceLid2, 255}, {kFaceIris2, 255}}},
    {"mouth centre", 0, -0.02, 0.09, 0, {{kFaceJaw, 4}}},
    {"just above the lower lid margin", -0.042, 0.07 - 0.0078, 0.10, 0, {{kFaceLid1, 255}}},
    {"just below the lower lid margin", -0.042, 0.07 - 0.0098, 0.10, 0, {}},
    {"on the slopes of the lid band and the iris", -0.024, 0.07, 0.10, 0, {{kFaceLid1, 189}, {kFaceIris1, 14}}},
    {"between the lid band and the brow", -0.042, 0.07 + 0.016, 0.10, 0, {{kFaceBrow1, 178}}},
    {"brow 1 centre", -0.042, 0.096, 0.10, 0, {{kFaceBrow1, 255}}},
    {"on the brow's inner slope", -0.042 + 0.022, 0.096, 0.10, 0, {{kFaceBrow1, 189}}},
    {"on the cheek's inner slope", -0.042 + 0.0165, 0.04, 0.10, 0, {{kFaceCheek1, 193}}},
    {"on the beard's outer slope", 0.065, -0.05, 0.09, 0, {{kFaceJaw, 189}}},
    {"on the -X corner's outer slope", -0.021 - (0.006 + 0.011 / 3), -0.02, 0.09, 0, {{kFaceCornerNeg, 189}, {kFaceJaw, 4}}},
    {"brow 2 centre", 0.042, 0.096, 0.10, 0, {{kFaceBrow2, 255}}},
    {"cheek 1 centre", -0.042, 0.04, 0.10, 0, {{kFaceCheek1, 255}}},
    {"cheek 2 centre", 0.042, 0.04, 0.10, 0, {{kFaceCheek2, 255}}},
    {"behind the eye", -0.042, 0.07, 0.10, -0.021, {}},
    {"in front, just beyond the depth radius", -0.037, 0.07, 0.20, 0, {{kFaceLid1, 255}, {kFaceIris1, 255}}},
    {"chin", 0, -0.05, 0.09, 0, {{kFaceJaw, 255}}},
    {"behind the chin", 0, -0.05, 0.09, -0.071, {}},
    {"-X mouth corner", -0.021, -0.02, 0.09, 0, {{kFaceCornerNeg, 255}, {kFaceJaw, 4}}},
    {"+X mouth corner", 0.021, -0.02, 0.09, 0, {{kFaceCornerPos, 255}, {kFaceJaw, 4}}},
    {"behind the -X corner", -0.021, -0.02, 0.09, -0.031, {{kFaceJaw, 4}}},
};

TEST(FaceRig, WeighsEachRegionOnASyntheticFaceAtAnyScale) {
    for (const double k : {1.0, 1.5}) {
        const Face face{k};
        std::vector<Vec3> points;
        for (const PointCase& c : kPoints) {
            const Vec3 p = face.at(c.x, c.y, 0);
            points.push_back({p.x, p.y, c.surface + k * c.dz});
        }
        std::string error;
        const auto rig = buildFaceRig("test", face.landmarks(), pointsAt(points), &error);
        ASSERT_TRUE(rig) << error;
        EXPECT_NEAR(rig->geometry.s, k, 1e-9);
        // The landmark depths are the nearest surface in front, not the point behind it nor
        // the one in front beyond the radius.
        EXPECT_FLOAT_EQ(float(rig->geometry.eyes[0].z), 0.10f);
        EXPECT_FLOAT_EQ(float(rig->geometry.eyes[1].z), 0.10f);
        EXPECT_FLOAT_EQ(float(rig->geometry.mouth.z), 0.09f);
        for (std::size_t i = 0; i < std::size(kPoints); ++i) {
            const PointCase& c = kPoints[i];
            for (int ch = 0; ch < kFaceChannels; ++ch) {
                const auto want = c.channels.find(ch);
                EXPECT_EQ(rig->channel(int(i), ch), want == c.channels.end() ? 0 : want->second)
                    << c.what << ", channel " << ch << ", scale " << k;
            }
        }
        EXPECT_NEAR(rig->capRect[0], -0.08 * k, 1e-12);
        EXPECT_NEAR(rig->capRect[1], face.eye1().y - 0.04 * k, 1e-9);
        EXPECT_NEAR(rig->capRect[2], 0.16 * k, 1e-12);
        EXPECT_NEAR(rig->capRect[3], 0.08 * k, 1e-12);
    }
}

TEST(FaceRig, SurfaceDepthIsTheFrontmostVertexWithinTheRadiusOrNone) {
    const MeshData head = pointsAt({{0, 2, 0.05}, {0.003, 2, 0.08}, {0, 2.0035, 0.01}, {0.0045, 2, 0.3}});
    EXPECT_FLOAT_EQ(float(faceSurfaceDepth(head, 0, 2, 0.004)), 0.08f);
    EXPECT_EQ(faceSurfaceDepth(head, 0.1, 2, 0.004), kNoSurface);
    EXPECT_EQ(faceSurfaceDepth(MeshData{}, 0, 2, 0.004), kNoSurface);
}

TEST(FaceRig, TexelsAreThreePerVertexInRowsOf4096) {
    const Face face{1};
    struct Case {
        std::size_t vertices;
        int rows;
    };
    for (const Case c : {Case{1, 1}, Case{1365, 1}, Case{1366, 2}, Case{2731, 3}}) {
        // The surfaces first, eye 2's centre last, brow 1's centre between.
        std::vector<Vec3> points(c.vertices, face.at(-0.042, 0.096, 0.10));
        const Vec3 surfaces[] = {face.eye1(), face.eye2(), face.mouth()};
        for (std::size_t i = 0; i < std::min<std::size_t>(3, c.vertices); ++i) points[i] = surfaces[i];
        if (c.vertices >= 4) points.back() = face.eye2();
        const auto rig = buildFaceRig("test", face.landmarks(), pointsAt(points));
        ASSERT_TRUE(rig) << c.vertices;
        EXPECT_EQ(rig->width, 4096);
        EXPECT_EQ(rig->height, c.rows) << c.vertices;
        ASSERT_EQ(rig->texels.size(), std::size_t(4096) * c.rows * 4);
        // Vertex i's channel ch is byte 12 i + ch, first row first; the spare channel and the
        // tail of the last row stay 0.
        for (std::size_t i = 0; i < c.vertices; ++i) EXPECT_EQ(rig->texels[i * 12 + 11], 0) << i;
        for (std::size_t b = c.vertices * 12; b < rig->texels.size(); ++b) ASSERT_EQ(rig->texels[b], 0) << b;
        if (c.vertices >= 4) {
            const std::size_t last = c.vertices - 1;
            EXPECT_EQ(rig->texels[last * 12 + kFaceLid2], 255);
            EXPECT_EQ(rig->texels[last * 12 + kFaceIris2], 255);
            EXPECT_EQ(rig->texels[3 * 12 + kFaceBrow1], 255);
        }
    }
    // Vertex 1365 straddles the rows: texel 4095 ends the first, 4096 and 4097 begin the second.
    std::vector<Vec3> points(1366, face.at(0.5, 0.5, 0.10));
    points[0] = face.eye1();
    points[1] = face.eye2();
    points[2] = face.mouth();
    points[1365] = face.at(0.042, 0.096, 0.10);  // brow 2: channel 5, in its second texel
    const auto rig = buildFaceRig("test", face.landmarks(), pointsAt(points));
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->texels[4096 * 4 + (kFaceBrow2 - 4)], 255);
    EXPECT_EQ(rig->texels[4095 * 4], 0);
    EXPECT_EQ(rig->texels[kFaceLid1], 255);  // vertex 0 starts the first row
}

TEST(FaceRig, AHeadThatCannotCarryARigGivesNullAndTheReason) {
    const Face face{1};
    MeshData nan = pointsAt({face.eye1(), face.eye2(), face.mouth()});
    nan.v[16 + 1] = std::numeric_limits<float>::quiet_NaN();
    MeshData ragged = pointsAt({face.eye1()});
    ragged.v.pop_back();
    FaceLandmarks blind = face.landmarks();
    blind.eye2 = blind.eye1;
    struct Case {
        const char* what;
        FaceLandmarks lm;
        MeshData head;
    } cases[] = {
        {"no vertices", face.landmarks(), MeshData{}},
        {"a non-finite vertex", face.landmarks(), nan},
        {"a broken vertex array", face.landmarks(), ragged},
        {"coinciding eyes", blind, pointsAt({face.eye1(), face.mouth()})},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(buildFaceRig("test", c.lm, c.head, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(FaceRig, CacheDecidesEachHeadOnceAndWarnsOfFailures) {
    FaceRigCache cache;
    std::vector<std::string> warnings;
    cache.warn = [&](const std::string& key, const std::string& error) { warnings.push_back(key + ": " + error); };
    const Face face{1};
    const MeshData head = pointsAt({face.eye1(), face.eye2(), face.mouth()});

    // Thoth has no landmarks: null at once, remembered, no build and no warning.
    EXPECT_FALSE(cache.get("thoth", &head));
    EXPECT_FALSE(cache.get("thoth", &head));
    EXPECT_TRUE(cache.decided("thoth"));
    // A head not loaded yet decides nothing.
    EXPECT_FALSE(cache.get("plato", nullptr));
    EXPECT_FALSE(cache.decided("plato"));
    // A failed build is remembered as null and never tried again.
    const MeshData empty;
    EXPECT_FALSE(cache.get("plato", &empty));
    EXPECT_FALSE(cache.get("plato", &head));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("plato: ", 0), 0u) << warnings[0];
    // A good build is made once and shared.
    const auto socrates = cache.get("socrates", &head);
    ASSERT_TRUE(socrates);
    EXPECT_EQ(socrates->key, "socrates");
    EXPECT_EQ(cache.get("socrates", &empty), socrates);
    EXPECT_EQ(cache.builds(), 2);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(FaceRig, StoredBytesRoundAndClamp) {
    const std::pair<double, int> cases[] = {{-0.3, 0}, {0, 0}, {0.5 / 255, 1}, {0.49 / 255, 0}, {0.74074, 189},
                                            {1, 255}, {7, 255}, {std::nan(""), 0}};
    for (const auto& [w, byte] : cases) EXPECT_EQ(faceByte(w), byte) << w;
}

}  // namespace
}  // namespace zorv::fighter
