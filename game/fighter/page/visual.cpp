#include "fighter/page/visual.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <GLES3/gl3.h>
#include <emscripten/console.h>
#include <emscripten/emscripten.h>

#include "fighter/asset_library.h"
#include "fighter/body_separation.h"
#include "fighter/clothing.h"
#include "fighter/garments.h"
#include "fighter/hand_mesh.h"
#include "fighter/page/face_gpu.h"
#include "fighter/page/gpu_assets.h"
#include "fighter/prop_meshes.h"
#include "render/page_renderer.h"
#include "sim/fight_game.h"
#include "sim/events.h"
#include "sim/page_game.h"
#include "sim/roster.h"

namespace zorv::fighter {

GpuAssets& pageGpuAssets() {
    static GpuAssets assets;
    return assets;
}

namespace {

constexpr int kHeadBone = 4;

// A garment's replacements for parts 0, 3 and 4.
struct GarmentGpu {
    render::GpuMesh body, tunic, trim;
};

// Rigged copies of the shared meshes, made once: the body fitted under the tunic, the fitted
// garments measured on it, and every head weighted wholly to the head bone.

struct RiggedMeshes {
    render::GpuMesh body, fists, openHands, cloth, trim, leather;
    bool bodyReady = false, handsReady = false;
    std::map<std::string, render::GpuMesh> heads;
    // The chiton's clothing as built (the garments are cut from it), and each garment's
    // meshes once uploaded (null when its build failed).
    GarmentSet chiton;
    GarmentCache garments;
    std::map<Garment, std::optional<GarmentGpu>> garmentGpu;
};

RiggedMeshes& rigged() {
    static RiggedMeshes meshes;
    return meshes;
}

const render::GpuMesh* bodyMesh(render::Renderer& r) {
    RiggedMeshes& m = rigged();
    if (!m.bodyReady) {
        if (!pageAssets().has(kBodyKey)) return nullptr;
        const PreparedBody& body = pageAssets().body();
        m.body = r.mesh(body);
        m.chiton = createClothing(measureChestFit(body.vBare));
        m.cloth = r.mesh(m.chiton.cloth);
        m.trim = r.mesh(m.chiton.trim);
        m.leather = r.mesh(m.chiton.leather);
        m.bodyReady = true;
    }
    return &m.body;
}

void ensureHands(render::Renderer& r) {
    RiggedMeshes& m = rigged();
    if (m.handsReady) return;
    m.fists = r.mesh(createFists());
    m.openHands = r.mesh(createOpenHands());
    m.handsReady = true;
}

const render::GpuMesh* headMesh(render::Renderer& r, const std::string& key) {
    RiggedMeshes& m = rigged();
    const auto found = m.heads.find(key);
    if (found != m.heads.end()) return &found->second;
    if (!pageAssets().has(key)) return nullptr;
    MeshData head = pageAssets().raw(key);
    for (std::size_t k = 0; k + kVertexFloats <= head.v.size(); k += kVertexFloats) {
        head.v[k + 8] = kHeadBone;
        head.v[k + 9] = head.v[k + 10] = head.v[k + 11] = 0;
        head.v[k + 12] = 1;
        head.v[k + 13] = head.v[k + 14] = head.v[k + 15] = 0;
    }
    return &(m.heads[key] = r.mesh(head));
}

// The hand props' meshes on the GPU, one drawn part per material, made once per renderer.
struct PropMeshes {
    struct Part {
        std::string name;
        render::GpuMesh mesh;
        Vec3 color;
        float emissive = 0;
        int kind = 0;
        bool cast = true;
    };
    std::vector<Part> chalice, staff;
    bool ready = false;
};

PropMeshes& propMeshes() {
    static PropMeshes meshes;
    return meshes;
}

const PropMeshes& ensurePropMeshes(render::Renderer& r) {
    PropMeshes& m = propMeshes();
    if (m.ready) return m;
    auto upload = [&](const std::vector<PropPart>& parts, std::vector<PropMeshes::Part>& out) {
        for (const PropPart& p : parts) out.push_back({p.name, r.mesh(p.mesh), p.color, p.emissive, p.kind, p.cast});
    };
    upload(chaliceParts(), m.chalice);
    upload(staffParts(), m.staff);
    m.ready = true;
    return m;
}

bool isPropObject(const render::DrawObject& o) {
    const PropMeshes& m = propMeshes();
    if (!m.ready || o.mesh.vao == 0) return false;
    for (const auto* list : {&m.chalice, &m.staff})
        for (const PropMeshes::Part& p : *list)
            if (p.mesh.vao == o.mesh.vao) return true;
    return false;
}

// This frame's props of one visual, after its parts in the renderer's list.
void drawProps(render::Renderer& r, const PropRig& props) {
    if (props.count() == 0) return;
    const PropMeshes& m = ensurePropMeshes(r);
    auto add = [&](const PropMeshes::Part& p, const Mat4& model) {
        render::DrawObject o;
        o.mesh = p.mesh;
        o.model = model;
        o.color = p.color;
        o.emissive = p.emissive;
        o.kind = p.kind;
        o.cast = p.cast;
        o.shared = true;
        r.dynamic.push_back(o);
    };
    for (const DrawnProp& d : props) {
        const std::string_view name = d.name;
        if (name == "staff") {
            for (const PropMeshes::Part& p : m.staff) add(p, d.model);
        } else {
            for (const PropMeshes::Part& p : m.chalice)
                if ((name == "chalice" && p.name == "cup") || (name == "draught" && p.name == "draught")) add(p, d.model);
        }
    }
}

void warnGarment(const std::string& text) {
    emscripten_console_warn(text.c_str());
}

// A garment's body, tunic and trims on the GPU, built and uploaded once; null for the chiton or
// a garment that could not be built (the chiton's meshes stay).
const GarmentGpu* garmentMeshes(render::Renderer& r, Garment g) {
    RiggedMeshes& m = rigged();
    if (g == Garment::Chiton || !m.bodyReady) return nullptr;
    auto found = m.garmentGpu.find(g);
    if (found == m.garmentGpu.end()) {
        std::optional<GarmentGpu> gpu;
        if (const GarmentMeshes* built = m.garments.get(g, pageAssets().body(), m.chiton, warnGarment))
            gpu = GarmentGpu{r.mesh(built->body), r.mesh(built->tunic), r.mesh(built->trim)};
        found = m.garmentGpu.emplace(g, gpu).first;
    }
    return found->second ? &*found->second : nullptr;
}

struct GarmentChoice {
    std::string chosen;
    int character = -1;
};

std::array<GarmentChoice, 2>& garmentChoices() {
    static std::array<GarmentChoice, 2> choices;
    return choices;
}

bool lying(const Fighter& f) { return f.state == "down" || f.state == "ko"; }

// The one place where drawing writes into the simulation: on the first frame of a get-up the
// live fighter rises where his body came to rest. The drawn offset goes with it, so the body
// stays where it lay. Never online (the lockstep model must not hear of drawing) and never
// for private simulations, which are not drawn here.
void placeGetup(FightGame& game, int slot, const Vec2XZ& at, Vec3& offset) {
    if (game.mode == "online") return;
    Fighter& live = game.fighters[slot];
    live.x = at.x;
    live.z = at.z;
    offset = {};
}

std::size_t rosterSlot(int id) { return static_cast<std::size_t>(std::clamp(id, 0, int(kRosterSize) - 1)); }

}  // namespace

FighterVisual::FighterVisual(render::Renderer& renderer, int id, int palette, Garment garment)
    : renderer_(renderer), id_(id), palette_(palette), garment_(garment) {
    MeshData skirt;
    skirt.v = cloth_.vertices();
    skirt.i = cloth_.indices();
    skirtMesh_ = renderer_.mesh(skirt);
    skirt_.mesh = skirtMesh_;
    skirt_.kind = 2;
    skirt_.color = hex(PALETTES[static_cast<std::size_t>(std::clamp(palette, 0, int(kPaletteCount) - 1))].color);
    skirt_.shared = true;
    const Mat4 id4 = M::id();
    for (int k = 0; k < BONE_COUNT; ++k) {
        std::copy(id4.begin(), id4.end(), bones_->begin() + k * 16);
        for (int c = 0; c < 4; ++c) {
            (*dqr_)[k * 4 + c] = c == 3 ? 1.0f : 0.0f;
            (*dqd_)[k * 4 + c] = 0;
        }
    }
    rebuild();
}

FighterVisual::~FighterVisual() {
    // A replaced renderer took its context and buffers with it.
    if (render::pageRenderer() != &renderer_) return;
    glDeleteBuffers(1, &skirtMesh_.vb);
    glDeleteBuffers(1, &skirtMesh_.ib);
    glDeleteVertexArrays(1, &skirtMesh_.vao);
}

void FighterVisual::rebuild() {
    parts_.clear();
    const RosterEntry& entry = ROSTER[rosterSlot(id_)];
    const Vec3 skin{entry.skin[0], entry.skin[1], entry.skin[2]};
    auto part = [&](const render::GpuMesh& mesh, render::TextureHandle texture, const Vec3& colour, int kind) {
        render::DrawObject o;
        o.mesh = mesh;
        o.texture = texture;
        o.color = colour;
        o.kind = kind;
        o.bones = bones_;
        o.dqr = dqr_;
        o.dqd = dqd_;
        o.shared = true;
        parts_.push_back(o);
    };
    const GpuAssets& gpu = pageGpuAssets();
    auto textureOf = [&](const std::string& key) {
        const auto t = gpu.textures.find(key);
        return t == gpu.textures.end() ? render::TextureHandle{0} : t->second;
    };
    // Parts in their fixed order: body, hands, head, upper tunic, trims, leather, then the
    // skirt. Without the body and head loaded yet the visual stays incomplete and is rebuilt.
    const render::GpuMesh* body = bodyMesh(renderer_);
    const render::GpuMesh* head = headMesh(renderer_, entry.id);
    if (!body || !head) return;
    ensureHands(renderer_);
    part(*body, textureOf(kBodyKey), skin, 3);
    part(rigged().fists, gpu.hand, skin, 3);
    part(*head, textureOf(entry.id), {1, 1, 1}, 0);
    part(rigged().cloth, 0, skirt_.color, 2);
    part(rigged().trim, 0, hex("#ac8852"), 4);
    part(rigged().leather, 0, hex("#493528"), 1);
    parts_.push_back(skirt_);
    if (const GarmentGpu* g = garmentMeshes(renderer_, garment_)) {
        parts_[0].mesh = g->body;
        parts_[3].mesh = g->tunic;
        parts_[4].mesh = g->trim;
    }
    ++rebuilds_;
}

void FighterVisual::setGarment(Garment garment) {
    if (garment == garment_) return;
    garment_ = garment;
    rebuild();
}

void setPageGarmentChoice(int slot, const std::string& chosen, int rosterIndex) {
    garmentChoices()[slot == 1 ? 1 : 0] = {chosen, rosterIndex};
}

Garment pageGarment(int slot, int character) {
    const GarmentChoice& c = garmentChoices()[slot == 1 ? 1 : 0];
    return c.character == character ? slotGarment(c.chosen, character) : defaultGarment(character);
}

const std::vector<render::DrawObject>& FighterVisual::pose(const Fighter& f, double time, const PoseScene& scene,
                                                          const Fighter* opponent, bool grappling) {
    const bool menu = scene.menu;
    PoseInput in{&f, time, menu, opponent, grappling};
    in.intro = scene.intro;
    in.hitStop = scene.hitStop;
    in.frame = scene.frame;
    in.wallTime = scene.wallTime;
    in.opponentJoints = scene.opponentJoints;
    in.placeLive = scene.placeLive;
    in.arenaClamp = scene.arenaClamp;
    rig_.pose(in);
    const double dt = lastTime_ < 0 ? 1.0 / 60 : time - lastTime_;
    lastTime_ = time;
    ClothInput cloth;
    cloth.bones = &rig_.bones;
    cloth.root = rig_.root;
    cloth.joints = &rig_.joints;
    cloth.y = f.y;
    cloth.menu = menu;
    cloth.calmFight = scene.calmFight;
    cloth.presenting = scene.presenting;
    cloth.victory = f.state == "victory";
    cloth.quality = renderer_.clothQuality;
    cloth_.update(cloth, dt);
    renderer_.updateVertices(skirtMesh_, cloth_.vertices());
    *bones_ = rig_.bones;
    *dqr_ = rig_.dqr;
    *dqd_ = rig_.dqd;
    updateFace(f, time, scene, opponent);
    if (!complete()) return parts_;  // assets still loading: nothing to draw yet
    parts_[2].face = faceRig_ && faceRig_->texture && facesEnabled() ? faceRecord_ : nullptr;
    // Open hands for throws, palm strikes and open victory poses, fists otherwise.
    parts_[1].mesh = rig_.flags.openHands ? rigged().openHands : rigged().fists;
    const float flash = f.flash > 0 ? 0.55f : 0.0f;
    const float glow = f.rage && !menu ? static_cast<float>(0.09 + 0.07 * std::sin(9.5 * time)) : 0.0f;
    // Burning eyes are the effects' glowing orbs at the eye points (game/stages/effects.cpp).
    for (std::size_t k = 0; k + 1 < parts_.size(); ++k) {
        render::DrawObject& o = parts_[k];
        o.model = rig_.root;
        o.flash = flash;
        o.emissive = k <= 2 ? glow : 0.0f;
        o.legCollision = rig_.legCollision;
    }
    // The skirt is in world space less the fighter's height; so are its leg capsules.
    render::DrawObject& skirt = parts_.back();
    skirt.model = M::translate(0, f.y, 0);
    skirt.flash = flash;
    std::array<float, 18> legs{};
    for (int k = 0; k < 6; ++k) {
        const Vec3 q = M::point(rig_.root, {rig_.legCollision[k * 3], rig_.legCollision[k * 3 + 1], rig_.legCollision[k * 3 + 2]});
        legs[k * 3] = static_cast<float>(q.x);
        legs[k * 3 + 1] = static_cast<float>(q.y - f.y);
        legs[k * 3 + 2] = static_cast<float>(q.z);
    }
    skirt.legCollision = legs;
    return parts_;
}

// Blinks, expressions and gaze after the pose. The face is the drawing's own: a failure here
// leaves the pose as it is.
void FighterVisual::updateFace(const Fighter& f, double time, const PoseScene& scene, const Fighter* opponent) {
    try {
        if (!faceRig_) {
            const std::string key = ROSTER[rosterSlot(id_)].id;
            faceRig_ = pageFaceRigs().get(key, pageAssets().has(key) ? &pageAssets().raw(key) : nullptr);
            if (!faceRig_) return;
        }
        FaceInput in;
        in.fighter = &f;
        in.time = time;
        in.menu = scene.menu;
        in.intro = scene.intro;
        in.head = faceHeadMatrix(rig_.root, rig_.bones);
        in.target = faceGazeTarget(f, opponent, scene.menu, renderer_.eye);
        const FaceFrame& frame = face_.update(in, *faceRig_);
        if (!faceRig_->texture) faceRig_->texture = uploadFaceWeights(*faceRig_);
        takeCaptureWhenReady();
        render::FaceRecord& record = *faceRecord_;
        record.tex = faceRig_->texture;
        record.eye = frame.eye;
        record.d = frame.d;
        record.gaze = frame.gaze;
        record.cap = faceRig_->capture;
        record.capRect = frame.capRect;
    } catch (const std::exception&) {
    }
}

// The eye capture once the head's own texture and the programs are there; tried once per rig
// (a failed capture leaves the rig without one). Replacing a head's texture asks for it anew.
void FighterVisual::takeCaptureWhenReady() {
    FaceRig& rig = *faceRig_;
    if (rig.captureTried) return;
    const GpuAssets& gpu = pageGpuAssets();
    const auto mesh = gpu.meshes.find(rig.key);
    const auto texture = gpu.textures.find(rig.key);
    if (mesh == gpu.meshes.end() || texture == gpu.textures.end() || !renderer_.programsReady()) return;
    rig.captureTried = true;
    rig.capture = takeEyeCapture(renderer_, rig, mesh->second, texture->second);
}

bool& facesEnabled() {
    static bool enabled = true;
    return enabled;
}

void dropFaceCapture(const std::string& key) {
    const auto found = pageFaceRigs().entries().find(key);
    if (found == pageFaceRigs().entries().end() || !found->second) return;
    FaceRig& rig = *found->second;
    if (rig.capture) glDeleteTextures(1, &rig.capture);
    rig.capture = 0;
    rig.captureTried = false;
}

std::optional<std::array<Vec3, 2>> pageEyePoints(int slot) {
    const FighterVisual* v = pageFighterVisual(slot);
    if (!v) return std::nullopt;
    return faceEyePoints(v->rig().root, v->rig().bones);
}

namespace {

struct PageFighters {
    std::array<std::unique_ptr<FighterVisual>, 2> visuals;
    PoseCaptures captures;
    render::Renderer* renderer = nullptr;
};

PageFighters& fighters() {
    static PageFighters state;
    return state;
}

}  // namespace

const FighterVisual* pageFighterVisual(int slot) { return fighters().visuals[slot == 1 ? 1 : 0].get(); }

const PoseCaptures& pagePoseCaptures() { return fighters().captures; }

namespace {

// A blow on the displayed game: the struck visual records where it landed and starts its
// shudder. Raised inside the step, while the attacker's move is still on its record.
void onPageEvent(const FightGame& game, const GameEvent& event) {
    if (!event.is("hit")) return;
    const int slot = event.numberOr("fighter", -1) == 1 ? 1 : (event.numberOr("fighter", -1) == 0 ? 0 : -1);
    if (slot < 0 || game.mode == "online") return;
    PageFighters& state = fighters();
    if (!state.visuals[slot]) return;
    const Fighter& struck = game.fighters[slot];
    const Fighter& attacker = game.fighters[1 - slot];
    HitNote note;
    note.struck = &struck;
    note.move = attacker.attack ? &*attacker.attack : nullptr;
    note.struckJoints = &state.captures.limbs[slot];
    if (event.numberOr("contact", 0) != 0) {
        note.contact = Vec3{event.numberOr("x", 0), event.numberOr("y", 0), event.numberOr("z", 0)};
    }
    note.rank = event.numberOr("rank", 2);
    note.counter = event.numberOr("counter", 0) != 0;
    note.frame = game.frame;
    note.wallTime = emscripten_get_now() / 1000;
    state.visuals[slot]->rig().noteHit(note);
}

}  // namespace

void drawPageFighters(bool menuFighters) {
    render::Renderer* r = render::pageRenderer();
    PageFighters& state = fighters();
    if (r != state.renderer) {  // a new renderer: the old meshes and visuals went with the old one
        state.visuals = {};
        rigged() = {};
        propMeshes() = {};
        // The face rigs stay cached by head, but their textures belonged to the old context.
        for (const auto& [key, rig] : pageFaceRigs().entries())
            if (rig) rig->texture = rig->capture = 0, rig->captureTried = false;
        state.renderer = r;
    }
    if (!r) return;
    addPageEventObserver(&onPageEvent);
    // Drop last frame's parts; other objects in the list are not ours to touch.
    std::erase_if(r->dynamic, [&](const render::DrawObject& o) {
        return isPropObject(o) || std::any_of(state.visuals.begin(), state.visuals.end(),
                                               [&](const auto& v) { return v && v->owns(o); });
    });
    FightGame* game = pageGame();
    if (!game || (game->phase == "menu" && !menuFighters)) return;
    // Online play decides contacts on the lockstep model alone: drawn joints differ per peer.
    game->drawnPoses = game->mode == "online" ? nullptr : &state.captures;
    for (int slot = 0; slot < 2; ++slot) {
        const Fighter& f = game->fighters[slot];
        const int id = static_cast<int>(f.character), palette = static_cast<int>(f.palette);
        auto& visual = state.visuals[slot];
        const Garment garment = pageGarment(slot, id);
        if (!visual || visual->id() != id || visual->palette() != palette) {
            visual = std::make_unique<FighterVisual>(*r, id, palette, garment);
        } else if (visual->garment() != garment) {
            visual->setGarment(garment);
        } else if (!visual->complete()) {
            visual->rebuild();
        }
        const bool grappling = static_cast<bool>(game->grapple) && !f.grappleRole.empty();
        const double time = game->visualFrame / 60 + 0.31 * slot;
        const bool knockedOut = game->fighters[0].state == "ko" || game->fighters[1].state == "ko";
        PoseScene scene;
        scene.menu = game->phase == "menu";
        scene.calmFight = game->phase == "fight" && !knockedOut;
        scene.presenting = game->phase == "intro" || f.state == "victory";
        scene.intro = game->phase == "intro";
        scene.hitStop = game->hitstop > 0;
        scene.frame = game->frame;
        scene.wallTime = emscripten_get_now() / 1000;
        scene.opponentJoints = game->mode == "online" ? nullptr : &state.captures.limbs[1 - slot];
        const Fighter& opponent = game->fighters[1 - slot];
        const auto& other = state.visuals[1 - slot];
        scene.placeLive = game->mode != "online";
        scene.arenaClamp = [game](Fighter& placed) { game->arenaClamp(placed); };
        Vec3& offset = visual->separation();
        // Time running backwards (a new scene, an adopted state) starts the drawing over, and
        // the separation with it: an old push must not shift a fresh pose.
        if (visual->rig().lastTime && time < *visual->rig().lastTime) offset = {};
        const bool separating = !scene.menu && !game->grapple && !grappling;
        // A fallen body is not pushed about, and a lying rival leaves the whole share.
        const bool selfDown = lying(f) || visual->rig().ragdoll;
        const bool otherDown = lying(opponent) || (other && other->rig().ragdoll);
        {
            SeparationStep step;
            step.active = separating;
            step.gap = other && !selfDown ? torsoGap(visual->rig(), other->rig()) : std::numeric_limits<double>::infinity();
            step.away = {f.x - opponent.x, 0, f.z - opponent.z};
            step.opponentLying = otherDown;
            updateSeparation(offset, step);
        }
        Fighter shown = f;
        shown.x += offset.x;
        shown.z += offset.z;
        const std::vector<render::DrawObject>* parts = &visual->pose(shown, time, scene, &opponent, grappling);
        if (visual->rig().placement) placeGetup(*game, slot, *visual->rig().placement, offset);
        // The second fighter is posed after the first's fresh pose: any overlap left is taken
        // out at once so that it never reaches the screen.
        if (slot == 1 && separating && other && !lying(f) && !otherDown && !visual->rig().ragdoll) {
            const double remaining = 0.35 - torsoGap(visual->rig(), other->rig());
            if (std::isfinite(remaining) && remaining > 0.02) {
                offset = V::add(offset, V::mul(V::norm({f.x - opponent.x, 0, f.z - opponent.z}), remaining));
                shown.x = f.x + offset.x;
                shown.z = f.z + offset.z;
                parts = &visual->pose(shown, time, scene, &opponent, grappling);
            }
        }
        // A replayed frame's joints are not the live game's: the blows it decides keep the last.
        const bool live = !pageShowsReplay();
        if (live) captureJoints(visual->rig(), game->frame, state.captures.limbs[slot]);
        r->dynamic.insert(r->dynamic.end(), parts->begin(), parts->end());
        // The props follow the pose just drawn (a replayed one too); the rival's body is the
        // one drawn last, which stops the staff's head.
        LimbCapture drawn, rivalDrawn;
        captureJoints(visual->rig(), game->frame, drawn);
        if (other) captureJoints(other->rig(), game->frame, rivalDrawn);
        visual->props().place(shown, &drawn, &opponent, rivalDrawn.present ? &rivalDrawn : nullptr, game->frame);
        if (visual->complete()) drawProps(*r, visual->props());
        // Thoth's staff is his striking surface for the hit test beside the limbs (never
        // online: drawnPoses is off there).
        if (live) state.captures.staff[slot] = visual->props().capture();
    }
}

}  // namespace zorv::fighter
