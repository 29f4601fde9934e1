// Throws and grapples: whether a throw may grab, the grab itself, the 108-step scripted
// grapple with each style's path, the impact, throw breaks and the struggle that follows, and
// two throws meeting on one step.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "sim/detmath.h"
#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/roster.h"

namespace zorv {

namespace {

// The grapple runs from age 1 to age 108, and it ends on the step that reaches this age.
constexpr double kGrappleLength = 108;
// Damage lands on the single step whose age equals this.
constexpr double kImpactAge = 82;
// stepGrapple also clears the victim's window when the age equals this value.
constexpr double kBreakWindow = 22;      // frontal and low throws
constexpr double kSideBreakWindow = 12;  // side trips
// Struggle steps below this keep velocity at zero, and the slide begins on exactly this step.
constexpr double kStruggleHold = 14;
// A struggle ends at this count, or earlier if its fighter leaves guard or idle.
constexpr double kStruggleLength = 32;
// The saved speed, multiplied by 1.15 when the slide starts.
constexpr double kBreakSlide = 1.8;
constexpr double kClashGuard = 15;
constexpr double kClashSlide = 1.4;

double lerp(double a, double b, double t) { return a + (b - a) * t; }
// Rounds halves upward. 94 × 1.25 = 117.5 gives 118, and -2.5 gives -2.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// One row of the frontal style table.
struct ThrowStyle {
    std::string_view name;
    // In frontalPose, F is the forward offset the turn ends at, L the lateral amplitude, H the
    // height amplitude, R the share of height dropped by release, V the victim's added yaw and A
    // the thrower's added yaw.
    double F, L, H, R, V, A;
    bool smoothForward = false;  // forward offset follows smooth(turn)
    double lateralWave = 1;      // lateral offset is L sin(lateralWave pi turn)
};

// Rows that omit the last two fields keep their defaults (no extra smoothing, lateral wave 1).
constexpr ThrowStyle kStyles[] = {
    {"undertowReap", 0.94, 0.34, 0.30, 1, 1.18, 0.52},
    {"returningCurrent", -0.88, 0.48, 0.54, 0.3, kPi, 2.45, true},
    {"eleaticLift", 0.48, 0.05, 1.28, 0.12, 0.22, 0.12},
    {"immutableTurn", -0.70, 0.28, 0.72, 0.2, 2.55, 1.48},
    {"goldenTriangle", 0.88, 0.38, 0.40, 1, 1.42, 0.70, false, 1.15},
    {"harmonicReversal", -0.94, 0.54, 0.48, 0.25, 1.08 * kPi, 0.92 * kPi},
    {"emberClinch", 0.72, 0.18, 0.62, 0.2, 0.55, 0.42},
    {"flameTurn", -1.08, 0.58, 0.70, 0.2, 1.18 * kPi, 1.02 * kPi},
    {"academyHip", 0.76, 0.32, 0.86, 0.28, 1.72, 0.86},
    {"dialecticReversal", -0.86, 0.42, 0.66, 0.22, kPi, 2.62},
    {"socraticClinch", 0.64, 0.12, 0.50, 0.3, 0.42, 0.30},
    {"argumentReversed", -0.78, 0.36, 0.58, 0.25, 2.88, 2.20},
    {"leverTrip", 0.86, 0.24, 0.42, 0.55, 1.36, 0.58},
    {"reversedPremise", -0.74, 0.30, 0.56, 0.28, 2.62, 1.86},
};

// A style missing from the table moves like the first one rather than not at all.
const ThrowStyle& styleOf(std::string_view name) {
    // Linear search by name. The first match wins.
    for (const ThrowStyle& s : kStyles) if (s.name == name) return s;
    return kStyles[0];
}

// The shaping curves of a grapple at age a.
struct Curves {
    double load, turn, release, slam;
    // Each curve smooths a ramp that starts at a given age. The load ramp's argument is 0 at age 8
    // and 1 at age 26, the turn's runs from 27 to 65, the release's from 70 to 82, and the slam's
    // from 74 to 83.
    explicit Curves(double a)
        : load(smooth((a - 8) / 18)), turn(smooth((a - 27) / 38)),
          release(smooth((a - 70) / 12)), slam(smooth((a - 74) / 9)) {}
};

// Where the thrower and the victim stand on one grapple step.
struct GrapplePose {
    double forward = 0, lateral = 0, height = 0;
    double victimYaw = 0, throwerYaw = 0;
    double throwerLateral = 0;  // frontal throws lean the thrower against the swing
};

GrapplePose frontalPose(const Grapple& g, const Curves& c) {
    const ThrowStyle& s = styleOf(g.move.throwStyle);
    // The starting forward distance eases from 0.68 in to 0.60 while the thrower loads.
    const double base = lerp(0.68, 0.60, c.load);
    GrapplePose p;
    // The victim travels from the base distance to F as the turn proceeds. smoothForward applies
    // smooth a second time for a softer start and end.
    p.forward = lerp(base, s.F, s.smoothForward ? smooth(c.turn) : c.turn);
    // With a wave of 1 the victim swings out sideways and comes back to the centre line at the end
    // of the turn. At 1.15 it ends slightly past the line.
    p.lateral = s.L * dm::sin(s.lateralWave * kPi * c.turn);
    // Height follows one half-sine, zero at both ends of the turn and highest midway. Release then
    // lowers it by up to the fraction R.
    p.height = s.H * dm::sin(kPi * c.turn) * (1 - s.R * c.release);
    // Adding pi turns the victim to face the thrower, then V more as the turn proceeds.
    p.victimYaw = g.yaw + kPi + s.V * c.turn;
    p.throwerYaw = g.yaw + s.A * c.turn;
    // placePair subtracts this offset for the thrower, so the thrower leans to the side opposite
    // the victim.
    p.throwerLateral = p.lateral;
    return p;
}

// Only the rear, side and low kinds come here. throwStruggle returns early for frontal throws.
GrapplePose kindPose(const Grapple& g, const Curves& c) {
    const double base = lerp(0.66, 0.58, c.load);
    const double arc = dm::sin(kPi * c.turn);
    GrapplePose p;
    if (g.kind == "rear") {
        // The thrower arches back and the victim goes over his head.
        p.forward = lerp(base, -0.55, c.turn);
        p.height = 1.05 * arc * (1 - 0.15 * c.release);
        p.victimYaw = g.yaw + 0.25 * c.turn;
        p.throwerYaw = g.yaw;
    } else if (g.kind == "side") {
        p.forward = lerp(base, 0.82, c.turn);
        p.lateral = 0.16 * arc;
        p.height = 0.3 * arc * (1 - c.release);
        // A side throw starts from the victim's own yaw at the grab, because beginThrow does not
        // turn a side victim around.
        p.victimYaw = g.vyaw + 0.45 * c.turn;
        p.throwerYaw = g.yaw + 0.3 * c.turn;
    } else {  // low
        // A low throw starts at a fixed 0.56 and ignores the load ramp.
        p.forward = lerp(0.56, 1.02, c.turn);
        p.height = 0.58 * arc * (1 - 0.3 * c.release);
        p.victimYaw = g.yaw + kPi;
        p.throwerYaw = g.yaw;
    }
    return p;
}

void placePair(const Grapple& g, const GrapplePose& p, const Curves& c, Fighter& thrower,
               Fighter& victim) {
    // (dir.z, -dir.x) is dir turned a quarter turn, used as the sideways axis.
    const double sideX = g.dir.z, sideZ = -g.dir.x;
    // The thrower steps in by up to 0.10 along the throw direction and leans 0.30 of the lateral
    // offset to the opposite side.
    thrower.x = g.x + g.dir.x * 0.10 * c.load - sideX * 0.30 * p.throwerLateral;
    thrower.z = g.z + g.dir.z * 0.10 * c.load - sideZ * 0.30 * p.throwerLateral;
    thrower.yaw = p.throwerYaw;
    victim.x = g.x + g.dir.x * p.forward + sideX * p.lateral;
    victim.z = g.z + g.dir.z * p.forward + sideZ * p.lateral;
    // The slam curve brings the victim down to the floor, and the max keeps the height from going
    // below zero.
    victim.y = std::max(0.0, p.height * (1 - c.slam));
    victim.yaw = p.victimYaw;
    // Velocities are cleared on every step, so only the pose moves the pair.
    victim.vx = victim.vy = victim.vz = 0;
}

void faceEachOther(Fighter& a, Fighter& b) {
    // atan2(dx, dz) matches the yaw convention in which forward is (sin yaw, cos yaw), the same
    // one beginThrow uses for the throw direction.
    a.yaw = dm::atan2(b.x - a.x, b.z - a.z);
    b.yaw = dm::atan2(a.x - b.x, a.z - b.z);
}

}  // namespace

// A throw connects only inside its active frames [start, start + active), only with both fighters
// within 0.02 of the floor, and only on a victim that is not stunned, down or invulnerable. A low
// throw catches crouching victims only, and any other throw catches standing victims only.
bool FightGame::throwCanConnect(const Fighter& f, const Fighter& o, const Move& a) const {
    const double t = f.attackFrame;
    if (!(t >= a.start && t < a.start + a.active)) return false;
    if (f.y > 0.02 || o.y > 0.02) return false;
    if (o.state == "stun" || o.state == "down" || o.invuln > 0) return false;
    const bool crouching = o.crouch || o.state == "crouch";
    return a.lowThrow ? crouching : !crouching;
}

void FightGame::throwClash(Fighter& a, Fighter& b) {
    for (Fighter* f : {&a, &b}) {
        f->attack.present = false;
        f->buffer.present = false;
        f->state = "guard";
        f->stateTime = 0;
        f->duration = kClashGuard;
        // (-sin yaw, -cos yaw) points backward from the fighter's facing, so each fighter slides
        // back from the other.
        f->vx = -dm::sin(f->yaw) * kClashSlide;
        f->vz = -dm::cos(f->yaw) * kClashSlide;
    }
    stats.throwTechs += 1;
    emit(GameEvent("tech"));
}

void FightGame::beginThrow(Fighter& f, Fighter& o, const Move& a) {
    // Only one grapple exists at a time, so a throw that arrives during one is dropped.
    if (grapple) return;
    // How the thrower stands relative to the victim's heading.
    const double toThrower = dm::atan2(f.x - o.x, f.z - o.z);
    // rel is the angle, from 0 to pi, between the victim's heading and the direction to the
    // thrower. For example, rel 1.5 gives "side", rel 0.5 gives frontal (""), and rel pi gives
    // "rear". A low throw keeps "low" at any angle.
    const double rel = std::fabs(wrapAngle(toThrower - o.yaw));
    const char* kind = a.lowThrow ? "low" : (rel > 2.05 ? "rear" : (rel > 1.1 ? "side" : ""));
    // This check comes after the classification but before any state changes, so a refused grab
    // leaves both fighters as they were.
    if (o.invuln > 0 || o.state == "down" || o.state == "grabbed") return;

    Grapple& g = grapple.value;
    g.move.label.reserve(48);  // room for any label, so that later grabs reuse it
    g.move.throwStyle.reserve(24);
    g.move = a;  // copy-assignment reuses the record's storage
    const std::string_view k = kind;
    if (k == "rear") {
        g.move.label = "REAR SUPLEX";
        g.move.throwStyle = "rearSuplex";
        g.move.damage = roundHalfUp(a.damage * 1.25);
    } else if (k == "side") {
        g.move.label = "SIDE TRIP";
        g.move.throwStyle = "sideTrip";
        // For example, 94 × 1.1 = 103.4 rounds to 103.
        g.move.damage = roundHalfUp(a.damage * 1.1);
    }
    g.attacker = f.index;
    g.victim = o.index;
    g.age = 0;
    g.x = f.x;
    g.z = f.z;
    g.dir.x = dm::sin(f.yaw);
    g.dir.z = dm::cos(f.yaw);
    g.yaw = f.yaw;
    g.back = a.key == "throwR";
    // Rounding again leaves the rear and side results unchanged and rounds frontal or low move
    // damage.
    g.damage = roundHalfUp(g.move.damage);
    g.kind = kind;
    g.vyaw = o.yaw;
    grapple.present = true;

    for (Fighter* p : {&f, &o}) {
        p->attack.present = false;
        p->buffer.present = false;
        p->vx = p->vy = p->vz = 0;
        p->crouch = false;
        p->blocking = false;
        p->y = 0;
        p->stateTime = 0;
        clearGrappleFields(*p);
        p->grappleStyle = g.move.throwStyle;
    }
    // Side throws are excluded, because the side pose starts from the victim's saved yaw (vyaw).
    if (k != "rear" && k != "side") o.yaw = f.yaw + kPi;  // turns to face the thrower
    f.state = "throwing";
    f.grappleRole = "attacker";
    o.state = "grabbed";
    o.grappleRole = "victim";
    o.noTech = true;  // a thrown fighter lands untechable
    // `until` is an absolute frame. It lies 12 frames after the grab for side throws and 22 for
    // frontal and low throws. Rear throws get no window.
    if (k != "rear") {
        ThrowWindow& w = o.throwWindow.value;
        w.until = frame + (k == "side" ? kSideBreakWindow : kBreakWindow);
        w.damage = g.damage;
        w.limb = g.move.limb;
        o.throwWindow.present = true;
    } else {
        o.throwWindow.present = false;
    }
    setFeedback(f, g.move.label.c_str());
    // A grab starts with no hitstop.
    hitstop = 0;
    emit(GameEvent("grab").number("fighter", o.index).number("attacker", f.index)
             .number("x", (f.x + o.x) / 2).number("z", (f.z + o.z) / 2));
}

void FightGame::stepGrapple() {
    Grapple& g = grapple.value;
    // The age starts at 0 from beginThrow, so the first call makes it 1.
    g.age += 1;
    const double a = g.age;
    visualFrame += 1;
    phaseFrame += 1;
    // For example, a timer of 40 reaches 1 after 39 steps and stays there until the throw ends.
    if (mode != "training") timer = std::max(1.0, timer - 1);  // never runs out mid-throw
    Fighter& thrower = fighters[static_cast<int>(g.attacker)];
    Fighter& victim = fighters[static_cast<int>(g.victim)];
    for (Fighter* p : {&thrower, &victim}) {
        // Maps age 0 to 108 onto 0 to 66. Age 54 gives 33.
        p->grappleFrame = a * 66 / 108;
        p->stateTime += 1;
        p->flash = 0;
    }
    const Curves c(a);
    // Frontal throws are placed here, while the other kinds are placed in throwStruggle.
    if (g.kind.empty()) {
        placePair(g, frontalPose(g, c), c, thrower, victim);
        // The victim follows the thrower's clamp correction, so the pair stays together at
        // a wall.
        const double x0 = thrower.x, z0 = thrower.z;
        arenaClamp(thrower);
        victim.x += thrower.x - x0;
        victim.z += thrower.z - z0;
        arenaClamp(victim);
    }
    // Each value rises on one ramp and falls on a later one, clamped to 0 to 1. The brace, for
    // example, rises from age 5 and fades from age 34.
    victim.grappleBrace = clamp(smooth((a - 5) / 12) * (1 - smooth((a - 34) / 12)), 0, 1);
    victim.grappleImpact = clamp(smooth((a - 78) / 4) * (1 - smooth((a - 94) / 10)), 0, 1);
    thrower.grappleDrive = clamp(smooth((a - 24) / 22) * (1 - smooth((a - 78) / 8)), 0, 1);
    if (a == kBreakWindow) victim.throwWindow.present = false;

    if (a == kImpactAge) {
        stats.hits += 1;
        stats.throws += 1;
        const double damage = g.damage;  // no scaling of any kind
        // In training the victim's hp never drops below 1.
        victim.hp = std::max(mode == "training" ? 1.0 : 0.0, victim.hp - damage);
        victim.y = 0;
        victim.lastDamage = frame;
        victim.comboHits = 1;
        victim.comboDamage = damage;
        thrower.comboCount = 1;
        thrower.comboTotal = damage;
        thrower.comboAt = frame;
        thrower.meter = clamp(thrower.meter + 18, 0, 100);
        victim.meter = clamp(victim.meter + 9, 0, 100);
        FrameData& d = thrower.frameData.value;
        d.result = "THROW";
        d.startup = g.move.start;
        // A fixed advantage is recorded for every throw.
        d.advantage = 22;
        d.damage = damage;
        thrower.frameData.present = true;
        emit(GameEvent("hit").number("x", victim.x).number("y", 0.25).number("z", victim.z)
                 .number("rank", 4).number("damage", damage)
                 .text("element", ROSTER[static_cast<std::size_t>(thrower.character)].element)
                 .number("fighter", victim.index).number("attacker", thrower.index)
                 .flag("down", true).number("combo", 1).flag("counter", false)
                 .flag("punish", false));
        emit(GameEvent("throwImpact").number("x", victim.x).number("z", victim.z)
                 .number("fighter", victim.index));
    }

    // On the last step both fighters are released: the thrower goes to idle, and the victim goes
    // down with 5 steps of invulnerability.
    if (a >= kGrappleLength) {
        for (Fighter* p : {&thrower, &victim}) {
            clearGrappleFields(*p);
            p->throwWindow.present = false;
            p->y = 0;
            p->vy = 0;
        }
        grapple.reset();
        thrower.state = "idle";
        thrower.stateTime = 0;
        victim.state = "down";
        victim.stateTime = 24;
        victim.duration = 62;  // 38 more steps on the floor
        victim.invuln = 5;
        faceEachOther(thrower, victim);
        // A knockout or the last second waits for the slam.
        if (mode != "training" && (victim.hp <= 0 || timer <= 1)) finishRound();
    }
}

void FightGame::breakThrow(Fighter& victim) {
    // Without a grapple, the thrower is taken to be the victim's opponent.
    Fighter& thrower = grapple ? fighters[static_cast<int>(grapple->attacker)] : opponentOf(victim);
    grapple.reset();
    stats.throwTechs += 1;
    for (Fighter* p : {&victim, &thrower}) {
        p->throwWindow.present = false;
        clearGrappleFields(*p);
        p->attack.present = false;
        p->buffer.present = false;
        p->state = "guard";
        p->stateTime = 0;
        p->y = 0;
        p->vy = 0;
        p->comboCount = 0;
        p->comboHits = 0;
        BreakStruggle& s = p->brk.value;
        s.t = 0;
        s.vx = -dm::sin(p->yaw) * kBreakSlide;  // saved for the slide apart
        s.vz = -dm::cos(p->yaw) * kBreakSlide;
        s.role = p == &victim ? "breaker" : "grabber";
        p->brk.present = true;
        p->vx = 0;
        p->vz = 0;
        // Both fighters stay in guard for the 32-step struggle and are invulnerable for at least
        // 26 steps.
        p->duration = kStruggleLength;
        p->invuln = std::max(p->invuln, 26.0);
    }
    setFeedback(victim, "THROW BREAK");
    emit(GameEvent("tech").number("x", victim.x).number("z", victim.z));
}

// The break struggle, then the rear, side and low paths (they place the pair themselves).
void FightGame::throwStruggle() {
    for (Fighter& f : fighters) {
        if (!f.brk) continue;
        BreakStruggle& s = f.brk.value;
        s.t += 1;
        // For steps below 14 the fighter is pinned in place. On step 14 the saved slide speed is
        // applied once at 1.15×, and later steps leave the velocity alone.
        if (s.t < kStruggleHold) {
            f.vx = 0;
            f.vz = 0;
        } else if (s.t == kStruggleHold) {
            f.vx = s.vx * 1.15;
            f.vz = s.vz * 1.15;
        }
        if (s.t >= kStruggleLength || (f.state != "guard" && f.state != "idle"))
            f.brk.reset();
    }
    // Frontal throws were already placed in stepGrapple.
    if (!grapple || grapple->kind.empty()) return;
    const Grapple& g = *grapple;
    Fighter& thrower = fighters[static_cast<int>(g.attacker)];
    Fighter& victim = fighters[static_cast<int>(g.victim)];
    const Curves c(g.age);
    GrapplePose p = kindPose(g, c);
    placePair(g, p, c, thrower, victim);
    // Each fighter is clamped to the arena separately, unlike the paired correction in
    // stepGrapple.
    arenaClamp(thrower);
    arenaClamp(victim);
}

}  // namespace zorv
