#pragma once
// The page's WebGL2 context on the scene canvas.
#include <string>

namespace zorv::render {

// Text of the boot failure shown when the browser offers no WebGL2.
inline constexpr const char* kNoWebGL2 =
    "WebGL 2 is not available. Open this file in a current desktop Chrome, Edge or Firefox "
    "with hardware acceleration enabled.";

class GLContext {
public:
    // Creates a WebGL2 context on the canvas matched by `selector` (e.g. "#stage").
    // Returns an empty string on success, otherwise the message to show.
    std::string create(const std::string& selector);
    bool valid() const { return handle_ != 0; }
    // GL_VERSION text, e.g. "OpenGL ES 3.0 (WebGL 2.0 ...)".
    std::string version() const;
    void viewport(int width, int height);
    void clear(double r, double g, double b);

private:
    int handle_ = 0;
};

}  // namespace zorv::render
