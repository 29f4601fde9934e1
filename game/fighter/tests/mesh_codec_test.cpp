/*
 * Checks decodeMeshBinary against hand-built byte streams in two layouts, and checks encodeMeshV3
 * by a round trip. The compact version-3 stream has a 56-byte header: vertex count, index count,
 * version 3, a zero word, and float minimum and extent for positions and UVs. Then come 22-byte
 * quantised vertex records, zero padding to a 4-byte boundary, and delta-coded 32-bit indices. The
 * plain stream is two counts, raw 16-float vertices and raw indices. Both decode to the same
 * 16-float vertex layout, and malformed input must raise MeshFormatError.
 */
#include "fighter/mesh_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zorv::fighter {
namespace {

// Writes little-endian fields the way the content tools lay a version-3 mesh out.
struct Bytes {
    std::vector<std::uint8_t> b;
    // Multi-byte fields are appended least significant byte first, whatever the host's byte order.
    void u8(std::uint8_t v) { b.push_back(v); }
    void i8(std::int8_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint16_t v) { u8(v & 255), u8(v >> 8); }
    void u32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) u8(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) {
        std::uint32_t w;
        // memcpy takes the float's bit pattern without type punning through a pointer.
        std::memcpy(&w, &v, 4);
        u32(w);
    }
};

// One compact vertex has three 16-bit positions, three signed 8-bit normal components, one pad
// byte, two 16-bit UVs, four joint bytes and four weight bytes: 22 bytes in all.
struct Record {
    std::uint16_t q[3];
    std::int8_t n[3];
    std::uint16_t uv[2];
    std::uint8_t joints[4], weights[4];
};

std::vector<std::uint8_t> compact(const std::vector<Record>& records, const std::vector<std::int32_t>& deltas) {
    Bytes o;
    o.u32(static_cast<std::uint32_t>(records.size()));
    o.u32(static_cast<std::uint32_t>(deltas.size()));
    o.u32(3);
    o.u32(0);
    for (float f : {-1.0f, 0.0f, 2.0f}) o.f32(f);   // position minimum
    for (float f : {2.0f, 1.0f, 0.5f}) o.f32(f);    // extent
    for (float f : {0.25f, 0.0f}) o.f32(f);         // UV minimum
    for (float f : {0.5f, 1.0f}) o.f32(f);          // UV extent
    for (const Record& r : records) {
        for (auto q : r.q) o.u16(q);
        for (auto n : r.n) o.i8(n);
        o.u8(0);
        for (auto q : r.uv) o.u16(q);
        for (auto j : r.joints) o.u8(j);
        for (auto w : r.weights) o.u8(w);
    }
    while (o.b.size() % 4) o.u8(0);
    // Each index is the previous index plus its delta, starting from 0, so deltas {1, -1, 1}
    // decode to 1, 0, 1.
    for (auto d : deltas) o.i32(d);
    return o.b;
}

const Record kA{{0, 65535, 32768}, {127, 0, 0}, {0, 65535}, {4, 2, 0, 0}, {255, 0, 0, 0}};
const Record kB{{65535, 0, 0}, {30, 40, 0}, {65535, 0}, {5, 6, 7, 0}, {100, 50, 50, 0}};
// A record whose normal and weights are all zero, while its joints are not.
const Record kZero{{0, 0, 0}, {0, 0, 0}, {0, 0}, {1, 2, 3, 4}, {0, 0, 0, 0}};

TEST(MeshCodec, DecodesVersionThreeWithAndWithoutPadding) {
    // Two records end on a 4-byte boundary (56 + 44), one record 2 bytes past it (56 + 22).
    struct Case {
        std::vector<Record> records;
        std::vector<std::int32_t> deltas;
        std::size_t indexOffset;
        std::vector<std::uint32_t> indices;
    };
    const Case cases[] = {
        {{kA, kB}, {1, -1, 1}, 100, {1, 0, 1}},
        {{kB}, {0, 0, 0}, 80, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto bytes = compact(c.records, c.deltas);
        // The length must be the padded index offset plus four bytes per delta, which checks the
        // padding rule before decoding.
        ASSERT_EQ(bytes.size(), c.indexOffset + 4 * c.deltas.size());
        const MeshData m = decodeMeshBinary(bytes);
        ASSERT_EQ(m.vertexCount(), c.records.size());
        EXPECT_EQ(m.i, c.indices);
    }
    const MeshData m = decodeMeshBinary(compact({kA, kB}, {1, -1, 1}));
    const float* a = &m.v[0];
    const float* b = &m.v[16];
    EXPECT_FLOAT_EQ(a[0], -1.0f);
    EXPECT_FLOAT_EQ(a[1], 1.0f);
    // Position = min + q / 65535 * extent: x = -1 + 0 * 2, y = 0 + 1 * 1, z = 2 + 32768 / 65535 *
    // 0.5.
    EXPECT_NEAR(a[2], 2.0 + 32768.0 / 65535 * 0.5, 1e-6);
    EXPECT_FLOAT_EQ(b[0], 1.0f);
    EXPECT_FLOAT_EQ(a[3], 1.0f);  // 127/127, already unit
    EXPECT_NEAR(b[3], 0.6, 1e-6);  // (30, 40, 0)/127 normalised
    EXPECT_NEAR(b[4], 0.8, 1e-6);
    // UV = min + q / 65535 * extent, so kA gives (0.25, 1) and kB's u gives 0.25 + 0.5 = 0.75.
    EXPECT_FLOAT_EQ(a[6], 0.25f);
    EXPECT_FLOAT_EQ(a[7], 1.0f);
    EXPECT_FLOAT_EQ(b[6], 0.75f);
    // Joint bytes come back unchanged as float indices.
    EXPECT_EQ((std::vector<float>(b + 8, b + 12)), (std::vector<float>{5, 6, 7, 0}));
    EXPECT_NEAR(b[12], 0.5, 1e-6);  // 100/255 over (200/255)
    EXPECT_NEAR(b[13], 0.25, 1e-6);
    EXPECT_NEAR(b[14], 0.25, 1e-6);
}

TEST(MeshCodec, ZeroWeightsAndZeroNormalStayZero) {
    const MeshData m = decodeMeshBinary(compact({kZero}, {}));
    // Slots 3–5 (normal) and 12–15 (weights) must come out exactly zero, not as the result of
    // normalising a zero vector.
    for (int k = 3; k < 6; ++k) EXPECT_EQ(m.v[k], 0.0f);
    for (int k = 12; k < 16; ++k) EXPECT_EQ(m.v[k], 0.0f);
}

TEST(MeshCodec, DecodesThePlainLayout) {
    Bytes o;
    // Counts of 3 vertices and 3 indices, then 3 × 16 raw floats and three raw 32-bit indices with
    // no delta coding.
    o.u32(3);
    o.u32(3);
    for (int k = 0; k < 48; ++k) o.f32(k * 0.5f + 0.25f);  // first word is never the integer 3
    for (std::uint32_t i : {2u, 0u, 1u}) o.u32(i);
    const MeshData m = decodeMeshBinary(o.b);
    ASSERT_EQ(m.vertexCount(), 3u);
    for (int k = 0; k < 48; ++k) EXPECT_EQ(m.v[k], k * 0.5f + 0.25f);
    EXPECT_EQ(m.i, (std::vector<std::uint32_t>{2, 0, 1}));
}

TEST(MeshCodec, RefusesTruncatedAndInconsistentBinaries) {
    const auto good = compact({kA, kB}, {1, -1, 1});
    // Every strict prefix of a valid stream, down to zero bytes, must throw.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_THROW(decodeMeshBinary(std::span(good.data(), n)), MeshFormatError) << "length " << n;
    }
    auto trailing = good;
    // A single byte past the last index is refused too.
    trailing.push_back(0);
    EXPECT_THROW(decodeMeshBinary(trailing), MeshFormatError);
    // An index beyond the vertices, and an index count that is not whole triangles.
    EXPECT_THROW(decodeMeshBinary(compact({kA, kB}, {0, 1, 1})), MeshFormatError);
    EXPECT_THROW(decodeMeshBinary(compact({kA, kB}, {0, 1})), MeshFormatError);
    // A vertex count so large that its records would lie far past the end.
    auto huge = good;
    // Byte 3 is the top byte of the little-endian vertex count, which raises it from 2 to
    // 0x40000002.
    huge[3] = 0x40;
    EXPECT_THROW(decodeMeshBinary(huge), MeshFormatError);
}

TEST(MeshCodec, EncoderRoundTripsWithinQuantisation) {
    MeshData mesh;
    const float verts[3][16] = {
        {0.1f, 1.9f, -0.2f, 0, 1, 0, 0.1f, 0.9f, 4, 0, 0, 0, 1, 0, 0, 0},
        {-0.3f, 2.1f, 0.15f, 0.6f, 0, 0.8f, 0.7f, 0.2f, 2, 3, 0, 0, 0.25f, 0.75f, 0, 0},
        {0.2f, 1.8f, 0.0f, 0, 0, -1, 0.4f, 0.5f, 11, 12, 0, 0, 0.5f, 0.5f, 0, 0},
    };
    for (const auto& v : verts) mesh.v.insert(mesh.v.end(), v, v + 16);
    // The indices run out of order, so the deltas include negative steps (2, -2, 1, -1, 2, -1).
    mesh.i = {2, 0, 1, 0, 2, 1};
    const MeshData back = decodeMeshBinary(encodeMeshV3(mesh));
    ASSERT_EQ(back.i, mesh.i);
    for (std::size_t k = 0; k < mesh.v.size(); ++k) {
        const int field = static_cast<int>(k % 16);
        // Tolerances by field: positions 0.4 / 65535, normals 0.01 for 8-bit components, UVs one
        // 16-bit step, and joints and weights 0.003, under one 1/255 step.
        const double tolerance = field < 3 ? 0.4 / 65535 : (field < 6 ? 0.01 : (field < 8 ? 1.0 / 65535 : 0.003));
        EXPECT_NEAR(back.v[k], mesh.v[k], tolerance) << "field " << field;
    }
}

}  // namespace
}  // namespace zorv::fighter
