// Page bindings of the fight simulation. Events raised inside a call are queued as JSON and
// drained by the shell once per call, in order.
#include <emscripten/bind.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "modes/replay.h"
#include "sim/events.h"
#include "sim/fight_game.h"
#include "sim/input.h"
#include "sim/moves.h"
#include "sim/page_game.h"
#include "sim/roster.h"
#include "sim/state.h"

namespace {

using zorv::FightGame;

class Sim {
public:
    explicit Sim(double seed)
        : game_([this](const zorv::GameEvent& e) { queue(e); }, static_cast<std::uint32_t>(seed)) {}

    // Makes this the displayed simulation, whose records the rig and camera read in place.
    // Explicit, so that a simulation made for a side question never takes over the screen.
    void display() {
        zorv::setPageGame(&game_);
        zorv::replay::pageReplay().onNewRound();  // another game's recording is not this one's
    }
    ~Sim() { zorv::releasePageGame(&game_); }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    // "" on success, otherwise the error's message. Checked first: the module is built
    // without exception catching.
    std::string start(const std::string& mode, double c0, double p0, double c1, double p1) {
        const zorv::MatchSelection selection{{{c0, p0}, {c1, p1}}};
        if (const char* error = FightGame::startError(mode, selection)) return error;
        game_.start(mode, selection);
        return {};
    }

    // The menu phase with the select screen's two fighters; "" or the error's message.
    std::string enterMenu(double c0, double p0, double c1, double p1) {
        const zorv::MatchSelection selection{{{c0, p0}, {c1, p1}}};
        if (const char* error = FightGame::startError("local", selection)) return error;
        game_.enterMenu(selection);
        return {};
    }

    // Actions arrive as comma-separated names; names the model does not accept are dropped.
    void setInput(int player, double x, double y, double z, bool jump, bool guard, bool blockAll,
                  const std::string& actions) {
        zorv::InputRecord& r = inputs_[player == 1 ? 1 : 0];
        r = zorv::NEUTRAL();
        r.x = x;
        r.y = y;
        r.z = z;
        r.jump = jump;
        r.guard = guard;
        r.blockAll = blockAll;
        zorv::addActionList(r, actions);
    }

    // One step with the staged inputs; they return to neutral afterwards.
    void step() {
        // Only the displayed game is recorded and has its knock-out ending held for a replay.
        const bool shown = displayed();
        game_.endingHold = shown ? &zorv::replay::pageReplay() : nullptr;
        game_.step(inputs_[0], inputs_[1]);
        inputs_[0] = zorv::NEUTRAL();
        inputs_[1] = zorv::NEUTRAL();
        if (shown) {
            queueBreakCue();
            zorv::replay::pageReplay().afterStep(game_);
        }
    }

    std::string drainEvents() {
        if (events_.empty()) return {};
        std::string out = "[" + events_ + "]";
        events_.clear();
        return out;
    }

    std::string snapshot() const { return zorv::snapshotJson(game_); }
    std::string saveState() const { return zorv::saveState(game_); }
    // An adopted state is a jump in time: the displayed game's recording belongs to another
    // timeline, so it starts over and a replay that was playing ends where it stands.
    std::string adoptState(const std::string& json) {
        std::string error = zorv::tryAdoptState(game_, json);
        if (error.empty() && displayed()) zorv::replay::pageReplay().onNewRound();
        return error;
    }

    std::string checksum() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(zorv::stateChecksum(game_)));
        return text;
    }

    // A running replay is skipped first, so that a skip never jumps on to the next round.
    bool skipCinematic() {
        if (displayed() && zorv::replay::pageReplay().skip(game_)) return true;
        return game_.skipCinematic();
    }

    // The fight's random source: seeded for an online match, and its one word of state read
    // and set, so that a resync carries it.
    void seedRandom(double seed) { game_.random = zorv::GameRandom::mulberry32(static_cast<std::uint32_t>(seed)); }
    double randomState() const { return static_cast<double>(game_.random.state()); }
    void setRandomState(double state) { game_.random.setState(static_cast<std::uint32_t>(state)); }
    void newRound() { game_.newRound(); }
    void resetStats() { game_.resetStats(); }
    bool canControl(int index) const { return FightGame::canControl(game_.fighters[index == 1 ? 1 : 0]); }

    // The round's transitions, for drivers that set up a situation without playing it out.
    void finishIntro() { game_.finishIntro(); }
    void completeResult() { game_.completeResult(); }
    void finishRound() { game_.finishRound(); }
    void cinematicStep() {
        game_.endingHold = displayed() ? &zorv::replay::pageReplay() : nullptr;
        game_.cinematicStep();
    }
    void updateView() { game_.updateView(); }
    bool beginAttack(int index, const std::string& key) {
        return game_.beginAttack(game_.fighters[index == 1 ? 1 : 0], key);
    }
    void faceOpponent(int index, double max) { game_.faceOpponent(game_.fighters[index == 1 ? 1 : 0], max); }

    // Raises one event of a catalogued type with the fields of a JSON record, through the same
    // sink as the step's own. "" or the reason it was refused.
    std::string emit(const std::string& type, const std::string& dataJson) {
        return zorv::tryEmitJson(game_, type, dataJson);
    }

    // Addresses in the module's memory, for the page's live field views.
    std::uintptr_t gameAddress() const { return reinterpret_cast<std::uintptr_t>(&game_); }
    std::uintptr_t fighterAddress(int index) const {
        return reinterpret_cast<std::uintptr_t>(&game_.fighters[index == 1 ? 1 : 0]);
    }

    // Field access by record name (JSON text).
    std::string getGameField(const std::string& name) const {
        return orError(zorv::gameFieldJson(game_, name), name);
    }
    std::string setGameField(const std::string& name, const std::string& json) {
        return zorv::trySetGameFieldJson(game_, name, json);
    }
    std::string getFighterField(int index, const std::string& name) const {
        return orError(zorv::fighterFieldJson(game_, index, name), name);
    }
    std::string setFighterField(int index, const std::string& name, const std::string& json) {
        return zorv::trySetFighterFieldJson(game_, index, name, json);
    }

private:
    bool displayed() const { return zorv::pageGame() == &game_; }

    void queue(const zorv::GameEvent& e) {
        // The displayed game's observers (rig, effects) and the replay recorder see the enriched event.
        const bool shown = displayed();
        const zorv::GameEvent out = shown ? enriched(e) : e;
        zorv::notifyPageEvent(game_, out);
        if (shown) zorv::replay::pageReplay().onEvent(out);
        if (!events_.empty()) events_ += ',';
        events_ += zorv::eventToJson(out);
    }

    // What the displayed game's presentation needs beyond the event itself, read while the
    // records are as the event left them: a blow's type, motion and direction (the punch crack
    // and impact effects), and the landing fighter's state (a fall lands harder than a hop).
    zorv::GameEvent enriched(const zorv::GameEvent& e) const {
        zorv::GameEvent out = e;
        if (e.is("hit") && e.has("attacker")) {
            const int a = e.numberOr("attacker", -1) == 1 ? 1 : 0;
            const int v = 1 - a;
            const zorv::Fighter& attacker = game_.fighters[a];
            if (attacker.attack) {
                out.text("kind", attacker.attack->type.c_str());
                out.text("anim", attacker.attack->anim.c_str());
            }
            const double dx = game_.fighters[v].x - attacker.x;
            const double dz = game_.fighters[v].z - attacker.z;
            const double length = std::sqrt(dx * dx + dz * dz);
            if (length > 1e-9) out.number("dx", dx / length).number("dz", dz / length);
        } else if (e.is("land")) {
            const int f = e.numberOr("fighter", 0) == 1 ? 1 : 0;
            out.text("state", game_.fighters[f].state.c_str());
        }
        return out;
    }

    // A broken throw's two fighters shove apart once their struggle has held; the breaker's
    // shove is heard (as a block) but raises no game event, so it rumbles and sparks nothing.
    void queueBreakCue() {
        for (const zorv::Fighter& f : game_.fighters) {
            if (!f.brk || f.brk->role != "breaker" || f.brk->t != kBreakShoveStep) continue;
            zorv::GameEvent cue("throwBreak");
            cue.number("fighter", f.index).number("x", f.x).number("z", f.z);
            if (!events_.empty()) events_ += ',';
            events_ += zorv::eventToJson(cue);
        }
    }
    static constexpr double kBreakShoveStep = 14;

    // Errors come back as "!" followed by the message (JSON text never starts with "!").
    static std::string orError(std::string json, const std::string& name) {
        return json.empty() ? "!" + name + ": no such field" : json;
    }

    FightGame game_;
    zorv::InputRecord inputs_[2];
    std::string events_;
};

std::string fieldTable(const std::string& record) {
    const std::string table = zorv::fieldTableJson(record);
    return table.empty() ? "[]" : table;
}

std::string jsonString(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (*c == '"' || *c == '\\') {
            out += '\\';
            out += *c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += *c;
        }
    }
    return out + '"';
}

std::string rosterJson() {
    std::string out = "[";
    for (std::size_t i = 0; i < zorv::ROSTER.size(); ++i) {
        const auto& r = zorv::ROSTER[i];
        if (i) out += ',';
        out += "{\"id\":" + jsonString(r.id) + ",\"name\":" + jsonString(r.name) + ",\"style\":" + jsonString(r.style) +
               ",\"palette\":" + std::to_string(static_cast<int>(r.palette)) +
               // The HUD's portrait glow, short-name banners and the training panel's string.
               ",\"short\":" + jsonString(r.shortName) + ",\"glow\":" + jsonString(r.glow) +
               ",\"epithet\":" + jsonString(r.epithet) + ",\"origin\":" + jsonString(r.origin) +
               ",\"special\":" + jsonString(r.special) +
               ",\"route\":" + jsonString(zorv::trainRoute(static_cast<double>(i)).c_str()) + "}";
    }
    return out + "]";
}

// The tunic palettes in table order: name, colour and glow.
std::string palettesJson() {
    std::string out = "[";
    for (std::size_t i = 0; i < zorv::PALETTES.size(); ++i) {
        const auto& p = zorv::PALETTES[i];
        if (i) out += ',';
        out += "{\"name\":" + jsonString(p.name) + ",\"color\":" + jsonString(p.color) + ",\"glow\":" + jsonString(p.glow) + "}";
    }
    return out + "]";
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_sim) {
    emscripten::class_<Sim>("Sim")
        .constructor<double>()
        .function("start", &Sim::start)
        .function("setInput", &Sim::setInput)
        .function("seedRandom", &Sim::seedRandom)
        .function("randomState", &Sim::randomState)
        .function("setRandomState", &Sim::setRandomState)
        .function("enterMenu", &Sim::enterMenu)
        .function("display", &Sim::display)
        .function("step", &Sim::step)
        .function("drainEvents", &Sim::drainEvents)
        .function("snapshot", &Sim::snapshot)
        .function("saveState", &Sim::saveState)
        .function("adoptState", &Sim::adoptState)
        .function("checksum", &Sim::checksum)
        .function("skipCinematic", &Sim::skipCinematic)
        .function("newRound", &Sim::newRound)
        .function("resetStats", &Sim::resetStats)
        .function("canControl", &Sim::canControl)
        .function("finishIntro", &Sim::finishIntro)
        .function("completeResult", &Sim::completeResult)
        .function("finishRound", &Sim::finishRound)
        .function("cinematicStep", &Sim::cinematicStep)
        .function("updateView", &Sim::updateView)
        .function("beginAttack", &Sim::beginAttack)
        .function("faceOpponent", &Sim::faceOpponent)
        .function("emit", &Sim::emit)
        .function("gameAddress", &Sim::gameAddress)
        .function("fighterAddress", &Sim::fighterAddress)
        .function("getGameField", &Sim::getGameField)
        .function("setGameField", &Sim::setGameField)
        .function("getFighterField", &Sim::getFighterField)
        .function("setFighterField", &Sim::setFighterField);
    emscripten::function("fieldTable", &fieldTable);
    emscripten::function("rosterJson", &rosterJson);
    emscripten::function("palettesJson", &palettesJson);
    emscripten::function("paletteCount", +[]() { return static_cast<int>(zorv::kPaletteCount); });
}
