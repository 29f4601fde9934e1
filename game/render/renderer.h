#pragma once
// The forward renderer on WebGL2: one lit program for everything, a depth-only program for the
// shadow map, the drawable object lists, and the direct and post-processed frame.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/frame_sizing.h"
#include "render/gl_context.h"
#include "render/math/builder.h"
#include "render/math/math.h"
#include "render/post.h"
#include "render/program.h"

namespace zorv::render {

// A GL texture name; 0 is none.
using TextureHandle = std::uint32_t;

inline constexpr int kBones = 25;
// Material kind of batched effect particles: opacity per particle from the texture's alpha.
inline constexpr int kEffectBatch = 12;

// A mesh on the GPU. The buffers are kept so that the cloth can re-upload its vertices and so
// that clearObjects can free them.
struct GpuMesh {
    std::uint32_t vao = 0;
    std::int32_t count = 0;  // number of indices
    std::uint32_t vb = 0;
    std::uint32_t ib = 0;
    std::int32_t first = 0;  // first index drawn (a batch draws a range of its buffer)
};

using BonePalette = std::array<float, kBones * 16>;  // 25 column-major matrices
using DualQuatPalette = std::array<float, kBones * 4>;

// Per-vertex face rig of a head: a weight texture (three RGBA texels per vertex, rows of 4096),
// two eye lines (x, lid line y, closure, 0), seven region offsets, the iris gaze offset and an
// optional capture of the eye region with its rectangle in rest space.
struct FaceRecord {
    TextureHandle tex = 0;
    std::array<float, 8> eye{};
    std::array<float, 21> d{};
    std::array<float, 2> gaze{};
    TextureHandle cap = 0;
    std::array<float, 4> capRect{};
};

// One thing to draw. A plain record: the renderer reads these fields, everything else about
// the object belongs to its owner.
struct DrawObject {
    GpuMesh mesh;
    Mat4 model = M::id();
    Vec3 color{1, 1, 1};
    int kind = 0;
    TextureHandle texture = 0;  // none: the 1x1 white texture is bound
    float alpha = 1;            // below 1: blended, casts no shadow, writes no depth
    bool additive = false;      // with alpha < 1: add instead of blend
    float emissive = 0;
    float flash = 0;
    bool cast = true;
    bool visible = true;
    // Linear-blend skinning palette. Parts of one fighter share one palette object, which is
    // what lets a pass upload it once for all of them.
    std::shared_ptr<const BonePalette> bones;
    // Dual-quaternion palette (real and dual parts); used instead of `bones` when both are
    // present, and then `bones` must be present too.
    std::shared_ptr<const DualQuatPalette> dqr, dqd;
    // Hip, knee, ankle of the left leg, then of the right, in rig space (cloth only).
    std::optional<std::array<float, 18>> legCollision;
    std::shared_ptr<const FaceRecord> face;
    bool shared = false;  // the mesh and texture belong to someone else: clearObjects keeps them
};

using ObjectList = std::deque<DrawObject>;  // references stay valid as the list grows

struct Lighting {
    Vec3 dir{-0.45, 0.85, 0.65};  // towards the key light (normalised in the shader)
    Vec3 key{1.10, 0.94, 0.78};
    Vec3 ambLo{0.27, 0.245, 0.215};
    Vec3 ambHi{0.32, 0.37, 0.44};
    Vec3 fill{0.50, 0.67, 0.95};
    Vec3 fireCol{0, 0, 0};
    std::array<float, 4> fire{0, 0, 0, 0};  // point light position and strength (0: off)
};

inline const Lighting LIGHT_DEFAULT{};

// What the last call of draw() submitted, for tests and benchmarks.
struct DrawStats {
    int objects = 0;         // objects drawn (every pass)
    int paletteUploads = 0;  // bone palettes uploaded
    long triangles = 0;      // triangles drawn (every pass)
};

class Renderer {
public:
    // Creates the WebGL2 context on the canvas matched by `canvasSelector` and starts both
    // programs. Throws std::runtime_error with kNoWebGL2 without WebGL2.
    explicit Renderer(const std::string& canvasSelector, const Display& display = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The lit and depth programs compile while the page goes on after construction. True once
    // both are linked and ready to draw with (finishing them then); never waits for the driver
    // where parallel compilation lets it ask. Throws a shader's error.
    bool programsReady();
    // Makes both programs ready, waiting for the driver if needed; throws a shader's error.
    // Every draw does this first.
    void finishPrograms();

    // Compiles and links a program with its uniform locations (see program.h).
    static ProgramRecord programFor(std::string_view vertexSource, std::string_view fragmentSource);
    void setupShadow();
    // An RGBA 8-bit texture from rows of pixels (top row first, not flipped), mipmapped,
    // trilinear, repeating; or a 1x1 texture from four bytes.
    TextureHandle texture(const std::uint8_t* rgba, int width, int height);
    TextureHandle texture(const std::array<std::uint8_t, 4>& raw);
    // The same texture set-up with level 0 filled by `uploadLevel0` (for images the browser
    // decoded, uploaded without passing through memory).
    TextureHandle texture(const std::function<void()>& uploadLevel0);
    GpuMesh mesh(const MeshData& data);
    // Replaces a mesh's vertices (the cloth, every frame); the vertex count must not grow.
    void updateVertices(const GpuMesh& mesh, std::span<const float> vertices);
    void clearObjects();
    DrawObject& object(const Builder& builder, const Vec3& color, int kind = 0);
    DrawObject& object(const MeshData& data, const Vec3& color, int kind = 0);
    DrawObject& object(const Builder& builder, std::string_view color, int kind = 0) {
        return object(builder, hex(color), kind);
    }
    DrawObject& object(const MeshData& data, std::string_view color, int kind = 0) {
        return object(data, hex(color), kind);
    }
    // Sizes the drawing buffer from `display`.
    void resize();
    // Draws `list` with `program` into the bound framebuffer.
    void draw(std::span<const DrawObject* const> list, const ProgramRecord& program, bool shadowPass);
    // One frame: post-processed when possible, else the direct path.
    void render();
    // Creates the post-processing state (on the first high-quality frame).
    void initPost();
    // The direct path: shadow pass, then the scene straight onto the canvas.
    void renderDirect();

    // The draw list of a frame: `objects` then `dynamic`, only `dynamic` on the title menu.
    void collectFrameList();
    std::span<const DrawObject* const> frameList() const { return frameList_; }
    // The shadow pass over the frame list, when shadows are on.
    void shadowPass();
    bool shadowsActive() const { return shadows && shadowReady && !menuScene; }

    int width() const { return size_.width; }
    int height() const { return size_.height; }
    const GLContext& context() const { return gl; }
    const DrawStats& stats() const { return stats_; }
    // Seconds on the page clock (the sky animates with it while `time` is 0).
    double pageClock() const;

    // Where warnings go (the page routes them to the console).
    std::function<void(std::string_view text, std::string_view detail)> warn;

    // --- state other parts set or read ---
    std::string canvas;
    GLContext gl;
    ProgramRecord program, depthProgram;
    ObjectList objects;                 // persistent scenery, drawn first
    std::vector<DrawObject> dynamic;    // rebuilt every frame, drawn after `objects`
    // Arenas kept built beside the current one while the stage-select screen previews them
    // (keyed by stage id); clearObjects frees and empties them.
    std::map<std::string, ObjectList> arenaCache;
    // Textures made once for the renderer's life (the arenas' ground textures): objects may
    // use them, clearObjects never frees them.
    std::set<TextureHandle> keptTextures;
    int quality = 1;                    // 0: low, 0.7 resolution and no post-processing
    bool shadows = true;
    int clothQuality = 2;
    Vec3 fog = hex("#b9cfd0");
    double time = 0;                    // animation clock of water, grass, sails and clouds
    Vec3 eye{0, 2.5, 8};
    Vec3 at{0, 1.18, 0};
    Mat4 vp = M::id();
    Mat4 lightVP = defaultLightVP();
    std::optional<Lighting> lighting;   // none: LIGHT_DEFAULT
    bool menuScene = false;             // title menu: only `dynamic`, no shadows
    TextureHandle white = 0;
    TextureHandle shadow = 0;
    std::uint32_t shadowFB = 0;
    bool shadowReady = false;
    Mat4 identity = M::id();
    Display display;                    // reported by the page before each frame
    // Post-processing: off when false; the stage id picks the sky.
    bool postEnabled = true;
    std::string stage = "aegean";
    PostLooks looks = POST_LOOK;
    std::map<std::string, Sky> skies = SKIES;
    std::unique_ptr<PostPipeline> post;  // created on the first high-quality frame

    static Mat4 defaultLightVP();
    static constexpr int kShadowSize = 2048;

private:
    void freeLists(std::span<ObjectList* const> lists);

    PixelSize size_{};
    DrawStats stats_;
    std::vector<const DrawObject*> frameList_;
    PendingProgram pendingLit_, pendingDepth_;
    bool programsPending_ = false;
    bool parallelCompile_ = false;
};

}  // namespace zorv::render
