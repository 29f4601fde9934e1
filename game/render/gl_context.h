#pragma once
// The page's WebGL2 context on a canvas: the one place that talks to the browser's canvas
// through Emscripten's HTML5 layer.
#include <string>

#include "render/frame_sizing.h"

namespace zorv::render {

// Text of the boot failure shown when the browser offers no WebGL2.
inline constexpr const char* kNoWebGL2 =
    "WebGL 2 is not available. Open this file in a current desktop Chrome, Edge or Firefox "
    "with hardware acceleration enabled.";

class GLContext {
public:
    // Creates a WebGL2 context on the canvas matched by `selector` (e.g. "#stage"): antialiased,
    // with an alpha channel, high-performance, drawing buffer not preserved. Makes it current.
    // False when the browser offers no WebGL2.
    bool create(const std::string& selector);
    bool valid() const { return handle_ != 0; }
    // GL_VERSION text, e.g. "OpenGL ES 3.0 (WebGL 2.0 ...)".
    std::string version() const;
    // Turns a WebGL extension on; false when the browser lacks it.
    bool enableExtension(const char* name);
    // The canvas's drawing-buffer size (its width and height attributes).
    PixelSize canvasSize() const;
    // Resizes the drawing buffer, which also clears it.
    void setCanvasSize(PixelSize size);

private:
    std::string selector_;
    int handle_ = 0;
};

}  // namespace zorv::render
