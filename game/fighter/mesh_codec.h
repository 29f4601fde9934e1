#pragma once
// The compact character mesh binary (version 3) and the plain float layout, decoded into the
// renderer's 16-float vertex layout. GL-free.
//
// Version 3, little-endian: a 56-byte header (vertex count N, index count I, version 3, a
// reserved word, position minimum and extent, UV minimum and extent), N 22-byte vertex records
// (quantised position, 8-bit normal, pad, quantised UV, four joints, four 8-bit weights), zero
// padding to a 4-byte boundary, then I signed 32-bit index deltas.
// Plain layout (any other word at offset 8): N, I, N x 16 floats, I unsigned indices.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "render/math/builder.h"

namespace zorv::fighter {

inline constexpr std::uint32_t kCompactVersion = 3;
inline constexpr std::size_t kCompactHeaderBytes = 56;
inline constexpr std::size_t kCompactVertexBytes = 22;

// A mesh binary whose counts, offsets or indices disagree with its length.
class MeshFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes either layout. Every count and offset is checked against the data: a truncated or
// inconsistent binary throws MeshFormatError instead of being read past its end.
MeshData decodeMeshBinary(std::span<const std::uint8_t> bytes);

// Encodes a mesh in version 3 (positions and UVs quantised over their bounding boxes, normals
// and weights to 8 bits, indices delta-coded). Used by the content tools.
std::vector<std::uint8_t> encodeMeshV3(const MeshData& mesh);

}  // namespace zorv::fighter
