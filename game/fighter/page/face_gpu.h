#pragma once
// The face rig's GPU side: the weight texture the vertex stage fetches by vertex index, and the
// eye capture the fragment stage redraws the irises from. Page only (GL).
#include <cstdint>

#include "fighter/face_rig.h"
#include "render/renderer.h"

namespace zorv::fighter {

inline constexpr int kEyeCaptureWidth = 1024;
inline constexpr int kEyeCaptureHeight = 512;

// A rig's weights as an RGBA8 texture: rows of 4096 texels as stored, nearest, clamped, no
// mipmaps.
std::uint32_t uploadFaceWeights(const FaceRig& rig);

// Draws the head mesh alone, unlit, with its texture into a new 1024 x 512 colour texture over
// the rig's capture rectangle, seen from the front along -Z. The renderer's framebuffer,
// viewport, camera and fog are as they were afterwards. 0 when the target cannot be made.
std::uint32_t takeEyeCapture(render::Renderer& renderer, const FaceRig& rig, const render::GpuMesh& head,
                             render::TextureHandle texture);

}  // namespace zorv::fighter
