#pragma once
// Helpers shared by the simulation tests: an event log and stepping shortcuts.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/fight_game.h"

namespace zorv::testing {

struct LoggedEvent {
    std::string type;
    nlohmann::json fields;  // the event as eventToJson writes it
    double phaseFrame;      // the game's phase frame when it was raised
};

// A game whose events are logged with the phase frame they were raised on.
struct LoggedGame {
    std::vector<LoggedEvent> events;
    FightGame game;

    explicit LoggedGame(std::uint32_t seed = 1)
        : game([this](const GameEvent& e) {
              events.push_back({e.type(), nlohmann::json::parse(eventToJson(e)), game.phaseFrame});
          }, seed) {}
    LoggedGame(const LoggedGame&) = delete;

    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const LoggedEvent& e : events) out.push_back(e.type);
        return out;
    }
    void steps(int n, const InputRecord& p1 = {}, const InputRecord& p2 = {}) {
        for (int i = 0; i < n; ++i) game.step(p1, p2);
    }
};

inline InputRecord stick(double x, double y = 0, double z = 0) {
    InputRecord in;
    in.x = x;
    in.y = y;
    in.z = z;
    return in;
}

}  // namespace zorv::testing
