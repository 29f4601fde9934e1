#pragma once
// The procedural skin texture of the separate hands: warm skin with fine noise and one crease.
#include <array>
#include <cstdint>
#include <vector>

namespace zorv::fighter {

inline constexpr int kHandTextureSize = 256;

// 256 x 256 opaque RGBA, rows top first.
std::vector<std::uint8_t> handSkinPixels();

}  // namespace zorv::fighter
