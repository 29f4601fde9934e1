/*
 * Fills the hand skin texture: a warm base colour with per-pixel noise and one horizontal crease,
 * packed as RGBA.
 */
#include "fighter/hand_texture.h"

#include <algorithm>
#include <cmath>

namespace zorv::fighter {

std::vector<std::uint8_t> handSkinPixels() {
    std::vector<std::uint8_t> rgba(std::size_t{kHandTextureSize} * kHandTextureSize * 4);
    std::uint32_t seed = 73;
    std::size_t o = 0;
    for (int row = 0; row < kHandTextureSize; ++row) {
        // The crease is a Gaussian centred on row 196 and about three rows wide, darkening by up
        // to 5; at row 199, g is 1 and the darkening is about 1.8.
        const double g = (row - 196) / 3.0;
        const double crease = 5 * std::exp(-g * g);
        for (int col = 0; col < kHandTextureSize; ++col) {
            // One linear congruential step per pixel, so the same noise value is added to all
            // three colour channels.
            seed = seed * 1664525u + 1013904223u;
            const double noise = (seed / 4294967296.0 - 0.5) * 7;
            for (double base : {198.0, 169.0, 147.0}) {
                rgba[o++] = static_cast<std::uint8_t>(std::clamp(std::floor(base + noise - crease + 0.5), 0.0, 255.0));
            }
            rgba[o++] = 255;
        }
    }
    return rgba;
}

}  // namespace zorv::fighter
