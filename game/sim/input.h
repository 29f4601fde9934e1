#pragma once
// One player's input for one step, and the action codes it carries.
#include <array>
#include <cstdint>
#include <string_view>

#include "sim/record.h"

namespace zorv {

// Button and command actions the model accepts. Their codes are what an input record's
// `actions` list holds (as numbers, like every numeric field); ACTION_NAMES gives the names.
enum class Action : std::uint8_t {
    lp, rp, lk, rk, bothP, bothK, throw_, throwR, super, special, rise, df1, df2, f2, f3, f4
};

inline constexpr std::array<const char*, 16> ACTION_NAMES = {
    "lp", "rp", "lk", "rk", "bothP", "bothK", "throw", "throwR",
    "super", "special", "rise", "df1", "df2", "f2", "f3", "f4"};

// The code of an action name, or -1 for a name the model does not accept.
inline int actionCode(std::string_view name) {
    for (std::size_t i = 0; i < ACTION_NAMES.size(); ++i)
        if (name == ACTION_NAMES[i]) return static_cast<int>(i);
    return -1;
}

inline bool isActionCode(double code) {
    return code >= 0 && code < static_cast<double>(ACTION_NAMES.size()) &&
           code == static_cast<double>(static_cast<int>(code));
}

struct InputRecord {
    double x = 0;  // +1 is screen right; read relative to the fighter's facing
    double y = 0;  // < 0 is down (crouch)
    double z = 0;  // sidestep axis: +1 toward the camera
    FixedList<double, 16> actions;  // action codes of this step, in order
    bool jump = false;
    bool guard = false;
    bool blockAll = false;  // training dummy: guard everything
    bool ai = false;        // made by the CPU opponent: no direction leniency

    void add(Action a) { actions.push_back(static_cast<double>(a)); }
    bool has(Action a) const {
        for (double code : actions) if (code == static_cast<double>(a)) return true;
        return false;
    }

    template <class V> void visit(V& v) {
        v("x", x); v("y", y); v("z", z); v("actions", actions);
        v("jump", jump); v("guard", guard); v("blockAll", blockAll);
        v("ai", ai);
    }
};

inline InputRecord NEUTRAL() { return InputRecord{}; }

// Adds the actions of a comma-separated list of names (as the page sends them), each once and
// in order; names the model does not accept are skipped. Sixteen distinct codes fit the record.
inline void addActionList(InputRecord& r, std::string_view list) {
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string_view::npos) comma = list.size();
        const int code = actionCode(list.substr(at, comma - at));
        if (code >= 0 && !r.has(static_cast<Action>(code))) r.add(static_cast<Action>(code));
        at = comma + 1;
    }
}

}  // namespace zorv
