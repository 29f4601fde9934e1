#pragma once
// From a model to shipped data: polygonise, atlas, bake, skin, encode.
#include <string>

#include "atlas.h"
#include "model.h"
#include "render/math/builder.h"

namespace content {

struct Built {
    AtlasMesh atlas;
    Image texture;
    zorv::MeshData mesh;  // 16-float vertices in model space
    std::size_t fieldVertices = 0;
};

// Polygonises the model's field (optionally re-shaped by `reshape` before texturing), adds its
// extra parts, lays out and bakes the texture, and fills the vertex records.
Built buildModel(const Model& model, int textureSize, const std::function<void(RawMesh&, std::size_t fieldVertices)>& reshape = {});

// A quick shaded software render of a mesh with its texture (front, three-quarter and side
// views) for looking at results without a browser.
Image preview(const zorv::MeshData& mesh, const Image& texture, P3 centre, double halfHeight, int size);

}  // namespace content
