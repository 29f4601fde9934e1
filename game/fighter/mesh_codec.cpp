/*
 * Reads and writes character mesh binaries as little-endian bytes. decodeMeshBinary sends a span
 * to the version-3 decoder when the word at offset 8 is 3, and to the plain decoder otherwise;
 * both build a MeshData of kVertexFloats floats per vertex plus a flat index list. Each decoder
 * first uses requireLength to prove its counts describe exactly the bytes given, so every later
 * read stays inside the span, and ends with checkIndices so no index points past the vertices.
 * encodeMeshV3 writes the layout decodeCompact reads, quantising positions and UVs over their
 * bounding boxes and delta-coding the indices.
 */
#include "fighter/mesh_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace zorv::fighter {

namespace {

// Byte 0 is least significant, so the bytes 01 02 00 00 read as 0x0201 = 513.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
float f32(const std::uint8_t* p) { return __builtin_bit_cast(float, u32(p)); }

// Appends the low byte first, mirroring u32, so putU32(out, 513) appends 01 02 00 00.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putF32(std::vector<std::uint8_t>& out, float v) { putU32(out, __builtin_bit_cast(std::uint32_t, v)); }

[[noreturn]] void fail(const std::string& what) { throw MeshFormatError("mesh binary: " + what); }

// Demands an exact match: a shorter span would let later reads run past the end, and a longer one
// means the counts do not describe the data, so both throw and say which case it is.
void requireLength(std::size_t have, std::uint64_t expected, const char* layout) {
    if (have != expected) {
        fail(std::string(layout) + " layout describes " + std::to_string(expected) + " bytes but holds " +
             std::to_string(have) + (have < expected ? " (truncated)" : " (trailing data)"));
    }
}

// An index equal to the vertex count is already out of range, since vertices count from zero.
void checkIndices(const MeshData& mesh) {
    const std::uint32_t n = mesh.vertexCount();
    for (std::size_t k = 0; k < mesh.i.size(); ++k) {
        if (mesh.i[k] >= n) {
            fail("index " + std::to_string(k) + " is " + std::to_string(mesh.i[k]) + ", beyond " +
                 std::to_string(n) + " vertices");
        }
    }
}

MeshData decodeCompact(std::span<const std::uint8_t> b) {
    const std::uint32_t n = u32(&b[0]);
    const std::uint32_t ni = u32(&b[4]);
    if (ni % 3 != 0) fail("index count " + std::to_string(ni) + " is not a multiple of 3");
    // 64-bit arithmetic keeps n * 22 from wrapping for any 32-bit count, so a huge count fails the
    // length check instead of posing as a small size. The index block starts at the next multiple
    // of 4: one vertex ends at 56 + 22 = 78, so its indices start at 80.
    const std::uint64_t verticesEnd = kCompactHeaderBytes + std::uint64_t{n} * kCompactVertexBytes;
    const std::uint64_t aligned = (verticesEnd + 3) & ~std::uint64_t{3};
    requireLength(b.size(), aligned + std::uint64_t{ni} * 4, "version-3");

    double pmin[3], pext[3], uvmin[2], uvext[2];
    for (int a = 0; a < 3; ++a) {
        // Header floats: position minimum at 16, position extent at 28, UV minimum at 40, UV
        // extent at 48, ending at byte 56.
        pmin[a] = f32(&b[16 + 4 * a]);
        pext[a] = f32(&b[28 + 4 * a]);
    }
    for (int a = 0; a < 2; ++a) {
        uvmin[a] = f32(&b[40 + 4 * a]);
        uvext[a] = f32(&b[48 + 4 * a]);
    }

    MeshData mesh;
    mesh.v.resize(std::size_t{n} * kVertexFloats);
    for (std::uint32_t k = 0; k < n; ++k) {
        // Record bytes: 0-5 position, 6-8 normal, 9 pad, 10-13 UV, 14-17 joints, 18-21 weights.
        const std::uint8_t* r = &b[kCompactHeaderBytes + std::size_t{k} * kCompactVertexBytes];
        float* v = &mesh.v[std::size_t{k} * kVertexFloats];
        // Code 0 maps to the minimum and 65535 to minimum plus extent; with minimum 1 and extent
        // 2, code 32768 gives about 2.00002.
        for (int a = 0; a < 3; ++a) v[a] = static_cast<float>(pmin[a] + u16(r + 2 * a) / 65535.0 * pext[a]);
        double nx = static_cast<std::int8_t>(r[6]) / 127.0;
        double ny = static_cast<std::int8_t>(r[7]) / 127.0;
        double nz = static_cast<std::int8_t>(r[8]) / 127.0;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Renormalised because 8-bit components are only near unit length; a zero normal has
        // length 0 and stays zero.
        if (len > 0) nx /= len, ny /= len, nz /= len;
        v[3] = static_cast<float>(nx);
        v[4] = static_cast<float>(ny);
        v[5] = static_cast<float>(nz);
        for (int a = 0; a < 2; ++a) v[6 + a] = static_cast<float>(uvmin[a] + u16(r + 10 + 2 * a) / 65535.0 * uvext[a]);
        double w[4], sum = 0;
        for (int j = 0; j < 4; ++j) {
            // Joint indices are whole bytes, copied into floats unchanged.
            v[8 + j] = r[14 + j];
            w[j] = r[18 + j] / 255.0;
            sum += w[j];
        }
        // All-zero weights stay zero rather than dividing by nothing.
        for (int j = 0; j < 4; ++j) v[12 + j] = static_cast<float>(sum > 0 ? w[j] / sum : w[j]);
    }

    mesh.i.resize(ni);
    std::uint32_t running = 0;  // 32-bit wrap-around is the signed running sum stored unsigned
    for (std::uint32_t k = 0; k < ni; ++k) {
        // Each stored word is the difference from the previous index: indices 5 then 2 are stored
        // as 5 and 0xFFFFFFFD, and 5 + 0xFFFFFFFD wraps to 2.
        running += u32(&b[aligned + std::size_t{k} * 4]);
        mesh.i[k] = running;
    }
    checkIndices(mesh);
    return mesh;
}

MeshData decodePlain(std::span<const std::uint8_t> b) {
    const std::uint32_t n = u32(&b[0]);
    const std::uint32_t ni = u32(&b[4]);
    if (ni % 3 != 0) fail("index count " + std::to_string(ni) + " is not a multiple of 3");
    const std::uint64_t vertexBytes = std::uint64_t{n} * kVertexFloats * 4;
    // 8 bytes of counts, then the floats, then 4 bytes per index: one vertex and three indices
    // need 8 + 64 + 12 = 84 bytes.
    requireLength(b.size(), 8 + vertexBytes + std::uint64_t{ni} * 4, "plain");
    MeshData mesh;
    mesh.v.resize(std::size_t{n} * kVertexFloats);
    for (std::size_t k = 0; k < mesh.v.size(); ++k) mesh.v[k] = f32(&b[8 + 4 * k]);
    mesh.i.resize(ni);
    for (std::uint32_t k = 0; k < ni; ++k) mesh.i[k] = u32(&b[8 + vertexBytes + std::size_t{k} * 4]);
    checkIndices(mesh);
    return mesh;
}

std::uint16_t quantise(double value, double min, double extent) {
    // A zero or NaN extent leaves a single value, the minimum, so every code is 0 and the decoder
    // rebuilds minimum + 0 * extent.
    if (!(extent > 0)) return 0;
    // Rounded to the nearest code and clamped, so float drift just outside the box cannot wrap the
    // 16-bit value.
    return static_cast<std::uint16_t>(std::clamp(std::lround((value - min) / extent * 65535.0), 0L, 65535L));
}

}  // namespace

MeshData decodeMeshBinary(std::span<const std::uint8_t> bytes) {
    // Fewer than 8 bytes cannot hold the two counts that both layouts start with.
    if (bytes.size() < 8) fail("holds " + std::to_string(bytes.size()) + " bytes, fewer than its two counts");
    // Spans of 8 to 11 bytes have no version word and go to the plain decoder, which accepts
    // exactly 8 bytes only when both counts are zero.
    if (bytes.size() >= 12 && u32(&bytes[8]) == kCompactVersion) {
        // The header must be whole before decodeCompact reads its floats at offsets 16 to 55.
        if (bytes.size() < kCompactHeaderBytes) fail("version-3 header truncated at " + std::to_string(bytes.size()) + " bytes");
        return decodeCompact(bytes);
    }
    return decodePlain(bytes);
}

std::vector<std::uint8_t> encodeMeshV3(const MeshData& mesh) {
    const std::uint32_t n = mesh.vertexCount();
    // Bounds start from the first vertex (k == 0 copies it); with no vertices, every minimum and
    // extent is written as 0.
    float pmin[3] = {0, 0, 0}, pmax[3] = {0, 0, 0}, uvmin[2] = {0, 0}, uvmax[2] = {0, 0};
    for (std::uint32_t k = 0; k < n; ++k) {
        const float* v = &mesh.v[std::size_t{k} * kVertexFloats];
        for (int a = 0; a < 3; ++a) {
            pmin[a] = k ? std::min(pmin[a], v[a]) : v[a];
            pmax[a] = k ? std::max(pmax[a], v[a]) : v[a];
        }
        for (int a = 0; a < 2; ++a) {
            uvmin[a] = k ? std::min(uvmin[a], v[6 + a]) : v[6 + a];
            uvmax[a] = k ? std::max(uvmax[a], v[6 + a]) : v[6 + a];
        }
    }
    std::vector<std::uint8_t> out;
    // At most 3 padding bytes sit between the vertex records and the indices.
    out.reserve(kCompactHeaderBytes + std::size_t{n} * kCompactVertexBytes + 3 + mesh.i.size() * 4);
    putU32(out, n);
    putU32(out, static_cast<std::uint32_t>(mesh.i.size()));
    putU32(out, kCompactVersion);
    putU32(out, 0);
    float pext[3], uvext[2];
    for (int a = 0; a < 3; ++a) pext[a] = pmax[a] - pmin[a];
    for (int a = 0; a < 2; ++a) uvext[a] = uvmax[a] - uvmin[a];
    for (float f : pmin) putF32(out, f);
    for (float f : pext) putF32(out, f);
    for (float f : uvmin) putF32(out, f);
    for (float f : uvext) putF32(out, f);
    for (std::uint32_t k = 0; k < n; ++k) {
        const float* v = &mesh.v[std::size_t{k} * kVertexFloats];
        for (int a = 0; a < 3; ++a) putU16(out, quantise(v[a], pmin[a], pext[a]));
        for (int a = 0; a < 3; ++a) {
            // Normal components become signed bytes scaled by 127 and clamped to ±127, so -1 and 1
            // map to symmetric codes; the byte pushed after them is the pad.
            out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(std::lround(v[3 + a] * 127.0), -127L, 127L))));
        }
        out.push_back(0);
        for (int a = 0; a < 2; ++a) putU16(out, quantise(v[6 + a], uvmin[a], uvext[a]));
        // Joints are rounded to whole bytes from 0 to 255.
        for (int j = 0; j < 4; ++j) out.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v[8 + j]), 0L, 255L)));
        // Rounded weights are re-normalised by the decoder, so small rounding drift is harmless.
        for (int j = 0; j < 4; ++j) out.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v[12 + j] * 255.0), 0L, 255L)));
    }
    while (out.size() % 4) out.push_back(0);
    // The padding above brings the index block to the 4-byte boundary that decodeCompact computes
    // as aligned. Deltas rely on unsigned wrap-around, the inverse of the decoder's running sum.
    std::uint32_t previous = 0;
    for (std::uint32_t index : mesh.i) {
        putU32(out, index - previous);
        previous = index;
    }
    return out;
}

}  // namespace zorv::fighter
