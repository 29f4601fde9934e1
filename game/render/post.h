#pragma once
// Post-processing: the scene drawn into a multisampled high-dynamic-range target at a
// frame-time driven resolution, a procedural sky behind it, bloom at quarter resolution, and a
// composite with tone map, saturation, grade, contrast, vignette and dither.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/frame_sizing.h"
#include "render/math/math.h"

namespace zorv::render {

class Renderer;

struct PostLook {
    double exposure, tone, bloom, vignette, saturation, warm;
};

struct PostLooks {
    PostLook fight, menu;
};

inline constexpr PostLooks POST_LOOK{
    {1.0, 0.5, 0.40, 0.28, 1.15, 1},
    {1.0, 0.55, 0.30, 0, 1.08, 0.5},
};

struct Sky {
    Vec3 zenith, sun;
};

// Skies by stage id; any other stage uses "aegean".
inline const std::map<std::string, Sky> SKIES{
    {"aegean", {{0.22, 0.44, 0.74}, {1.0, 0.86, 0.62}}},
    {"giza", {{0.20, 0.42, 0.72}, {1.0, 0.80, 0.52}}},
    {"ephesus", {{0.28, 0.46, 0.68}, {1.0, 0.84, 0.60}}},
};

// Text of the two warnings with which the pipeline turns itself off for good.
inline constexpr const char* kPostUnavailable = "v0.11 post-processing unavailable; using the direct renderer.";
inline constexpr const char* kPostIncomplete = "v0.11 post framebuffer incomplete; using the direct renderer.";

// A full-screen program and its uniform locations, in the order the names were given.
struct PostProgram {
    std::uint32_t program = 0;
    std::vector<int> loc;
};

class PostPipeline {
public:
    // initPost: extension probe, sample count, programs and the full-screen vertex array.
    // A failure warns once and leaves the pipeline failed.
    explicit PostPipeline(Renderer& renderer);
    ~PostPipeline();
    PostPipeline(const PostPipeline&) = delete;
    PostPipeline& operator=(const PostPipeline&) = delete;

    // One post-processed frame. False when the frame must be drawn by the direct path instead
    // (the pipeline failed now or earlier).
    bool render();

    // (Re)creates the targets for an internal size of w x h; returns `complete`.
    bool sizePost(int w, int h);
    // Compiles a full-screen program; throws "Post shader: " / "Post link: " with the log.
    static PostProgram postProgram(std::string_view fragmentSource, std::initializer_list<const char*> uniformNames);
    // A clamped, linearly filtered colour texture.
    static std::uint32_t postTex(int w, int h, std::uint32_t fmt, std::uint32_t type);
    // Draws one full-screen triangle with `program` into `framebuffer` at w x h.
    void fullscreen(const PostProgram& program, std::uint32_t framebuffer, int w, int h);

    bool ok = false;
    bool failed = false;
    bool hdr = false;
    std::uint32_t fmt = 0, type = 0;
    int samples = 0;
    PostProgram bright, blur, comp;
    std::uint32_t vao = 0;
    int w = 0, h = 0, qw = 0, qh = 0;
    std::uint32_t msFB = 0, msColor = 0, msDepth = 0;
    std::uint32_t sceneTex = 0, resolveFB = 0;
    std::uint32_t q1 = 0, q2 = 0, q1FB = 0, q2FB = 0;
    bool complete = false;
    DynamicResolution timing;  // ema, slow, fast, scale

private:
    void fail(const char* text, std::string_view detail = {});
    void freeTargets();
    void composite(const PostLook& look);

    Renderer& r_;
    double lastFrameMs_ = -1;
};

}  // namespace zorv::render
