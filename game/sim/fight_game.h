#pragma once
// The fight model: two fighters, one arena, a fixed step of 1/60 s. It owns the match phases,
// rounds, the round timer, the fighter records, projectiles and the active grapple, and it
// reports everything that happens as game events through its sink. Driven only by step()
// with one input record per player, and by its own seeded random source.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ai/cpu_state.h"
#include "ai/frame_watch.h"
#include "sim/events.h"
#include "sim/fighter.h"
#include "sim/hit_test.h"
#include "sim/input.h"
#include "sim/move.h"
#include "sim/random.h"
#include "sim/record.h"
#include "sim/stages.h"

namespace zorv {

inline constexpr std::array<const char*, 6> GAME_PHASES = {
    "menu", "intro", "fight", "ending", "victory", "match"};
inline constexpr std::array<const char*, 4> MATCH_MODES = {"cpu", "local", "training", "online"};

// Match counters. The last three are created lazily by the rules that count them; here they
// simply start at 0 like the others.
struct Stats {
    double hits = 0, blocks = 0, throws = 0, projectiles = 0, supers = 0, counters = 0;
    double punishes = 0, throwTechs = 0, sidesteps = 0, backHits = 0;
    double techRolls = 0, wallSplats = 0, parries = 0;
    template <class V> void visit(V& v) {
        v("hits", hits); v("blocks", blocks); v("throws", throws); v("projectiles", projectiles);
        v("supers", supers); v("counters", counters); v("punishes", punishes);
        v("throwTechs", throwTechs); v("sidesteps", sidesteps); v("backHits", backHits);
        v("techRolls", techRolls); v("wallSplats", wallSplats); v("parries", parries);
    }
};

struct PlanarVec {
    double x = 0, z = 0;
    template <class V> void visit(V& v) { v("x", x); v("z", z); }
};

// The active throw.
struct Grapple {
    double attacker = 0, victim = 1;  // fighter indices
    Move move;
    double age = 0;
    double x = 0, z = 0;  // the thrower's position at the grab
    PlanarVec dir;        // the thrower's heading at the grab, (sin yaw, cos yaw)
    double yaw = 0;
    bool back = false;
    double damage = 0;
    std::string kind;     // "rear", "side", "low", or empty for a frontal throw
    double vyaw = 0;      // the victim's yaw at the grab
    template <class V> void visit(V& v) {
        v("attacker", attacker); v("victim", victim); v("move", move); v("age", age);
        v("x", x); v("z", z); v("dir", dir); v("yaw", yaw); v("back", back);
        v("damage", damage); v("kind", kind); v("vyaw", vyaw);
    }
};

struct Projectile {
    double owner = 0;
    double x = 0, y = 0, z = 0, vx = 0, vz = 0;
    double life = 0;
    double spin = 0;
    Move move;  // copy of the launching move, used for the hit
    std::string element;
    std::string signature;  // "tetractys" or "emanation"
    double scale = 0;
    double age = 0;
    template <class V> void visit(V& v) {
        v("owner", owner); v("x", x); v("y", y); v("z", z); v("vx", vx); v("vz", vz);
        v("life", life); v("spin", spin); v("move", move); v("element", element);
        v("signature", signature); v("scale", scale); v("age", age);
    }
};

class FightGame;

// Presentation that may hold the knock-out ending of the displayed game (the K.O. replay).
// Called at the start of every ending step; true holds the step back (the ending's own motion
// and its count toward the victory wait). It may set `phaseFrame`.
class EndingHold {
public:
    virtual ~EndingHold() = default;
    virtual bool holdEnding(FightGame& game) = 0;
};

struct FighterPick {
    double character = 0;
    double palette = 0;
};
using MatchSelection = std::array<FighterPick, 2>;
inline constexpr MatchSelection kDefaultSelection{{{0, 0}, {1, 1}}};  // Thales, Parmenides

// The summary record for automation.
struct SnapshotFighter {
    const char* name = "";
    double x = 0, y = 0, z = 0, yaw = 0, hp = 0, meter = 0;
    std::string state;
    std::string move;  // current attack key, empty for none
    double attackFrame = 0, rounds = 0, combo = 0;
    bool crouch = false;
};
struct Snapshot {
    const char* version = "0.10.4";
    double dimensions = 3;
    std::string phase;
    double phaseFrame = 0;
    std::string mode;
    double round = 0, frame = 0, timer = 0, hitstop = 0;
    double projectiles = 0;  // the count
    double viewYaw = 0;
    Stats stats;
    std::array<SnapshotFighter, 2> fighters;
};

class FightGame {
public:
    using EventSink = std::function<void(const GameEvent&)>;

    // Seeded from the platform's entropy source.
    explicit FightGame(EventSink onEvent = {});
    FightGame(EventSink onEvent, std::uint32_t seed);

    // Not part of the state.
    EventSink onEvent;
    GameRandom random;

    // State: plain data, in record order.
    std::string mode = "cpu";
    double difficulty = 1;
    std::string phase = "menu";
    double phaseFrame = 0;
    double frame = 0;
    double visualFrame = 0;
    double round = 1;
    double timer = 5940;
    double hitstop = 0;
    bool paused = false;
    Nullable<Grapple> grapple;
    double viewYaw = 0;
    bool cinematics = true;
    bool trainingGuard = false;
    bool trainingCPU = false;
    FixedList<Projectile, 8> projectiles;
    std::array<Fighter, 2> fighters;
    Stats stats;
    double winner = 0;      // of the last finished round, -1 for a draw (0 before any)
    double resultYaw = 0;   // viewYaw frozen at the knockout
    double introLength = 0;
    double introFirst = 0;
    // The round-one introduction's dialogue: the line number each player speaks (see
    // modes/story_dialogue.h), -1 without a script, and the presentation random source the
    // script is drawn from (never `random`, so the fight does not depend on the dialogue).
    double introLineP1 = -1;
    double introLineP2 = -1;
    double dialogueSeed = 0;
    double contactDeadlock = 0;
    // Buffered commands live longer on a touch-first device (set by the shell). State, so that
    // both machines of an online match agree on it.
    bool touchBuffer = false;
    // Id of the arena the match is played on (STAGES); an unknown id plays on the first stage.
    std::string stage = "aegean";
    // Frame data. The attack serial counts every move started in this game and is never reset,
    // so ids stay unique and a copied state continues identically. A sandbox is a private
    // measurement game: it keeps no move starts and teaches the CPU nothing.
    double attackCounter = 0;
    bool sandbox = false;
    std::array<Nullable<FrameStart>, 2> fdStart;
    Nullable<FrameMeasurement> fd;      // the measurement in progress (or just finished)
    Nullable<FrameMeasurement> fdLast;  // the last finished one
    // The CPU opponent's minds and what each fighter was seen doing (game/ai/cpu.h).
    CpuState cpu;

    template <class V> void visit(V& v) {
        v("mode", mode); v("difficulty", difficulty); v("phase", phase);
        v("phaseFrame", phaseFrame); v("frame", frame); v("visualFrame", visualFrame);
        v("round", round); v("timer", timer); v("hitstop", hitstop); v("paused", paused);
        v("grapple", grapple); v("viewYaw", viewYaw); v("cinematics", cinematics);
        v("trainingGuard", trainingGuard); v("trainingCPU", trainingCPU);
        v("projectiles", projectiles); v("fighters", fighters); v("stats", stats);
        v("winner", winner); v("resultYaw", resultYaw); v("introLength", introLength);
        v("introFirst", introFirst); v("introLineP1", introLineP1); v("introLineP2", introLineP2);
        v("dialogueSeed", dialogueSeed); v("contactDeadlock", contactDeadlock);
        v("touchBuffer", touchBuffer); v("stage", stage);
        v("attackCounter", attackCounter); v("sandbox", sandbox); v("fdStart", fdStart);
        v("fd", fd); v("fdLast", fdLast); v("cpu", cpu);
    }

    // Starts a match in mode "cpu", "local" or "training". Otherwise it throws
    // std::invalid_argument with startError's text and changes nothing.
    void start(std::string_view matchMode, const MatchSelection& selection = kDefaultSelection);
    // Why start would refuse these arguments ("Unknown match mode", ...), or null. Lets callers
    // without exception support check first.
    static const char* startError(std::string_view matchMode, const MatchSelection& selection);
    // Back to the menu phase with the two chosen fighters standing apart for the select
    // screen: unpaused, no grapple or projectiles. Throws std::invalid_argument for a bad pick.
    void enterMenu(const MatchSelection& selection);
    void newRound();
    // One step of 1/60 s.
    void step(const InputRecord& p1 = InputRecord{}, const InputRecord& p2 = InputRecord{});
    bool skipCinematic();
    void finishIntro();
    void completeResult();
    void finishRound();
    void cinematicStep();
    void updateView();
    void emit(const GameEvent& event);
    Snapshot snapshot() const;
    void resetStats();

    // Whether f is free to act; every such test goes through here.
    static bool canControl(const Fighter& f);
    Fighter& opponentOf(const Fighter& f) { return &f == &fighters[0] ? fighters[1] : fighters[0]; }
    const Fighter& opponentOf(const Fighter& f) const {
        return &f == &fighters[0] ? fighters[1] : fighters[0];
    }
    // Turns f toward its opponent by at most `max` radians.
    void faceOpponent(Fighter& f, double max);
    // Keeps f inside the arena: the stage's wall polygon, recording the fastest wall impact of
    // the step in f.wallHit, or the open ellipse.
    void arenaClamp(Fighter& f);
    // The walls of the current stage, or null on an open stage.
    const WallDef* walls() const { return wallsOf(stage); }
    // Whether the fighter at `index` is played by the CPU in this match.
    bool cpuControls(int index) const;

    // Starts the move `key` for f; true when it started.
    bool beginAttack(Fighter& f, std::string_view key);
    // One step of motion: gravity, landing, motion, arena clamp, footsteps, friction.
    void integrate(Fighter& f);

    // Movement relative to the opponent: input x = facing walks straight at him, z = +1 circles
    // toward the camera. A floor vector of length at most 1; without x and z, f's input.
    PlanarVec movement(const Fighter& f) const;
    PlanarVec movement(const Fighter& f, double x, double z) const;
    // A dash in raw horizontal direction x (+1 screen right, -1 left), for a free fighter on
    // the floor; a back dash is x away from the opponent.
    void startDash(Fighter& f, double x);
    // A sidestep burst (circling with z held); on the floor it also evades untracked strikes.
    void startSidestep(Fighter& f);

    // Whether attacker f's active move a touches defender o on this step.
    bool overlap(Fighter& f, const Fighter& o, const Move& a);
    // Resolves attacker f's blow a against defender o: a block, an armour absorption, a hit,
    // or nothing.
    void hit(Fighter& f, Fighter& o, const Move& a);
    // Shows a feedback caption for f on this frame.
    void setFeedback(Fighter& f, const char* text);

    // Throws and projectiles.
    void beginThrow(Fighter& f, Fighter& o, const Move& a);
    void breakThrow(Fighter& victim);
    void launchProjectile(Fighter& f, const Move& a);

    // Wake-up operations (also used by the CPU). techRoll rolls f to `side` (+1 toward the
    // camera, -1 away; 0 draws the side from `random`). wakeAction makes a fighter lying on
    // the floor quick-rise ("quick"), roll back ("back") or roll sideways (any other kind, to
    // `side`); false when f is not lying down.
    void techRoll(Fighter& f, double side);
    bool wakeAction(Fighter& f, std::string_view kind, double side);

    // Joints captured from the drawn rig, supplied by the displayed game; null in headless
    // runs and online, where every strike uses the analytic hit test. Not part of the state.
    const PoseCaptures* drawnPoses = nullptr;
    // Set by the displayed game only; null in headless runs, sandboxes and online. Not part of
    // the state.
    EndingHold* endingHold = nullptr;

private:
    void stepCore(const InputRecord& p1, const InputRecord& p2);
    void preStepBookkeeping(std::array<InputRecord, 2>& inputs);
    void wakeUpChoices(std::array<InputRecord, 2>& inputs);
    InputRecord ai(Fighter& self, Fighter& other);
    void queueInput(Fighter& f, const InputRecord& input);
    void stepGrapple();
    void updateFighter(Fighter& f);
    void groundMovement(Fighter& f);
    void jumpTakeoff(Fighter& f);
    void attackProgress(Fighter& f);
    void endTimedState(Fighter& f);
    void beginGetup(Fighter& f);
    void quickRise(Fighter& f);
    void startWakeRoll(Fighter& f, const PlanarVec& m, double speed, double glide, double duration, double invuln);
    void wallSplats();
    void groundBounceLandings();
    void landingTechRolls();
    void resetComboFlags();
    void projectilesAtWalls();
    void separateBodies();
    void resolveContacts();
    void stepProjectiles();
    void endOfRoundTest();
    void postStep();
    void stepSignatures();
    void contactWatchdog();
    void stepEvasionCountdown();
    void wakeUpGlide();
    void pushApart();
    void trackingAndWalls();
    void windmillHold();
    void throwStruggle();
    void poisonDrain();
    void parryBookkeeping();
    void chooseIntroOrder();
    void resetCpuMemory();

    // Movement and strikes.
    void smoothVelocity(Fighter& f);
    bool contactPossible(const Fighter& f, const Fighter& o, const Move& a) const;
    void trackAttacks();
    void wallsAndBounces();
    // Hand-over points to the throw, knockdown and signature rules.
    bool throwCanConnect(const Fighter& f, const Fighter& o, const Move& a) const;
    void throwClash(Fighter& a, Fighter& b);
    bool parryCatches(Fighter& f, Fighter& o, const Move& a);
    void wallCarryAndBounce(Fighter& f, Fighter& o, const Move& a, bool counter, bool wasAirborne);
    // `resolved`: the blow was blocked or landed (not refused).
    void poisonAfterBlow(Fighter& f, Fighter& o, const Move& a, bool resolved);
    // Delivers scriptMove_ from f to o and raises the signature event.
    void scriptedBlow(Fighter& f, Fighter& o, const char* kind, double yOffset);
    bool projectileStrike(std::size_t k);

    // The record a starting move is built in, reused so that starting moves never touches the
    // heap once warmed up. Not part of the state.
    Move builtMove_;
    // The changed copy of a signature move that a scripted blow delivers. Not part of the state.
    Move scriptMove_;
};

}  // namespace zorv
