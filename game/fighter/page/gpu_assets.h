#pragma once
// The character assets on the GPU (meshes and textures by asset key, the hand texture), shared
// by the asset bindings that upload them and the visuals that draw them. Page only.
#include <map>
#include <string>

#include "render/renderer.h"

namespace zorv::fighter {

struct GpuAssets {
    std::map<std::string, render::GpuMesh> meshes;
    std::map<std::string, render::TextureHandle> textures;
    render::TextureHandle hand = 0;
};

GpuAssets& pageGpuAssets();

}  // namespace zorv::fighter
