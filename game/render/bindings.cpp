// Page bindings of the renderer: creation, the page's settings and camera, the frame, the
// post-processing looks and skies, and the probes the renderer's tests read.
#include <GLES3/gl3.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <string>
#include <vector>

#include "render/camera/director.h"
#include "render/camera/game_scene.h"
#include "render/motion.h"
#include "render/page_renderer.h"
#include "render/test_scene.h"
#include "sim/page_game.h"

namespace {

using emscripten::val;
using zorv::Vec3;
using zorv::render::Display;
using zorv::render::Renderer;

// Sends a renderer warning to the browser console. The detail goes as a second argument only when
// it is non-empty, so a warning without detail prints as a single string.
void consoleWarn(std::string_view text, std::string_view detail) {
    val console = val::global("console");
    if (detail.empty()) console.call<void>("warn", std::string(text));
    else console.call<void>("warn", std::string(text), std::string(detail));
}

// "" on success, otherwise the message to show.
std::string rendererCreate(const std::string& selector, const Display& display) {
    // The console hook is attached only when creation succeeded. On failure the message goes back
    // to the page and nothing is attached.
    const std::string failure = zorv::render::createPageRenderer(selector, display);
    if (failure.empty()) zorv::render::pageRenderer()->warn = consoleWarn;
    return failure;
}

// The state of the renderer's programs: "ready", "pending" (still compiling; only without
// `wait`) or the shader's error. With `wait` it waits for the driver.
std::string rendererPrograms(bool wait) {
    // Without a page renderer the result is the text "No renderer". The page receives it in the
    // same slot as a shader error.
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return "No renderer";
    // An exception from finishPrograms or programsReady becomes the returned text. A failed
    // compile therefore reaches the page as a string and does not cross into JavaScript as an
    // exception.
    try {
        if (wait) r->finishPrograms();
        else if (!r->programsReady()) return "pending";
        return "ready";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Returns an empty string when there is no page renderer; otherwise returns the context's version
// text.
std::string rendererVersion() {
    const Renderer* r = zorv::render::pageRenderer();
    return r ? r->context().version() : "";
}

// The page's renderer (owned by the engine: never delete the handle).
Renderer* pageRenderer() { return zorv::render::pageRenderer(); }

// Packs a Vec3 into a three-element JavaScript array [x, y, z]. Every probe below returns points
// and colours in this shape.
val vec3(const Vec3& v) {
    val out = val::array();
    out.call<void>("push", v.x, v.y, v.z);
    return out;
}

// The canvas's pixels as RGBA rows, bottom row first.
val readPixels(Renderer& r) {
    // Binding framebuffer 0 reads the canvas itself, not an offscreen target that may still be
    // bound. Pack alignment 1 keeps rows tightly packed at w*4 bytes: a 300-pixel-wide canvas
    // gives 1200-byte rows with no padding. The size is computed in size_t because the first
    // operand is cast before multiplying.
    const int w = r.width(), h = r.height();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // typed_memory_view is only a view into the wasm heap, and px is freed on return. Calling set
    // copies the bytes into a Uint8Array that the page then owns.
    val out = val::global("Uint8Array").new_(px.size());
    out.call<void>("set", val(emscripten::typed_memory_view(px.size(), px.data())));
    return out;
}

// A world point in canvas pixels (x from the left, y from the top) under the last frame's `vp`.
val project(Renderer& r, const Vec3& p) {
    // The projected x and y map to pixels: x in -1..1 becomes 0..width, and y is flipped so +1 is
    // the top row. For example, (0.5, 0.5) on an 800x600 canvas gives (0.75*800, 0.25*600) = (600,
    // 150).
    const Vec3 ndc = zorv::M::point(r.vp, p);
    val out = val::array();
    out.call<void>("push", (ndc.x * 0.5 + 0.5) * r.width(), (0.5 - ndc.y * 0.5) * r.height());
    return out;
}

val stats(Renderer& r) {
    val out = val::object();
    out.set("objects", r.stats().objects);
    out.set("paletteUploads", r.stats().paletteUploads);
    out.set("triangles", static_cast<double>(r.stats().triangles));
    return out;
}

val lighting(Renderer& r) {
    // Returns null when the renderer holds no lighting, so the page can tell "none yet" apart from
    // a filled object.
    if (!r.lighting) return val::null();
    const zorv::render::Lighting& l = *r.lighting;
    val out = val::object();
    out.set("dir", vec3(l.dir));
    out.set("key", vec3(l.key));
    out.set("ambLo", vec3(l.ambLo));
    out.set("ambHi", vec3(l.ambHi));
    out.set("fill", vec3(l.fill));
    out.set("fireCol", vec3(l.fireCol));
    val fire = val::array();
    // The fire values are copied one by one into a plain array.
    for (const float f : l.fire) fire.call<void>("push", f);
    out.set("fire", fire);
    return out;
}

val lightVP(Renderer& r) {
    val out = val::array();
    for (const float f : r.lightVP) out.call<void>("push", f);
    return out;
}

// Every key is always set. When no post pipeline exists, the flags are false, the sizes and sample
// count are 0, the scale is 1 and the ema is 0.
val postStatus(Renderer& r) {
    val out = val::object();
    const zorv::render::PostPipeline* p = r.post.get();
    out.set("created", p != nullptr);
    out.set("ok", p && p->ok);
    out.set("failed", p && p->failed);
    out.set("hdr", p && p->hdr);
    out.set("samples", p ? p->samples : 0);
    out.set("width", p ? p->w : 0);
    out.set("height", p ? p->h : 0);
    out.set("scale", p ? p->timing.scale() : 1.0);
    out.set("ema", p ? p->timing.ema() : 0.0);
    return out;
}

// Compiles and links a program as the renderer does; "" when it works, else the error.
std::string programError(Renderer&, const std::string& vertexSource, const std::string& fragmentSource) {
    // The program is linked only to learn whether it links. It is deleted at once because only the
    // error text matters. The unused Renderer& parameter lets embind bind this free function as a
    // Renderer method.
    try {
        const zorv::render::ProgramRecord record = Renderer::programFor(vertexSource, fragmentSource);
        glDeleteProgram(record.program);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Only "fight" and "menu" name a look. Any other name gives null, which postLook turns into
// undefined and setPostLook into false.
zorv::render::PostLook* lookNamed(Renderer& r, const std::string& name) {
    if (name == "fight") return &r.looks.fight;
    if (name == "menu") return &r.looks.menu;
    return nullptr;
}

// Maps a field name to the double it edits. An unknown name gives null.
double* lookField(zorv::render::PostLook& look, const std::string& field) {
    if (field == "exposure") return &look.exposure;
    if (field == "tone") return &look.tone;
    if (field == "bloom") return &look.bloom;
    if (field == "vignette") return &look.vignette;
    if (field == "saturation") return &look.saturation;
    if (field == "warm") return &look.warm;
    return nullptr;
}

val postLook(Renderer& r, const std::string& name) {
    const zorv::render::PostLook* look = lookNamed(r, name);
    if (!look) return val::undefined();
    val out = val::object();
    out.set("exposure", look->exposure);
    out.set("tone", look->tone);
    out.set("bloom", look->bloom);
    out.set("vignette", look->vignette);
    out.set("saturation", look->saturation);
    out.set("warm", look->warm);
    return out;
}

// An unknown look or field returns false and changes nothing. Otherwise the value is written
// straight into the renderer's look.
bool setPostLook(Renderer& r, const std::string& name, const std::string& field, double value) {
    zorv::render::PostLook* look = lookNamed(r, name);
    double* slot = look ? lookField(*look, field) : nullptr;
    if (!slot) return false;
    *slot = value;
    return true;
}

val skyNames(Renderer& r) {
    // Lists the keys of r.skies, the names postSky and setPostSky accept.
    val out = val::array();
    for (const auto& entry : r.skies) out.call<void>("push", entry.first);
    return out;
}

val postSky(Renderer& r, const std::string& name) {
    const auto it = r.skies.find(name);
    // An unknown sky name gives undefined, not an empty object.
    if (it == r.skies.end()) return val::undefined();
    val out = val::object();
    out.set("zenith", vec3(it->second.zenith));
    out.set("sun", vec3(it->second.sun));
    return out;
}

// Only "zenith" and "sun" can be written. An unknown sky or field returns false and leaves every
// sky as it was.
bool setPostSky(Renderer& r, const std::string& name, const std::string& field, const Vec3& colour) {
    const auto it = r.skies.find(name);
    if (it == r.skies.end()) return false;
    if (field == "zenith") it->second.zenith = colour;
    else if (field == "sun") it->second.sun = colour;
    else return false;
    return true;
}

val testScene(Renderer& r, val options) {
    // Any option missing from the page's object keeps its TestSceneOptions default.
    zorv::render::TestSceneOptions o;
    if (options.hasOwnProperty("ghost")) o.ghost = options["ghost"].as<std::string>();
    if (options.hasOwnProperty("interleave")) o.interleave = options["interleave"].as<bool>();
    if (options.hasOwnProperty("face")) o.face = options["face"].as<bool>();
    const zorv::render::TestSceneInfo info = zorv::render::buildTestScene(r, o);
    val out = val::object();
    // With face set, only the face probe points are returned. The ghost, backdrop, lighting
    // probes, glow and fighter positions belong to the other layout.
    if (o.face) {
        const zorv::render::TestFaceInfo& f = info.face;
        val face = val::object();
        face.set("upperLeft", vec3(f.upperLeft));
        face.set("lowerLeft", vec3(f.lowerLeft));
        face.set("rightTop", vec3(f.rightTop));
        face.set("belowRight", vec3(f.belowRight));
        face.set("iris", vec3(f.iris));
        face.set("upperLeftShadow", vec3(f.upperLeftShadow));
        face.set("lowerLeftShadow", vec3(f.lowerLeftShadow));
        out.set("face", face);
        return out;
    }
    out.set("ghost", vec3(info.ghost));
    out.set("backdrop", vec3(info.backdrop));
    out.set("shadowProbe", vec3(info.shadowProbe));
    out.set("litProbe", vec3(info.litProbe));
    out.set("glow", vec3(info.glow));
    out.set("glowRadius", info.glowRadius);
    val fighters = val::array();
    fighters.call<void>("push", vec3(info.fighters[0]), vec3(info.fighters[1]));
    out.set("fighters", fighters);
    return out;
}

// The face fixture's record: {on, closure, d0: [x, y, z], gaze: [x, y]}.
void testFace(Renderer& r, val o) {
    // A missing d0 or gaze becomes zeros, and a closure that is not a number becomes 0. "on" is
    // read with isTrue, so only a literal true turns the face on.
    const val d = o["d0"], g = o["gaze"];
    const zorv::Vec3 d0 = d.isUndefined() ? zorv::Vec3{} : zorv::Vec3{d[0].as<double>(), d[1].as<double>(), d[2].as<double>()};
    const std::array<double, 2> gaze = g.isUndefined() ? std::array<double, 2>{} : std::array<double, 2>{g[0].as<double>(), g[1].as<double>()};
    zorv::render::setTestFace(r, o["on"].isTrue(), o["closure"].isNumber() ? o["closure"].as<double>() : 0, d0, gaze);
}

void benchScene(Renderer& r, int scenery) { zorv::render::buildBenchScene(r, scenery); }

// Counts static and dynamic objects together.
int objectCount(Renderer& r) { return static_cast<int>(r.objects.size() + r.dynamic.size()); }

// --- The camera director of the page: one for the page's life, reading the displayed game. ----

zorv::camera::Director& pageDirector() {
    // A function-local static is created on first use and lives for the page's life. Director
    // state therefore carries from one frame to the next.
    static zorv::camera::Director director;
    return director;
}

// Anything that is not a number falls back: a missing key, null or a string. For example, a
// missing "dt" gives 0.
double numberOr(const val& o, const char* key, double fallback) {
    const val v = o[key];
    return v.isNumber() ? v.as<double>() : fallback;
}

// Only a literal true counts; truthy values such as 1 or "yes" do not.
bool flagOf(const val& o, const char* key) { return o[key].isTrue(); }

// Treats both undefined and null as absent.
bool present(const val& v) { return !v.isUndefined() && !v.isNull(); }

// A value that is not a string gives an empty string.
std::string textOf(const val& o, const char* key) {
    const val v = o[key];
    return v.isString() ? v.as<std::string>() : std::string();
}

// Reads the keys "0", "1" and "2", so a JavaScript array [x, y, z] works. Missing or non-number
// entries become 0.
Vec3 vec3Of(const val& v) {
    return {numberOr(v, "0", 0), numberOr(v, "1", 0), numberOr(v, "2", 0)};
}

// "main" maps to the title screen and "select" to selection. Every other name, including an empty
// one, is Other.
zorv::camera::Screen screenNamed(const std::string& screen) {
    if (screen == "main") return zorv::camera::Screen::Title;
    if (screen == "select") return zorv::camera::Screen::Select;
    return zorv::camera::Screen::Other;
}

// One frame of the director: `page` holds what the page knows (see director.ts); the result
// holds the renderer's camera, `cameraState`, the menu flags and the overlay's state.
val directorFrame(val page) {
    zorv::camera::ViewInput v;
    // dt, now and shake fall back to 0. The window and canvas sizes fall back to ViewInput's own
    // defaults, so omitting them keeps those values.
    v.dt = numberOr(page, "dt", 0);
    v.now = numberOr(page, "now", 0);
    v.screen = screenNamed(textOf(page, "screen"));
    v.windowWidth = numberOr(page, "windowWidth", v.windowWidth);
    v.windowHeight = numberOr(page, "windowHeight", v.windowHeight);
    v.canvasWidth = numberOr(page, "canvasWidth", v.canvasWidth);
    v.canvasHeight = numberOr(page, "canvasHeight", v.canvasHeight);
    v.touchLayout = flagOf(page, "touchLayout");
    v.shake = numberOr(page, "shake", 0);
    v.arena = textOf(page, "arena");
    const val preview = page["preview"];
    // Preview fields are applied only when the page sends a preview object. A missing zoom inside
    // it becomes 1 and a missing drift 0.
    if (present(preview)) {
        v.preview.open = flagOf(preview, "open");
        v.preview.drift = numberOr(preview, "drift", 0);
        v.preview.zoom = numberOr(preview, "zoom", 1);
    }
    const val replacement = page["replacement"];
    // A replacement camera is set only when one is present. Its eye and at are read as index-keyed
    // triples.
    if (present(replacement))
        v.replacement = zorv::camera::Camera{vec3Of(replacement["eye"]), vec3Of(replacement["at"])};
    v.replayRunning = flagOf(page, "replayRunning");

    const zorv::camera::DirectorOutput out =
        pageDirector().frame(zorv::camera::sceneOf(zorv::pageGame()), v);
    val r = val::object();
    r.set("eye", vec3(out.view.eye));
    r.set("at", vec3(out.view.at));
    r.set("stateEye", vec3(out.state.eye));
    r.set("stateAt", vec3(out.state.at));
    r.set("shot", out.shot);
    r.set("home", out.home);
    r.set("select", out.select);
    r.set("menu", out.menu);
    r.set("focus", out.focus);
    r.set("cinematic", out.cinematic);
    r.set("copyHidden", out.copyHidden);
    r.set("skipHidden", out.skipHidden);
    // The caption keys are set only when the director produced captions. Their absence on the
    // result means no captions this frame.
    if (out.captions) {
        r.set("name", out.captions->name);
        r.set("label", out.captions->label);
        r.set("caption", out.captions->caption);
    }
    r.set("drift", out.preview.drift);
    r.set("zoom", out.preview.zoom);
    return r;
}

// A game event of the displayed game: hits start a punch kick and, when heavy, an impact;
// wall splats an impact.
void directorEvent(val event, double now, bool replayRunning) {
    const zorv::FightGame* game = zorv::pageGame();
    // Events are ignored while no game is displayed.
    if (!game) return;
    zorv::camera::EventFields e;
    e.type = textOf(event, "type");
    // Any type other than "hit" or "wallSplat" is dropped before any other field is read.
    if (e.type != "hit" && e.type != "wallSplat") return;
    // A position counts only when both x and z are numbers. An event with x alone is treated as
    // having no position, and dx/dz below follow the same rule.
    e.hasX = event["x"].isNumber() && event["z"].isNumber();
    e.hasY = event["y"].isNumber();
    e.x = numberOr(event, "x", 0);
    e.y = numberOr(event, "y", 0);
    e.z = numberOr(event, "z", 0);
    e.contact = flagOf(event, "contact");
    e.fighter = numberOr(event, "fighter", 0);
    // The attacker defaults to the other fighter. A hit on fighter 1 with no attacker gives 1 - 1
    // = 0.
    e.attacker = numberOr(event, "attacker", 1 - e.fighter);
    // hasRank records whether the page sent a rank. When it did not, rank still holds 2.
    e.hasRank = event["rank"].isNumber();
    e.rank = numberOr(event, "rank", 2);
    e.counter = flagOf(event, "counter");
    e.down = flagOf(event, "down");
    e.kind = textOf(event, "kind");
    e.anim = textOf(event, "anim");
    e.hasDirection = event["dx"].isNumber() && event["dz"].isNumber();
    e.dx = numberOr(event, "dx", 0);
    e.dz = numberOr(event, "dz", 0);
    // Hits go through hitOf to the director's hit. Wall splats go through splatPointOf to
    // wallSplat, each with the same time and replay flag.
    if (e.type == "hit")
        pageDirector().hit(zorv::camera::hitOf(e, *game), now, replayRunning);
    else
        pageDirector().wallSplat(zorv::camera::splatPointOf(e, *game), now, replayRunning);
}

double directorTimeScale(double now) { return pageDirector().timeScale(now); }

// In-between frames of the displayed game (render/motion.h). The step wrapper's two halves,
// the shift before drawing and the restore after it.
using zorv::render::pageMotion;

// The game the standing shift wrote into: its restore must not reach a game that replaced it.
const zorv::FightGame* shiftedGame = nullptr;

void motionBeforeStep() {
    // Both step halves do nothing while no game is displayed.
    if (const zorv::FightGame* game = zorv::pageGame()) pageMotion().beforeStep(*game);
}
void motionAfterStep() {
    if (const zorv::FightGame* game = zorv::pageGame()) pageMotion().afterStep(*game);
}
double motionShift(double dt, double slow) {
    // The game is remembered even when it is null. motionRestore can then check that the game it
    // would restore is still the one that was shifted.
    zorv::FightGame* game = zorv::pageGame();
    const double alpha = pageMotion().shift(game, dt, slow);
    shiftedGame = game;
    return alpha;
}
void motionRestore() {
    // If the displayed game changed after the shift, the saved fields are discarded, not written
    // into the new game. Clearing shiftedGame means a restore without a new shift cannot match a
    // game again.
    if (zorv::pageGame() == shiftedGame) pageMotion().restore();
    else pageMotion().discard();
    shiftedGame = nullptr;
}
void motionReset() { pageMotion().reset(); }
void motionStandAside(bool on) { pageMotion().standAside(on); }
bool motionStandingAside() { return pageMotion().standingAside(); }
double motionAlpha() { return pageMotion().alpha(); }

// The last delta: {visualFrame, phaseFrame, viewYaw, fighters: [{stateTime, ...} x 2]}.
val motionDelta() {
    // Each fighter's values are named through kMotionFieldNames at the same index. The delta's
    // field order and that name table must stay in step.
    const zorv::render::MotionDelta& d = pageMotion().delta();
    val out = val::object();
    out.set("visualFrame", d.visualFrame);
    out.set("phaseFrame", d.phaseFrame);
    out.set("viewYaw", d.viewYaw);
    val fighters = val::array();
    for (const auto& f : d.fighters) {
        val one = val::object();
        for (std::size_t k = 0; k < f.size(); ++k) one.set(zorv::render::kMotionFieldNames[k], f[k]);
        fighters.call<void>("push", one);
    }
    out.set("fighters", fighters);
    return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_render) {
    using namespace emscripten;
    // value_array lets a plain [x, y, z] array pass as a Vec3 in both directions. This is why
    // project's point and setPostSky's colour accept arrays.
    value_array<Vec3>("Vec3").element(&Vec3::x).element(&Vec3::y).element(&Vec3::z);
    // Display converts from a plain object carrying exactly these keys.
    value_object<Display>("Display")
        .field("clientWidth", &Display::clientWidth)
        .field("clientHeight", &Display::clientHeight)
        .field("innerWidth", &Display::innerWidth)
        .field("innerHeight", &Display::innerHeight)
        .field("devicePixelRatio", &Display::devicePixelRatio)
        .field("phonePlaying", &Display::phonePlaying);

    // Properties expose Renderer fields to the page. Free functions whose first parameter is
    // Renderer& are bound as methods on the same object.
    class_<Renderer>("Renderer")
        .property("quality", &Renderer::quality)
        .property("shadows", &Renderer::shadows)
        .property("clothQuality", &Renderer::clothQuality)
        .property("postEnabled", &Renderer::postEnabled)
        .property("menuScene", &Renderer::menuScene)
        .property("fog", &Renderer::fog)
        .property("time", &Renderer::time)
        .property("eye", &Renderer::eye)
        .property("at", &Renderer::at)
        .property("stage", &Renderer::stage)
        .property("display", &Renderer::display)
        .property("width", &Renderer::width)
        .property("height", &Renderer::height)
        .function("render", &Renderer::render)
        .function("renderDirect", &Renderer::renderDirect)
        .function("resize", &Renderer::resize)
        .function("clearObjects", &Renderer::clearObjects)
        .function("objectCount", &objectCount)
        .function("stats", &stats)
        .function("lighting", &lighting)
        .function("lightVP", &lightVP)
        .function("postStatus", &postStatus)
        .function("postLook", &postLook)
        .function("setPostLook", &setPostLook)
        .function("skyNames", &skyNames)
        .function("postSky", &postSky)
        .function("setPostSky", &setPostSky)
        .function("programError", &programError)
        .function("readPixels", &readPixels)
        .function("project", &project)
        .function("testScene", &testScene)
        .function("testFace", &testFace)
        .function("benchScene", &benchScene);

    function("rendererCreate", &rendererCreate);
    function("rendererVersion", &rendererVersion);
    function("rendererPrograms", &rendererPrograms);
    // embind needs allow_raw_pointers to return a raw Renderer*.
    function("pageRenderer", &pageRenderer, allow_raw_pointers());

    // The director and motion functions act on page-wide singletons, not on a Renderer instance.
    function("directorFrame", &directorFrame);
    function("directorEvent", &directorEvent);
    function("directorTimeScale", &directorTimeScale);

    // The page wraps each step in motionBeforeStep and motionAfterStep. It shifts before drawing
    // with motionShift and calls motionRestore after drawing.
    function("motionBeforeStep", &motionBeforeStep);
    function("motionAfterStep", &motionAfterStep);
    function("motionShift", &motionShift);
    function("motionRestore", &motionRestore);
    function("motionReset", &motionReset);
    function("motionStandAside", &motionStandAside);
    function("motionStandingAside", &motionStandingAside);
    function("motionAlpha", &motionAlpha);
    function("motionDelta", &motionDelta);
}
