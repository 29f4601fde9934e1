#include "render/gl_context.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

namespace zorv::render {

std::string GLContext::create(const std::string& selector) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = true;
    attrs.antialias = true;
    attrs.premultipliedAlpha = true;
    attrs.preserveDrawingBuffer = false;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector.c_str(), &attrs);
    if (ctx <= 0) return kNoWebGL2;
    if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) return kNoWebGL2;
    handle_ = static_cast<int>(ctx);
    return {};
}

std::string GLContext::version() const {
    if (!handle_) return {};
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? text : "";
}

void GLContext::viewport(int width, int height) {
    if (handle_) glViewport(0, 0, width, height);
}

void GLContext::clear(double r, double g, double b) {
    if (!handle_) return;
    glClearColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace zorv::render
