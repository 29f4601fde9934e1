// Page bindings of the arenas: the stage table and wall table as JSON, building an arena's
// geometry into the renderer's scenery, swapping arenas through the renderer's arena cache,
// and fading the wall sections between the camera and the fight.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/page_renderer.h"
#include "render/renderer.h"
#include "stages/arena_geometry.h"

using emscripten::val;
using zorv::render::Renderer;

namespace {

// Which scenery objects form each wall section of an arena's object list, by stage id. Indices
// stay right while the list moves between the renderer and its arena cache.
struct WallSet {
    zorv::stages::WallFade fade;
    std::vector<std::pair<std::size_t, int>> objects;  // object index, section
};

std::map<std::string, WallSet>& wallSets() {
    static std::map<std::string, WallSet> sets;
    return sets;
}

std::string currentWalls;  // stage id whose walls are current, "" for none

std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        out += *p;
    }
    return out + "\"";
}

std::string stagesJson() {
    std::string out = "[";
    for (const zorv::StageInfo& s : zorv::STAGES) {
        if (out.size() > 1) out += ",";
        out += "{\"id\":" + quoted(s.id) + ",\"name\":" + quoted(s.name) + ",\"subtitle\":" + quoted(s.subtitle) +
               ",\"line\":" + quoted(s.line) + ",\"caption\":" + quoted(s.caption) + ",\"fog\":" + quoted(s.fog) +
               ",\"boundary\":" + quoted(s.boundary) + ",\"traits\":[";
        bool first = true;
        for (const zorv::StageTrait& t : s.traits) {
            if (!t.text) continue;
            out += (first ? "" : ",") + std::string("{\"text\":") + quoted(t.text) + ",\"chip\":" + quoted(t.chip) + "}";
            first = false;
        }
        out += "]}";
    }
    return out + "]";
}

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

std::string wallDefJson() {
    std::string out = "{";
    for (const zorv::WallDef& w : zorv::WALL_DEF()) {
        if (out.size() > 1) out += ",";
        out += quoted(w.id) + ":" + wallJson(w);
    }
    return out + "}";
}

// Appends stage `id`'s floor, horizon and walls to the renderer's current object list.
std::string arenaBuild(const std::string& id) {
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return "The renderer does not exist.";
    const zorv::StageInfo& stage = zorv::stageById(id);
    const bool meshed = zorv::wallsOf(stage.id) && std::string(stage.id) != "cave";
    WallSet set{zorv::stages::WallFade(meshed ? zorv::wallsOf(stage.id) : nullptr), {}};
    for (const zorv::stages::ArenaPiece& piece : zorv::stages::buildArena(stage.id)) {
        zorv::render::DrawObject& object = r->objects.emplace_back();
        object.mesh = r->mesh(piece.mesh);
        object.color = piece.color;
        object.kind = piece.kind;
        object.emissive = piece.emissive;
        object.cast = piece.cast;
        if (piece.section >= 0) set.objects.emplace_back(r->objects.size() - 1, piece.section);
    }
    wallSets()[stage.id] = std::move(set);
    currentWalls = meshed ? stage.id : "";
    return "";
}

// Puts the current object list into the arena cache under `from` and brings `to` back from the
// cache when it is there (true); otherwise leaves an empty list for a new build (false).
bool arenaSwap(const std::string& from, const std::string& to) {
    Renderer* r = zorv::render::pageRenderer();
    if (!r) return false;
    if (!from.empty()) {
        r->arenaCache[from] = std::move(r->objects);
        r->objects.clear();
    }
    const auto cached = r->arenaCache.find(to);
    if (cached == r->arenaCache.end()) return false;
    r->objects = std::move(cached->second);
    r->arenaCache.erase(cached);
    return true;
}

// Makes stage `id`'s walls current (none for an open stage or one never built).
void arenaUseWalls(const std::string& id) {
    const auto found = wallSets().find(id);
    currentWalls = found != wallSets().end() && found->second.fade.walls() ? id : "";
}

// One frame of wall fading against the renderer's eye; returns the section fades.
val arenaFadeWalls(double rdt) {
    val out = val::array();
    Renderer* r = zorv::render::pageRenderer();
    const auto found = wallSets().find(currentWalls);
    if (!r || found == wallSets().end()) return out;
    WallSet& set = found->second;
    set.fade.update(r->eye.x, r->eye.z, rdt);
    for (const auto& [index, section] : set.objects) {
        if (index >= r->objects.size()) break;  // the list was cleared since the build
        zorv::render::DrawObject& object = r->objects[index];
        object.alpha = set.fade.alpha(section);
        object.visible = set.fade.visible(section);
        object.cast = object.alpha >= 1;
    }
    for (std::size_t i = 0; i < set.fade.sections(); ++i) out.call<void>("push", set.fade.fade(i));
    return out;
}

std::string arenaWallsId() { return currentWalls; }

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_stages) {
    emscripten::function("stagesJson", &stagesJson);
    emscripten::function("wallDefJson", &wallDefJson);
    emscripten::function("arenaBuild", &arenaBuild);
    emscripten::function("arenaSwap", &arenaSwap);
    emscripten::function("arenaUseWalls", &arenaUseWalls);
    emscripten::function("arenaFadeWalls", &arenaFadeWalls);
    emscripten::function("arenaWallsId", &arenaWallsId);
}
