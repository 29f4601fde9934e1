// Page bindings of the modes: the pre-fight dialogue tables as JSON for window.ZORV_DIALOGUE,
// and the K.O. replay and photo mode's camera. The recorder and play head live in the engine
// (game/modes/replay.*); the page reads the replay record and its cues, drains the replayed
// events for sound and effects, and brackets each scene draw with the recorded frame.
#include <emscripten/bind.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "modes/replay.h"
#include "modes/story_dialogue.h"
#include "render/camera/director.h"
#include "sim/events.h"
#include "sim/page_game.h"

namespace {

void quoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

void lineJson(std::string& out, int id) {
    const zorv::DialogueLine* line = zorv::dialogueLine(id);
    out += "{\"id\":" + std::to_string(id) + ",\"text\":";
    quoted(out, line ? line->text : "");
    out += ",\"source\":";
    quoted(out, line ? line->source : "");
    out += '}';
}

// {"lines":[[line, ...] per roster index], "pairs":{"a-b":{"opener":n,"line":line,"reply":line}},
//  "all":[line by number]}; a line is {id, text, source}.
std::string dialogueJson() {
    std::string out = "{\"lines\":[";
    for (int f = 0; f < zorv::kDialogueFighters; ++f) {
        if (f) out += ',';
        out += '[';
        const zorv::LineRange r = zorv::ownLines(f);
        for (int i = 0; i < r.count; ++i) {
            if (i) out += ',';
            lineJson(out, r.first + i);
        }
        out += ']';
    }
    out += "],\"pairs\":{";
    const auto& exchanges = zorv::dialogueExchanges();
    for (int x = 0; x < zorv::kDialogueExchanges; ++x) {
        const zorv::DialogueExchange& e = exchanges[static_cast<std::size_t>(x)];
        if (x) out += ',';
        out += "\"" + std::to_string(e.a) + "-" + std::to_string(e.b) + "\":{\"opener\":" + std::to_string(e.opener);
        const int open = zorv::ownLineTotal() + 2 * x;
        out += ",\"line\":";
        lineJson(out, open);
        out += ",\"reply\":";
        lineJson(out, open + 1);
        out += '}';
    }
    out += "},\"all\":[";
    for (int id = 0; id < zorv::dialogueLineTotal(); ++id) {
        if (id) out += ',';
        lineJson(out, id);
    }
    out += "]}";
    return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_modes) {
    emscripten::function("dialogueJson", &dialogueJson);
}

namespace {

using emscripten::val;
using zorv::replay::pageReplay;

// Replayed events waiting for the page, as JSON objects with a "sound" flag beside them.
std::string replayed;

void queueReplayed(void*, const zorv::GameEvent& event, bool sound) {
    if (!replayed.empty()) replayed += ',';
    replayed += "{\"sound\":" + std::string(sound ? "true" : "false") + ",\"event\":" + zorv::eventToJson(event) + "}";
}

void wire() {
    static const bool wired = [] {
        pageReplay().setEventOut(&queueReplayed, nullptr);
        return true;
    }();
    (void)wired;
}

std::string replayDrainEvents() {
    wire();
    if (replayed.empty()) return {};
    std::string out = "[" + replayed + "]";
    replayed.clear();
    return out;
}

// Bits: 1 freeze started, 2 freeze ended, 4 replay ended.
int replayTakeCues() {
    const zorv::replay::Cues c = pageReplay().takeCues();
    return (c.freezeStarted ? 1 : 0) | (c.freezeEnded ? 2 : 0) | (c.ended ? 4 : 0);
}

std::string replayActiveJson() { return zorv::replay::activeJson(pageReplay().active()); }
double replayKoAt() { return pageReplay().recorder.koAt(); }
int replayLength() { return static_cast<int>(pageReplay().recorder.length()); }
std::string replaySnapshotJson(int i) {
    const auto& rec = pageReplay().recorder;
    if (i < 0 || static_cast<std::size_t>(i) >= rec.length()) return "null";
    return zorv::replay::snapshotJson(rec.at(static_cast<std::size_t>(i)));
}
bool replayEnabled() { return pageReplay().enabled; }
void setReplayEnabled(bool on) { pageReplay().enabled = on; }

// "" when a replay started for the displayed game, else why not.
std::string replayStart() {
    wire();
    zorv::FightGame* game = zorv::pageGame();
    if (!game) return "no game on screen";
    const auto r = pageReplay().tryStart(*game);
    if (r != zorv::replay::StartResult::Started) return zorv::replay::startResultText(r);
    game->phaseFrame = zorv::replay::Replay::kStartFrame;
    return {};
}

void replayEnd(bool resume) { pageReplay().end(zorv::pageGame(), resume); }

// The recorded frame of this draw, shown in the live game's records until replayEndDraw.
zorv::replay::Frame drawFrame;
std::optional<zorv::replay::FrameSwap> drawSwap;
zorv::camera::Camera drawCamera;
bool prepared = false;

// The frame at the play head and its camera, for this display frame; false when no replay plays.
bool replayPrepareDraw() {
    wire();
    prepared = false;
    const auto& active = pageReplay().active();
    if (drawSwap || !zorv::pageGame() || !active || pageReplay().recorder.length() == 0) return false;
    pageReplay().frameAt(active->t, drawFrame);
    drawCamera = pageReplay().cameraFor(drawFrame);
    prepared = true;
    return true;
}

// Shows the prepared frame in the live game's records until replayEndDraw.
bool replaySwapIn() {
    zorv::FightGame* game = zorv::pageGame();
    if (!prepared || drawSwap || !game) return false;
    drawSwap.emplace(*game, drawFrame);
    zorv::setPageShowsReplay(true);
    return true;
}

void replayEndDraw() {
    drawSwap.reset();
    prepared = false;
    zorv::setPageShowsReplay(false);
}

val cameraVal(const zorv::camera::Camera& c) {
    val out = val::array();
    for (double v : {c.eye.x, c.eye.y, c.eye.z, c.at.x, c.at.y, c.at.z}) out.call<void>("push", v);
    return out;
}

val replayCamera() { return cameraVal(drawCamera); }

// The fighters as drawn: the recorded ones during a replay, else the live game's.
bool drawnFighters(zorv::Vec3& a, zorv::Vec3& b) {
    zorv::FightGame* game = zorv::pageGame();
    if (!game) return false;
    const auto& active = pageReplay().active();
    if (active && !drawSwap && pageReplay().recorder.length() > 0) {
        pageReplay().frameAt(active->t, drawFrame);
        prepared = false;  // the next draw prepares its frame afresh
        a = {drawFrame.fighters[0].x, drawFrame.fighters[0].y, drawFrame.fighters[0].z};
        b = {drawFrame.fighters[1].x, drawFrame.fighters[1].y, drawFrame.fighters[1].z};
    } else {
        a = {game->fighters[0].x, game->fighters[0].y, game->fighters[0].z};
        b = {game->fighters[1].x, game->fighters[1].y, game->fighters[1].z};
    }
    return true;
}

val photoViewVal(const zorv::camera::PhotoView& p) {
    val out = val::object();
    val target = val::array();
    target.call<void>("push", p.target.x);
    target.call<void>("push", p.target.y);
    target.call<void>("push", p.target.z);
    out.set("target", target);
    out.set("yaw", p.yaw);
    out.set("pitch", p.pitch);
    out.set("dist", p.dist);
    return out;
}

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

zorv::camera::PhotoView photoViewOf(double tx, double ty, double tz, double yaw, double pitch, double dist) {
    zorv::camera::PhotoView p;
    p.target = {finiteOr(tx, 0), finiteOr(ty, 1.15), finiteOr(tz, 0)};
    p.yaw = finiteOr(yaw, 0);
    p.pitch = finiteOr(pitch, 0);
    p.dist = finiteOr(dist, 4);
    return p;
}

// Photo mode's opening framing from the current eye; null without a game.
val photoEnter(double ex, double ey, double ez) {
    zorv::Vec3 a, b;
    if (!drawnFighters(a, b)) return val::null();
    return photoViewVal(zorv::camera::photoFromEye({ex, ey, ez}, a, b));
}

val photoClamp(double tx, double ty, double tz, double yaw, double pitch, double dist) {
    return photoViewVal(zorv::camera::clampPhoto(photoViewOf(tx, ty, tz, yaw, pitch, dist)));
}

val photoPan(double tx, double ty, double tz, double yaw, double pitch, double dist, double dx, double dy) {
    return photoViewVal(zorv::camera::panPhoto(photoViewOf(tx, ty, tz, yaw, pitch, dist), finiteOr(dx, 0), finiteOr(dy, 0)));
}

val photoCamera(double tx, double ty, double tz, double yaw, double pitch, double dist) {
    return cameraVal(zorv::camera::photoCamera(zorv::camera::clampPhoto(photoViewOf(tx, ty, tz, yaw, pitch, dist))));
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_replay) {
    emscripten::function("replayDrainEvents", &replayDrainEvents);
    emscripten::function("replayTakeCues", &replayTakeCues);
    emscripten::function("replayActiveJson", &replayActiveJson);
    emscripten::function("replayKoAt", &replayKoAt);
    emscripten::function("replayLength", &replayLength);
    emscripten::function("replaySnapshotJson", &replaySnapshotJson);
    emscripten::function("replayEnabled", &replayEnabled);
    emscripten::function("setReplayEnabled", &setReplayEnabled);
    emscripten::function("replayStart", &replayStart);
    emscripten::function("replayEnd", &replayEnd);
    emscripten::function("replayPrepareDraw", &replayPrepareDraw);
    emscripten::function("replaySwapIn", &replaySwapIn);
    emscripten::function("replayEndDraw", &replayEndDraw);
    emscripten::function("replayCamera", &replayCamera);
    emscripten::function("photoEnter", &photoEnter);
    emscripten::function("photoClamp", &photoClamp);
    emscripten::function("photoPan", &photoPan);
    emscripten::function("photoCamera", &photoCamera);
}
