// Movement and spacing: walking with its smoothing, dashes, sidesteps, jumps and gravity,
// landing, footsteps, and keeping the two bodies apart.
#include <algorithm>
#include <cmath>

#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/moves.h"
#include "sim/roster.h"

namespace zorv {

namespace {

// Multiplies the roster walking speed in groundMovement. For example, a speed of 4 walking away
// from the facing direction becomes 4 × 0.74 = 2.96, while sidestepping uses 0.85, or 1.10 while a
// step burst is still counting.
constexpr double kBackwardFactor = 0.74;
constexpr double kSideFactor = 0.85;
constexpr double kSideBurstFactor = 1.10;
// groundMovement spends one dash step per call and sets no velocity while any remain, so the
// startDash velocity carries the whole dash.
constexpr double kDashSteps = 9;
constexpr double kDashSpeed = 5.6;
constexpr double kSidestepBurst = 9;
constexpr double kStepEvade = 5;
// Steps that jumpTakeoff waits in jumpsquat before launching.
constexpr double kJumpSquat = 5;
constexpr double kTakeoffSpeed = 7.05;
constexpr double kHeavyTakeoffSpeed = 6.65;  // Parmenides
constexpr double kJumpDrift = 3.55;
constexpr double kGravity = 17;
constexpr double kLandingSteps = 6;
// integrate applies these only to fighters that cannot be controlled or are airborne.
constexpr double kFloorFriction = 0.83;
constexpr double kAirFriction = 0.992;
// Distance walked on the floor between two footstep events.
constexpr double kFootstep = 0.53;
// kBodyRadius and kBodyHeight bound the hard overlap fixed by separateBodies; kPushBox is the
// wider spacing that pushApart keeps between grounded fighters.
constexpr double kBodyRadius = 0.56;
constexpr double kBodyHeight = 1.04;
constexpr double kPushBox = 0.66;

bool onFloor(const Fighter& f) { return !(f.y > 0); }

// Tags the event with the fighter's index and planar position; callers may chain more numbers, as
// the landing event does with its strength.
GameEvent beat(const char* type, const Fighter& f) {
    return GameEvent(type).number("fighter", f.index).number("x", f.x).number("z", f.z);
}

}  // namespace

PlanarVec FightGame::movement(const Fighter& f) const { return movement(f, f.input.x, f.input.z); }

// Turns stick input relative to the opponent into a world x/z direction. (ax, az) is the unit
// direction toward the opponent times facing; x runs along it and z across it. The distance is
// floored at 0.01 so stacked fighters do not divide by zero.
PlanarVec FightGame::movement(const Fighter& f, double x, double z) const {
    const Fighter& o = opponentOf(f);
    const double dist = std::max(0.01, distanceXZ(f, o));
    const double ax = (o.x - f.x) / dist * f.facing;
    const double az = (o.z - f.z) / dist * f.facing;
    PlanarVec m{ax * x - az * z, az * x + ax * z};
    const double len = std::sqrt(m.x * m.x + m.z * m.z);
    // Caps diagonals: input (1, 1) has length √2 and is scaled to about 0.707 per axis, so
    // diagonal walking is no faster.
    if (len > 1) {
        m.x /= len;
        m.z /= len;
    }
    return m;
}

// Checks in a fixed order: a buffered jump first, then a running dash, then walking. Crouching or
// guarding stops the fighter entirely.
void FightGame::groundMovement(Fighter& f) {
    // A jump still within its buffer window enters jumpsquat. It stores the drift that jumpTakeoff
    // will apply and stops ground motion until then.
    if (f.jumpUntil >= frame) {
        f.jumpUntil = -1;
        f.state = "jumpsquat";
        f.stateTime = 0;
        const PlanarVec drift = movement(f);
        f.jumpVX = drift.x * kJumpDrift;
        f.jumpVZ = drift.z * kJumpDrift;
        f.vx = 0;
        f.vz = 0;
        f.airUsed = false;
        return;
    }
    if (f.dash > 0) {
        f.dash -= 1;  // the dash keeps the velocity it set
        return;
    }
    const InputRecord& in = f.input;
    // Side input above 0.1 counts as sidestep walking and takes precedence over the backward
    // factor.
    const bool side = std::fabs(in.z) > 0.1;
    double factor = 1;
    if (side) factor = f.stepBurst > 0 ? kSideBurstFactor : kSideFactor;
    else if (in.x * f.facing < 0) factor = kBackwardFactor;
    const double speed = ROSTER[static_cast<std::size_t>(f.character)].speed * factor;
    if (f.crouch || in.guard) {
        f.vx = 0;
        f.vz = 0;
        return;
    }
    const PlanarVec m = movement(f);
    f.vx = m.x * speed;
    f.vz = m.z * speed;
}

void FightGame::jumpTakeoff(Fighter& f) {
    if (f.state != "jumpsquat" || !(f.stateTime >= kJumpSquat)) return;
    f.state = "jump";
    f.stateTime = 0;
    f.vy = f.character == kParmenides ? kHeavyTakeoffSpeed : kTakeoffSpeed;
    // Lifting y just above zero makes onFloor false, so integrate applies gravity from the next
    // step.
    f.y = 0.001;
    f.vx = f.jumpVX;
    f.vz = f.jumpVZ;
    emit(beat("jump", f));
}

void FightGame::startDash(Fighter& f, double x) {
    f.dash = kDashSteps;
    // Stored relative to facing, so a positive value means a dash in the facing direction
    // whichever way the fighter faces.
    f.dashDir = x * f.facing;
    const PlanarVec m = movement(f, x, 0);
    f.vx = m.x * kDashSpeed;
    f.vz = m.z * kDashSpeed;
    emit(beat("dash", f));
}

void FightGame::startSidestep(Fighter& f) {
    stats.sidesteps += 1;
    f.stepBurst = kSidestepBurst;
    emit(beat("sidestep", f));
    // The burst and stat count apply in the air too, but only a grounded sidestep opens the
    // evasion window and shows feedback.
    if (onFloor(f)) {
        f.stepEvade = kStepEvade;
        setFeedback(f, "SIDESTEP");
    }
}

void FightGame::stepEvasionCountdown() {
    for (Fighter& f : fighters) f.stepEvade = std::max(0.0, f.stepEvade - 1);
}

// Walking eases in and out; dashes, sidestep bursts and everything outside free floor
// movement keep their velocity.
void FightGame::smoothVelocity(Fighter& f) {
    // Outside free floor walking the raw velocity is also stored as motion, so smoothing later
    // resumes from the real velocity.
    if (phase != "fight" || !onFloor(f) || !canControl(f) || f.dash > 0 || f.stepBurst > 0) {
        f.motionVX = f.vx;
        f.motionVZ = f.vz;
        return;
    }
    const double tx = f.vx, tz = f.vz;
    const double px = f.motionVX, pz = f.motionVZ;
    const double target = std::sqrt(tx * tx + tz * tz);
    const double previous = std::sqrt(px * px + pz * pz);
    double k;
    // k is the share of the gap to the target closed each step. Speeding up from 0 toward 4 gives
    // 1.84, then 2.83, and so on.
    if (px * tx + pz * tz < -0.05) k = 0.72;  // reversing
    else if (target < 0.05) k = 0.66;         // stopping
    else if (target > previous) k = 0.46;     // speeding up
    else k = 0.54;
    // Blocking or crouching overrides every case above with the fastest settle.
    if (f.blocking || f.crouch) k = 0.78;
    f.vx = px + (tx - px) * k;
    f.vz = pz + (tz - pz) * k;
    f.motionVX = f.vx;
    f.motionVZ = f.vz;
}

// One step at 60 steps per second: smoothing, gravity and landing, planar motion, arena clamp,
// footsteps, then friction. Friction comes last, so it shapes next step's velocity.
void FightGame::integrate(Fighter& f) {
    smoothVelocity(f);
    // Testing vy as well lets a fighter launched from exactly y = 0 leave the floor.
    if (f.y > 0 || f.vy > 0) {
        f.vy -= kGravity / 60;
        f.y += f.vy / 60;
        if (f.y <= 0) {
            const double strength = std::fabs(f.vy);
            f.y = 0;
            f.vy = 0;
            f.landAge = 0;
            emit(beat("land", f).number("strength", strength));
            f.airUsed = false;
            f.juggleHits = 0;
            // Sets idle first so the check just below turns the cancelled air normal into landing
            // recovery.
            if (f.attack && isNormalKey(f.attack->key)) {
                // An air normal ends on touching down.
                f.attack.present = false;
                f.state = "idle";
                f.stateTime = 0;
            }
            if (f.state == "jump" || f.state == "idle") {
                f.state = "landing";
                f.duration = kLandingSteps;
                f.stateTime = 0;
            }
        }
    }
    f.x += f.vx / 60;
    f.z += f.vz / 60;
    arenaClamp(f);
    const bool free = canControl(f);
    if (onFloor(f) && free) {
        const double speed = std::sqrt(f.vx * f.vx + f.vz * f.vz);
        if (speed > 0.3) {
            f.stepDistance += speed / 60;
            if (f.stepDistance > kFootstep) {
                f.stepDistance = 0;
                emit(beat("step", f));
            }
        }
    }
    // Controllable floor fighters skip friction because groundMovement sets their velocity afresh
    // each step.
    if (!free || !onFloor(f)) {
        const double friction = onFloor(f) ? kFloorFriction : kAirFriction;
        f.vx *= friction;
        f.vz *= friction;
    }
}

// Only bodies closer than the radius and within body height of each other are separated, each
// moved half the overlap. For example, d = 0.36 moves each by 0.1, leaving them 0.56 apart. The
// second pass removes overlap left after arenaClamp pinned one fighter.
void FightGame::separateBodies() {
    Fighter& a = fighters[0];
    Fighter& b = fighters[1];
    for (int pass = 0; pass < 2; ++pass) {
        const double dx = b.x - a.x;
        const double dz = b.z - a.z;
        const double d = std::sqrt(dx * dx + dz * dz);
        if (!(d < kBodyRadius) || !(std::fabs(a.y - b.y) < kBodyHeight)) continue;
        double nx = 1, nz = 0;
        if (d >= 0.001) {
            nx = dx / d;
            nz = dz / d;
        }
        const double half = (kBodyRadius - d) / 2;
        a.x -= nx * half;
        a.z -= nz * half;
        b.x += nx * half;
        b.z += nz * half;
        arenaClamp(a);
        arenaClamp(b);
    }
}

void FightGame::pushApart() {
    Fighter& a = fighters[0];
    Fighter& b = fighters[1];
    auto lying = [](const Fighter& f) {
        return f.state == "down" || f.state == "ko" || f.state == "grabbed";
    };
    // Skipped during a grapple, when either fighter is off the floor by 0.12 or more, or when
    // either is lying down or grabbed.
    if (grapple || !(a.y < 0.12) || !(b.y < 0.12) || lying(a) || lying(b)) return;
    const double dx = b.x - a.x;
    const double dz = b.z - a.z;
    const double d = std::sqrt(dx * dx + dz * dz);
    if (!(d < kPushBox)) return;
    if (d < 0.001) {
        // Stacked on one point: part along x, fighter 0 toward +x.
        a.x += 0.1768;
        // The resulting gap of 0.3536 is still inside kPushBox, so later steps keep pushing them
        // apart.
        b.x -= 0.1768;
    } else {
        // Each fighter moves 52% of the overlap, so they end slightly past the box. For example, d
        // = 0.46 moves each by 0.104, leaving them 0.668 apart.
        const double push = (kPushBox - d) * 0.52;
        a.x -= dx / d * push;
        a.z -= dz / d * push;
        b.x += dx / d * push;
        b.z += dz / d * push;
    }
    arenaClamp(a);
    arenaClamp(b);
}

}  // namespace zorv
