#pragma once
// What the CPU opponent keeps in the game's state: one mind per fighter and what each fighter
// was seen doing over the last steps. Plain-data records, so they travel with saveState /
// adoptState and count in the checksum: a copied game with the same random source continues
// identically, CPU included.
#include <array>
#include <string>

#include "sim/input.h"
#include "sim/record.h"

namespace zorv {

// An input the CPU repeats (without its actions) until a frame.
struct CpuPlan {
    InputRecord input;
    double until = 0;
    template <class V> void visit(V& v) { v("input", input); v("until", until); }
};

// The throw-break plan for the current throw window.
struct CpuThrowBreak {
    bool press = false;  // whether it breaks at all
    double from = 0;     // first frame it presses
    template <class V> void visit(V& v) { v("press", press); v("from", from); }
};

// The rival move the CPU just blocked.
struct CpuBlocked {
    std::string key;     // the rival's table key
    double frame = 0;
    bool decided = false;
    std::string punish;  // the kit key chosen to punish it, empty for none
    bool turnUsed = false;
    template <class V> void visit(V& v) {
        v("key", key); v("frame", frame); v("decided", decided); v("punish", punish);
        v("turnUsed", turnUsed);
    }
};

// The CPU's own last move that connected.
struct CpuOwn {
    double id = 0;
    std::string key;  // table key
    bool blocked = false;
    double frame = 0;
    bool used = false;
    template <class V> void visit(V& v) {
        v("id", id); v("key", key); v("blocked", blocked); v("frame", frame); v("used", used);
    }
};

struct CpuMoveKey {
    std::string key;
    template <class V> void visit(V& v) { v("key", key); }
};

// What the CPU learned of the player during a match.
struct CpuLearned {
    double standBlock = 0, lowBlock = 0, ducked = 0, stepped = 0, mash = 0, mashChance = 0;
    double techs = 0;
    FixedList<CpuMoveKey, 10> moves;  // the player's last move keys, oldest first
    template <class V> void visit(V& v) {
        v("standBlock", standBlock); v("lowBlock", lowBlock); v("ducked", ducked);
        v("stepped", stepped); v("mash", mash); v("mashChance", mashChance);
        v("techs", techs); v("moves", moves);
    }
};

struct CpuMind {
    Nullable<CpuPlan> hold;   // repeated until its frame; nothing else is decided meanwhile
    Nullable<CpuPlan> move;   // the input of the current free decision
    double nextAct = 0;       // frame of the next free decision
    double defId = 0;         // rival attack last defended (each is judged once)
    double whiffId = 0;       // rival attack last whiff-punished
    double aaAt = -999;       // frame of the last anti-air check
    Nullable<CpuThrowBreak> tb;
    bool wakeDone = false;    // the landing's tech decision is made
    std::string wake;         // chosen wake-up: quick, side, back, stay; empty when none
    Nullable<CpuBlocked> blocked;
    Nullable<CpuOwn> own;
    double strDone = 0;       // attack id whose string continuation was decided
    bool guardLow = false;    // the last guard was crouching
    double lastOwnBlocked = -999;
    CpuLearned L;
    // Learning bookkeeping: the end of the player's guard stun caused by the CPU, whether a
    // button right after it would still count as mashing, and the last attack whose sidestep
    // was counted.
    double rivalGuardEnd = -999;
    bool mashOpen = false;
    double stepSeen = 0;

    template <class V> void visit(V& v) {
        v("hold", hold); v("move", move); v("nextAct", nextAct); v("defId", defId);
        v("whiffId", whiffId); v("aaAt", aaAt); v("tb", tb); v("wakeDone", wakeDone);
        v("wake", wake); v("blocked", blocked); v("own", own); v("strDone", strDone);
        v("guardLow", guardLow); v("lastOwnBlocked", lastOwnBlocked); v("L", L);
        v("rivalGuardEnd", rivalGuardEnd); v("mashOpen", mashOpen); v("stepSeen", stepSeen);
    }
};

// A fighter's attack as seen on one step: the fields the CPU reads of the move record.
struct PerceivedAttack {
    double id = 0;
    std::string key;      // table key (d1-d4 for crouching normals)
    std::string moveKey;  // move key
    std::string type, anim, limb, level;
    double start = 0, active = 0, recovery = 0;
    bool homing = false;
    double reach = 1;     // 1 when the move has none
    double advance = 0;
    template <class V> void visit(V& v) {
        v("id", id); v("key", key); v("moveKey", moveKey); v("type", type); v("anim", anim);
        v("limb", limb); v("level", level); v("start", start); v("active", active);
        v("recovery", recovery); v("homing", homing); v("reach", reach); v("advance", advance);
    }
};

// One step of a fighter as the CPU perceives it.
struct Perceived {
    double x = 0, y = 0, z = 0, vx = 0, vz = 0;
    std::string state = "idle";
    double stateTime = 0, duration = 0;
    bool crouch = false, blocking = false, attackHit = false;
    double attackFrame = 0;
    Nullable<PerceivedAttack> attack;
    template <class V> void visit(V& v) {
        v("x", x); v("y", y); v("z", z); v("vx", vx); v("vz", vz); v("state", state);
        v("stateTime", stateTime); v("duration", duration); v("crouch", crouch);
        v("blocking", blocking); v("attackHit", attackHit); v("attackFrame", attackFrame);
        v("attack", attack);
    }
};

inline constexpr std::size_t kPerceptionLength = 40;

// The last snapshots of one fighter: a ring over `entries`. While it is not full the newest is
// the last entry; once full, `next` is where the next snapshot goes (so the newest is just
// before it).
struct PerceptionLog {
    FixedList<Perceived, kPerceptionLength> entries;
    double next = 0;
    template <class V> void visit(V& v) { v("entries", entries); v("next", next); }
};

struct CpuState {
    std::array<CpuMind, 2> minds;
    std::array<PerceptionLog, 2> seen;
    template <class V> void visit(V& v) { v("minds", minds); v("seen", seen); }
};

}  // namespace zorv
