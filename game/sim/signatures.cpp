// Signature specials and supers: the scripted blows (water sphere, fire fist, astral punch),
// projectiles, the hemlock's poison, the parry and its counter, and the windmill's hold.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "sim/detmath.h"
#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/moves.h"
#include "sim/roster.h"

namespace zorv {

namespace {

// The poison runs for 240 drain steps at 112/240 ≈ 0.467 hp per step, so an uninterrupted drain
// removes up to 112 hp.
constexpr double kPoisonSteps = 240;
constexpr double kPoisonDamage = 112;
constexpr double kParryRange = 1.4;  // specials from farther away are only turned aside
// windmillHold pulls a stunned rival inward until the distance between the fighters is down to
// this value.
constexpr double kWindmillReach = 1.08;

bool isOneOf(std::string_view s, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) if (s == n) return true;
    return false;
}

// signatureMask is a double used as a bit set: it is truncated to a 64-bit integer, and bit n
// marks scripted beat n of the current signature move as already played.
bool maskHas(const Fighter& f, int bit) {
    return (static_cast<long long>(f.signatureMask) >> bit) & 1;
}
// Sets the bit and stores the integer back as a double, which stays exact while the mask is below
// 2^53.
void maskSet(Fighter& f, int bit) {
    f.signatureMask = static_cast<double>(static_cast<long long>(f.signatureMask) | (1LL << bit));
}

// Whether a projectile may strike fighter o now.
bool projectileTarget(const Fighter& o, bool grappling) {
    // A rival who is down, K.O.'d, grabbed or getting up, a rival with any positive
    // invulnerability, or any grapple in progress in the game blocks every projectile hit.
    return !isOneOf(o.state, {"down", "ko", "grabbed", "getup"}) && !(o.invuln > 0) && !grappling;
}

// The projectile must sit between 0.04 m above the fighter's feet and 1.58 m (crouching) or 2.16 m
// (standing) above them; a projectile at y 1.34 passes under a fighter airborne at y 1.4, because
// the lower bound is then 1.44.
bool withinHeight(const Projectile& p, const Fighter& o) {
    const double top = o.crouch ? 1.58 : 2.16;
    return p.y >= o.y + 0.04 && p.y <= o.y + top;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scripted blows

void FightGame::scriptedBlow(Fighter& f, Fighter& o, const char* kind, double yOffset) {
    // Resolves scriptMove_ through the regular hit path, then raises a "signature" event at the
    // target's position, lifted by yOffset, for the effects.
    hit(f, o, scriptMove_);
    emit(GameEvent("signature").text("kind", kind).number("fighter", f.index)
             .number("target", o.index).number("x", o.x).number("y", o.y + yOffset)
             .number("z", o.z));
}

void FightGame::stepSignatures() {
    scriptMove_.label.reserve(48);  // room for any label: scripted blows never allocate
    scriptMove_.throwStyle.reserve(24);
    // burningEyes counts down by one each step and stops at 0.
    for (Fighter& f : fighters) f.burningEyes = std::max(0.0, f.burningEyes - 1);
    for (Fighter& f : fighters) {
        // Only moves keyed "special" or "super" run scripts; the move type then selects the
        // script.
        if (!f.attack || (f.attack->key != "special" && f.attack->key != "super")) continue;
        const Move& a = *f.attack;
        Fighter& o = opponentOf(f);
        const double fr = f.attackFrame;
        const double d = distanceXZ(f, o);
        if (a.type == "watersphere") {
            // The capture window runs from two frames before the move's start up to start+34; with
            // start 12 this is frames 10 to 45, and only while the rival is within 2.65 m.
            const double from = a.start - 2;
            if (fr >= from && fr < a.start + 34 && d < 2.65 && o.state != "ko" && o.state != "down") {
                // Captured: held floating in the sphere.
                o.attack.present = false;
                o.buffer.present = false;
                o.vx = o.vy = o.vz = 0;
                o.state = "stun";
                o.duration = 10;
                o.stateTime = 0;
                // The height follows half a sine of amplitude 0.12 over 32 frames, so fr = from+16
                // gives 0.28 m; the stun is renewed every frame (duration 10, stateTime 0) so it
                // cannot run out while the rival is held.
                o.y = 0.16 + 0.12 * dm::sin(kPi * (fr - from) / 32);
            }
            // The collapse is tried once, on the first frame at or past start+34; bit 0 is set
            // even when the rival has drifted beyond 2.80 m, so a missed collapse never fires
            // later.
            if (fr >= a.start + 34 && !maskHas(f, 0)) {
                maskSet(f, 0);
                if (d < 2.80) {
                    scriptMove_ = a;
                    scriptMove_.type = "rush";
                    scriptMove_.anim = "palm";
                    scriptMove_.push = 0.55;
                    scriptMove_.down = true;
                    scriptedBlow(f, o, "waterCollapse", 1);
                }
            }
        } else if (a.type == "firecombo") {
            // Beat offsets from a.start: even beats are crosses and odd beats are hooks, and the
            // fourth beat (n 3) is the knockdown with 76 damage, 38 stun and 4.0 push.
            static constexpr double kBeats[] = {0, 8, 17, 28};
            for (int n = 0; n < 4; ++n) {
                // Every unplayed beat whose frame has been reached fires in the same step, so if
                // frames are skipped, several beats can land at once.
                if (fr < a.start + kBeats[n] || maskHas(f, n)) continue;
                maskSet(f, n);  // a beat missed for distance is not retried
                // Written as a negation so that a NaN distance also skips the beat.
                if (!(d < 1.62)) continue;
                const bool last = n == 3;
                scriptMove_ = a;
                scriptMove_.type = "punch";
                scriptMove_.anim = n % 2 == 0 ? "cross" : "hook";
                scriptMove_.damage = last ? 76 : 44;
                scriptMove_.stun = last ? 38 : 18;
                scriptMove_.push = last ? 4.0 : 0.85;
                scriptMove_.down = last;
                scriptedBlow(f, o, "fireFist", 1.44);
                if (!f.attack) break;  // a parry ended the combination
            }
        } else if (a.type == "astral") {
            // A single blow at start+15 within 3.30 m; as with the sphere's collapse, bit 0 is set
            // even when the rival is out of range.
            if (fr >= a.start + 15 && !maskHas(f, 0)) {
                maskSet(f, 0);
                if (d < 3.30) {
                    scriptMove_ = a;
                    scriptMove_.type = "rush";
                    scriptMove_.anim = "cross";
                    scriptMove_.push = 4.4;
                    scriptMove_.down = true;
                    scriptedBlow(f, o, "astralPunch", 1.38);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Projectiles

void FightGame::launchProjectile(Fighter& f, const Move& a) {
    // Pythagoras's tetractys takes its speed and scale from the move, spawns 0.74 m ahead and
    // lives 112 steps; every other character's emanation flies at a fixed 4.6 m/s, spawns 0.62 m
    // ahead, lives 120 steps and has scale 0.
    const bool tetractys = f.character == kPythagoras;
    // The heading comes from attackYaw: a yaw of 0 points along +z, because (sin 0, cos 0) is (0,
    // 1).
    const double hx = dm::sin(f.attackYaw), hz = dm::cos(f.attackYaw);
    const double ahead = tetractys ? 0.74 : 0.62;
    const double speed = tetractys ? a.projectileSpeed : 4.6;
    // When the list is full the oldest projectile is dropped, so the new one always takes the last
    // slot; resize exposes whatever that slot last held, which is why every field below is
    // assigned.
    if (projectiles.size() == projectiles.capacity) projectiles.eraseAt(0);
    projectiles.resize(projectiles.size() + 1);
    Projectile& slot = projectiles.back();  // assigned field by field: keeps its text storage
    slot.owner = f.index;
    slot.x = f.x + hx * ahead;
    slot.y = 1.34;
    slot.z = f.z + hz * ahead;
    slot.vx = hx * speed;
    slot.vz = hz * speed;
    slot.life = tetractys ? 112 : 120;
    slot.spin = 0;
    slot.move.label.reserve(48);  // room for any label: later launches reuse the slot
    slot.move.throwStyle.reserve(24);
    slot.move = a;
    slot.element = tetractys ? "harmony" : "light";
    slot.signature = tetractys ? "tetractys" : "emanation";
    slot.scale = tetractys ? a.projectileScale : 0;
    slot.age = 0;
    stats.projectiles += 1;
    emit(GameEvent("projectile").number("fighter", f.index).number("x", f.x).number("y", 1.34)
             .number("z", f.z).text("element", slot.element.c_str())
             .text("signature", slot.signature.c_str()));
}

// Projectile k strikes the rival of its owner; true when it is spent (struck or parried).
bool FightGame::projectileStrike(std::size_t k) {
    // p.owner is the owner's fighter index, and the target is always that fighter's opponent.
    Projectile& p = projectiles[k];
    Fighter& owner = fighters[static_cast<int>(p.owner)];
    Fighter& o = opponentOf(owner);
    const bool wasParried = o.parried;
    // A move with an empty key is keyed "special" before the hit resolves, so the hit code sees it
    // as a special.
    if (p.move.key.empty()) p.move.key = "special";
    hit(owner, o, p.move);
    // The "projectileHit" event is skipped only when this blow turned o.parried from false to
    // true.
    if (!(o.parried && !wasParried))
        emit(GameEvent("projectileHit").number("x", p.x).number("y", p.y).number("z", p.z)
                 .text("element", p.element.c_str()).number("fighter", o.index)
                 .text("signature", p.signature.c_str()));
    // Returns true on every path: a strike that lands and one that is parried both spend the
    // projectile.
    return true;
}

void FightGame::stepProjectiles() {
    // The emanation widens as it travels, and may touch before it moves.
    for (std::size_t k = 0; k < projectiles.size(); ++k) {
        Projectile& p = projectiles[k];
        if (p.signature != "emanation") continue;
        p.age += 1;
        // The emanation's reach grows linearly from 0.52 m to 0.82 m over its first 60 steps; at
        // age 30 it is 0.52 + 0.3 × 0.5 = 0.67 m.
        const double reach = 0.52 + 0.3 * clamp(p.age / 60, 0, 1);
        const Fighter& o = opponentOf(fighters[static_cast<int>(p.owner)]);
        if (p.life > 0 && projectileTarget(o, grapple.present) && distanceXZ(p, o) < reach &&
            withinHeight(p, o)) {
            projectileStrike(k);
            // Its life is zeroed instead of erasing it, which keeps this loop's indices valid; the
            // next loop then drops its life to -1 and erases it.
            projectiles[k].life = 0;
        }
    }
    // k advances only when the projectile survives, because eraseAt shifts the next projectile
    // down into index k.
    for (std::size_t k = 0; k < projectiles.size();) {
        Projectile& p = projectiles[k];
        // Each step moves the projectile by one sixtieth of its velocity.
        p.x += p.vx / 60;
        p.z += p.vz / 60;
        const bool tetractys = p.signature == "tetractys";
        p.spin += tetractys ? 0.14 : 0.29;
        p.life -= 1;
        // A projectile is removed when its life runs out or when it leaves |x| ≤ 13.6, |z| ≤ 11.3.
        if (p.life <= 0 || std::fabs(p.x) > 13.6 || std::fabs(p.z) > 11.3) {
            projectiles.eraseAt(k);
            continue;
        }
        // These are fixed radii: 1.02 m for the tetractys and 0.52 m for the emanation, unlike the
        // growing reach the first loop uses.
        const double r = tetractys ? 1.02 : 0.52;
        bool clashed = false;
        for (std::size_t j = 0; j < projectiles.size(); ++j) {
            Projectile& q = projectiles[j];
            // Only live projectiles of the other fighter can clash; a life of 0 marks one already
            // spent this step.
            if (j == k || q.owner == p.owner || !(q.life > 0)) continue;
            // The clash distance adds p's radius to q's clash size: two emanations clash within
            // 0.52 + 0.26 = 0.78 m, and a tetractys meets an emanation within 1.02 + 0.26 = 1.28
            // m.
            if (distanceXZ(p, q) < r + (q.signature == "tetractys" ? 0.55 : 0.26)) {
                // Both projectiles are spent: q's life is zeroed so that its own pass removes it,
                // and p is erased below; the event is raised once, at p's position.
                q.life = 0;
                emit(GameEvent("clash").number("x", p.x).number("y", p.y).number("z", p.z));
                clashed = true;
                break;
            }
        }
        if (clashed) {
            projectiles.eraseAt(k);
            continue;
        }
        const Fighter& o = opponentOf(fighters[static_cast<int>(p.owner)]);
        if (projectileTarget(o, grapple.present) && distanceXZ(p, o) < r && withinHeight(p, o)) {
            projectileStrike(k);
            projectiles.eraseAt(k);
            continue;
        }
        ++k;
    }
}

// ---------------------------------------------------------------------------------------------
// Parry, poison, windmill

bool FightGame::parryCatches(Fighter& f, Fighter& o, const Move& a) {
    // Fails unless the defender o is in a parry move (parry holds exactly two frames), has not
    // already parried during it, and the incoming move is not a throw.
    if (!o.attack || o.attack->parry.size() != 2 || o.parried || a.type == "throw") return false;
    const Move& p = *o.attack;
    // The window is inclusive: parry {4, 12} catches on o's attack frames 4 through 12, and only
    // while o is on the ground (y ≤ 0).
    if (o.attackFrame < p.parry[0] || o.attackFrame > p.parry[1] || o.y > 0) return false;
    o.parried = true;
    // Hitstop is raised to at least 9 and never shortened; the meter gains 8, capped at 100.
    hitstop = std::max(hitstop, 9.0);
    stats.parries += 1;
    setFeedback(o, "PARRY");
    o.meter = clamp(o.meter + 8, 0, 100);
    o.lastDamage = frame;
    const double d = distanceXZ(f, o);
    // Projectiles, and specials from beyond kParryRange, are only turned aside: the attacker keeps
    // his move and no counter starts. Closer blows stun the attacker for 30 frames and start the
    // counter.
    const bool ranged = a.type == "projectile" || (a.key == "special" && d > kParryRange);
    if (!ranged) {
        f.attack.present = false;
        f.buffer.present = false;
        f.state = "stun";
        f.stateTime = 0;
        f.duration = 30;
        f.vx = f.vy = f.vz = 0;
        f.stringDepth = 0;
        // o is turned toward the attacker before the counter is built, because the counter's
        // attackYaw takes o.yaw.
        o.yaw = turnToward(o.yaw, dm::atan2(f.x - o.x, f.z - o.z), 1);
        // The counter replaces the parry at once.
        Move& c = builtMove_;
        // makeMove fills builtMove_ from o's "special" record, and the fields below then overwrite
        // it. If makeMove fails, the attacker stays stunned but no counter starts.
        if (makeMove("special", o, c)) {
            c.label = "THE OBSTACLE IS THE WAY";
            c.type = "punch";
            c.anim = "cross";
            c.limb = "R";
            c.rank = 4;
            c.start = 7;
            c.active = 5;
            c.recovery = 20;
            // Base damage 142 is scaled by the character's multiplier and rounded half up; a
            // multiplier of 1.1 gives floor(156.2 + 0.5) = 156.
            c.damage = std::floor(142 * ROSTER[static_cast<std::size_t>(o.character)].damage + 0.5);
            c.stun = 40;
            c.block = 12;
            c.reach = 1.12;
            c.advance = 1.0;
            c.down = true;
            c.level = "mid";
            c.low = 0.7;
            c.high = 1.9;
            // With parry emptied the counter cannot catch blows itself, and parryCounter keeps
            // o.parried set for its duration (see parryBookkeeping).
            c.parry.clear();
            c.parryCounter = true;
            // The counter is installed directly: preAtk is cleared, the frame is reset to 0,
            // attackSerial is advanced and lastDamageToken is emptied.
            o.attack.value = c;
            o.attack.present = true;
            o.preAtk.present = false;
            o.attackFrame = 0;
            o.attackHit = false;
            o.state = "attack";
            o.stateTime = 0;
            o.attackYaw = o.yaw;
            o.attackSerial += 1;
            o.lastDamageToken.clear();
        }
    }
    // The event sits 0.38 m from o toward the attacker, at a height of 1.5; when the two share a
    // position (d 0), the offset stays zero.
    double ux = f.x - o.x, uz = f.z - o.z;
    if (d > 0) {
        ux /= d;
        uz /= d;
    }
    emit(GameEvent("parry").number("fighter", o.index).number("x", o.x + ux * 0.38)
             .number("z", o.z + uz * 0.38).number("y", 1.5));
    return true;
}

void FightGame::parryBookkeeping() {
    for (Fighter& f : fighters) {
        // parried stays set only while the current move is a parry move or its counter; any other
        // state clears it, so a later parry can catch again.
        const bool parryMove = f.attack && (f.attack->parry.size() == 2 || f.attack->parryCounter);
        if (!parryMove) f.parried = false;
    }
}

void FightGame::poisonAfterBlow(Fighter&, Fighter& o, const Move& a, bool resolved) {
    // Needs a poisoning move, a target with health left, and a blow that resolved or left the
    // target getting up. Reapplying restarts the full 240 steps; nothing is added to the steps
    // already left.
    if (!a.poison || !(o.hp > 0) || !(resolved || o.state == "getup")) return;
    o.poison.value.left = kPoisonSteps;
    o.poison.value.rate = kPoisonDamage / kPoisonSteps;
    o.poison.present = true;
}

void FightGame::poisonDrain() {
    for (Fighter& f : fighters) {
        if (!f.poison) continue;
        // The poison is dropped outside the "fight" phase, at zero health, or once its steps are
        // used up.
        if (phase != "fight" || !(f.hp > 0) || !(f.poison->left > 0)) {
            f.poison.reset();
            continue;
        }
        // The next line floors the drain at min(hp, 1): hp 1.2 becomes max(1, 0.733) = 1, and hp
        // 0.5 stays at max(0.5, 0.033) = 0.5.
        f.poison->left -= 1;
        // Never fatal, and never raises a health already below one point.
        f.hp = std::max(std::min(f.hp, 1.0), f.hp - f.poison->rate);
    }
}

void FightGame::windmillHold() {
    for (Fighter& f : fighters) {
        if (!f.attack || f.attack->anim != "bdWindmill") continue;
        const Move& a = *f.attack;
        // Acts only during the windmill's active frames, start ≤ frame < start+active.
        if (f.attackFrame < a.start || f.attackFrame >= a.start + a.active) continue;
        Fighter& o = opponentOf(f);
        const double d = distanceXZ(f, o);
        // Only a stunned rival farther away than kWindmillReach is pulled in.
        if (o.state != "stun" || !(d > kWindmillReach)) continue;
        // The pull is at most 0.07 m per step along the line between the fighters and never
        // overshoots: at d 1.12 the rival moves 0.04 m and ends exactly at 1.08; horizontal
        // velocity is zeroed so the pull is not undone.
        const double pull = std::min(d - kWindmillReach, 0.07);
        o.x += (f.x - o.x) / d * pull;
        o.z += (f.z - o.z) / d * pull;
        o.vx = 0;
        o.vz = 0;
    }
}

}  // namespace zorv
