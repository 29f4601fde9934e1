// Page bindings of the arenas: the stage table and wall table as JSON, building an arena's
// scenery into the renderer's objects, swapping arenas through the renderer's arena cache,
// fading the wall sections between the camera and the fight, animating the scenery and the
// cave's light, the crowd's cheer, and the automation's reads.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fighter/page/gpu_assets.h"
#include "render/page_renderer.h"
#include "render/renderer.h"
#include "stages/arena_geometry.h"
#include "stages/scenery.h"
#include "stages/page/effects_draw.h"
#include "stages/effects_busy.h"
#include <emscripten.h>
#include "sim/events.h"
#include "sim/fight_game.h"
#include "sim/page_game.h"
#include "fighter/page/visual.h"

using emscripten::val;
using zorv::render::BonePalette;
using zorv::render::Renderer;
using zorv::render::TextureHandle;

namespace {

// One built arena: where its pieces sit in its object list (which stays the same while the list
// waits in the renderer's arena cache), its wall fading, its animation and what the automation
// lists about each piece.
struct PieceInfo {
    // Taken from the built piece, with "piece" used when the piece has no name, so the JSON never
    // carries an empty name.
    std::string name;
    zorv::Vec3 colour;
    int kind;
    float alpha, emissive;
    // Counted as the index list's size divided by three, or as the asset mesh's count divided by
    // three when the piece borrows a mesh from the assets.
    std::size_t triangles;
    // Starts at plus and minus 1e30 so the first vertex sets both corners; a piece with no vertex
    // data, such as one drawn from an asset mesh, keeps these values, and arenaPieces prints them
    // as 1e+30 and -1e+30.
    zorv::Vec3 lo, hi;  // bounding box in the world at build time
};

// Kept per stage id in arenas(); building the same id again replaces the whole record, including
// its animator and palettes.
struct ArenaRecord {
    zorv::stages::WallFade fade;
    // Filled only for pieces with a non-negative section; the indices are absolute positions in
    // the renderer's object list, so they mean something only while that list is the one this
    // record was built into.
    std::vector<std::pair<std::size_t, int>> wallObjects;  // object index, section
    // Made in arenaBuild for every record, and the animate, light, ship and cheer reads
    // dereference it without a null check.
    std::unique_ptr<zorv::stages::StageAnimator> anim;
    // arenaAnimate adds a piece's index to this, so the pieces must stay contiguous and in build
    // order in the object list.
    std::size_t base = 0;                                  // object index of the first piece
    // Same length and order as pieces, so piece k's palette is palettes[k]; the drawn object holds
    // the other reference to the same palette.
    std::vector<std::shared_ptr<BonePalette>> palettes;    // per piece, null unless skinned
    std::vector<PieceInfo> pieces;
};

// A function-local static, so the map is made on first use and does not depend on the order in
// which statics of other files are initialised.
std::map<std::string, ArenaRecord>& arenas() {
    static std::map<std::string, ArenaRecord> records;
    return records;
}

// arenaFadeWalls looks this id up to pick the record it fades; arenaBuild and arenaUseWalls set
// it, and both leave it empty for stages without meshed walls.
std::string currentWalls;  // stage id whose walls are current, "" for none

// The generated ground textures, made once per renderer.
struct GroundTextures {
    // The renderer the two handles were made on; when a different renderer asks, both handles are
    // zeroed and made again on demand.
    const Renderer* owner = nullptr;
    TextureHandle sand = 0, field = 0;
};

// Makes the sand or field texture the first time a piece asks for it and returns the same handle
// afterwards; any value other than kTexSand selects the field slot, and a zero handle means not
// yet made.
TextureHandle groundTexture(Renderer& r, int which) {
    static GroundTextures t;
    if (t.owner != &r) t = {&r, 0, 0};
    TextureHandle& slot = which == zorv::stages::kTexSand ? t.sand : t.field;
    if (!slot) {
        const std::vector<std::uint8_t> px =
            which == zorv::stages::kTexSand ? zorv::stages::sandTexture() : zorv::stages::fieldTexture();
        slot = r.texture(px.data(), zorv::stages::kGroundTextureSize, zorv::stages::kGroundTextureSize);
        // Added to keptTextures so the handle is kept together with the renderer rather than being
        // tied to one arena's objects.
        r.keptTextures.insert(slot);
    }
    return slot;
}

// Clamps each channel to 0 to 1, scales by 255 and rounds, e.g. 0.5 gives lround(127.5) = 128,
// written 80; the eight-byte buffer holds the hash, six digits and the terminator.
std::string hexText(const zorv::Vec3& c) {
    char out[8];
    const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    std::snprintf(out, sizeof out, "#%02x%02x%02x", channel(c.x), channel(c.y), channel(c.z));
    return out;
}

// Escapes only double quotes and backslashes, e.g. a"b becomes "a\"b"; every other character,
// control characters included, is copied as it is up to the terminating zero.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        out += *p;
    }
    return out + "\"";
}

// One JSON object per STAGES entry, in table order; a comma goes before every object except when
// the output is still just the opening bracket.
std::string stagesJson() {
    std::string out = "[";
    for (const zorv::StageInfo& s : zorv::STAGES) {
        if (out.size() > 1) out += ",";
        out += "{\"id\":" + quoted(s.id) + ",\"name\":" + quoted(s.name) + ",\"subtitle\":" + quoted(s.subtitle) +
               ",\"line\":" + quoted(s.line) + ",\"caption\":" + quoted(s.caption) + ",\"fog\":" + quoted(s.fog) +
               ",\"boundary\":" + quoted(s.boundary) + ",\"traits\":[";
        bool first = true;
        for (const zorv::StageTrait& t : s.traits) {
            // Traits with a null text are skipped, which is why first tracks the comma inside the
            // traits list rather than the loop index.
            if (!t.text) continue;
            out += (first ? "" : ",") + std::string("{\"text\":") + quoted(t.text) + ",\"chip\":" + quoted(t.chip) + "}";
            first = false;
        }
        out += "]}";
    }
    return out + "]";
}

// Points and edges both run to w.count: vertices are stored flat as x, z pairs, so point i reads
// vertices[2i] and vertices[2i+1], and there is one edge per point; std::to_string writes six
// decimal places, e.g. 2.5 becomes 2.500000.
std::string wallJson(const zorv::WallDef& w) {
    std::string out = "{\"id\":" + quoted(w.id) + ",\"height\":" + std::to_string(w.height) +
                      ",\"thickness\":" + std::to_string(w.thickness) + ",\"style\":" + quoted(w.style) +
                      ",\"points\":[";
    for (std::size_t i = 0; i < w.count; ++i) {
        out += (i ? "," : "") + std::string("[") + std::to_string(w.vertices[i * 2]) + "," +
               std::to_string(w.vertices[i * 2 + 1]) + "]";
    }
    out += "],\"edges\":[";
    for (std::size_t i = 0; i < w.count; ++i) {
        const zorv::WallEdge& e = w.edges[i];
        out += (i ? "," : "") + std::string("{\"u\":[") + std::to_string(e.ux) + "," + std::to_string(e.uz) +
               "],\"n\":[" + std::to_string(e.nx) + "," + std::to_string(e.nz) + "],\"c\":" + std::to_string(e.c) +
               ",\"mid\":[" + std::to_string(e.mx) + "," + std::to_string(e.mz) + "]}";
    }
    return out + "]}";
}

// An object keyed by wall id, in WALL_DEF order; two walls with the same id would give the same
// key twice, and JavaScript's JSON.parse keeps the last.
std::string wallDefJson() {
    std::string out = "{";
    for (const zorv::WallDef& w : zorv::WALL_DEF()) {
        if (out.size() > 1) out += ",";
        out += quoted(w.id) + ":" + wallJson(w);
    }
    return out + "}";
}

// Appends stage `id`'s ground, scenery and walls to the renderer's current object list.
std::string arenaBuild(const std::string& id) {
    // Returns an error text when no renderer exists and an empty string on success, so the page
    // can test the result for emptiness.
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return "The renderer does not exist.";
    const zorv::StageInfo& stage = zorv::stageById(id);
    // The cave has wall geometry but is treated as open: its record gets a WallFade with no walls
    // and it never becomes currentWalls, so its walls are not faded.
    const bool meshed = zorv::wallsOf(stage.id) && std::string(stage.id) != "cave";
    zorv::stages::Stage built = zorv::stages::buildStage(stage.id);
    // base is the list's size before anything is appended, i.e. the index the first piece will
    // take; with 12 objects already present, piece 3 lands at index 15.
    ArenaRecord record{zorv::stages::WallFade(meshed ? zorv::wallsOf(stage.id) : nullptr), {}, nullptr, r->objects.size(), {}, {}};
    // The animator is made before the loop because skinned pieces copy their starting bone palette
    // from it.
    record.anim = std::make_unique<zorv::stages::StageAnimator>(built);
    const zorv::fighter::GpuAssets& assets = zorv::fighter::pageGpuAssets();
    for (std::size_t k = 0; k < built.pieces.size(); ++k) {
        const zorv::stages::ArenaPiece& piece = built.pieces[k];
        // Exactly one object per piece, even when the piece ends up hidden, so piece k always sits
        // at base + k.
        zorv::render::DrawObject& object = r->objects.emplace_back();
        std::size_t triangles = piece.mesh.i.size() / 3;
        if (!piece.external.empty()) {
            // The statue's mesh and texture belong to the assets; without them it is not drawn.
            const auto mesh = assets.meshes.find(piece.external);
            const auto texture = assets.textures.find(piece.external);
            if (mesh != assets.meshes.end()) {
                object.mesh = mesh->second;
                triangles = mesh->second.count / 3;
            } else {
                // A missing asset mesh hides the object instead of skipping it, keeping the
                // one-object-per-piece layout intact.
                object.visible = false;
            }
            if (texture != assets.textures.end()) object.texture = texture->second;
            object.shared = true;
        } else {
            // The piece's own mesh goes through the renderer; only the two ground texture ids get
            // a generated texture, and other pieces keep the object's default texture.
            object.mesh = r->mesh(piece.mesh);
            if (piece.texture == zorv::stages::kTexSand || piece.texture == zorv::stages::kTexField)
                object.texture = groundTexture(*r, piece.texture);
        }
        object.color = piece.color;
        object.kind = piece.kind;
        object.emissive = piece.emissive;
        object.alpha = piece.alpha;
        object.additive = piece.additive;
        // Only fully opaque pieces cast shadows, whatever the piece asks for; arenaFadeWalls and
        // arenaAnimate apply the same rule every frame.
        object.cast = piece.cast && piece.alpha >= 1;
        object.model = piece.model;
        std::shared_ptr<BonePalette> palette;
        // Each skinned piece gets a fresh palette, seeded from the animator's pose when it has one
        // for this piece; the object and the record share it, so later copies in arenaAnimate
        // reach the drawn object without touching the object list.
        if (piece.skinned) {
            palette = std::make_shared<BonePalette>();
            if (const zorv::stages::Palette* p = record.anim->palette(k)) std::copy(p->begin(), p->end(), palette->begin());
            object.bones = palette;
        }
        record.palettes.push_back(std::move(palette));
        // Taken after the emplace, so size() - 1 is this piece's own object.
        if (piece.section >= 0) record.wallObjects.emplace_back(r->objects.size() - 1, piece.section);
        PieceInfo info{piece.name.empty() ? std::string("piece") : piece.name, piece.color, piece.kind, piece.alpha,
                       piece.emissive, triangles, {1e30, 1e30, 1e30}, {-1e30, -1e30, -1e30}};
        // Steps through the interleaved vertex array by kVertexFloats and reads the first three
        // floats as the position; the v + 2 bound keeps a short last vertex from being read, and
        // the model matrix puts the box in world space.
        for (std::size_t v = 0; v + 2 < piece.mesh.v.size(); v += zorv::kVertexFloats) {
            const zorv::Vec3 p = zorv::M::point(piece.model, {piece.mesh.v[v], piece.mesh.v[v + 1], piece.mesh.v[v + 2]});
            info.lo = {std::min(info.lo.x, p.x), std::min(info.lo.y, p.y), std::min(info.lo.z, p.z)};
            info.hi = {std::max(info.hi.x, p.x), std::max(info.hi.y, p.y), std::max(info.hi.z, p.z)};
        }
        record.pieces.push_back(std::move(info));
    }
    // Replaces any earlier record for this id; objects from an older build keep their palettes
    // alive only through their own references.
    arenas()[stage.id] = std::move(record);
    currentWalls = meshed ? stage.id : "";
    return "";
}

// Puts the current object list into the arena cache under `from` and brings `to` back from the
// cache when it is there (true); otherwise leaves an empty list for a new build (false).
bool arenaSwap(const std::string& from, const std::string& to) {
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return false;
    // With an empty from the current list stays in place and only the lookup of to runs, so a
    // false result then leaves the old list in the renderer.
    if (!from.empty()) {
        // The moved-from vector is in a valid but unspecified state, so clear() makes the empty
        // list definite before a new build appends to it.
        r->arenaCache[from] = std::move(r->objects);
        r->objects.clear();
    }
    const auto cached = r->arenaCache.find(to);
    if (cached == r->arenaCache.end()) return false;
    r->objects = std::move(cached->second);
    // The entry is erased so the cache never also holds the live list; swapping away again stores
    // it anew.
    r->arenaCache.erase(cached);
    return true;
}

// Makes stage `id`'s walls current (none for an open stage or one never built).
void arenaUseWalls(const std::string& id) {
    const auto found = arenas().find(id);
    // The test is whether the record's fade holds walls, so the cave, built with no walls, and any
    // id never built both leave walls off.
    currentWalls = found != arenas().end() && found->second.fade.walls() ? id : "";
}

// One frame of wall fading against the renderer's eye; returns the section fades.
val arenaFadeWalls(double rdt) {
    // Returns an empty array when there is no renderer or no current walls; otherwise it fades,
    // writes each wall object and then lists the section fades.
    val out = val::array();
    Renderer* r = zorv::render::pageRenderer();
    const auto found = arenas().find(currentWalls);
    if (!r || found == arenas().end()) return out;
    ArenaRecord& set = found->second;
    // Only the eye's horizontal position feeds the fade; its height is not passed.
    set.fade.update(r->eye.x, r->eye.z, rdt);
    for (const auto& [index, section] : set.wallObjects) {
        if (index >= r->objects.size()) break;  // the list was cleared since the build
        zorv::render::DrawObject& object = r->objects[index];
        object.alpha = set.fade.alpha(section);
        object.visible = set.fade.visible(section);
        // A wall faded even slightly stops casting, so a half-transparent wall does not throw a
        // shadow over the fight.
        object.cast = object.alpha >= 1;
    }
    // One number per section, in section order, read after this frame's update.
    for (std::size_t i = 0; i < set.fade.sections(); ++i) out.call<void>("push", set.fade.fade(i));
    return out;
}

// Empty when no walls are current.
std::string arenaWallsId() { return currentWalls; }

// One drawn frame of the current arena `id`: its animation at the arena's clock `time` (`dt`
// the display step, 0 while paused; `realDt` real seconds for the cave's fades), written into
// the animated objects of the renderer's current list. Allocates nothing.
void arenaAnimate(const std::string& id, double time, double dt, double realDt) {
    Renderer* r = zorv::render::pageRenderer();
    const auto found = arenas().find(id);
    if (!r || found == arenas().end()) return;
    ArenaRecord& a = found->second;
    // The animator advances first; then only the pieces it lists as animated are written, so
    // static pieces keep what arenaBuild gave them.
    a.anim->update(time, dt, realDt, r->eye);
    for (const int k : a.anim->animated()) {
        // Piece indices are offsets from base, as laid out in arenaBuild.
        const std::size_t index = a.base + static_cast<std::size_t>(k);
        if (index >= r->objects.size()) break;  // the list was cleared since the build
        zorv::render::DrawObject& o = r->objects[index];
        const zorv::stages::PieceState& s = a.anim->state(static_cast<std::size_t>(k));
        o.model = s.model;
        o.alpha = s.alpha;
        o.visible = s.visible;
        o.cast = s.cast && s.alpha >= 1;
        // Only skinned pieces have a non-null palette; the pose is copied into the existing shared
        // palette, so nothing is allocated.
        if (const std::shared_ptr<BonePalette>& palette = a.palettes[static_cast<std::size_t>(k)]) {
            if (const zorv::stages::Palette* p = a.anim->palette(static_cast<std::size_t>(k)))
                std::copy(p->begin(), p->end(), palette->begin());
        }
    }
}

// The renderer's light: the cave's own while `useCave` and the cave is built, else the default
// light and orthographic shadow projection.
void arenaApplyLight(const std::string& id, bool useCave) {
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return;
    const auto found = arenas().find(id);
    if (useCave && id == "cave" && found != arenas().end()) {
        const zorv::stages::SceneLight& l = found->second.anim->light();
        // Each Lighting field is copied one by one from the animator's SceneLight, so a field
        // added to either needs adding here as well.
        zorv::render::Lighting light;
        light.dir = l.dir;
        light.key = l.key;
        light.ambLo = l.ambLo;
        light.ambHi = l.ambHi;
        light.fill = l.fill;
        light.fireCol = l.fireCol;
        light.fire = l.fire;
        r->lighting = light;
        // The shadow projection also comes from the animator, so shadows follow the cave's own
        // light rather than the default matrix.
        r->lightVP = found->second.anim->lightVP();
    } else {
        // Clears the override so the renderer falls back to its default light, with the default
        // projection restored next.
        r->lighting.reset();
        r->lightVP = Renderer::defaultLightVP();
    }
}

// A three-element JavaScript array in x, y, z order.
val vec3(const zorv::Vec3& v) {
    val out = val::array();
    out.call<void>("push", v.x, v.y, v.z);
    return out;
}

// The cave's live light record (null when the cave was never built).
val arenaLight(const std::string& id) {
    const auto found = arenas().find(id);
    // lit() is checked too, so a built stage whose animator has no light also gives null.
    if (found == arenas().end() || !found->second.anim->lit()) return val::null();
    const zorv::stages::StageAnimator& a = *found->second.anim;
    const zorv::stages::SceneLight& l = a.light();
    val out = val::object();
    out.set("dir", vec3(l.dir));
    out.set("key", vec3(l.key));
    out.set("ambLo", vec3(l.ambLo));
    out.set("ambHi", vec3(l.ambHi));
    out.set("fill", vec3(l.fill));
    out.set("fireCol", vec3(l.fireCol));
    val fire = val::array();
    for (const float f : l.fire) fire.call<void>("push", f);
    out.set("fire", fire);
    out.set("flicker", a.flicker());
    val vp = val::array();
    for (const float f : a.lightVP()) vp.call<void>("push", f);
    out.set("lightVP", vp);
    val fades = val::array();
    // Exactly three fades are read, indices 0 to 2.
    for (int g = 0; g < 3; ++g) fades.call<void>("push", a.fade(g));
    out.set("fades", fades);
    return out;
}

// The ships of arena `id` at its clock: x, z, heading, stroke.
val arenaShips(const std::string& id) {
    // An empty array for an unbuilt arena; poses are read through the const animator, so nothing
    // is advanced here and they stand as the last arenaAnimate left them.
    val out = val::array();
    const auto found = arenas().find(id);
    if (found == arenas().end()) return out;
    const zorv::stages::StageAnimator& a = *found->second.anim;
    for (std::size_t k = 0; k < a.ships(); ++k) {
        const zorv::stages::ShipPose p = a.ship(k);
        val ship = val::object();
        ship.set("x", p.x);
        ship.set("z", p.z);
        ship.set("heading", p.heading);
        ship.set("stroke", p.stroke);
        out.call<void>("push", ship);
    }
    return out;
}

// The crowd's reaction to an event of the live game; the cheer level after it.
double arenaCheer(const std::string& type, double rank) {
    // Always acts on the colosseum's record, whatever stage is live, and returns 0 until the
    // colosseum has been built.
    const auto found = arenas().find("colosseum");
    if (found == arenas().end()) return 0;
    found->second.anim->cheerFor(type, rank);
    return found->second.anim->cheer();
}

// Reads the level without reacting to anything.
double arenaCheerLevel() {
    const auto found = arenas().find("colosseum");
    return found == arenas().end() ? 0 : found->second.anim->cheer();
}

// The pieces of arena `id` as JSON: name, colour, kind, alpha, emissive, triangles, box.
std::string arenaPieces(const std::string& id) {
    // An empty array for an unbuilt arena; numbers use %.4g, e.g. 0.123456 becomes 0.1235 and an
    // empty box's 1e30 becomes 1e+30.
    const auto found = arenas().find(id);
    if (found == arenas().end()) return "[]";
    std::string out = "[";
    char number[64];
    const auto num = [&](double v) {
        std::snprintf(number, sizeof number, "%.4g", v);
        return std::string(number);
    };
    for (const PieceInfo& p : found->second.pieces) {
        if (out.size() > 1) out += ",";
        out += "{\"name\":" + quoted(p.name.c_str()) + ",\"colour\":\"" + hexText(p.colour) + "\",\"kind\":" +
               std::to_string(p.kind) + ",\"alpha\":" + num(p.alpha) + ",\"emissive\":" + num(p.emissive) +
               ",\"triangles\":" + std::to_string(p.triangles) + ",\"min\":[" + num(p.lo.x) + "," + num(p.lo.y) + "," +
               num(p.lo.z) + "],\"max\":[" + num(p.hi.x) + "," + num(p.hi.y) + "," + num(p.hi.z) + "]}";
    }
    return out + "]";
}

// Pass-throughs, so the page can ask for terrain height and shoreline without any arena being
// built.
double arenaHeight(const std::string& id, double x, double z) { return zorv::stages::terrainHeight(id, x, z); }
double arenaShore(double x) { return zorv::stages::shoreline(x); }

// ---------------------------------------------------------------------------------------------
// Effects and surface particles

std::string colourText(const zorv::Vec3& c) {
    // Same byte mapping as hexText: each channel clamped to 0 to 1, scaled by 255 and rounded.
    char text[8];
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.x), byte(c.y), byte(c.z));
    return text;
}

// Non-finite values are written as 0 because JSON has no NaN or Infinity; %.6g keeps six
// significant digits, e.g. 3.14159265 becomes 3.14159.
std::string numberText(double v) {
    if (!std::isfinite(v)) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Draws the page effects for this frame and reports its draw counts with the guarding flag the
// effects' last update left.
val effectsDraw(double dt, double time, bool menu) {
    const zorv::fx::PageDrawStats& s = zorv::fx::drawPageEffects(dt, time, menu);
    val out = val::object();
    out.set("drawCalls", s.drawCalls);
    out.set("batched", s.batched);
    out.set("records", s.records);
    out.set("guarding", zorv::fx::pageEffects().guarding);
    return out;
}

// Mesh names come from MESH_NAMES indexed by the mesh enum, and all sixteen matrix entries are
// written in stored order; fighter appears only on Ghost records, the one kind the effects give a
// fighter index.
std::string recordsJson(const std::vector<zorv::fx::DrawRecord>& records) {
    std::string out = "[";
    for (const zorv::fx::DrawRecord& r : records) {
        if (out.size() > 1) out += ',';
        out += "{\"mesh\":\"";
        out += zorv::fx::MESH_NAMES[static_cast<std::size_t>(r.mesh)];
        out += "\",\"model\":[";
        for (int k = 0; k < 16; ++k) out += (k ? "," : "") + numberText(r.model[k]);
        out += "],\"colour\":\"" + colourText(r.color) + "\",\"alpha\":" + numberText(r.alpha) +
               ",\"emissive\":" + numberText(r.emissive) + ",\"additive\":" + (r.additive ? "true" : "false") +
               ",\"cast\":" + (r.cast ? "true" : "false") + ",\"lit\":" + (r.lit ? "true" : "false");
        if (r.mesh == zorv::fx::Mesh::Ghost) out += ",\"fighter\":" + std::to_string(r.fighter);
        out += '}';
    }
    return out + "]";
}

// The core's update for a driver: with dt 0 the current frame's records, nothing advanced.
std::string effectsUpdateJson(double dt, double time) {
    // Returns an empty array without a game; with dt 0 the effects rebuild the current frame's
    // records without advancing.
    zorv::FightGame* game = zorv::pageGame();
    if (!game) return "[]";
    zorv::fx::FrameView view;
    const zorv::PoseCaptures& captures = zorv::fighter::pagePoseCaptures();
    // A fighter whose capture is absent gets a null limb pointer, and the effects then place its
    // joints on a standing estimate.
    for (int i = 0; i < 2; ++i) view.limbs[i] = captures.limbs[i].present ? &captures.limbs[i] : nullptr;
    // Without a renderer the view keeps its default eye.
    if (Renderer* r = zorv::render::pageRenderer()) view.eye = r->eye;
    return recordsJson(zorv::fx::pageEffects().update(dt, *game, time, view));
}

// Reads the records of the last update without running one.
std::string effectsRecordsJson() { return recordsJson(zorv::fx::pageEffects().records()); }

// Lists the spark pool in its stored order, one object per particle.
std::string effectsItemsJson() {
    const auto& items = zorv::fx::pageEffects().items();
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const zorv::fx::Particle& p = items[i];
        if (i) out += ',';
        out += "{\"x\":" + numberText(p.x) + ",\"y\":" + numberText(p.y) + ",\"z\":" + numberText(p.z) +
               ",\"vx\":" + numberText(p.vx) + ",\"vy\":" + numberText(p.vy) + ",\"vz\":" + numberText(p.vz) +
               ",\"life\":" + numberText(p.life) + ",\"max\":" + numberText(p.max) + ",\"size\":" + numberText(p.size) +
               ",\"colour\":\"" + colourText(p.color) + "\",\"flame\":" + (p.flame ? "true" : "false") + "}";
    }
    return out + "]";
}

// Lists the surface pool; kind is named through SURFACE_KIND_NAMES indexed by the kind enum.
std::string surfacesListJson() {
    const auto& list = zorv::fx::pageEffects().surface();
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const zorv::fx::SurfaceParticle& p = list[i];
        if (i) out += ',';
        out += "{\"kind\":\"";
        out += zorv::fx::SURFACE_KIND_NAMES[static_cast<std::size_t>(p.kind)];
        out += "\",\"x\":" + numberText(p.x) + ",\"y\":" + numberText(p.y) + ",\"z\":" + numberText(p.z) +
               ",\"vx\":" + numberText(p.vx) + ",\"vy\":" + numberText(p.vy) + ",\"vz\":" + numberText(p.vz) +
               ",\"life\":" + numberText(p.life) + ",\"max\":" + numberText(p.max) + ",\"size\":" + numberText(p.size) +
               ",\"grow\":" + numberText(p.grow) + ",\"alpha\":" + numberText(p.alpha) + ",\"colour\":\"" +
               colourText(p.color) + "\",\"grav\":" + numberText(p.grav) + ",\"drag\":" + numberText(p.drag) +
               ",\"bounce\":" + numberText(p.bounce) + ",\"spin\":[" + numberText(p.spin.x) + "," + numberText(p.spin.y) +
               "," + numberText(p.spin.z) + "],\"flutter\":" + numberText(p.flutter) + ",\"len\":" + numberText(p.len) +
               ",\"glow\":" + (p.glow ? "true" : "false") + "}";
    }
    return out + "]";
}

// A replayed (or driver's) event: a plain object of numbers, flags and texts.
void effectsEvent(val event) {
    // Anything but a non-null object is ignored, as is an object without a string type; keys are
    // read in Object.keys order and capped at kMaxFields with type counted among them, so an event
    // with more keys loses its last ones.
    if (!event.isUndefined() && !event.isNull() && event.typeOf().as<std::string>() == "object") {
        const std::string type = event["type"].isString() ? event["type"].as<std::string>() : "";
        if (type.empty()) return;
        const val keys = val::global("Object").call<val>("keys", event);
        const int n = std::min(keys["length"].as<int>(), static_cast<int>(zorv::GameEvent::kMaxFields));
        // texts owns the strings the event points into, and reserve(n) keeps push_back from
        // reallocating and moving them while the event still holds their pointers; at most n
        // strings are pushed.
        std::vector<std::string> names, texts;
        names.reserve(n);
        texts.reserve(n);
        zorv::GameEvent e(type.c_str());
        for (int i = 0; i < n; ++i) {
            names.push_back(keys[i].as<std::string>());
            // The type was given to the event's constructor and is not added as a field.
            if (names.back() == "type") continue;
            const val v = event[names.back()];
            // Numbers, booleans and strings become fields; any other value, such as a nested
            // object, is dropped.
            const std::string kind = v.typeOf().as<std::string>();
            if (kind == "number") e.number(names.back().c_str(), v.as<double>());
            else if (kind == "boolean") e.flag(names.back().c_str(), v.as<bool>());
            else if (kind == "string") {
                texts.push_back(v.as<std::string>());
                e.text(names.back().c_str(), texts.back().c_str());
            }
        }
        zorv::fx::pageEffects().event(e, zorv::pageGame());
    }
}

void effectsBurst(double x, double y, bool blocked, double rank, double depth, const std::string& element) {
    zorv::fx::pageEffects().burst(x, y, blocked, rank, depth, element);
}

void effectsClear() { zorv::fx::pageEffects().clear(); }
double effectsShake() { return zorv::fx::pageEffects().shake; }
// Non-finite input becomes 0 and negatives are raised to 0; shake has no upper bound, unlike flash
// below, which is clamped to 0 to 1.
void setEffectsShake(double v) { zorv::fx::pageEffects().shake = std::isfinite(v) ? std::max(0.0, v) : 0; }
double effectsFlash() { return zorv::fx::pageEffects().flash; }
void setEffectsFlash(double v) { zorv::fx::pageEffects().flash = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0; }

// Pool sizes, peaks and drop counts of the page effects, with the draw counts of the last page
// draw.
val effectsStats() {
    const zorv::fx::Effects& fx = zorv::fx::pageEffects();
    const zorv::fx::PageDrawStats& s = zorv::fx::lastPageEffectsStats();
    val out = val::object();
    out.set("items", static_cast<double>(fx.items().size()));
    out.set("surface", static_cast<double>(fx.surface().size()));
    out.set("peakItems", static_cast<double>(fx.peakParticles));
    out.set("peakRecords", static_cast<double>(fx.peakRecords));
    out.set("droppedItems", static_cast<double>(fx.items().dropped));
    out.set("droppedRecords", static_cast<double>(fx.droppedRecords));
    out.set("drawCalls", s.drawCalls);
    out.set("batched", s.batched);
    out.set("records", s.records);
    return out;
}

// Benchmark: milliseconds per busy effects frame (the update and its records) over `frames`
// frames after a warm-up, on a private scene that never reaches the page.
val effectsBenchFrame(int frames) {
    // A private scene, so timing never disturbs the page's effects; 240 untimed frames warm it up
    // first, and a frame count below 1 divides by 1, so 0 frames reports 0 ms and 0 records.
    auto scene = std::make_unique<zorv::fx::BusyScene>();
    for (int i = 0; i < 240; ++i) scene->frame();
    const double t0 = emscripten_get_now();
    std::size_t records = 0;
    for (int i = 0; i < frames; ++i) records += scene->frame();
    const double ms = (emscripten_get_now() - t0) / std::max(1, frames);
    val out = val::object();
    out.set("ms", ms);
    out.set("records", static_cast<double>(records) / std::max(1, frames));
    out.set("particles", static_cast<double>(scene->fx.items().size()));
    out.set("surface", static_cast<double>(scene->fx.surface().size()));
    out.set("peakParticles", static_cast<double>(scene->fx.peakParticles));
    out.set("peakRecords", static_cast<double>(scene->fx.peakRecords));
    return out;
}

// Uses the live game's stage; without a game it asks for "aegean", which matches none of
// surfaceOf's named stages and so gets the meadow style; non-finite directions become 0.
void surfacesKick(double x, double z, double k, double dx, double dz) {
    const zorv::FightGame* game = zorv::pageGame();
    zorv::fx::pageEffects().kick(game ? std::string_view(game->stage) : std::string_view("aegean"), x, z, k,
                                 std::isfinite(dx) ? dx : 0, std::isfinite(dz) ? dz : 0);
}

}  // namespace

// Each function is registered under the name page scripts call it by, so renaming one here breaks
// its callers.
EMSCRIPTEN_BINDINGS(zorv_stages) {
    emscripten::function("stagesJson", &stagesJson);
    emscripten::function("wallDefJson", &wallDefJson);
    emscripten::function("arenaBuild", &arenaBuild);
    emscripten::function("arenaSwap", &arenaSwap);
    emscripten::function("arenaUseWalls", &arenaUseWalls);
    emscripten::function("arenaFadeWalls", &arenaFadeWalls);
    emscripten::function("arenaWallsId", &arenaWallsId);
    emscripten::function("arenaAnimate", &arenaAnimate);
    emscripten::function("arenaApplyLight", &arenaApplyLight);
    emscripten::function("arenaLight", &arenaLight);
    emscripten::function("arenaShips", &arenaShips);
    emscripten::function("arenaCheer", &arenaCheer);
    emscripten::function("arenaCheerLevel", &arenaCheerLevel);
    emscripten::function("arenaPieces", &arenaPieces);
    emscripten::function("arenaHeight", &arenaHeight);
    emscripten::function("arenaShore", &arenaShore);
    emscripten::function("effectsDraw", &effectsDraw);
    emscripten::function("effectsUpdateJson", &effectsUpdateJson);
    emscripten::function("effectsRecordsJson", &effectsRecordsJson);
    emscripten::function("effectsItemsJson", &effectsItemsJson);
    emscripten::function("effectsEvent", &effectsEvent);
    emscripten::function("effectsBurst", &effectsBurst);
    emscripten::function("effectsClear", &effectsClear);
    emscripten::function("effectsShake", &effectsShake);
    emscripten::function("setEffectsShake", &setEffectsShake);
    emscripten::function("effectsFlash", &effectsFlash);
    emscripten::function("setEffectsFlash", &setEffectsFlash);
    emscripten::function("effectsStats", &effectsStats);
    emscripten::function("surfacesKick", &surfacesKick);
    emscripten::function("effectsBenchFrame", &effectsBenchFrame);
    emscripten::function("surfacesListJson", &surfacesListJson);
}
