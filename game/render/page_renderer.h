#pragma once
// The page's one renderer. Boot creates it first, because loading assets already uploads
// meshes and textures through it; every subsystem that draws reaches it here.
#include <string>

#include "render/renderer.h"

namespace zorv::render {

// Creates the renderer on the canvas matched by `selector`. Returns "" on success, otherwise
// the message the boot shows (no WebGL2, a shader error). A second call replaces the first.
std::string createPageRenderer(const std::string& selector, const Display& display);

// The renderer, or null before it was created (or when creating it failed).
Renderer* pageRenderer();

}  // namespace zorv::render
