/*
 * Wraps a WebGL2 context for forward rendering with shadow mapping. The constructor creates the
 * context, a 1x1 white texture and the shadow framebuffer, then starts the lit and depth programs
 * compiling; programsReady or the first draw finishes them. Textures and meshes become GL names
 * held by DrawObject records in `objects`, `arenaCache` and `dynamic`. Each frame, render() uses
 * the post pipeline when it is enabled and handles the frame, and otherwise runs renderDirect().
 * That path builds the frame list, draws depth from the light into the shadow map, then draws the
 * lit scene onto the canvas.
 */
#include "render/renderer.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "render/shaders.h"

namespace zorv::render {

namespace {

// These helpers skip a negative location, so the same per-object calls work with both the lit and
// the depth program whatever uniforms each has.
void uniform3(int loc, const Vec3& v) {
    if (loc >= 0) glUniform3f(loc, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

void uniform1i(int loc, int v) {
    if (loc >= 0) glUniform1i(loc, v);
}

// Values are kept as doubles on the CPU side and narrowed to float only here, as GLSL float
// uniforms take them.
void uniform1f(int loc, double v) {
    if (loc >= 0) glUniform1f(loc, static_cast<float>(v));
}

// Sent as stored (no transpose), so the layout that `m.data()` exposes must already be what GLSL
// expects.
void uniformMatrix(int loc, const Mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.data());
}

// An int uniform that is only re-sent when its value changes within one draw call.
struct CachedInt {
    // Each draw() call creates a fresh instance, so nothing is cached across calls or programs.
    // `value` starts at -1, which means the first set() with any other value is sent: set(3)
    // sends, a second set(3) is skipped, and set(0) sends again.
    int loc;
    int value = -1;
    void set(int v) {
        if (v == value || loc < 0) return;
        glUniform1i(loc, v);
        value = v;
    }
};

}  // namespace

// `warn` is given a stderr default before anything can fail, so later code can always call it. The
// context must exist before any GL call below, and a failure throws before any GL name is made.
Renderer::Renderer(const std::string& canvasSelector, const Display& initialDisplay)
    : canvas(canvasSelector), display(initialDisplay) {
    warn = [](std::string_view text, std::string_view detail) {
        std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(text.size()), text.data(), static_cast<int>(detail.size()),
                     detail.data());
    };
    if (!gl.create(canvasSelector)) throw std::runtime_error(kNoWebGL2);
    // Whether the extension is on decides whether programCompleted may poll the driver without
    // blocking.
    parallelCompile_ = gl.enableExtension("KHR_parallel_shader_compile");
    // The white texture stands in for untextured objects and for the shadow map during the shadow
    // pass.
    white = texture({255, 255, 255, 255});
    setupShadow();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // every surface is two-sided as far as rasterisation goes
    // `size_` starts from the canvas's actual size, so resize() only calls setCanvasSize when
    // `display` and `quality` want something different.
    size_ = gl.canvasSize();
    resize();
    // Started last and asked for at first use, so that compilation overlaps the page's next
    // steps (in the background where the browser compiles in parallel).
    pendingLit_ = startProgram(VERT, FRAG);
    pendingDepth_ = startProgram(VERT, DEPTH);
    // With this flag set, finishPrograms and programsReady do their work exactly once.
    programsPending_ = true;
}

// `post` is destroyed first, while the renderer's programs, textures and framebuffer still exist.
// Pending programs that were never finished still own their shader objects, so those are deleted
// here as well.
Renderer::~Renderer() {
    post.reset();
    for (PendingProgram* p : {&pendingLit_, &pendingDepth_}) {
        if (!p->program) continue;
        glDeleteShader(p->vs);
        glDeleteShader(p->fs);
        glDeleteProgram(p->program);
    }
    clearObjects();
    // If the programs were never finished these names are 0, and GL ignores a delete of 0.
    glDeleteProgram(program.program);
    glDeleteProgram(depthProgram.program);
    glDeleteFramebuffers(1, &shadowFB);
    const GLuint textures[2] = {white, shadow};
    glDeleteTextures(2, textures);
    // Kept textures are freed only here, because clearObjects deliberately leaves them alone.
    for (const TextureHandle t : keptTextures) glDeleteTextures(1, &t);
}

// The light views the origin from (-7, 13, 9) through an orthographic box 18 wide (-9..9), 14 high
// (-6..8) and 0.1 to 30 deep; only geometry inside it casts or receives shadows.
Mat4 Renderer::defaultLightVP() {
    return M::mul(M::ortho(-9, 9, -6, 8, 0.1, 30), M::look({-7, 13, 9}, {0, 0, 0}));
}

// Polls both programs without waiting, and returns false while either is still compiling. When
// both are complete it links them through finishPrograms, which may throw the shader error.
bool Renderer::programsReady() {
    if (!programsPending_) return true;
    if (!programCompleted(pendingLit_, parallelCompile_) || !programCompleted(pendingDepth_, parallelCompile_))
        return false;
    finishPrograms();
    return true;
}

// The pending flag is cleared before linking, so an error is thrown once and later draws do not
// retry it. On failure, every pending program that still holds a name is deleted and reset. The
// lit program is also deleted if it had already linked before the depth program failed. The
// exception is then rethrown.
void Renderer::finishPrograms() {
    if (!programsPending_) return;
    programsPending_ = false;
    try {
        program = programRecord(finishProgram(pendingLit_, "Shader compile: ", "Shader link: "));
        depthProgram = programRecord(finishProgram(pendingDepth_, "Shader compile: ", "Shader link: "));
    } catch (...) {
        // Neither program is usable: free what is left so a later call cannot draw with it.
        for (PendingProgram* p : {&pendingLit_, &pendingDepth_}) {
            if (p->program) {
                glDeleteShader(p->vs);
                glDeleteShader(p->fs);
                glDeleteProgram(p->program);
                *p = {};
            }
        }
        if (program.program) glDeleteProgram(program.program);
        program = {};
        programsPending_ = false;
        throw;
    }
}

// A static pass-through to the free function, so callers holding a Renderer can build extra
// programs the same way.
ProgramRecord Renderer::programFor(std::string_view vertexSource, std::string_view fragmentSource) {
    return render::programFor(vertexSource, fragmentSource);
}

// Creates a 2048x2048 24-bit depth texture with nearest filtering, because the fragment shader
// filters the map itself with 12 taps, and edge clamping. Since there is no colour attachment,
// draw and read buffers are NONE. `shadowReady` records whether the framebuffer is complete, and
// shadowsActive() requires it, so an incomplete framebuffer turns shadows off rather than being
// drawn into.
void Renderer::setupShadow() {
    glGenTextures(1, &shadow);
    glBindTexture(GL_TEXTURE_2D, shadow);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &shadowFB);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFB);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowReady = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The pixel upload is wrapped as the level-0 callback so that it shares the common set-up below.
TextureHandle Renderer::texture(const std::uint8_t* rgba, int width, int height) {
    return texture([&] { glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba); });
}

// Texture unit 0 is made active and the texture is bound there, so `uploadLevel0` must target
// GL_TEXTURE_2D on the current binding. An unpack alignment of 1 reads rows tightly packed at any
// width. Mipmaps are generated from level 0 after the upload, so the trilinear minification filter
// has levels to use. The texture is unbound on return, with unit 0 left active.
TextureHandle Renderer::texture(const std::function<void()>& uploadLevel0) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadLevel0();
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

TextureHandle Renderer::texture(const std::array<std::uint8_t, 4>& raw) { return texture(raw.data(), 1, 1); }

// The vertex and index data are uploaded once as static buffers. The VAO records the attribute
// layout, and the element buffer binding is part of that VAO state, which is why the index buffer
// is not unbound. `first` stays 0, so the whole index range is drawn.
GpuMesh Renderer::mesh(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vb);
    glBindBuffer(GL_ARRAY_BUFFER, m.vb);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.v.size() * sizeof(float)), data.v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ib);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ib);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.i.size() * sizeof(std::uint32_t)), data.i.data(),
                 GL_STATIC_DRAW);
    // The attributes are interleaved: position 3 floats at byte 0, normal 3 at 12, UV 2 at 24,
    // joints 4 at 32 and weights 4 at 48. These match shader locations 0 to 4. The last one ends
    // at byte 64, so kVertexFloats must cover at least 16 floats.
    constexpr GLsizei stride = kVertexFloats * sizeof(float);
    const struct {
        GLint size;
        std::uintptr_t offset;
    } attributes[5] = {{3, 0}, {3, 12}, {2, 24}, {4, 32}, {4, 48}};
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, attributes[a].size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(attributes[a].offset));
    }
    // The VAO is unbound before the array buffer, so unbinding the array buffer cannot alter the
    // attribute pointers the VAO has already captured.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m.count = static_cast<std::int32_t>(data.i.size());
    return m;
}

// Re-specifies the buffer's whole store under the same name, so the VAO's attribute pointers and
// the index buffer need no changes. The existing indices must still point inside the new data.
void Renderer::updateVertices(const GpuMesh& m, std::span<const float> vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, m.vb);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Names are collected into sets before deleting. If two objects share one VAO, for example, it is
// deleted once. Objects marked shared, a zero name, the white texture and kept textures are never
// deleted.
void Renderer::freeLists(std::span<ObjectList* const> lists) {
    // Distinct names only: several objects may carry one mesh or texture.
    std::set<GLuint> arrays, buffers, textures;
    for (const ObjectList* list : lists) {
        for (const DrawObject& o : *list) {
            if (o.shared) continue;
            if (o.mesh.vao) arrays.insert(o.mesh.vao);
            if (o.mesh.vb) buffers.insert(o.mesh.vb);
            if (o.mesh.ib) buffers.insert(o.mesh.ib);
            if (o.texture && o.texture != white && !keptTextures.count(o.texture)) textures.insert(o.texture);
        }
    }
    for (GLuint a : arrays) glDeleteVertexArrays(1, &a);
    for (GLuint b : buffers) glDeleteBuffers(1, &b);
    for (GLuint t : textures) glDeleteTextures(1, &t);
}

// All lists go through one freeLists call, so a name used in both an arena and `objects` is
// deleted only once. `dynamic` is left untouched.
void Renderer::clearObjects() {
    std::vector<ObjectList*> lists;
    for (auto& entry : arenaCache) lists.push_back(&entry.second);
    lists.push_back(&objects);
    freeLists(lists);
    arenaCache.clear();
    objects.clear();
}

// Uploads the mesh at once, so the GL context must be usable. Because `objects` is a deque, the
// returned reference, and references to earlier objects, stay valid as more are added.
DrawObject& Renderer::object(const MeshData& data, const Vec3& color, int kind) {
    DrawObject& o = objects.emplace_back();
    o.mesh = mesh(data);
    o.color = color;
    o.kind = kind;
    return o;
}

DrawObject& Renderer::object(const Builder& builder, const Vec3& color, int kind) {
    return object(builder.data(), color, kind);
}

// drawingBufferSize derives the target from `display` and `quality`. Nothing is done when the size
// is unchanged.
void Renderer::resize() {
    const PixelSize want = drawingBufferSize(display, quality);
    if (want == size_) return;
    gl.setCanvasSize(want);
    size_ = want;
}

// finishPrograms runs first, so the first draw may wait on the driver or throw. Texture units are
// fixed: 0 holds object textures, 1 the shadow map, 2 face weights and 3 the eye capture.
void Renderer::draw(std::span<const DrawObject* const> list, const ProgramRecord& p, bool shadowPass) {
    finishPrograms();
    glUseProgram(p.program);
    // Lighting uniforms are sent only to a program that has them; the depth program's fragment
    // shader does not.
    if (p.has(Uniform::LightDir)) {
        const Lighting& light = lighting ? *lighting : LIGHT_DEFAULT;
        uniform3(p[Uniform::LightDir], light.dir);
        uniform3(p[Uniform::KeyCol], light.key);
        uniform3(p[Uniform::AmbLo], light.ambLo);
        uniform3(p[Uniform::AmbHi], light.ambHi);
        uniform3(p[Uniform::FillCol], light.fill);
        uniform3(p[Uniform::FireCol], light.fireCol);
        if (p.has(Uniform::Fire)) glUniform4fv(p[Uniform::Fire], 1, light.fire.data());
    }
    uniform1f(p[Uniform::Time], time);
    // In the shadow pass the light's matrix replaces the camera's, so the depth buffer is
    // rasterised from the light.
    uniformMatrix(p[Uniform::VP], shadowPass ? lightVP : vp);
    uniformMatrix(p[Uniform::LightVP], lightVP);
    uniform3(p[Uniform::Camera], eye);
    uniform3(p[Uniform::Fog], fog);
    uniform1i(p[Uniform::ShadowOn], shadowsActive() ? 1 : 0);
    // The map being written must not be sampled: the shadow pass gets white on unit 1.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowPass ? white : shadow);
    glActiveTexture(GL_TEXTURE0);

    CachedInt kind{p[Uniform::Kind]}, skin{p[Uniform::Skin]}, cloth{p[Uniform::Cloth]}, face{p[Uniform::Face]},
        useTexture{p[Uniform::UseTexture]};
    // These start in an unknown state (`~0u` and -1), so the first object always binds its texture
    // and sets its blend state.
    const BonePalette* lastBones = nullptr;
    TextureHandle boundTexture = ~0u;
    int blending = -1;  // unknown, off, on
    int additive = -1;

    for (const DrawObject* o : list) {
        if (!o->visible) continue;
        // Only opaque casters write into the shadow map, so a translucent object casts no shadow.
        if (shadowPass && (!o->cast || o->alpha < 1)) continue;
        uniformMatrix(p[Uniform::Model], o->model);
        cloth.set(o->legCollision && o->kind == kCloth ? 1 : 0);
        // Six points of three floats each, matching `uLegs[6]`.
        if (o->legCollision && p.has(Uniform::Legs)) glUniform3fv(p[Uniform::Legs], 6, o->legCollision->data());
        kind.set(o->kind);
        // Dual-quaternion skinning needs the linear palette as well, since uploads are keyed on
        // the `bones` pointer. A skin value of 2 selects dual quaternions, 1 linear blending and 0
        // none.
        const bool dualQuat = o->bones && o->dqr && o->dqd;
        skin.set(dualQuat ? 2 : (o->bones ? 1 : 0));
        // Only consecutive objects share an upload: parts A, A, B, A produce three uploads. The
        // dual-quaternion arrays are sent under the same pointer check.
        if (o->bones && o->bones.get() != lastBones) {
            // Parts of one fighter share one palette: upload it once per run of them.
            if (p.has(Uniform::Bones)) glUniformMatrix4fv(p[Uniform::Bones], kBones, GL_FALSE, o->bones->data());
            if (dualQuat) {
                if (p.has(Uniform::DQReal)) glUniform4fv(p[Uniform::DQReal], kBones, o->dqr->data());
                if (p.has(Uniform::DQDual)) glUniform4fv(p[Uniform::DQDual], kBones, o->dqd->data());
            }
            lastBones = o->bones.get();
            ++stats_.paletteUploads;
        }

        if (!shadowPass) {
            uniform3(p[Uniform::Color], o->color);
            uniform1f(p[Uniform::Emissive], o->emissive);
            uniform1f(p[Uniform::Alpha], o->alpha);
            uniform1f(p[Uniform::Flash], o->flash);
            useTexture.set(o->texture ? 1 : 0);
            const TextureHandle tex = o->texture ? o->texture : white;
            if (tex != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, tex);
                boundTexture = tex;
            }
            // A translucent object still depth-tests against what is already drawn but writes no
            // depth. Colour is scaled by source alpha and either added (ONE) or blended
            // (ONE_MINUS_SRC_ALPHA), while the alpha channel always uses ONE and
            // ONE_MINUS_SRC_ALPHA. GL state changes only when blending or additivity actually
            // switches.
            const bool blend = o->alpha < 1;
            if (blend) {
                if (blending != 1) {
                    glEnable(GL_BLEND);
                    glDepthMask(GL_FALSE);
                    blending = 1;
                }
                if (additive != static_cast<int>(o->additive)) {
                    glBlendFuncSeparate(GL_SRC_ALPHA, o->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
                    additive = o->additive;
                }
            } else if (blending != 0) {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
                blending = 0;
            }
        }

        // The face rig also runs in the shadow pass, so shadows follow the deformed face. Without
        // a capture, a zero rectangle is sent, and the fragment shader's size test then skips the
        // overlay. Unit 0 is made active again, so the next object's texture bind lands on unit 0.
        face.set(o->face ? 1 : 0);
        if (o->face) {
            const FaceRecord& f = *o->face;
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, f.tex);
            if (p.has(Uniform::FaceEye)) glUniform4fv(p[Uniform::FaceEye], 2, f.eye.data());
            if (p.has(Uniform::FaceD)) glUniform3fv(p[Uniform::FaceD], 7, f.d.data());
            if (p.has(Uniform::Gaze)) glUniform2fv(p[Uniform::Gaze], 1, f.gaze.data());
            static constexpr std::array<float, 4> kNoRect{};
            if (f.cap) {
                glActiveTexture(GL_TEXTURE3);
                glBindTexture(GL_TEXTURE_2D, f.cap);
            }
            if (p.has(Uniform::EyeCapRect)) glUniform4fv(p[Uniform::EyeCapRect], 1, f.cap ? f.capRect.data() : kNoRect.data());
            glActiveTexture(GL_TEXTURE0);
        }

        // `first` is counted in indices, so the byte offset is first times 4: first = 600 starts
        // at byte 2400.
        glBindVertexArray(o->mesh.vao);
        glDrawElements(GL_TRIANGLES, o->mesh.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(o->mesh.first) * sizeof(std::uint32_t)));
        ++stats_.objects;
        stats_.triangles += o->mesh.count / 3;
    }
    // Resetting to an unbound VAO, depth writes on and blending off gives the next clear or pass a
    // known state.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Holds pointers into `objects` and `dynamic`. Pointers into `dynamic` stay valid only while that
// vector is not resized or reallocated.
void Renderer::collectFrameList() {
    frameList_.clear();
    if (!menuScene)
        for (const DrawObject& o : objects) frameList_.push_back(&o);
    for (const DrawObject& o : dynamic) frameList_.push_back(&o);
}

// Depth writes must be on for glClear to clear the depth buffer. The polygon offset pushes the
// stored depths back, which together with the shader's bias keeps surfaces from shadowing
// themselves. The shadow framebuffer is left bound, and renderDirect rebinds the default
// framebuffer.
void Renderer::shadowPass() {
    if (!shadowsActive()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFB);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    draw(frameList_, depthProgram, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// `stats_` is reset once per frame, so it sums the shadow pass and the lit pass. The post pipeline
// is built on the first frame with non-zero `quality` while `postEnabled` is set. If its render()
// returns false, the direct path draws the frame instead.
void Renderer::render() {
    stats_ = {};
    if (quality != 0 && postEnabled) {
        if (!post) initPost();
        if (post->render()) return;
    }
    renderDirect();
}

void Renderer::initPost() { post = std::make_unique<PostPipeline>(*this); }

void Renderer::renderDirect() {
    resize();
    // Recomputed every frame with the current aspect ratio of width over height, a near plane of
    // 0.1 and a far plane of 185.
    vp = M::mul(M::perspective(0.58, static_cast<double>(size_.width) / size_.height, 0.1, 185), M::look(eye, at));
    // The list is collected once and shared by the shadow and lit passes, so both see the same
    // objects.
    collectFrameList();
    glEnable(GL_DEPTH_TEST);
    shadowPass();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.width, size_.height);
    // Transparent: the page's own background stands in for the sky wherever nothing is drawn.
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw(frameList_, program, false);
}

// steady_clock has an unspecified epoch, so only differences between two readings carry meaning.
double Renderer::pageClock() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace zorv::render
