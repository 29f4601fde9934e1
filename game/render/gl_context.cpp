/*
 * Creates the WebGL2 context through Emscripten's HTML5 API and keeps its handle and canvas
 * selector. Until create has succeeded, every other method does nothing or returns an empty value.
 */
#include "render/gl_context.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

namespace zorv::render {

bool GLContext::create(const std::string& selector) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = true;  // transparent where nothing is drawn: the page's background shows
    attrs.depth = true;
    attrs.stencil = false;
    attrs.antialias = true;
    attrs.premultipliedAlpha = true;
    attrs.preserveDrawingBuffer = false;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector.c_str(), &attrs);
    // On failure, neither the selector nor the handle is stored, so valid() stays false.
    if (ctx <= 0) return false;
    if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    selector_ = selector;
    handle_ = static_cast<int>(ctx);
    return true;
}

std::string GLContext::version() const {
    // This is empty before a context exists. A null GL_VERSION pointer also gives empty text.
    if (!handle_) return {};
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? text : "";
}

bool GLContext::enableExtension(const char* name) {
    return handle_ && emscripten_webgl_enable_extension(handle_, name);
}

PixelSize GLContext::canvasSize() const {
    int w = 0, h = 0;
    // Before create succeeds, the size is 0 x 0.
    if (handle_) emscripten_get_canvas_element_size(selector_.c_str(), &w, &h);
    return {w, h};
}

void GLContext::setCanvasSize(PixelSize size) {
    if (handle_) emscripten_set_canvas_element_size(selector_.c_str(), size.width, size.height);
}

}  // namespace zorv::render
