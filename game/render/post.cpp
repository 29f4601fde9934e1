/*
 * Runs the post-processed frame. The renderer's scene is drawn into a multisampled target and
 * resolved into a texture, then reduced to a quarter-size bright pass. That is blurred in two
 * horizontal-then-vertical rounds and composited onto the default framebuffer, with a procedural
 * sky behind pixels nothing covered. sizePost rebuilds the targets whenever the scaled internal
 * size changes, and the scale comes from DynamicResolution fed with measured frame times. Any
 * exception or incomplete framebuffer goes through fail, which warns once, frees the targets and
 * leaves ok false, so every later render returns false and the caller draws directly. Uniforms are
 * addressed by enum indices that must follow the order of the name lists given to postProgram.
 */
#include "render/post.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include "render/program.h"
#include "render/renderer.h"

namespace zorv::render {

namespace {

// One triangle over the whole target, from the vertex index alone: uv corners (0,0), (2,0),
// (0,2), clip position 2 uv - 1.
const char* const FULLSCREEN = R"GLSL(#version 300 es
out vec2 vUV;
void main() {
  vec2 uv = vec2(float((gl_VertexID & 1) * 2), float(gl_VertexID & 2));
  vUV = uv;
  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// Soft-knee bright pass over a 4-sample average, clamped so that single hot pixels cannot
// flood the bloom.
const char* const BRIGHT = R"GLSL(#version 300 es
precision highp float;
in vec2 vUV;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform float uThreshold;
out vec4 fragColor;
void main() {
  vec3 c = 0.25 * (texture(uScene, vUV + uTexel * vec2(-1.0, -1.0)).rgb
                 + texture(uScene, vUV + uTexel * vec2(1.0, -1.0)).rgb
                 + texture(uScene, vUV + uTexel * vec2(-1.0, 1.0)).rgb
                 + texture(uScene, vUV + uTexel * vec2(1.0, 1.0)).rgb);
  float l = max(c.r, max(c.g, c.b));
  const float K = 0.35;
  float soft = clamp(l - uThreshold + K, 0.0, 2.0 * K);
  soft = soft * soft / (4.0 * K + 0.0001);
  float factor = max(soft, l - uThreshold) / max(l, 0.0001);
  fragColor = vec4(min(c * factor, vec3(6.0)), 1.0);
}
)GLSL";

// A 9-tap Gaussian in five linearly filtered taps along uStep.
const char* const BLUR = R"GLSL(#version 300 es
precision highp float;
in vec2 vUV;
uniform sampler2D uSource;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
  vec3 c = texture(uSource, vUV).rgb * 0.2270270;
  c += (texture(uSource, vUV + uStep * 1.3846154).rgb + texture(uSource, vUV - uStep * 1.3846154).rgb) * 0.3162162;
  c += (texture(uSource, vUV + uStep * 3.2307692).rgb + texture(uSource, vUV - uStep * 3.2307692).rgb) * 0.0702703;
  fragColor = vec4(c, 1.0);
}
)GLSL";

// Un-premultiplies the scene by coverage and adds bloom. It blends by uTone toward the ACES-style
// curve, then moves saturation around Rec. 709 luminance. It grades cool to warm, applies a mild
// smoothstep contrast and a vignette, and dithers by about one 8-bit level. In fights, uncovered
// pixels get sky along a view ray built from the camera basis and a 0.58 rad field of view. On
// menus the output alpha is coverage plus a bloom glow, premultiplied, so the page shows through.
// Bloom is divided by coverage floored at 0.35: at a = 0.1 it is scaled by about 2.86, not 10.
const char* const COMPOSITE = R"GLSL(#version 300 es
precision highp float;
precision highp int;
in vec2 vUV;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uExposure;
uniform float uTone;
uniform float uBloomStrength;
uniform float uVignette;
uniform float uSaturation;
uniform float uWarm;
uniform int uMenu;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunCol;
uniform vec3 uSunDir;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uAspect;
uniform float uTime;
out vec4 fragColor;

float hash(vec2 p) {
  vec2 q = fract(p * vec2(123.34, 456.21));
  q += dot(q, q + 45.32);
  return fract(q.x * q.y);
}

float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash(i);
  float b = hash(i + vec2(1.0, 0.0));
  float c = hash(i + vec2(0.0, 1.0));
  float d = hash(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(vec2 p) {
  float sum = 0.0;
  float amplitude = 0.5;
  for (int k = 0; k < 5; k++) {
    sum += amplitude * noise(p);
    p = 2.03 * p + vec2(17.1, 9.2);
    amplitude *= 0.5;
  }
  return sum;
}

vec3 sky(vec3 d) {
  float h = d.y;
  float t = clamp(h / 0.34, 0.0, 1.0);
  vec3 s = mix(uHorizon, uZenith, 1.0 - pow(1.0 - t, 1.7));
  s = mix(s, uHorizon, 0.85 * exp(-38.0 * max(h, 0.0)));  // bright haze band at the horizon
  float sd = max(dot(d, uSunDir), 0.0);
  s += uSunCol * (3.0 * pow(sd, 900.0) + 0.22 * pow(sd, 40.0) + 0.10 * pow(sd, 6.0));  // disc, glow, halo
  if (h > 0.0) {
    vec2 p = 1.35 * d.xz / (h + 0.12);
    float coarse = fbm(0.55 * p + vec2(0.006, 0.002) * uTime);
    float fine = fbm(1.7 * p - vec2(0.01 * uTime, 0.0));
    float coverage = smoothstep(0.48, 0.84, 0.78 * coarse + 0.30 * fine) * smoothstep(0.02, 0.16, h)
                   * (1.0 - smoothstep(0.55, 0.95, h));
    vec3 cloud = mix(uHorizon, vec3(1.0, 0.985, 0.96), 0.72) + 0.10 * uSunCol * pow(sd, 4.0);
    s = mix(s, cloud, 0.70 * coverage);
  }
  return s;
}

vec3 aces(vec3 x) {
  return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
  // The scene was drawn over transparent black: its colour is premultiplied by coverage.
  vec4 scene = texture(uScene, vUV);
  vec3 c = scene.rgb;
  float a = scene.a;
  if (uMenu == 0) {
    float spread = tan(0.29);  // half of the 0.58 rad field of view
    vec3 d = normalize(uForward + uRight * (2.0 * vUV.x - 1.0) * spread * uAspect + uUp * (2.0 * vUV.y - 1.0) * spread);
    c += sky(d) * (1.0 - a);
    a = 1.0;
  }
  vec3 b = texture(uBloom, vUV).rgb;
  vec3 L = a > 0.0001 ? c / a : c;
  L += b * uBloomStrength / max(a, 0.35);
  vec3 t = mix(L, aces(uExposure * L), uTone);
  float Y = dot(t, vec3(0.2126, 0.7152, 0.0722));
  t = mix(vec3(Y), t, uSaturation);
  // Cool shadows, warm highlights.
  t *= mix(vec3(0.975, 0.995, 1.035), vec3(1.035, 1.0, 0.955), smoothstep(0.15, 0.85, Y) * uWarm + 0.5 * (1.0 - uWarm));
  t = clamp(t, 0.0, 1.0);
  t = 0.18 * t * t * (3.0 - 2.0 * t) + 0.82 * t;
  vec2 q = vUV - 0.5;
  q.x *= uAspect * 0.8;
  t *= 1.0 - uVignette * pow(clamp(1.25 * length(q), 0.0, 1.0), 2.4);
  t += (hash(gl_FragCoord.xy + 91.0 * fract(uTime)) - 0.5) / 255.0;
  // On menus the page's background shows through where nothing was drawn, with a glow
  // around bright objects.
  float alpha = uMenu == 1 ? clamp(a + 0.6 * uBloomStrength * dot(b, vec3(0.33)), 0.0, 1.0) : 1.0;
  fragColor = vec4(t * alpha, alpha);
}
)GLSL";

// Indices into each PostProgram's loc vector; each order must match the name list passed to
// postProgram in the constructor, or values go to the wrong uniform.
enum BrightU { kBrightScene, kBrightTexel, kBrightThreshold };
enum BlurU { kBlurSource, kBlurStep };
enum CompU {
    kCompScene, kCompBloom, kCompExposure, kCompTone, kCompBloomStrength, kCompVignette, kCompSaturation, kCompWarm,
    kCompMenu, kCompHorizon, kCompZenith, kCompSunCol, kCompSunDir, kCompForward, kCompRight, kCompUp, kCompAspect,
    kCompTime
};

// The steady clock's epoch is arbitrary, so only differences between two calls are used.
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Uniforms are single precision, so the double vector is narrowed here.
void set3(int loc, const Vec3& v) {
    glUniform3f(loc, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// A sample count of 0 allocates single-sampled storage; the constructor clamps the count to 0..4.
GLuint renderbuffer(int samples, GLenum format, int w, int h) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
}

// Leaves the new framebuffer bound; completeness is checked separately by framebufferComplete.
GLuint textureFramebuffer(GLuint texture) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return fb;
}

// Binds fb as a side effect; sizePost rebinds 0 when all checks are done.
bool framebufferComplete(GLuint fb) {
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

// Any exception from the extension probe or from compiling and linking lands in the catch; ok
// becomes true only when every step passed.
PostPipeline::PostPipeline(Renderer& renderer) : r_(renderer) {
    try {
        // With float colour buffers the targets are half-float RGBA, so values above 1 reach the
        // bright pass and tone map; otherwise 8-bit RGBA.
        hdr = r_.gl.enableExtension("EXT_color_buffer_float");
        fmt = hdr ? GL_RGBA16F : GL_RGBA8;
        type = hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // At most 4 samples, and 0 when the context reports none.
        samples = std::clamp(maxSamples, 0, 4);
        bright = postProgram(BRIGHT, {"uScene", "uTexel", "uThreshold"});
        blur = postProgram(BLUR, {"uSource", "uStep"});
        comp = postProgram(COMPOSITE, {"uScene", "uBloom", "uExposure", "uTone", "uBloomStrength", "uVignette",
                                       "uSaturation", "uWarm", "uMenu", "uHorizon", "uZenith", "uSunCol", "uSunDir",
                                       "uForward", "uRight", "uUp", "uAspect", "uTime"});
        // An empty vertex array: the full-screen vertex shader builds its corners from gl_VertexID
        // and reads no attributes.
        glGenVertexArrays(1, &vao);
        ok = true;
    } catch (const std::exception& e) {
        fail(kPostUnavailable, e.what());
    }
}

// Zero handles are skipped, so a pipeline whose constructor failed part-way is still torn down.
PostPipeline::~PostPipeline() {
    freeTargets();
    for (const PostProgram* p : {&bright, &blur, &comp})
        if (p->program) glDeleteProgram(p->program);
    if (vao) glDeleteVertexArrays(1, &vao);
}

// The warning goes out only on the first failure, because failed stays set; the targets are
// released at once.
void PostPipeline::fail(const char* text, std::string_view detail) {
    if (!failed && r_.warn) r_.warn(text, detail);
    failed = true;
    ok = false;
    freeTargets();
}

// The vertex stage is always the FULLSCREEN triangle. Locations are pushed in the order of
// uniformNames, and a name the linker dropped gives -1, which glUniform calls ignore.
PostProgram PostPipeline::postProgram(std::string_view fragmentSource, std::initializer_list<const char*> uniformNames) {
    PostProgram p;
    p.program = linkProgram(FULLSCREEN, fragmentSource, "Post shader: ", "Post link: ");
    for (const char* name : uniformNames) p.loc.push_back(glGetUniformLocation(p.program, name));
    return p;
}

// The storage gets no initial data. fmt and type must be a matching pair, as the constructor picks
// them: RGBA16F with half float, or RGBA8 with unsigned byte. Linear filtering lets the composite
// scale the scene up and lets the blur read between texels.
std::uint32_t PostPipeline::postTex(int w, int h, std::uint32_t fmt, std::uint32_t type) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(fmt), w, h, 0, GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// Setting msFB to 0 is what makes the next sizePost rebuild even at an unchanged size.
void PostPipeline::freeTargets() {
    for (GLuint* fb : {&msFB, &resolveFB, &q1FB, &q2FB}) {
        if (*fb) glDeleteFramebuffers(1, fb);
        *fb = 0;
    }
    for (GLuint* rb : {&msColor, &msDepth}) {
        if (*rb) glDeleteRenderbuffers(1, rb);
        *rb = 0;
    }
    for (GLuint* t : {&sceneTex, &q1, &q2}) {
        if (*t) glDeleteTextures(1, t);
        *t = 0;
    }
    w = h = qw = qh = 0;
    complete = false;
}

// Returns the cached completeness when targets exist at this size. The quarter size rounds down
// with a floor of 1: 1278 x 3 gives 319 x 1.
bool PostPipeline::sizePost(int width, int height) {
    if (msFB && width == w && height == h) return complete;
    freeTargets();
    w = width;
    h = height;
    qw = std::max(1, w / 4);
    qh = std::max(1, h / 4);
    // Multisampled colour and depth for the scene; only the colour is resolved into sceneTex.
    msColor = renderbuffer(samples, fmt, w, h);
    msDepth = renderbuffer(samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &msFB);
    glBindFramebuffer(GL_FRAMEBUFFER, msFB);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    sceneTex = postTex(w, h, fmt, type);
    resolveFB = textureFramebuffer(sceneTex);
    q1 = postTex(qw, qh, fmt, type);
    q1FB = textureFramebuffer(q1);
    q2 = postTex(qw, qh, fmt, type);
    q2FB = textureFramebuffer(q2);
    // All four framebuffers must be complete; a format the driver cannot render to shows up as
    // false here.
    complete = framebufferComplete(msFB) && framebufferComplete(resolveFB) && framebufferComplete(q1FB) &&
               framebufferComplete(q2FB);
    // framebufferComplete and renderbuffer left their objects bound; the default bindings are put
    // back.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return complete;
}

// Callers make the program current with glUseProgram first. The viewport is the target's own size,
// so quarter-size passes cover their whole target.
void PostPipeline::fullscreen(const PostProgram&, std::uint32_t framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Per frame: resize, time the frame, choose the scaled size, size the targets, set the camera
// matrix, collect the frame list, then the shadow pass, the scene into msFB, resolve, bright pass,
// blur and composite.
bool PostPipeline::render() {
    if (!ok) return false;
    try {
        Renderer& r = r_;
        r.resize();

        const double now = nowMs();
        // The first frame has no predecessor and counts as 16.7 ms, about one refresh at 60 Hz.
        timing.frame(lastFrameMs_ < 0 ? 16.7 : now - lastFrameMs_);
        lastFrameMs_ = now;
        // The internal size is the canvas size times the current scale. The composite writes at
        // canvas size, so a smaller sceneTex is filtered up.
        const int iw = scaledSize(r.width(), timing.scale());
        const int ih = scaledSize(r.height(), timing.scale());
        if (!sizePost(iw, ih)) {
            fail(kPostIncomplete);
            return false;
        }

        // 0.58 rad vertical field of view, near 0.1 and far 185. The composite shader's sky
        // assumes the same 0.58 rad, so the two must change together.
        r.vp = M::mul(M::perspective(0.58, static_cast<double>(iw) / ih, 0.1, 185), M::look(r.eye, r.at));
        r.collectFrameList();
        glEnable(GL_DEPTH_TEST);
        r.shadowPass();

        // Cleared to transparent black, so the alpha left after drawing is coverage; the composite
        // uses it to place sky or page background behind empty pixels.
        glBindFramebuffer(GL_FRAMEBUFFER, msFB);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 0);
        // Depth writes must be on before the clear, because the depth mask also gates clearing
        // depth.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        r.draw(r.frameList(), r.program, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFB);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFB);
        // Same rectangle on both sides, as a multisampled read framebuffer requires; this resolves
        // the colour into sceneTex.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The full-screen passes need no depth test, blending or depth writes; the end of render
        // turns depth test and writes back on.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);

        // Bright pass into q1 at quarter size.
        glUseProgram(bright.program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTex);
        glUniform1i(bright.loc[kBrightScene], 0);
        // The offsets are one full-size texel. With linear filtering, the four samples gather a
        // neighbourhood of scene texels for each quarter-size pixel.
        glUniform2f(bright.loc[kBrightTexel], 1.0f / w, 1.0f / h);
        // The threshold is higher with float targets, where highlights exceed 1; 8-bit values stop
        // at 1, so it sits lower.
        glUniform1f(bright.loc[kBrightThreshold], hdr ? 0.92f : 0.80f);
        fullscreen(bright, q1FB, qw, qh);

        // Two separable blur rounds, the second wider.
        glUseProgram(blur.program);
        glUniform1i(blur.loc[kBlurSource], 0);
        // Ping-pong: horizontal q1 to q2, then vertical q2 to q1, so q1 holds the bloom after each
        // round. The step is the spread in quarter-size texels: qw 320 with spread 2.2 gives
        // 0.006875 in uv.
        for (const float spread : {1.0f, 2.2f}) {
            glBindTexture(GL_TEXTURE_2D, q1);
            glUniform2f(blur.loc[kBlurStep], spread / qw, 0);
            fullscreen(blur, q2FB, qw, qh);
            glBindTexture(GL_TEXTURE_2D, q2);
            glUniform2f(blur.loc[kBlurStep], 0, spread / qh);
            fullscreen(blur, q1FB, qw, qh);
        }

        // The same menuScene flag picks the look here and switches the composite between sky and
        // see-through alpha.
        composite(r.menuScene ? r.looks.menu : r.looks.fight);

        // Depth test, depth writes and texture unit 0 are put back for whatever draws next.
        glBindVertexArray(0);
        glActiveTexture(GL_TEXTURE0);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        return true;
    } catch (const std::exception& e) {
        fail(kPostUnavailable, e.what());
        return false;
    }
}

// The stage's sky falls back to the renderer's own aegean entry, then to the built-in SKIES table,
// which always holds aegean.
void PostPipeline::composite(const PostLook& look) {
    const Renderer& r = r_;
    auto skyIt = r.skies.find(r.stage);
    if (skyIt == r.skies.end()) skyIt = r.skies.find("aegean");
    const Sky sky = skyIt != r.skies.end() ? skyIt->second : SKIES.at("aegean");
    const Vec3 forward = V::norm(V::sub(r.at, r.eye));
    // The camera basis for the sky ray: right is forward crossed with world up, and up is right
    // crossed with forward.
    const Vec3 right = V::norm(V::cross(forward, {0, 1, 0}));
    const Vec3 up = V::cross(right, forward);
    // A renderer time of exactly 0 counts as unset, and the page clock drives the clouds and
    // dither instead.
    const double time = r.time != 0 ? r.time : r.pageClock();

    glUseProgram(comp.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTex);  // filtered up when the scale is below 1
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, q1);
    glUniform1i(comp.loc[kCompScene], 0);
    glUniform1i(comp.loc[kCompBloom], 1);
    glUniform1f(comp.loc[kCompExposure], static_cast<float>(look.exposure));
    glUniform1f(comp.loc[kCompTone], static_cast<float>(look.tone));
    glUniform1f(comp.loc[kCompBloomStrength], static_cast<float>(look.bloom));
    glUniform1f(comp.loc[kCompVignette], static_cast<float>(look.vignette));
    glUniform1f(comp.loc[kCompSaturation], static_cast<float>(look.saturation));
    glUniform1f(comp.loc[kCompWarm], static_cast<float>(look.warm));
    glUniform1i(comp.loc[kCompMenu], r.menuScene ? 1 : 0);
    // The horizon colour is the renderer's fog, so the sky's haze band meets fogged geometry in
    // the same colour.
    set3(comp.loc[kCompHorizon], r.fog);
    set3(comp.loc[kCompZenith], sky.zenith);
    set3(comp.loc[kCompSunCol], sky.sun);
    // The sun direction is the same on every stage; only its colour comes from the sky.
    set3(comp.loc[kCompSunDir], V::norm({-0.45, 0.85, 0.65}));
    set3(comp.loc[kCompForward], forward);
    set3(comp.loc[kCompRight], right);
    set3(comp.loc[kCompUp], up);
    // Aspect and viewport use the canvas size, not the internal size, because this pass writes the
    // visible framebuffer.
    glUniform1f(comp.loc[kCompAspect], static_cast<float>(r.width()) / r.height());
    glUniform1f(comp.loc[kCompTime], static_cast<float>(time));
    fullscreen(comp, 0, r.width(), r.height());
}

}  // namespace zorv::render
