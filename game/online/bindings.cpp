// Page bindings of the lockstep core. The core drives the displayed game (the one the page's
// simulation binding made current); its events reach the shell through that game's own queue.
#include <emscripten/bind.h>

#include <optional>
#include <string>

#include "online/lockstep.h"
#include "sim/input.h"
#include "sim/page_game.h"
#include "sim/state.h"

namespace {

using zorv::FightGame;
using zorv::online::Lockstep;

class Online {
public:
    void connected(double now) { core_.connected(now); }
    void heard(double now) { core_.heard(now); }
    void begin(bool host, int delay, double seed) {
        core_.begin(host ? zorv::online::Role::host : zorv::online::Role::guest, delay,
                    static_cast<std::uint32_t>(seed));
    }
    void end() { core_.end(); }
    bool running() const { return core_.running(); }

    // One step attempt with Player I's record; true when a frame ran.
    bool step(double x, double y, double z, bool jump, bool guard, bool blockAll, const std::string& actions,
              double now) {
        FightGame* game = zorv::pageGame();
        if (!game) return false;
        zorv::InputRecord r;
        r.x = x;
        r.y = y;
        r.z = z;
        r.jump = jump;
        r.guard = guard;
        r.blockAll = blockAll;
        zorv::addActionList(r, actions);
        return core_.step(*game, r, now);
    }

    // "" when used, otherwise why the message was dropped.
    std::string receive(const std::string& text, double now) {
        FightGame* game = zorv::pageGame();
        if (!game) return "no game";
        return core_.receive(*game, text, now);
    }

    // The outbox as JSON texts separated by newlines (a JSON text never holds a raw newline).
    std::string takeOutgoing() {
        std::string out;
        for (const std::string& m : core_.takeOutgoing()) {
            if (!out.empty()) out += '\n';
            out += m;
        }
        return out;
    }

    // 0 ok, 1 stalled, 2 lost, 3 timed out.
    int health(double now) const { return static_cast<int>(core_.health(now)); }
    bool stalled(double now) const { return core_.stalled(now); }
    std::string state() const { return core_.stateJson(); }
    double frame() const { return static_cast<double>(core_.frame()); }
    int delay() const { return core_.delay(); }
    int resyncs() const { return core_.resyncs(); }

    // The snapshot the host would send now, for measuring.
    std::string snapshotMessage() const {
        const FightGame* game = zorv::pageGame();
        return game ? core_.snapshotMessage(*game) : std::string();
    }

    // Drawing leaves the simulation as it found it: a copy taken before drawing is put back
    // afterwards if drawing changed anything.
    void beforeDraw() {
        const FightGame* game = zorv::pageGame();
        if (game) drawCopy_.emplace(*game);
    }
    bool afterDraw() {
        FightGame* game = zorv::pageGame();
        if (!game || !drawCopy_) return false;
        const bool changed = zorv::stateChecksum(*game) != zorv::stateChecksum(*drawCopy_) ||
                             game->random.state() != drawCopy_->random.state();
        if (changed) {
            FightGame::EventSink sink = std::move(game->onEvent);
            const zorv::PoseCaptures* drawn = game->drawnPoses;
            *game = std::move(*drawCopy_);
            game->onEvent = std::move(sink);
            game->drawnPoses = drawn;
        }
        drawCopy_.reset();
        return changed;
    }

private:
    Lockstep core_;
    std::optional<FightGame> drawCopy_;
};

double hashState() {
    const FightGame* game = zorv::pageGame();
    return game ? static_cast<double>(zorv::online::hashState(*game)) : 0;
}
std::string hashText() {
    const FightGame* game = zorv::pageGame();
    return game ? zorv::online::hashText(*game) : std::string();
}
int delayForPing(double ping) { return zorv::online::delayForPing(ping); }

}  // namespace

EMSCRIPTEN_BINDINGS(zorv_online) {
    emscripten::class_<Online>("Online")
        .constructor<>()
        .function("connected", &Online::connected)
        .function("heard", &Online::heard)
        .function("begin", &Online::begin)
        .function("end", &Online::end)
        .function("running", &Online::running)
        .function("step", &Online::step)
        .function("receive", &Online::receive)
        .function("takeOutgoing", &Online::takeOutgoing)
        .function("health", &Online::health)
        .function("stalled", &Online::stalled)
        .function("state", &Online::state)
        .function("frame", &Online::frame)
        .function("delay", &Online::delay)
        .function("resyncs", &Online::resyncs)
        .function("snapshotMessage", &Online::snapshotMessage)
        .function("beforeDraw", &Online::beforeDraw)
        .function("afterDraw", &Online::afterDraw);
    emscripten::function("onlineHashState", &hashState);
    emscripten::function("onlineHashText", &hashText);
    emscripten::function("onlineDelayForPing", &delayForPing);
}
