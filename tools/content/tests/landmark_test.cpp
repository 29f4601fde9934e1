// The shipped heads, decoded and normalised the way the game does it, put their eyes and mouth
// where the face rig's landmark table expects them; the assets keep to their budgets.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "face_measure.h"
#include "fighter/asset_library.h"
#include "fighter/face_rig.h"
#include "fighter/head_fit.h"
#include "fighter/landmarks.h"
#include "fighter/mesh_codec.h"

namespace {

using namespace zorv::fighter;

// Inflates a whole gzip file. Window bits of 15 + 16 make zlib expect a gzip header. The buffer
// starts at 1 MiB and doubles whenever a call fills it. An empty or truncated file records a
// failure and returns whatever was inflated.
std::vector<std::uint8_t> gunzip(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<std::uint8_t> gz((std::istreambuf_iterator<char>(f)), {});
    EXPECT_FALSE(gz.empty()) << path;
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    std::vector<std::uint8_t> out(1 << 20);
    z.next_in = const_cast<Bytef*>(gz.data());
    z.avail_in = static_cast<uInt>(gz.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        // total_out equal to the buffer size means the last call filled it, so the buffer grows
        // before next_out is pointed past the data.
        if (z.total_out == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
    }
    // The loop ends on any other code, such as Z_BUF_ERROR from a truncated stream, and that code
    // fails here.
    EXPECT_EQ(rc, Z_STREAM_END) << path;
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

zorv::MeshData load(const std::string& key) { return decodeMeshBinary(gunzip(std::string(ZORV_CONTENT_DIR) + "/" + key + ".mesh.gz")); }

// Each head listed in LM is normalised as the game does it and then measured. Its eyes and mouth
// must land within 2 pixels of the table in both u and v.
TEST(Heads, LandmarksFallOnTheFaceRigTable) {
    for (const FaceLandmarks& lm : LM) {
        zorv::MeshData head = load(std::string(lm.key));
        normaliseHead(head, lm.key);
        const auto face = content::measureFace(head);
        ASSERT_TRUE(face) << lm.key << ": eyes and mouth not found";
        const struct {
            const char* what;
            PixelPoint expected;
            double x, y;
        } points[] = {{"eye 1", lm.eye1, face->eye1x, face->eye1y},
                      {"eye 2", lm.eye2, face->eye2x, face->eye2y},
                      {"mouth", lm.mouth, face->mouthx, face->mouthy}};
        for (const auto& p : points) {
            EXPECT_NEAR(pixelU(p.x), p.expected.u, 2.0) << lm.key << " " << p.what;
            EXPECT_NEAR(pixelV(p.y), p.expected.v, 2.0) << lm.key << " " << p.what;
        }
    }
}

// Every head with landmarks carries a face rig, built from the head exactly as the page holds
// it: the landmarks sit on the mesh and every region weighs a patch of the face fully.
TEST(Heads, FaceRigsBuildOnEveryHeadWithLandmarksAndNotOnThoth) {
    // Collects every warning the cache reports, so the end of the test can require that there were
    // none.
    FaceRigCache cache;
    std::vector<std::string> warnings;
    cache.warn = [&](const std::string& key, const std::string& error) { warnings.push_back(key + ": " + error); };
    AssetLibrary library;
    for (const FaceLandmarks& lm : LM) {
        const std::string key(lm.key);
        // The head is taken from the library as the page holds it, rather than normalised here.
        const zorv::MeshData& head = library.add(key, gunzip(std::string(ZORV_CONTENT_DIR) + "/" + key + ".mesh.gz"));
        const auto rig = cache.get(key, &head);
        ASSERT_TRUE(rig) << key;
        const FaceGeometry& g = rig->geometry;
        for (const zorv::Vec3& p : {g.eyes[0], g.eyes[1], g.mouth}) {
            EXPECT_NE(p.z, kNoSurface) << key;
            // A landmark with z of 0.05 or less sits on or behind the head's middle.
            EXPECT_GT(p.z, 0.05) << key << ": a landmark sits on the back of the head";
        }
        EXPECT_GT(g.s, 0.8) << key;
        EXPECT_LT(g.s, 2.2) << key;
        // Height is ceil(3 × vertexCount / 4096); for example, 20000 vertices give (60000 + 4095)
        // / 4096 = 15.
        EXPECT_EQ(rig->height, int((3 * head.vertexCount() + 4095) / 4096)) << key;
        // Each region reaches full weight and covers a patch of the mesh, not a stray vertex.
        for (int c = 0; c < kFaceRegions; ++c) {
            int weighed = 0, top = 0;
            for (int i = 0; i < rig->vertices; ++i) {
                weighed += rig->channel(i, c) > 0;
                top = std::max<int>(top, rig->channel(i, c));
            }
            // Each region must reach weight 255 and cover at least 30 vertices.
            EXPECT_EQ(top, 255) << key << ": region " << c;
            EXPECT_GE(weighed, 30) << key << ": region " << c;
        }
    }
    const zorv::MeshData& thoth = library.add("thoth", gunzip(std::string(ZORV_CONTENT_DIR) + "/thoth.mesh.gz"));
    // Thoth has no rig, but the cache still records the decision. builds() equal to LM's size
    // shows one build per listed head and none for Thoth.
    EXPECT_FALSE(cache.get("thoth", &thoth));
    EXPECT_TRUE(cache.decided("thoth"));
    EXPECT_EQ(cache.builds(), int(LM.size()));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST(Heads, WeightsAndBudgets) {
    struct Case {
        const char* key;
        std::size_t minTriangles, maxTriangles;
    };
    // Thoth's budget is higher than the others', at up to 90000 triangles.
    const Case cases[] = {{"plato", 20000, 60000},      {"parmenides", 20000, 60000}, {"pythagoras", 20000, 60000},
                          {"heraclitus", 20000, 60000}, {"plato_athens", 20000, 60000}, {"socrates", 20000, 60000},
                          {"aristotle", 20000, 60000},  {"epicurus", 20000, 60000},   {"plotinus", 20000, 60000},
                          {"julian", 20000, 60000},     {"marcus", 20000, 60000},     {"thoth", 20000, 90000}};
    for (const Case& c : cases) {
        const zorv::MeshData head = load(c.key);
        EXPECT_GE(head.i.size() / 3, c.minTriangles) << c.key;
        EXPECT_LE(head.i.size() / 3, c.maxTriangles) << c.key;
        bool blended = false;
        for (std::size_t k = 0; k < head.vertexCount(); ++k) {
            const float* v = &head.v[k * zorv::kVertexFloats];
            // For Thoth, each weighted joint must be bone 2, 3 or 4, and at least one must differ
            // from 4. Every other head must put bone 4 with weight 1 in slot 0.
            if (std::string(c.key) == "thoth") {
                for (int j = 0; j < 4; ++j) {
                    if (v[12 + j] > 0) {
                        ASSERT_TRUE(v[8 + j] >= 2 && v[8 + j] <= 4) << c.key;
                        blended |= v[8 + j] != 4;
                    }
                }
            } else {
                ASSERT_EQ(v[8], 4.0f) << c.key;
                ASSERT_EQ(v[12], 1.0f) << c.key;
            }
        }
        if (std::string(c.key) == "thoth") EXPECT_TRUE(blended) << "Thoth's neck blends over bones 2 and 3";
    }
}

TEST(Body, SkinnedToTheBodyBonesInTheRestPose) {
    const zorv::MeshData body = load("body");
    EXPECT_GE(body.i.size() / 3, 40000u);
    EXPECT_LE(body.i.size() / 3, 120000u);
    float minY = 1e9f, maxY = -1e9f;
    for (std::size_t k = 0; k < body.vertexCount(); ++k) {
        const float* v = &body.v[k * zorv::kVertexFloats];
        minY = std::min(minY, v[1]);
        maxY = std::max(maxY, v[1]);
        for (int j = 0; j < 4; ++j) {
            // Any joint that carries weight must be bone 16 or lower.
            if (v[12 + j] > 0) ASSERT_LE(v[8 + j], 16.0f);
        }
    }
    EXPECT_NEAR(minY, 0.0f, 0.004f);  // feet on the floor
    EXPECT_LT(maxY, 1.92f);           // no head
    const zorv::MeshData sphinx = load("sphinx");
    // The sphinx's decimation target is 32000, which sits below this 40000 ceiling.
    EXPECT_LT(sphinx.i.size() / 3, 40000u);
}

TEST(Assets, FitTheirShareOfThePage) {
    // A missing file opens as a failed stream and reads as empty, adding nothing. After the 3/4
    // factor the total must stay below 8 << 20, which is 8,388,608 bytes.
    std::ifstream f(std::string(ZORV_CONTENT_DIR) + "/assets.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    std::ifstream g(std::string(ZORV_CONTENT_DIR) + "/extra.json", std::ios::binary);
    const std::string extra((std::istreambuf_iterator<char>(g)), {});
    // Base64 is what the page holds; it gzips back to about three quarters of its length.
    EXPECT_LT((text.size() + extra.size()) * 3 / 4, 8u << 20);
}

}  // namespace
