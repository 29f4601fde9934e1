// Page bindings of the character assets: decoded meshes go into the engine's asset library and
// onto the GPU through the page renderer; textures arrive as RGBA rows decoded by the browser.
#include <GLES3/gl3.h>
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fighter/asset_library.h"
#include "fighter/pose.h"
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

// Renders one loaded asset alone, unskinned (the rest pose), with its texture into an offscreen
// target and returns the RGBA rows top first; `tint` colours skin-kind assets. Used for
// portraits of the assets and the content tests.
val assetsRenderView(const std::string& key, val eye, val at, double fov, int width, int height, val tint) {
    Renderer* r = zorv::render::pageRenderer();
    const auto mesh = gpu().meshes.find(key);
    if (!r || mesh == gpu().meshes.end() || width <= 0 || height <= 0) return val::null();
    GLuint fb = 0, colour = 0, depth = 0;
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
    val out = val::null();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        const zorv::Vec3 e{eye[0].as<double>(), eye[1].as<double>(), eye[2].as<double>()};
        const zorv::Vec3 a{at[0].as<double>(), at[1].as<double>(), at[2].as<double>()};
        const zorv::Mat4 savedVp = r->vp;
        const zorv::Vec3 savedEye = r->eye, savedAt = r->at;
        const bool savedShadows = r->shadows;
        r->eye = e, r->at = a, r->shadows = false;
        r->vp = zorv::M::mul(zorv::M::perspective(fov, double(width) / height, 0.1, 10), zorv::M::look(e, a));
        zorv::render::DrawObject object;
        object.mesh = mesh->second;
        const auto texture = gpu().textures.find(key);
        if (texture != gpu().textures.end()) object.texture = texture->second;
        object.kind = key == zorv::fighter::kBodyKey ? 3 : (key == zorv::fighter::kStatueKey ? 1 : 0);
        if (!tint.isNull() && !tint.isUndefined()) object.color = {tint[0].as<double>(), tint[1].as<double>(), tint[2].as<double>()};
        object.cast = false;
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const zorv::render::DrawObject* list[] = {&object};
        r->draw(list, r->program, false);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::vector<std::uint8_t> flipped(px.size());
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y) std::copy_n(&px[(height - 1 - y) * row], row, &flipped[y * row]);
        out = val::global("Uint8Array").new_(val(emscripten::typed_memory_view(flipped.size(), flipped.data())));
        r->vp = savedVp, r->eye = savedEye, r->at = savedAt, r->shadows = savedShadows;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &colour);
    glDeleteFramebuffers(1, &fb);
    glViewport(0, 0, r->width(), r->height());
    return out;
}

// Poses and draws both fighters of the displayed game (once per drawn frame, before render).
void fightersDraw(bool menuFighters) { zorv::fighter::drawPageFighters(menuFighters); }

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
        return o;
    });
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
    std::array<zorv::Fighter, 2> f;
    std::array<zorv::fighter::FighterPose, 2> rig;
    std::array<zorv::fighter::TunicCloth, 2> cloth;
    for (int k = 0; k < 2; ++k) {
        const double facing = k == 0 ? 1 : -1;
        f[k].character = k == 0 ? 3 : 7;
        f[k].x = -1.2 * facing;
        f[k].yaw = facing * 1.5707963267948966;
        f[k].facing = facing;
        f[k].state = "walk";
    }
    double time = 0, start = 0;
    for (int n = 0; n < frames + 60; ++n) {
        if (n == 60) start = emscripten_get_now();
        time += 1.0 / 60;
        for (int k = 0; k < 2; ++k) {
            f[k].vx = (std::sin(time) > 0 ? 1.6 : -1.2) * f[k].facing;
            f[k].x += f[k].vx / 60;
            rig[k].pose({&f[k], time + 0.31 * k, false, &f[1 - k], false});
            zorv::fighter::ClothInput in;
            in.bones = &rig[k].bones;
            in.root = rig[k].root;
            in.joints = &rig[k].joints;
            in.calmFight = true;
            in.quality = quality;
            cloth[k].update(in, 1.0 / 60);
        }
    }
    return (emscripten_get_now() - start) / std::max(1, frames);
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_fighter) {
    emscripten::function("fightersBenchFrame", &fightersBenchFrame);
    emscripten::function("fightersDraw", &fightersDraw);
    emscripten::function("fightersJoints", &fightersJoints);
    emscripten::function("fightersClothStats", &fightersClothStats);
    emscripten::function("fightersVisuals", &fightersVisuals);
    emscripten::function("fightersPalette", &fightersPalette);
    emscripten::function("assetsRawArray", &assetsRawArray);
    emscripten::function("assetsTextureHandle", &assetsTextureHandle);
    emscripten::function("fightersGear", &fightersGear);
    emscripten::function("assetsAddMesh", &assetsAddMesh);
    emscripten::function("assetsAddTexture", &assetsAddTexture);
    emscripten::function("assetsMakeHandTexture", &assetsMakeHandTexture);
    emscripten::function("assetsInfo", &assetsInfo);
    emscripten::function("assetsMeshData", &assetsMeshData);
    emscripten::function("assetsRenderView", &assetsRenderView);
}
