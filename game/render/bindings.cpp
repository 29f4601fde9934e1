// Page bindings of the renderer.
#include <emscripten/bind.h>

#include "render/gl_context.h"

namespace {

zorv::render::GLContext& context() {
    static zorv::render::GLContext ctx;
    return ctx;
}

std::string rendererCreate(const std::string& selector) { return context().create(selector); }
std::string rendererVersion() { return context().version(); }
void rendererViewport(int w, int h) { context().viewport(w, h); }
void rendererClear(double r, double g, double b) { context().clear(r, g, b); }

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_render) {
    emscripten::function("rendererCreate", &rendererCreate);
    emscripten::function("rendererVersion", &rendererVersion);
    emscripten::function("rendererViewport", &rendererViewport);
    emscripten::function("rendererClear", &rendererClear);
}
