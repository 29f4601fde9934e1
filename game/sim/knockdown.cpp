// Knockdowns and getting up (quick rise, rolls, landing tech rolls), wall carry and wall
// splats, ground bounces, and projectiles stopped by walls.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "ai/learning.h"
#include "sim/detmath.h"
#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/moves.h"
#include "sim/roster.h"

namespace zorv {

namespace {

constexpr double kWakeLock = 30;      // first steps down ignore stick and jump
constexpr double kWakeChoice = 20;    // lying at least this long before a choice counts
constexpr double kTechBefore = 7;     // a press this many frames before landing still techs
// When no early press came, the tech window runs to the landing frame plus 4, so a press on any of
// the next four frames still rolls.
constexpr double kTechAfter = 4;
// Gap kept between a body and a wall plane. Wall carry aims at a point this far short of the wall,
// and a tech roll whose probe point lands this close to a wall is turned around.
constexpr double kWallBody = 0.36;
// Frames a splatted fighter is held in stun. It is also the longest gap since the last damage for
// which a wall contact still splats.
constexpr double kSplatHold = 40;
// Carry only acts when the wall, less the body gap, is closer than this along the push direction.
constexpr double kCarryRange = 0.85;

// The ground-bounce move of each character.
constexpr std::array<const char*, kRosterSize> BOUNCE = {
    "f2", "f4", "f4", "f2", "f4", "f4", "f2", "f2", "f2", "f2", "f4", "f2"};

// Written as a negated comparison, so y at or below zero counts as the floor, and so does NaN.
bool onFloor(const Fighter& f) { return !(f.y > 0); }

GameEvent getupEvent(const Fighter& f) {
    return GameEvent("getup").number("fighter", f.index).number("x", f.x).number("z", f.z);
}

}  // namespace

// Accepts only whole, in-range indices. The negated test also rejects NaN. For example, 2.0 gives
// "f4", while 2.5, -1 or 12 give nullptr.
const char* groundBounceKey(double character) {
    if (!(character >= 0) || character >= static_cast<double>(BOUNCE.size()) ||
        character != std::floor(character))
        return nullptr;
    return BOUNCE[static_cast<std::size_t>(character)];
}

void FightGame::beginGetup(Fighter& f) {
    f.state = "getup";
    f.stateTime = 0;
    f.duration = THREE_D_FIGHTING.getupFrames;
    // Invulnerability is set to the full getup length minus its vulnerable part.
    f.invuln = THREE_D_FIGHTING.getupFrames - THREE_D_FIGHTING.getupVulnerable;
    f.vx = f.vy = f.vz = 0;
    emit(getupEvent(f));
}

// A fixed 20-frame getup with 15 frames of invulnerability. Height is snapped to the floor and the
// jump timer is reset.
void FightGame::quickRise(Fighter& f) {
    f.state = "getup";
    f.stateTime = 0;
    f.duration = 20;
    f.invuln = 15;
    f.vx = f.vy = f.vz = 0;
    f.y = 0;
    f.jumpUntil = -1;
    setFeedback(f, "QUICK RISE");
    emit(getupEvent(f).flag("quick", true));
}

// A roll along floor direction m; the glide comes on top of the decaying velocity.
void FightGame::startWakeRoll(Fighter& f, const PlanarVec& m, double speed, double glide,
                              double duration, double invuln) {
    f.state = "getup";
    f.stateTime = 0;
    f.duration = duration;
    f.invuln = invuln;
    f.y = 0;
    f.vy = 0;
    f.vx = m.x * speed;
    f.vz = m.z * speed;
    // The glide frame count read by wakeUpGlide. The copied velocity below is what that glide
    // decays, separate from vx and vz.
    f.wakeRoll = glide;
    f.wakeVX = f.vx;
    f.wakeVZ = f.vz;
    setFeedback(f, "TECH ROLL");
}

void FightGame::wakeUpChoices(std::array<InputRecord, 2>& inputs) {
    for (int i = 0; i < 2; ++i) {
        Fighter& f = fighters[i];
        const InputRecord& in = inputs[i];
        // A fighter must have lain down for at least kWakeChoice frames and be on the floor. Jump
        // takes priority over the stick.
        if (f.state != "down" || f.stateTime < kWakeChoice || !onFloor(f)) continue;
        if (in.jump) {
            quickRise(f);
        } else if (std::fabs(in.x) > 0.25 || std::fabs(in.z) > 0.25) {
            startWakeRoll(f, movement(f, in.x, in.z), 4.0, 11, 25, 18);
            emit(getupEvent(f).flag("roll", true));
        }
    }
}

bool FightGame::wakeAction(Fighter& f, std::string_view kind, double side) {
    // This path has no minimum lying time, unlike wakeUpChoices, and it allows y up to 0.02.
    // "quick" rises, "back" rolls backward, and any other kind rolls sideways by side.
    if (f.state != "down" || f.y > 0.02) return false;
    if (kind == "quick") {
        quickRise(f);
        return true;
    }
    const PlanarVec m = kind == "back" ? movement(f, -1, 0) : movement(f, 0, side);
    startWakeRoll(f, m, 4.0, 11, 25, 18);
    emit(getupEvent(f).flag("roll", true));
    return true;
}

void FightGame::techRoll(Fighter& f, double side) {
    // With no stick side, the direction is random.
    if (side == 0) side = random() < 0.5 ? 1 : -1;
    if (const WallDef* w = walls()) {
        // Roll away from a wall close by.
        const PlanarVec m = movement(f, 0, side);
        // Probes 1.2 units along the roll. If that point is within kWallBody of the wall, the side
        // flips once; the opposite side is not probed.
        if (insideDist(*w, f.x + m.x * 1.2, f.z + m.z * 1.2) < kWallBody) side = -side;
    }
    // Compared with a wake roll, this is faster (4.6 against 4.0), a frame shorter, and has 20
    // frames of invulnerability instead of 18.
    startWakeRoll(f, movement(f, 0, side), 4.6, 12, 24, 20);
    // Closes the late-press window so the same landing cannot tech twice.
    f.techWindow = -1;
    stats.techRolls += 1;
    if (!sandbox) cpuLearn(*this, LearnEvent::Tech, opponentOf(f), f, nullptr);
    emit(getupEvent(f).flag("roll", true).flag("tech", true));
}

void FightGame::wakeUpGlide() {
    for (Fighter& f : fighters) {
        if (!(f.wakeRoll > 0)) continue;
        // Velocity is divided by 60 per frame. A speed of 4 with 0.87 decay over 11 glide frames
        // moves about 4/60 × (1 − 0.87^11)/0.13 ≈ 0.40 units.
        f.x += f.wakeVX / 60;
        f.z += f.wakeVZ / 60;
        f.wakeVX *= 0.87;
        f.wakeVZ *= 0.87;
        f.wakeRoll -= 1;
        arenaClamp(f);
    }
}

// ---------------------------------------------------------------------------------------------
// After a landed blow

void FightGame::wallCarryAndBounce(Fighter& f, Fighter& o, const Move& a, bool counter,
                                   bool wasAirborne) {
    const WallDef* w = walls();
    // Carry needs a heavy (rank 3+) or knockdown move, a living victim in stun or down, and no
    // splat used yet this combo.
    if (w && (a.rank >= 3 || a.down) && !o.splatUsed && o.hp > 0 &&
        (o.state == "stun" || o.state == "down")) {
        double ux = o.x - f.x, uz = o.z - f.z;
        const double d = std::sqrt(ux * ux + uz * uz);
        // Skipped when the fighters share a spot, because the direction cannot be normalised.
        if (d > 0) {
            ux /= d;
            uz /= d;
            // Starts from a large cap. Each wall facing the push direction (nu > 0.2) gives the
            // distance along it to the plane moved inward by kWallBody, and the nearest one is
            // kept.
            double t = 9;
            for (std::size_t i = 0; i < w->count; ++i) {
                const WallEdge& e = w->edges[i];
                const double nu = e.nx * ux + e.nz * uz;
                if (nu > 0.2) t = std::min(t, (e.c - kWallBody - (e.nx * o.x + e.nz * o.z)) / nu);
            }
            if (t < kCarryRange) {
                // Speed is at least 10.5·t + 2.2. For example, t = 0.5 gives 7.45 and t = 0 gives
                // 2.2, while an already faster victim keeps its speed.
                const double speed = std::max(std::sqrt(o.vx * o.vx + o.vz * o.vz), 10.5 * t + 2.2);
                o.vx = ux * speed;
                o.vz = uz * speed;
            }
        }
    }
    const std::size_t c = static_cast<std::size_t>(f.character);
    // Only the character's own bounce key triggers it, once per combo. It needs an airborne victim
    // or a counter hit, and never acts during a splat.
    if (c < BOUNCE.size() && a.key == BOUNCE[c] && !o.bounceUsed && o.hp > 0 && !o.splat &&
        (wasAirborne || counter)) {
        o.bounceUsed = true;
        o.bouncePending = true;
        o.state = "stun";
        o.duration = 90;
        o.stateTime = 0;
        // Drives the victim down. Keeping y above zero lets groundBounceLandings see the next
        // landing as a change from airborne to floor.
        o.vy = -7;
        o.vx *= 0.3;
        o.vz *= 0.3;
        o.y = std::max(o.y, 0.001);
        // The slam ends the attacker's move early: a changed copy of the running record.
        if (f.attack) f.attack->recovery = std::max(6.0, std::min(f.attack->recovery, 12.0));
        setFeedback(f, "GROUND BOUNCE");
    }
}

// ---------------------------------------------------------------------------------------------
// Post-step work

void FightGame::wallsAndBounces() {
    // Order matters here. A bounce's second landing becomes "down" before landingTechRolls runs,
    // and its noTech blocks the tech. The combo flags clear only after both have read them.
    wallSplats();
    groundBounceLandings();
    landingTechRolls();
    resetComboFlags();
    projectilesAtWalls();
}

void FightGame::wallSplats() {
    const WallDef* w = walls();
    for (Fighter& f : fighters) {
        // A splat record lasts only while its owner stays in stun.
        if (f.splat && f.state != "stun") f.splat.reset();
        if (!w || !f.wallHit || grapple) continue;
        if ((f.state != "stun" && f.state != "down") || f.splatUsed) continue;
        // The wall contact must be faster than 1.0, come within kSplatHold frames of the last
        // damage, and hit a living fighter.
        if (!(f.wallHit->speed > 1.0) || frame - f.lastDamage > kSplatHold || !(f.hp > 0)) continue;
        const WallEdge e = f.wallHit->e;
        f.splatUsed = true;
        f.state = "stun";
        f.stateTime = 0;
        f.duration = kSplatHold;
        f.vx = 0;
        f.vz = 0;
        // Upward speed is dropped, and downward speed is kept at a fifth.
        f.vy = std::min(0.0, f.vy) * 0.2;
        f.attack.present = false;
        f.buffer.present = false;
        f.juggleHits = 0;
        f.invuln = 0;
        f.hitLevel = "high";
        f.hitPower = 3;
        f.splat.value.n = Point3{e.nx, 0, e.nz};
        f.splat.value.frame = frame;
        f.splat.present = true;
        f.yaw = dm::atan2(-e.nx, -e.nz);  // back to the wall
        // Raises hitstop to at least 6 without shortening a longer one.
        hitstop = std::max(hitstop, 6.0);
        Fighter& attacker = opponentOf(f);
        setFeedback(attacker, "WALL SPLAT");
        stats.wallSplats += 1;
        // Places the effect 0.34 units along the wall normal at chest height, 1.05 above the
        // fighter.
        emit(GameEvent("wallSplat").number("fighter", f.index).number("attacker", attacker.index)
                 .number("x", f.x + e.nx * 0.34).number("y", f.y + 1.05)
                 .number("z", f.z + e.nz * 0.34).number("nx", e.nx).number("nz", e.nz)
                 .text("style", w->style));
    }
}

void FightGame::groundBounceLandings() {
    for (Fighter& f : fighters) {
        // A landing is the frame where y is exactly 0 after a positive previous height.
        const bool landed = f.y == 0 && f.preY > 0;
        if (!landed) continue;
        if (f.bouncePending) {
            f.bouncePending = false;
            f.bounced = true;
            f.noTech = true;
            f.state = "stun";
            f.duration = 80;
            f.stateTime = 0;
            // Pops the victim back up with a fresh 80-frame stun. The lift off the floor makes the
            // next landing detectable, and noTech forbids teching it.
            f.vy = 5.1;
            f.juggleHits = 0;
            f.y = 0.001;
            emit(GameEvent("groundBounce").number("fighter", f.index).number("x", f.x)
                     .number("y", 0.1).number("z", f.z));
            hitstop = std::max(hitstop, 4.0);
        } else if (f.bounced && f.state == "stun") {
            // The second landing: an untechable knockdown.
            f.state = "down";
            // The second landing gives a 46-frame knockdown. Clearing bounced stops a third pass.
            f.duration = 46;
            f.stateTime = 0;
            f.bounced = false;
        }
    }
}

void FightGame::landingTechRolls() {
    for (int i = 0; i < 2; ++i) {
        Fighter& f = fighters[i];
        if (f.state != "down") continue;
        const bool landed = f.y == 0 && f.preY > 0;
        if (landed) {
            // Records the landing frame for every landing, including ones that cannot tech.
            f.landFrame = frame;
            // No tech for a noTech landing, a dead fighter or a CPU-controlled side.
            if (f.noTech || !(f.hp > 0) || cpuControls(i)) continue;
            // A press up to kTechBefore frames before landing techs at once. Otherwise the window
            // opens for kTechAfter frames.
            if (frame - f.btnFrame <= kTechBefore) techRoll(f, f.rawZ);
            else f.techWindow = frame + kTechAfter;
        } else if (f.techWindow >= frame && f.btnFrame == frame && onFloor(f)) {
            techRoll(f, f.rawZ);  // a late press just after landing
        }
    }
}

void FightGame::resetComboFlags() {
    for (Fighter& f : fighters) {
        // Flags reset only once a fighter is grounded and able to act, so within one combo a splat
        // and a bounce can each happen once.
        if (!canControl(f) || !onFloor(f)) continue;
        f.splatUsed = false;
        f.bounceUsed = false;
        f.bouncePending = false;
        f.bounced = false;
        f.noTech = false;
        f.splat.present = false;
    }
}

void FightGame::projectilesAtWalls() {
    const WallDef* w = walls();
    if (!w) return;
    // k only advances when nothing is erased, so the next projectile is never skipped.
    for (std::size_t k = 0; k < projectiles.size();) {
        const Projectile& p = projectiles[k];
        bool atWall = false;
        for (std::size_t i = 0; i < w->count; ++i) {
            const WallEdge& e = w->edges[i];
            // Removes a projectile within 0.1 of any wall plane, measured along that wall's
            // normal.
            if (e.nx * p.x + e.nz * p.z > e.c - 0.1) atWall = true;
        }
        if (!atWall) {
            ++k;
            continue;
        }
        // The clash event is sent before erasing, while p still refers to the projectile.
        emit(GameEvent("clash").number("x", p.x).number("y", p.y).number("z", p.z));
        projectiles.eraseAt(k);
    }
}

}  // namespace zorv
