// Page bindings of the character assets: decoded meshes go into the engine's asset library and
// onto the GPU through the page renderer; textures arrive as RGBA rows decoded by the browser.
#include <GLES3/gl3.h>
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>
#include <webgl/webgl2.h>  // glGetBufferSubData: reading a pixel-pack buffer back

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fighter/asset_library.h"
#include "fighter/cloth_walk.h"
#include "fighter/face_rig.h"
#include "fighter/face_state.h"
#include "fighter/bench/face_cases.h"
#include "fighter/bench/pose_cases.h"
#include "fighter/getup.h"
#include "fighter/keyed_moves.h"
#include "fighter/pose.h"
#include "fighter/ragdoll.h"
#include "fighter/tunic_cloth.h"
#include "fighter/hand_texture.h"
#include "fighter/page/gpu_assets.h"
#include "fighter/gear_config.h"
#include "fighter/page/visual.h"
#include "render/page_renderer.h"

namespace {

using emscripten::val;
using zorv::fighter::pageAssets;
using zorv::render::GpuMesh;
using zorv::render::Renderer;
using zorv::render::TextureHandle;

zorv::fighter::GpuAssets& gpu() { return zorv::fighter::pageGpuAssets(); }

// Large inputs arrive as a block the page copied into the module's memory (one copy instead of
// a conversion byte by byte); the page frees it after the call.
std::span<const std::uint8_t> heapBytes(unsigned address, unsigned length) {
    return {reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address)), length};
}

// Decodes, prepares (body) or normalises (heads) and uploads one mesh. "" or the error.
std::string assetsAddMesh(const std::string& key, unsigned address, unsigned length) {
    try {
        const zorv::MeshData& mesh = pageAssets().add(key, heapBytes(address, length));
        if (Renderer* r = zorv::render::pageRenderer()) gpu().meshes[key] = r->mesh(mesh);
        return {};
    } catch (const std::exception& e) {
        return key + ": " + e.what();
    }
}

// Uploads a texture for `key` from RGBA rows (top row first), replacing an earlier one.
std::string assetsAddTexture(const std::string& key, unsigned address, unsigned length, int width, int height) {
    const std::span<const std::uint8_t> rgba = heapBytes(address, length);
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        return key + ": texture data does not match " + std::to_string(width) + " x " + std::to_string(height);
    }
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return key + ": no renderer";
    const TextureHandle handle = r->texture(rgba.data(), width, height);
    auto& slot = gpu().textures[key];
    if (slot) glDeleteTextures(1, &slot);
    slot = handle;
    zorv::fighter::dropFaceCapture(key);
    return {};
}

// Level 0 of the bound texture from the image the page left in Module.pendingTextureImage (an
// ImageBitmap the browser decoded): the pixels go to the GPU without a trip through memory.
EM_JS(void, texImageFromPendingImage, (), {
    GLctx.texImage2D(0x0DE1, 0, 0x8058, 0x1908, 0x1401, Module['pendingTextureImage']);
});

// Uploads the decoded image the page put in Module.pendingTextureImage (`width` x `height`) as
// the texture of `key`, replacing an earlier one.
std::string assetsAddTextureImage(const std::string& key, int width, int height) {
    if (width <= 0 || height <= 0) return key + ": empty texture image";
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return key + ": no renderer";
    const TextureHandle handle = r->texture(&texImageFromPendingImage);
    auto& slot = gpu().textures[key];
    if (slot) glDeleteTextures(1, &slot);
    slot = handle;
    zorv::fighter::dropFaceCapture(key);
    return {};
}

// The procedural hand skin texture; uploaded once.
std::string assetsMakeHandTexture() {
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return "hand texture: no renderer";
    if (!gpu().hand) {
        const auto px = zorv::fighter::handSkinPixels();
        gpu().hand = r->texture(px.data(), zorv::fighter::kHandTextureSize, zorv::fighter::kHandTextureSize);
    }
    return {};
}

// Counts of a loaded mesh: vertices, drawn triangles (and for the body the bare ones).
val assetsInfo(const std::string& key) {
    if (!pageAssets().has(key)) return val::null();
    const zorv::MeshData& m = pageAssets().raw(key);
    val out = val::object();
    out.set("vertices", m.vertexCount());
    out.set("triangles", m.i.size() / 3);
    if (key == zorv::fighter::kBodyKey) out.set("bareTriangles", pageAssets().body().bareI.size() / 3);
    out.set("uploaded", gpu().meshes.count(key) > 0);
    out.set("textured", gpu().textures.count(key) > 0);
    return out;
}

// Copies of a loaded mesh's vertex floats and indices (diagnostics and tests).
val assetsMeshData(const std::string& key) {
    if (!pageAssets().has(key)) return val::null();
    const zorv::MeshData& m = pageAssets().raw(key);
    val out = val::object();
    out.set("v", val::global("Float32Array").new_(val(emscripten::typed_memory_view(m.v.size(), m.v.data()))));
    out.set("i", val::global("Uint32Array").new_(val(emscripten::typed_memory_view(m.i.size(), m.i.data()))));
    return out;
}

// An off-screen colour + depth target of one asset view; freed with the object.
struct ViewTarget {
    GLuint fb = 0, colour = 0, depth = 0;
    ViewTarget(int width, int height) {
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
    ~ViewTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &colour);
        glDeleteFramebuffers(1, &fb);
        if (Renderer* r = zorv::render::pageRenderer()) glViewport(0, 0, r->width(), r->height());
    }
    ViewTarget(const ViewTarget&) = delete;
    ViewTarget& operator=(const ViewTarget&) = delete;
};

// Draws one loaded asset alone, unskinned (the rest pose), with its texture into the bound
// target; `tint` colours skin-kind assets. The renderer's camera and shadow switch are restored.
void drawAssetView(Renderer& r, const GpuMesh& mesh, const std::string& key, val eye, val at, double fov,
                   int width, int height, val tint) {
    const zorv::Vec3 e{eye[0].as<double>(), eye[1].as<double>(), eye[2].as<double>()};
    const zorv::Vec3 a{at[0].as<double>(), at[1].as<double>(), at[2].as<double>()};
    const zorv::Mat4 savedVp = r.vp;
    const zorv::Vec3 savedEye = r.eye, savedAt = r.at;
    const bool savedShadows = r.shadows;
    r.eye = e, r.at = a, r.shadows = false;
    r.vp = zorv::M::mul(zorv::M::perspective(fov, double(width) / height, 0.1, 10), zorv::M::look(e, a));
    zorv::render::DrawObject object;
    object.mesh = mesh;
    const auto texture = gpu().textures.find(key);
    if (texture != gpu().textures.end()) object.texture = texture->second;
    object.kind = key == zorv::fighter::kBodyKey ? 3 : (key == zorv::fighter::kStatueKey ? 1 : 0);
    if (!tint.isNull() && !tint.isUndefined()) object.color = {tint[0].as<double>(), tint[1].as<double>(), tint[2].as<double>()};
    object.cast = false;
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const zorv::render::DrawObject* list[] = {&object};
    r.draw(list, r.program, false);
    r.vp = savedVp, r.eye = savedEye, r.at = savedAt, r.shadows = savedShadows;
}

// RGBA rows as GL reads them (bottom row first) turned top row first, as a new Uint8Array.
val topFirstRows(const std::vector<std::uint8_t>& px, int width, int height) {
    std::vector<std::uint8_t> flipped(px.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) std::copy_n(&px[(height - 1 - y) * row], row, &flipped[y * row]);
    return val::global("Uint8Array").new_(val(emscripten::typed_memory_view(flipped.size(), flipped.data())));
}

// Renders one loaded asset alone into an off-screen target and returns the RGBA rows top first
// at once (the read waits for the GPU). Used by the content tests.
val assetsRenderView(const std::string& key, val eye, val at, double fov, int width, int height, val tint) {
    Renderer* r = zorv::render::pageRenderer();
    const auto mesh = gpu().meshes.find(key);
    if (!r || mesh == gpu().meshes.end() || width <= 0 || height <= 0) return val::null();
    ViewTarget target(width, height);
    if (!target.complete()) return val::null();
    drawAssetView(*r, mesh->second, key, eye, at, fov, width, height, tint);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return topFirstRows(px, width, height);
}

// Asset views read back later: the pixels go into a pixel-pack buffer behind a fence, and are
// taken once the fence has passed, so the page never waits for the GPU inside a frame.
struct PendingView {
    GLuint buffer = 0;
    GLsync fence = nullptr;
    int width = 0, height = 0;
};
std::map<int, PendingView> pendingViews;
int nextViewId = 1;

void releaseView(PendingView& view) {
    if (view.fence) glDeleteSync(view.fence);
    if (view.buffer) glDeleteBuffers(1, &view.buffer);
    view = {};
}

// Starts rendering an asset view; returns its ticket (0 when it cannot be made).
int assetsRequestView(const std::string& key, val eye, val at, double fov, int width, int height, val tint) {
    Renderer* r = zorv::render::pageRenderer();
    const auto mesh = gpu().meshes.find(key);
    if (!r || mesh == gpu().meshes.end() || width <= 0 || height <= 0) return 0;
    ViewTarget target(width, height);
    // Asking for completeness waits for the GPU; a colour + depth target of one kind is asked
    // about once.
    static bool targetsComplete = false;
    if (!targetsComplete && !(targetsComplete = target.complete())) return 0;
    drawAssetView(*r, mesh->second, key, eye, at, fov, width, height, tint);
    PendingView view;
    view.width = width, view.height = height;
    glGenBuffers(1, &view.buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, view.buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr, GL_STREAM_READ);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    view.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    const int id = nextViewId++;
    pendingViews[id] = view;
    return id;
}

// The RGBA rows (top first) of a requested view once the GPU has finished it, else null; with
// `wait` the read happens now even if that waits for the GPU. A view is handed out once;
// unknown tickets give null.
val assetsCollectView(int id, bool wait) {
    const auto it = pendingViews.find(id);
    if (it == pendingViews.end()) return val::null();
    PendingView& view = it->second;
    if (!wait) {
        const GLenum state = glClientWaitSync(view.fence, 0, 0);
        if (state == GL_TIMEOUT_EXPIRED) return val::null();
    }
    std::vector<std::uint8_t> px(static_cast<std::size_t>(view.width) * view.height * 4);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, view.buffer);
    glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(px.size()), px.data());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    val out = topFirstRows(px, view.width, view.height);
    releaseView(view);
    pendingViews.erase(it);
    return out;
}

// The page's face rigs, telling the console of every head whose rig could not be built.
zorv::fighter::FaceRigCache& faceRigs() {
    zorv::fighter::FaceRigCache& cache = zorv::fighter::pageFaceRigs();
    if (!cache.warn) {
        cache.warn = [](const std::string& key, const std::string& error) {
            val::global("console").call<void>("warn", std::string("v0.14 face rig"), key, error);
        };
    }
    return cache;
}

// Poses and draws both fighters of the displayed game (once per drawn frame, before render).
void fightersDraw(bool menuFighters) {
    faceRigs();
    zorv::fighter::drawPageFighters(menuFighters);
}

val floatsVal(const float* data, std::size_t n) {
    val out = val::array();
    for (std::size_t k = 0; k < n; ++k) out.call<void>("push", static_cast<double>(data[k]));
    return out;
}

// The landmark table: {key: {eye1: [u, v], eye2: [u, v], mouth: [u, v]}} in pixels.
val facesLandmarks() {
    val out = val::object();
    for (const zorv::fighter::FaceLandmarks& lm : zorv::fighter::LM) {
        val o = val::object();
        o.set("eye1", val::array(std::vector<double>{lm.eye1.u, lm.eye1.v}));
        o.set("eye2", val::array(std::vector<double>{lm.eye2.u, lm.eye2.v}));
        o.set("mouth", val::array(std::vector<double>{lm.mouth.u, lm.mouth.v}));
        out.set(std::string(lm.key), o);
    }
    return out;
}

// What a cached rig shows of itself: {s, width, height, capRect, capture}, or null.
val faceRigVal(const zorv::fighter::FaceRig* rig) {
    if (!rig) return val::null();
    val o = val::object();
    o.set("s", rig->geometry.s);
    o.set("width", rig->width);
    o.set("height", rig->height);
    o.set("capRect", val::array(std::vector<double>(rig->capRect.begin(), rig->capRect.end())));
    o.set("capture", rig->capture != 0);
    return o;
}

// The rig of a head key through the page's cache (built on first use from the loaded head), or
// null: a head without landmarks, a failed build, or a head not loaded yet (not remembered).
val facesBuild(const std::string& key) {
    const auto& assets = pageAssets();
    return faceRigVal(faceRigs().get(key, assets.has(key) ? &assets.raw(key) : nullptr).get());
}

// Every decided head key with its rig's summary or null.
val facesCache() {
    val out = val::object();
    for (const auto& [key, rig] : faceRigs().entries()) out.set(key, faceRigVal(rig.get()));
    return out;
}

// The face state of a slot's visual and the face record last written, or null when that
// fighter has no face rig.
val facesState(int slot) {
    const zorv::fighter::FighterVisual* v = zorv::fighter::pageFighterVisual(slot);
    if (!v || !v->faceRig()) return val::null();
    const zorv::fighter::FaceState& face = v->face();
    val expressions = val::object();
    expressions.set("effort", face.expressions.effort);
    expressions.set("pain", face.expressions.pain);
    expressions.set("smile", face.expressions.smile);
    expressions.set("ko", face.expressions.ko);
    expressions.set("focus", face.expressions.focus);
    val o = val::object();
    o.set("expressions", expressions);
    o.set("blink", face.blink);
    o.set("blinkPhase", face.blinkPhase);
    o.set("countdown", face.blinkCountdown);
    o.set("double", face.doubleBlink);
    o.set("gaze", val::array(std::vector<double>(face.gaze.begin(), face.gaze.end())));
    o.set("saccade", val::array(std::vector<double>(face.saccade.begin(), face.saccade.end())));
    val record = val::object();
    record.set("eye", floatsVal(face.record.eye.data(), face.record.eye.size()));
    record.set("d", floatsVal(face.record.d.data(), face.record.d.size()));
    record.set("gaze", floatsVal(face.record.gaze.data(), face.record.gaze.size()));
    record.set("capRect", floatsVal(face.record.capRect.data(), face.record.capRect.size()));
    record.set("capture", v->faceRig()->capture != 0);
    o.set("record", record);
    return o;
}

// The world eye points of a slot's drawn fighter: [[x, y, z], [x, y, z]], or null.
val fightersEyePoints(int slot) {
    const auto eyes = zorv::fighter::pageEyePoints(slot);
    if (!eyes) return val::null();
    val out = val::array();
    for (const zorv::Vec3& e : *eyes) out.call<void>("push", val::array(std::vector<double>{e.x, e.y, e.z}));
    return out;
}

bool facesEnabled() { return zorv::fighter::facesEnabled(); }
void facesSetEnabled(bool on) { zorv::fighter::facesEnabled() = on; }
// Drops a head's eye capture as a replaced texture does; the next pose takes it again.
void facesRecapture(const std::string& key) { zorv::fighter::dropFaceCapture(key); }

// One value per player slot: `describe` of the drawn visual, or null for a slot not drawn yet.
template <class Describe>
val perSlot(Describe describe) {
    val out = val::array();
    for (int slot = 0; slot < 2; ++slot) {
        const zorv::fighter::FighterVisual* v = zorv::fighter::pageFighterVisual(slot);
        out.call<void>("push", v ? describe(*v) : val::null());
    }
    return out;
}

// Each drawn fighter's skirt statistics.
val fightersClothStats() {
    return perSlot([](const zorv::fighter::FighterVisual& v) {
        const zorv::fighter::ClothSnapshot s = v.cloth().snapshot();
        val o = val::object();
        o.set("particles", s.particles);
        o.set("triangles", s.triangles);
        o.set("maxDeviation", s.maxDeviation);
        o.set("minY", s.minY);
        o.set("resets", s.resets);
        o.set("quality", s.quality);
        return o;
    });
}

// The two drawn fighters: roster index, palette and whether every part is loaded.
val fightersVisuals() {
    return perSlot([](const zorv::fighter::FighterVisual& v) {
        val o = val::object();
        o.set("id", v.id());
        o.set("palette", v.palette());
        o.set("complete", v.complete());
        const zorv::fighter::FighterPose& rig = v.rig();
        o.set("keyedWeight", rig.keyedWeight);
        o.set("garment", std::string(zorv::fighter::garmentInfo(v.garment()).id));
        o.set("rebuilds", v.rebuilds());
        if (rig.ragdoll) {
            val r = val::object();
            r.set("kind", rig.ragdoll->kind());
            r.set("age", rig.ragdoll->age());
            r.set("asleep", rig.ragdoll->asleep());
            o.set("ragdoll", r);
        } else {
            o.set("ragdoll", val::null());
        }
        if (rig.getupStart) {
            val g = val::object();
            g.set("face", std::string(rig.getupStart->faceUp ? "up" : "down"));
            o.set("getup", g);
        } else {
            o.set("getup", val::null());
        }
        // The props drawn this frame and Thoth's stored staff segment.
        val props = val::array();
        for (const zorv::fighter::DrawnProp& p : v.props()) {
            val e = val::object();
            e.set("name", std::string(p.name));
            e.set("scale", p.scale);
            props.call<void>("push", e);
        }
        o.set("props", props);
        if (const auto& staff = v.props().staff()) {
            val s = val::object();
            s.set("from", val::array(std::vector<double>{staff->from.x, staff->from.y, staff->from.z}));
            s.set("to", val::array(std::vector<double>{staff->to.x, staff->to.y, staff->to.z}));
            s.set("frame", staff->frame);
            o.set("staff", s);
        } else {
            o.set("staff", val::null());
        }
        return o;
    });
}

// ---- window.ZORV_GROUND: the keyed rig with plain arrays and records ----------------------

zorv::Vec3 vecOf(const val& v, const zorv::Vec3& fallback = {}) {
    if (v.isUndefined() || v.isNull() || !v.isArray()) return fallback;
    return {v[0].as<double>(), v[1].as<double>(), v[2].as<double>()};
}

val vecVal(const zorv::Vec3& v) { return val::array(std::vector<double>{v.x, v.y, v.z}); }

zorv::fighter::BodyDesc bodyOf(const val& o) {
    zorv::fighter::BodyDesc b;
    if (o.isUndefined() || o.isNull()) return b;
    auto fields = zorv::fighter::bodyVectors(b);
    for (int k = 0; k < 17; ++k) {
        const char* name = zorv::fighter::kBodyVectorNames[static_cast<std::size_t>(k)];
        if (o.hasOwnProperty(name)) *fields[static_cast<std::size_t>(k)] = vecOf(o[name], *fields[static_cast<std::size_t>(k)]);
    }
    if (o.hasOwnProperty("hy")) b.hy = o["hy"].as<double>();
    if (o.hasOwnProperty("hp")) b.hp = o["hp"].as<double>();
    return b;
}

val bodyVal(const zorv::fighter::BodyDesc& b) {
    val o = val::object();
    auto fields = zorv::fighter::bodyVectors(b);
    for (int k = 0; k < 17; ++k) o.set(zorv::fighter::kBodyVectorNames[static_cast<std::size_t>(k)], vecVal(*fields[static_cast<std::size_t>(k)]));
    o.set("hy", b.hy);
    o.set("hp", b.hp);
    return o;
}

zorv::Move moveOf(const val& m) {
    zorv::Move move;
    auto num = [&](const char* k, double d) { return m.hasOwnProperty(k) ? m[k].as<double>() : d; };
    auto text = [&](const char* k) { return m.hasOwnProperty(k) ? m[k].as<std::string>() : std::string(); };
    move.anim = text("anim");
    move.limb = text("limb");
    move.type = text("type");
    move.key = text("key");
    move.start = num("start", 0);
    move.active = num("active", 0);
    move.recovery = num("recovery", 0);
    if (m.hasOwnProperty("multi") && m["multi"].isArray()) {
        const unsigned n = m["multi"]["length"].as<unsigned>();
        for (unsigned i = 0; i < n && i < 8; ++i) move.multi.push_back(m["multi"][i].as<double>());
    }
    return move;
}

val groundMoves() {
    val out = val::array();
    for (const char* name : zorv::fighter::kKeyedAnims) out.call<void>("push", std::string(name));
    return out;
}

// keys: [[frame, number or [x, y, z]], ...] sorted by frame.
val groundSpline(val keys, double t) {
    const unsigned n = keys["length"].as<unsigned>();
    if (n == 0) return val::null();
    if (keys[0][1].isNumber()) {
        std::vector<zorv::fighter::SplineKey<double>> k;
        for (unsigned i = 0; i < n; ++i) k.push_back({keys[i][0].as<double>(), keys[i][1].as<double>()});
        return val(zorv::fighter::spline(k, t));
    }
    std::vector<zorv::fighter::SplineKey<zorv::Vec3>> k;
    for (unsigned i = 0; i < n; ++i) k.push_back({keys[i][0].as<double>(), vecOf(keys[i][1])});
    return vecVal(zorv::fighter::spline(k, t));
}

val planVal(const zorv::fighter::MovePlan& plan) {
    val o = val::object();
    val keys = val::array();
    for (const auto& k : plan.keys) {
        val pair = val::array();
        pair.call<void>("push", k.frame, bodyVal(k.value));
        keys.call<void>("push", pair);
    }
    o.set("keys", keys);
    val spin = val::array();
    for (const auto& k : plan.spin) spin.call<void>("push", val::array(std::vector<double>{k.frame, k.value}));
    o.set("spin", spin);
    o.set("linearSpin", plan.linearSpin ? val::array(std::vector<double>{plan.spinFrom, plan.spinTo, plan.spinTotal}) : val::null());
    o.set("pivot", vecVal(plan.pivot));
    o.set("blendIn", plan.blendIn);
    o.set("blendOut", val::array(std::vector<double>{plan.blendOutFrom, plan.blendOutTo}));
    o.set("upperBody", plan.upperBody);
    return o;
}

val groundPlan(val move, double lead) {
    const auto plan = zorv::fighter::planMove(moveOf(move), lead);
    return plan ? planVal(*plan) : val::null();
}

val groundWindmillHits(double active, double lead) {
    return val::array(zorv::fighter::windmillHits(active, lead));
}

val groundBuild(val body, double yaw, val pivot, val look) {
    const zorv::fighter::BuiltBody b =
        zorv::fighter::build(bodyOf(body), yaw, vecOf(pivot), vecOf(look, {-std::sin(yaw), 0, std::cos(yaw)}));
    val segs = val::array(), twists = val::array(), guides = val::array();
    for (int k = 0; k < zorv::fighter::kSegmentCount; ++k) {
        val pair = val::array();
        pair.call<void>("push", vecVal(b.targets.seg[k].start), vecVal(b.targets.seg[k].end));
        segs.call<void>("push", pair);
        twists.call<void>("push", b.targets.twist[k]);
        guides.call<void>("push", b.targets.guide[k] ? vecVal(*b.targets.guide[k]) : val::null());
    }
    val o = val::object();
    o.set("segments", segs);
    o.set("twists", twists);
    o.set("guides", guides);
    return o;
}

// plan: a plan from groundPlan (or any {keys: [[frame, body], ...]}), or the keys alone.
val groundTrack(val plan, double t) {
    const val keys = plan.isArray() ? plan : plan["keys"];
    std::vector<zorv::fighter::SplineKey<zorv::fighter::BodyDesc>> k;
    const unsigned n = keys["length"].as<unsigned>();
    for (unsigned i = 0; i < n; ++i) k.push_back({keys[i][0].as<double>(), bodyOf(keys[i][1])});
    return bodyVal(zorv::fighter::track(k, t));
}

template <class T>
val memoryView(const T* data, std::size_t count) {
    return val(emscripten::typed_memory_view(count, data));
}

// A drawn fighter's skinning palette ("bones", "dqr" or "dqd") as a view of the engine's memory
// (no copy: valid until the module's memory grows), or null.
val fightersPalette(int slot, const std::string& name) {
    const zorv::fighter::FighterVisual* v = zorv::fighter::pageFighterVisual(slot);
    if (!v) return val::null();
    if (name == "bones") return memoryView(v->bones().data(), v->bones().size());
    if (name == "dqr") return memoryView(v->dqr().data(), v->dqr().size());
    if (name == "dqd") return memoryView(v->dqd().data(), v->dqd().size());
    return val::null();
}

// A loaded mesh record's arrays ("v", "i"; for the body also "vBare", "bareI") as views of the
// engine's memory, or null.
val assetsRawArray(const std::string& key, const std::string& field) {
    if (!pageAssets().has(key)) return val::null();
    const zorv::MeshData& m = pageAssets().raw(key);
    if (field == "v") return memoryView(m.v.data(), m.v.size());
    if (field == "i") return memoryView(m.i.data(), m.i.size());
    if (key == zorv::fighter::kBodyKey) {
        const zorv::fighter::PreparedBody& body = pageAssets().body();
        if (field == "vBare") return memoryView(body.vBare.data(), body.vBare.size());
        if (field == "bareI") return memoryView(body.bareI.data(), body.bareI.size());
    }
    return val::null();
}

// The texture of a key as the renderer's handle, or null.
val assetsTextureHandle(const std::string& key) {
    const auto it = gpu().textures.find(key);
    return it == gpu().textures.end() ? val::null() : val(static_cast<unsigned>(it->second));
}

// The gear dimensions shared by the body preparation, hands and cuffs.
val fightersGear() {
    const auto& g = zorv::fighter::GEAR_CONFIG;
    val o = val::object();
    o.set("forearmBulk", g.forearmBulk);
    o.set("forearmCut", g.forearmCut);
    o.set("handScale", g.handScale);
    o.set("bracerLength", g.bracerLength);
    o.set("bracerWristInset", g.bracerWristInset);
    return o;
}

// The garment table: ids, button names and labels in order, and the default id per roster index.
val garmentsTable() {
    val list = val::array(), names = val::array(), labels = val::array(), defaults = val::array();
    for (const auto& g : zorv::fighter::GARMENTS) {
        list.call<void>("push", std::string(g.id));
        names.call<void>("push", std::string(g.name));
        labels.call<void>("push", std::string(g.label));
    }
    for (const auto g : zorv::fighter::DEFAULT_GARMENTS)
        defaults.call<void>("push", std::string(zorv::fighter::garmentInfo(g).id));
    val o = val::object();
    o.set("list", list);
    o.set("names", names);
    o.set("labels", labels);
    o.set("defaults", defaults);
    return o;
}

// The selection's garment choice for a slot ("" for none) and the fighter it was made for;
// returns the id that fighter wears.
std::string garmentsSetSlot(int slot, const std::string& chosen, int rosterIndex) {
    zorv::fighter::setPageGarmentChoice(slot, chosen, rosterIndex);
    return zorv::fighter::garmentInfo(zorv::fighter::pageGarment(slot, rosterIndex)).id;
}

// The world-space segments last drawn for a slot: 17 [start, end] pairs, or null.
val fightersJoints(int slot) {
    const zorv::fighter::FighterVisual* v = zorv::fighter::pageFighterVisual(slot);
    if (!v || !v->rig().hasJoints) return val::null();
    val out = val::array();
    for (const auto& s : v->rig().joints.seg) {
        const zorv::Vec3 a = zorv::M::point(v->rig().root, s.start), b = zorv::M::point(v->rig().root, s.end);
        val pair = val::array();
        pair.call<void>("push", val::array(std::vector<double>{a.x, a.y, a.z}), val::array(std::vector<double>{b.x, b.y, b.z}));
        out.call<void>("push", pair);
    }
    return out;
}

// Milliseconds per drawn frame of posing two walking fighters and simulating both skirts at
// `quality`, averaged over `frames` frames after a warm-up (benchmark; no GL involved).
double fightersBenchFrame(int quality, int frames) {
    zorv::fighter::ClothWalk walk;
    double start = 0;
    for (int n = 0; n < frames + 60; ++n) {
        if (n == 60) start = emscripten_get_now();
        walk.frame(quality);
    }
    return (emscripten_get_now() - start) / std::max(1, frames);
}

// Milliseconds per drawn frame of one pose workload (bench/pose_cases.h) after a warm-up.
double fightersPoseBench(const std::string& name, double hz, int frames) {
    zorv::fighter::bench::PoseCase c(name, hz > 0 ? hz : 60);
    for (int n = 0; n < 60; ++n) c.frame();
    const double start = emscripten_get_now();
    for (int n = 0; n < frames; ++n) c.frame();
    return (emscripten_get_now() - start) / std::max(1, frames);
}

// Milliseconds per drawn frame of both fighters' face update (bench/face_cases.h) after a warm-up.
double facesBench(int frames) {
    zorv::fighter::bench::FaceCase c;
    float sink = 0;
    for (int n = 0; n < 60; ++n) sink += c.frame();
    const double start = emscripten_get_now();
    for (int n = 0; n < frames; ++n) sink += c.frame();
    const double elapsed = emscripten_get_now() - start;
    return std::isfinite(sink) ? elapsed / std::max(1, frames) : -1;
}

// Milliseconds of one weight build of a loaded head (the page's cache is left alone), or -1
// when the head is not loaded or has no rig.
double facesBuildBench(const std::string& key, int runs) {
    if (!pageAssets().has(key)) return -1;
    const zorv::MeshData& head = pageAssets().raw(key);
    const double start = emscripten_get_now();
    for (int n = 0; n < runs; ++n) {
        if (!zorv::fighter::buildFaceRig(key, head)) return -1;
    }
    return (emscripten_get_now() - start) / std::max(1, runs);
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_fighter) {
    emscripten::function("fightersBenchFrame", &fightersBenchFrame);
    emscripten::function("fightersClothWalk", &zorv::fighter::clothWalkFingerprint);
    emscripten::function("fightersDraw", &fightersDraw);
    emscripten::function("facesLandmarks", &facesLandmarks);
    emscripten::function("facesBuild", &facesBuild);
    emscripten::function("facesCache", &facesCache);
    emscripten::function("facesState", &facesState);
    emscripten::function("facesEnabled", &facesEnabled);
    emscripten::function("facesSetEnabled", &facesSetEnabled);
    emscripten::function("facesRecapture", &facesRecapture);
    emscripten::function("fightersEyePoints", &fightersEyePoints);
    emscripten::function("facesBench", &facesBench);
    emscripten::function("facesBuildBench", &facesBuildBench);
    emscripten::function("fightersJoints", &fightersJoints);
    emscripten::function("fightersClothStats", &fightersClothStats);
    emscripten::function("fightersVisuals", &fightersVisuals);
    emscripten::function("groundMoves", &groundMoves);
    emscripten::function("groundSpline", &groundSpline);
    emscripten::function("groundPlan", &groundPlan);
    emscripten::function("groundWindmillHits", &groundWindmillHits);
    emscripten::function("groundBuild", &groundBuild);
    emscripten::function("groundTrack", &groundTrack);
    emscripten::function("fightersPoseBench", &fightersPoseBench);
    emscripten::function("fightersPalette", &fightersPalette);
    emscripten::function("assetsRawArray", &assetsRawArray);
    emscripten::function("assetsTextureHandle", &assetsTextureHandle);
    emscripten::function("fightersGear", &fightersGear);
    emscripten::function("garmentsTable", &garmentsTable);
    emscripten::function("garmentsSetSlot", &garmentsSetSlot);
    emscripten::function("assetsAddMesh", &assetsAddMesh);
    emscripten::function("assetsRequestView", &assetsRequestView);
    emscripten::function("assetsCollectView", &assetsCollectView);
    emscripten::function("assetsAddTexture", &assetsAddTexture);
    emscripten::function("assetsAddTextureImage", &assetsAddTextureImage);
    emscripten::function("assetsMakeHandTexture", &assetsMakeHandTexture);
    emscripten::function("assetsInfo", &assetsInfo);
    emscripten::function("assetsMeshData", &assetsMeshData);
    emscripten::function("assetsRenderView", &assetsRenderView);
}
