// Page bindings of the frame data and the CPU opponent: the measured tables and sandbox runs as
// JSON, the shared presentation of values, the training hitbox display, and the CPU's levels,
// kits, mind and perception. Everything is computed in the engine; the shell only shows it.
#include <emscripten/bind.h>

#include <cstdio>
#include <string>

#include "ai/cpu_json.h"
#include "ai/frame_json.h"
#include "ai/frame_table.h"
#include "ai/page/hitbox_draw.h"
#include "sim/move.h"
#include "sim/page_game.h"

namespace {

zorv::Nullable<double> advantage(bool known, double value) {
    zorv::Nullable<double> n;
    if (known) n.set(value);
    return n;
}

std::string frameTable(double character) { return zorv::frameTableJson(zorv::frameTable(character)); }
bool frameTableReady(double character) { return zorv::frameTableReady(character); }
// A table measured afresh, past the cache (benchmarks and determinism checks).
std::string frameTableFresh(double character) { return zorv::frameTableJson(zorv::buildFrameTable(character)); }
std::string frameMeasure(double character, const std::string& key, bool block) {
    return zorv::sandboxRunJson(zorv::measure(character, key, block));
}
std::string frameSimOnce(double character, const std::string& key, bool block, double distance) {
    return zorv::sandboxRunJson(zorv::simOnce(character, key, block, distance));
}
std::string frameKeyOf(const std::string& key, const std::string& label) {
    zorv::Move m;
    m.key = key;
    m.label = label;
    return zorv::keyOf(m);
}
std::string frameBestPunisher(double character, double adv) {
    return zorv::frameEntryJson(zorv::bestPunisher(character, adv));
}
std::string frameMoveRecords(double character) { return zorv::moveRecordsJson(character); }
std::string frameCellText(bool known, double value, const std::string& tag, bool hitCell) {
    return zorv::cellText(advantage(known, value), tag, hitCell);
}
std::string frameColourClass(bool known, double value, const std::string& tag) {
    return zorv::colourClass(advantage(known, value), tag);
}

// Draws the hitbox display for this frame; returns what it drew as JSON records
// {fighter, kind, color, opacity, radius}.
std::string hitboxesDraw(bool on) {
    const auto& pieces = zorv::ai::drawHitboxes(on);
    std::string out = "[";
    char item[160];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const zorv::OverlayPiece& p = pieces[i];
        std::snprintf(item, sizeof item, "%s{\"fighter\":%d,\"kind\":\"%s\",\"color\":\"%s\",\"opacity\":%g,\"radius\":%g}",
                      i ? "," : "", p.fighter, zorv::overlayKindName(p.kind), p.color, p.opacity, p.radius);
        out += item;
    }
    return out + "]";
}

std::string cpuLevels() { return zorv::cpuLevelsJson(); }
std::string cpuKit(double character) { return zorv::cpuKitJson(character); }
// The displayed game's CPU mind and what it perceives; null without a displayed game or a CPU.
std::string cpuMind() {
    const zorv::FightGame* game = zorv::pageGame();
    return game ? zorv::cpuMindJson(*game) : "null";
}
std::string cpuPerceived() {
    const zorv::FightGame* game = zorv::pageGame();
    return game ? zorv::cpuPerceivedJson(*game) : "null";
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_ai) {
    emscripten::function("frameTable", &frameTable);
    emscripten::function("frameTableReady", &frameTableReady);
    emscripten::function("frameTableFresh", &frameTableFresh);
    emscripten::function("frameMeasure", &frameMeasure);
    emscripten::function("frameSimOnce", &frameSimOnce);
    emscripten::function("frameKeyOf", &frameKeyOf);
    emscripten::function("frameBestPunisher", &frameBestPunisher);
    emscripten::function("frameMoveRecords", &frameMoveRecords);
    emscripten::function("frameCellText", &frameCellText);
    emscripten::function("frameColourClass", &frameColourClass);
    emscripten::function("hitboxesDraw", &hitboxesDraw);
    emscripten::function("cpuLevels", &cpuLevels);
    emscripten::function("cpuKit", &cpuKit);
    emscripten::function("cpuMind", &cpuMind);
    emscripten::function("cpuPerceived", &cpuPerceived);
}
