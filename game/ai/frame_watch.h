#pragma once
// Frame data measured on a running game: every started move gets a serial number and a table
// key, every strike that lands or is blocked starts a measurement, and the watcher decides
// after each visible frame who became free to act first. Plain-data records, part of the
// game's state (they travel with saveState and show on the page's game record).
#include <string>
#include <string_view>

#include "sim/move.h"
#include "sim/record.h"

namespace zorv {

class FightGame;
struct Fighter;

// The last move a fighter started in a game that is not a sandbox.
struct FrameStart {
    double id = 0;          // the attack's serial number
    std::string key;        // its table key (keyOf)
    Move move;
    double character = 0;   // named `char` in the record
    double frame = 0;       // game frame of the start
    template <class V> void visit(V& v) {
        v("id", id); v("key", key); v("move", move); v("char", character); v("frame", frame);
    }
};

// One contact being watched: who is free first after a landed or blocked strike.
struct FrameMeasurement {
    double att = 0, def = 1;  // fighter indices
    double character = 0;     // the attacker's roster index; `char` in the record
    std::string key;          // table key
    std::string label;
    Move move;
    double atkId = 0;
    double startup = 0;
    double hitFrame = 0;      // attack frame of the contact
    std::string result;       // BLOCK, COUNTER, PUNISH or HIT
    double vf = 0;            // visible frame counter at contact
    double remaining = 0;     // frames the attack still had to run
    Nullable<double> attFree, defFree;  // visible frame each side became free
    Nullable<double> adv;     // defFree - attFree: positive means the attacker is ahead
    std::string tag;          // "", KND, LAUNCH, STRING or "—" (gave up)
    bool done = false;
    double doneFrame = 0;     // game frame it finished on

    template <class V> void visit(V& v) {
        v("att", att); v("def", def); v("char", character); v("key", key); v("label", label);
        v("move", move); v("atkId", atkId); v("startup", startup); v("hitFrame", hitFrame);
        v("result", result); v("vf", vf); v("remaining", remaining); v("attFree", attFree);
        v("defFree", defFree); v("adv", adv); v("tag", tag); v("done", done);
        v("doneFrame", doneFrame);
    }
};

// Visible frames after which a measurement gives up.
inline constexpr double kMeasureGiveUp = 240;

// The table key of a running attack: d1-d4 for a crouching lp/rp/lk/rk (its label begins
// "d+" with the button's digit and a space), otherwise its key.
std::string keyOf(const Move& attack);

// Hooks the fight step calls. `attackStarted` right after f began its move; `strikeResolved`
// after f's blow on o was resolved, with o's combo count and the game's counter and punish
// counts from before; `watchFrameData` after every step.
void attackStarted(FightGame& game, Fighter& f);
struct ContactBefore {
    double comboHits = 0, counters = 0, punishes = 0;
};
ContactBefore contactBefore(const FightGame& game, const Fighter& o);
void strikeResolved(FightGame& game, Fighter& f, Fighter& o, const Move& a, const ContactBefore& before);
// Gives the frame-data records room for their longest texts, so that steps never allocate.
void reserveFrameData(FightGame& game);
// `visualBefore` and `fightBefore`: the visible frame counter and whether the phase was
// "fight" before the step.
void watchFrameData(FightGame& game, double visualBefore, bool fightBefore);

}  // namespace zorv
