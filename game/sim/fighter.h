#pragma once
// The fighter record. Every field is plain data so that a copy of the game continues exactly;
// empty texts stand for absent texts (no attack key, no grapple role, ...).
#include <array>
#include <string>
#include <string_view>

#include "sim/input.h"
#include "sim/move.h"
#include "sim/record.h"

namespace zorv {

inline constexpr std::array<const char*, 15> FIGHTER_STATES = {
    "idle", "walk", "crouch", "jump", "jumpsquat", "landing", "attack", "stun",
    "guard", "down", "getup", "throwing", "grabbed", "ko", "victory"};

inline bool isFighterState(std::string_view s) {
    for (const char* k : FIGHTER_STATES) if (s == k) return true;
    return false;
}

struct Point3 {
    double x = 0, y = 0, z = 0;
    template <class V> void visit(V& v) { v("x", x); v("y", y); v("z", z); }
};

// Result of the last connecting move, for the training panel.
struct FrameData {
    std::string result;  // "COUNTER", "PUNISH", "BACK HIT" or "HIT"
    double startup = 0, advantage = 0, damage = 0;
    template <class V> void visit(V& v) {
        v("result", result); v("startup", startup); v("advantage", advantage); v("damage", damage);
    }
};

// A command waiting to start (the buffer, or an entry of the command queue).
struct Command {
    std::string key;     // move key
    double expires = 0;  // last frame on which it may start
    double priority = 1;
    double queuedAt = 0;
    template <class V> void visit(V& v) {
        v("key", key); v("expires", expires); v("priority", priority); v("queuedAt", queuedAt);
    }
};

struct DirectionEntry {
    double dir = 5;  // keypad direction relative to facing
    double frame = 0;
    template <class V> void visit(V& v) { v("dir", dir); v("frame", frame); }
};

struct ButtonEntry {
    std::string code;  // notation, e.g. "d/f+1"
    double frame = 0;
    template <class V> void visit(V& v) { v("code", code); v("frame", frame); }
};

struct LastPress {
    std::string btn;
    double frame = 0;
    template <class V> void visit(V& v) { v("btn", btn); v("frame", frame); }
};

// The victim's chance to break a throw.
struct ThrowWindow {
    double until = 0;
    double damage = 0;
    std::string limb;
    template <class V> void visit(V& v) { v("until", until); v("damage", damage); v("limb", limb); }
};

// One step of what the CPU perceives of a fighter.
struct RecentEntry {
    double x = 0, y = 0, z = 0;
    std::string attack;  // key of the running attack, empty when none
    std::string level;   // its level, empty when none
    bool homing = false;
    bool crouch = false;
    template <class V> void visit(V& v) {
        v("x", x); v("y", y); v("z", z); v("attack", attack); v("level", level);
        v("homing", homing); v("crouch", crouch);
    }
};

// One wall edge: unit direction u, outward normal n, offset c (n . p <= c inside), midpoint m.
struct WallEdge {
    double ux = 0, uz = 0, nx = 0, nz = 0, c = 0, mx = 0, mz = 0;
    template <class V> void visit(V& v) {
        v("ux", ux); v("uz", uz); v("nx", nx); v("nz", nz); v("c", c); v("mx", mx); v("mz", mz);
    }
};

struct WallHit {
    double speed = 0;
    WallEdge e;
    template <class V> void visit(V& v) { v("speed", speed); v("e", e); }
};

struct WallSplat {
    Point3 n;  // the wall's normal
    double frame = 0;
    template <class V> void visit(V& v) { v("n", n); v("frame", frame); }
};

// The throw-break struggle.
struct BreakStruggle {
    double t = 0, vx = 0, vz = 0;
    std::string role;  // "breaker" or "grabber"
    template <class V> void visit(V& v) { v("t", t); v("vx", vx); v("vz", vz); v("role", role); }
};

struct Poison {
    double left = 0, rate = 0;
    template <class V> void visit(V& v) { v("left", left); v("rate", rate); }
};

struct Fighter {
    // Position and motion.
    double index = 0;
    double character = 0;  // roster index; named `char` in the record
    double palette = 0;
    double x = 0, y = 0, z = 0;
    double vx = 0, vy = 0, vz = 0;
    double yaw = 0;
    double attackYaw = 0;
    double facing = 1;
    double jumpVX = 0, jumpVZ = 0;
    double dash = 0, dashDir = 0;
    double stepBurst = 0;
    bool wasStep = false;
    double stepDistance = 0;
    double landAge = 99;
    bool airUsed = false;
    // Health, meter and rounds.
    double hp = 1000;
    double displayHP = 1000;
    double meter = 0;
    double rounds = 0;
    bool rage = false;
    // State and attack.
    std::string state = "idle";
    double stateTime = 0;
    double duration = 0;
    Nullable<Move> attack;
    double attackFrame = 0;
    bool attackHit = false;
    double stringDepth = 0;
    bool crouch = false;
    bool blocking = false;
    double invuln = 0;
    double flash = 0;
    bool armorUsed = false;
    std::string lastMove = "READY";
    std::string feedback;
    double feedbackAt = -999;
    Nullable<FrameData> frameData;
    std::string hitLevel = "high";
    double hitPower = 2;
    // Combos and damage bookkeeping.
    double lastDamage = -999;
    double comboHits = 0, comboDamage = 0;
    double comboCount = 0, comboTotal = 0;
    double comboAt = -999;
    double juggleHits = 0;
    // Input bookkeeping (command interpretation).
    InputRecord input;
    Nullable<Command> buffer;
    FixedList<Command, 6> commandQueue;
    FixedList<DirectionEntry, 32> history;
    double lastDir = 5;
    StringMap<double, 4> lastTap;  // raw horizontal sign ("-1", "1") -> frame of the last tap
    FixedList<ButtonEntry, 18> buttonHistory;
    double jumpUntil = -1;
    bool wasUp = false;
    double guardStart = -999;
    bool wasGuard = false;
    double guardHeldUntil = -1;
    Nullable<ThrowWindow> throwWindow;
    Nullable<LastPress> lastPress;
    bool chordUpgraded = false;
    // Grapple.
    std::string grappleRole;   // "attacker", "victim", or empty
    double grappleFrame = 0;
    std::string grappleStyle;  // throw style, or empty
    double grappleDrive = 0, grappleBrace = 0, grappleImpact = 0;
    // Signature and presentation flags.
    double signatureFx = 0;
    double signatureTarget = -1;
    double signatureMask = 0;
    double burningEyes = 0;
    std::string victoryFx;  // "water", "triangle", "fire", or empty
    double introGesture = 0, introNeck = 0;
    FixedList<RecentEntry, 25> recent;
    double aiCooldown = 0;
    InputRecord aiInput;
    // Strike bookkeeping.
    double specialEmptyAt = -999;
    double attackSerial = 0;
    std::string lastDamageToken;
    // Hit-test bookkeeping.
    Nullable<Point3> contactPt;
    double contactFrame = -999;
    double stepEvade = 0;
    double preYaw = 0;
    Nullable<Move> preAtk;
    // Movement smoothing memory.
    double motionVX = 0, motionVZ = 0;
    // Knockdown, wall and bounce bookkeeping.
    double wakeRoll = 0, wakeVX = 0, wakeVZ = 0;
    Nullable<WallHit> wallHit;
    double preY = 0;
    double rawZ = 0;
    double btnFrame = -999;
    Nullable<WallSplat> splat;
    bool splatUsed = false;
    bool bounceUsed = false;
    bool bouncePending = false;
    bool bounced = false;
    bool noTech = false;
    double landFrame = -999;
    double techWindow = -1;
    // Throw-break struggle, poison, parry.
    Nullable<BreakStruggle> brk;
    Nullable<Poison> poison;
    bool parried = false;
    // Frame data: the serial number and table key of the move started last.
    double atkId = 0;
    std::string atkKey;

    template <class V> void visit(V& v) {
        v("index", index); v("char", character); v("palette", palette);
        v("x", x); v("y", y); v("z", z); v("vx", vx); v("vy", vy); v("vz", vz);
        v("yaw", yaw); v("attackYaw", attackYaw); v("facing", facing);
        v("jumpVX", jumpVX); v("jumpVZ", jumpVZ); v("dash", dash); v("dashDir", dashDir);
        v("stepBurst", stepBurst); v("wasStep", wasStep); v("stepDistance", stepDistance);
        v("landAge", landAge); v("airUsed", airUsed);
        v("hp", hp); v("displayHP", displayHP); v("meter", meter); v("rounds", rounds);
        v("rage", rage);
        v("state", state); v("stateTime", stateTime); v("duration", duration);
        v("attack", attack); v("attackFrame", attackFrame); v("attackHit", attackHit);
        v("stringDepth", stringDepth); v("crouch", crouch); v("blocking", blocking);
        v("invuln", invuln); v("flash", flash); v("armorUsed", armorUsed);
        v("lastMove", lastMove); v("feedback", feedback); v("feedbackAt", feedbackAt);
        v("frameData", frameData); v("hitLevel", hitLevel); v("hitPower", hitPower);
        v("lastDamage", lastDamage); v("comboHits", comboHits); v("comboDamage", comboDamage);
        v("comboCount", comboCount); v("comboTotal", comboTotal); v("comboAt", comboAt);
        v("juggleHits", juggleHits);
        v("input", input); v("buffer", buffer); v("commandQueue", commandQueue);
        v("history", history); v("lastDir", lastDir); v("lastTap", lastTap);
        v("buttonHistory", buttonHistory); v("jumpUntil", jumpUntil); v("wasUp", wasUp);
        v("guardStart", guardStart); v("wasGuard", wasGuard);
        v("guardHeldUntil", guardHeldUntil); v("throwWindow", throwWindow);
        v("lastPress", lastPress); v("chordUpgraded", chordUpgraded);
        v("grappleRole", grappleRole); v("grappleFrame", grappleFrame);
        v("grappleStyle", grappleStyle); v("grappleDrive", grappleDrive);
        v("grappleBrace", grappleBrace); v("grappleImpact", grappleImpact);
        v("signatureFx", signatureFx); v("signatureTarget", signatureTarget);
        v("signatureMask", signatureMask); v("burningEyes", burningEyes);
        v("victoryFx", victoryFx); v("introGesture", introGesture); v("introNeck", introNeck);
        v("recent", recent); v("aiCooldown", aiCooldown); v("aiInput", aiInput);
        v("specialEmptyAt", specialEmptyAt); v("attackSerial", attackSerial);
        v("lastDamageToken", lastDamageToken);
        v("contactPt", contactPt); v("contactFrame", contactFrame); v("stepEvade", stepEvade);
        v("preYaw", preYaw); v("preAtk", preAtk);
        v("motionVX", motionVX); v("motionVZ", motionVZ);
        v("wakeRoll", wakeRoll); v("wakeVX", wakeVX); v("wakeVZ", wakeVZ);
        v("wallHit", wallHit); v("preY", preY); v("rawZ", rawZ); v("btnFrame", btnFrame);
        v("splat", splat); v("splatUsed", splatUsed); v("bounceUsed", bounceUsed);
        v("bouncePending", bouncePending); v("bounced", bounced); v("noTech", noTech);
        v("landFrame", landFrame); v("techWindow", techWindow);
        v("brk", brk); v("poison", poison); v("parried", parried);
        v("atkId", atkId); v("atkKey", atkKey);
    }
};

// A fresh fighter for a round: player 1 (index 0) on the -x side facing +x, player 2 mirrored.
Fighter newFighter(int index, double character, double palette);

// Resets every grapple field (role, frame, style and the presentation weights).
void clearGrappleFields(Fighter& f);

}  // namespace zorv
