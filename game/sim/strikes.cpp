// Strikes: starting a move, its frame-by-frame life, the contacts collected each step, the
// per-move tracking, and the resolution of a blow into a block, an armour absorption or a hit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "ai/learning.h"
#include "sim/detmath.h"
#include "sim/fight_game.h"
#include "sim/geometry.h"
#include "sim/hit_test.h"
#include "sim/moves.h"
#include "sim/roster.h"

namespace zorv {

namespace {

constexpr double kStringLimit = 3;
constexpr double kStringWindow = 12;   // steps after the active window
constexpr double kCancelWindow = 10;
constexpr double kLateChordWindow = 3;
constexpr double kRecoveryCancel = 6;  // last steps of recovery
constexpr double kKnockdownStun = 58;
constexpr double kJuggleFall = 48;
constexpr double kComboBreakDown = 60;
constexpr double kComboCap = 14;
constexpr double kComboBreakHits = 10;
// Hit-stop of a landed blow by rank 1..5.
constexpr double kHitStopByRank[] = {4, 5, 7, 9, 11};

bool onFloor(const Fighter& f) { return !(f.y > 0); }

bool isOneOf(std::string_view s, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) if (s == n) return true;
    return false;
}

// Damage rounds half up.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// Labels and throw styles outgrow a string's inline storage. Records reused every step keep
// room for the longest, so that once a fighter has started a move no later one allocates.
void reserveMoveText(Move& m) {
    m.label.reserve(48);
    m.throwStyle.reserve(24);
}

void addMeter(Fighter& f, double amount) { f.meter = clamp(f.meter + amount, 0, 100); }

void setFrameData(Fighter& f, const char* result, double startup, double advantage,
                  double damage) {
    FrameData& d = f.frameData.value;
    d.result = result;
    d.startup = startup;
    d.advantage = advantage;
    d.damage = damage;
    f.frameData.present = true;
}

// How a blow meets its defender.
struct Blow {
    double nx = 0, nz = 0;  // unit floor direction from attacker to defender
    double front = 0;       // cosine between the defender's heading and the way to the attacker
    double remaining = 0;   // the attacker's steps left in its move
    bool counter = false;
    bool punish = false;
};

enum class Outcome { Absorbed, Blocked, Landed };

struct Resolution {
    Outcome outcome = Outcome::Landed;
    bool counter = false;
    double preY = 0;  // the defender's height before the blow
};

// hit and block events sit at the drawn contact point when the drawn-pose test decided the
// strike on this or the previous step.
GameEvent& placeEvent(GameEvent& e, const FightGame& g, const Fighter& attacker, double x,
                      double y, double z) {
    if (attacker.contactPt && g.frame - attacker.contactFrame <= 1) {
        e.number("x", attacker.contactPt->x).number("y", attacker.contactPt->y)
            .number("z", attacker.contactPt->z).flag("contact", true);
    } else {
        e.number("x", x).number("y", y).number("z", z);
    }
    return e;
}

Blow measureBlow(const Fighter& f, const Fighter& o) {
    Blow b;
    double ux = f.x - o.x;  // toward the attacker
    double uz = f.z - o.z;
    const double d = std::sqrt(ux * ux + uz * uz);
    if (d > 0) {
        ux /= d;
        uz /= d;
    } else {
        // Stacked bodies: the blow comes along the attacker's heading.
        ux = -dm::sin(f.attackYaw);
        uz = -dm::cos(f.attackYaw);
    }
    b.nx = -ux;
    b.nz = -uz;
    b.front = dm::sin(o.yaw) * ux + dm::cos(o.yaw) * uz;
    if (f.attack) {
        const Move& m = *f.attack;
        b.remaining = std::max(0.0, m.start + m.active + m.recovery - f.attackFrame);
    }
    if (o.attack) {
        const Move& m = *o.attack;
        b.counter = o.attackFrame < m.start;
        b.punish = o.attackFrame >= m.start + m.active;
    }
    return b;
}

// Returns the chip damage dealt.
double blockBlow(FightGame& g, Fighter& f, Fighter& o, const Move& a, const Blow& b) {
    const bool perfect = !o.input.blockAll && g.frame - o.guardStart <= 4;
    g.stats.blocks += 1;
    o.state = "guard";
    o.duration = std::max(4.0, perfect ? a.block - 4 : a.block);
    if (perfect) {
        g.setFeedback(o, "PERFECT GUARD");
        addMeter(o, 7);
    }
    o.vx = b.nx * 1.3;
    o.vz = b.nz * 1.3;
    double chip = 0;
    if (!perfect && a.rank >= 4) {
        chip = roundHalfUp(0.055 * a.damage);
        o.hp = std::max(std::min(o.hp, 1.0), o.hp - chip);  // chip never takes the last point
    }
    addMeter(o, 4);
    addMeter(f, 3);
    g.hitstop = std::max(g.hitstop, 4.0);
    setFrameData(f, "BLOCKED", a.start, o.duration - b.remaining, 0);
    GameEvent e("block");
    placeEvent(e, g, f, o.x - b.nx * 0.20, o.y + (o.crouch ? 0.91 : 1.35), o.z - b.nz * 0.20);
    g.emit(e.number("fighter", o.index));
    return chip;
}

void landBlow(FightGame& g, Fighter& f, Fighter& o, const Move& a, const Blow& b) {
    const double minHp = g.mode == "training" ? 1 : 0;
    g.stats.hits += 1;
    const bool back = b.front < -0.35;
    if (back) {
        g.stats.backHits += 1;
        g.setFeedback(f, "BACK TURNED");
    }
    double damage = a.damage * std::max(0.40, 1 - 0.13 * o.comboHits);
    if (b.counter) damage *= 1.16;
    if (back) damage *= 1.08;
    if (f.rage) damage *= THREE_D_FIGHTING.rageDamage;
    damage = roundHalfUp(damage);
    o.hitLevel = (a.level == "overhead" || a.level.empty()) ? "high" : a.level;
    o.hitPower = a.rank;
    if (b.counter) {
        g.stats.counters += 1;
        g.setFeedback(f, "COUNTER HIT");
    } else if (b.punish) {
        g.stats.punishes += 1;
        g.setFeedback(f, "PUNISH");
    }
    o.comboHits += 1;
    o.comboDamage += damage;
    f.comboCount = o.comboHits;
    f.comboTotal = o.comboDamage;
    f.comboAt = g.frame;
    o.hp = std::max(minHp, o.hp - damage);

    const bool airborne = o.y > 0;
    if (a.down) {
        o.state = "down";
        o.duration = kKnockdownStun;
    } else {
        o.state = "stun";
        o.duration = a.stun + (b.counter ? 5 : 0);
    }
    const double push = a.push > 0 ? a.push : (a.down ? 3.4 : 1.5 + 0.21 * a.rank);
    o.vx = b.nx * push;
    o.vz = b.nz * push;
    if (airborne) o.juggleHits += 1;
    if (a.down) {
        o.vy = 3.3;
        o.y = std::max(o.y, 0.001);
    } else if (a.launch > 0 && !airborne) {
        o.vy = a.launch;
        o.y = std::max(o.y, 0.001);
        o.juggleHits = 0;
    } else if (airborne) {
        o.vy = std::min(2.0, std::max(o.vy, 1.5 - 0.6 * o.juggleHits));
    }
    if (airborne && o.juggleHits >= THREE_D_FIGHTING.juggleLimit) {
        o.state = "down";
        o.duration = kJuggleFall;
        o.vy = std::min(o.vy, -1.1);
    }
    o.flash = 5;
    addMeter(o, 7);
    if (a.key != "super") addMeter(f, 9 + 2 * a.rank);
    g.hitstop = std::max(g.hitstop, a.rank >= 3 ? 8.0 : 5.0);
    const char* result = b.counter ? "COUNTER" : (b.punish ? "PUNISH" : (back ? "BACK HIT" : "HIT"));
    setFrameData(f, result, a.start, o.duration - b.remaining, damage);
    const double height = clamp((a.low + a.high) / 2, 0.3, 1.9);
    GameEvent e("hit");
    placeEvent(e, g, f, o.x - b.nx * 0.18, o.y + height, o.z - b.nz * 0.18);
    e.number("rank", a.rank).number("damage", damage)
        .text("element", ROSTER[static_cast<std::size_t>(f.character)].element)
        .number("fighter", o.index).number("attacker", f.index).flag("down", a.down)
        .number("combo", o.comboHits).flag("counter", b.counter).flag("punish", b.punish);
    g.emit(e);
}

// Long grounded combos lose stun, and the tenth grounded hit knocks down.
void groundComboRules(FightGame& g, Fighter& f, Fighter& o, const Blow& b) {
    const double chain = o.comboHits;
    if (o.y <= 0.05 && o.state == "stun" && chain > 3)
        o.duration = std::max(8.0, roundHalfUp(o.duration * std::max(0.52, 1 - 0.075 * (chain - 3))));
    if (chain >= kComboBreakHits && o.y <= 0.08 && !isOneOf(o.state, {"down", "ko", "grabbed"})) {
        o.state = "down";
        o.stateTime = 0;
        o.duration = kComboBreakDown;
        o.y = std::max(o.y, 0.001);
        o.vy = std::max(o.vy, 3.4);
        o.vx = b.nx * 4.8;
        o.vz = b.nz * 4.8;
        o.invuln = std::max(o.invuln, 20.0);
        o.throwWindow.present = false;
        f.attackHit = true;
        f.attack.present = false;
        f.buffer.present = false;
        f.state = "idle";
        f.stateTime = 0;
        f.vx = -b.nx * 1.15;
        f.vz = -b.nz * 1.15;
        f.commandQueue.clear();
        o.commandQueue.clear();
        g.setFeedback(f, "COMBO BREAK");
        g.hitstop = std::min(g.hitstop, 5.0);
    }
    if (o.comboHits > kComboCap) {
        o.comboHits = kComboCap;
        f.comboCount = kComboCap;
    }
}

// Steps of a blow after the parry and the refusals: armour, block or hit, and the push-back,
// combo limits and hit-stop that follow.
Resolution resolveBlow(FightGame& g, Fighter& f, Fighter& o, const Move& a) {
    Resolution r;
    r.preY = o.y;
    const Blow b0 = measureBlow(f, o);
    const bool guardable = (FightGame::canControl(o) || o.state == "guard" || o.state == "landing") &&
                           onFloor(o);
    const InputRecord& in = o.input;
    const bool away = in.guard || (in.x * o.facing < 0 && std::fabs(in.z) < 0.1);
    const bool rightLevel = a.level == "low" ? in.y < 0 : in.y >= 0;
    const bool blocked = a.type != "throw" && guardable &&
                         (in.blockAll || (away && rightLevel && b0.front > 0.28));
    Blow b = b0;
    b.counter = !blocked && b0.counter;
    b.punish = !blocked && b0.punish;
    r.counter = b.counter;

    if (!blocked && o.attack) {
        const Move& m = *o.attack;
        if (m.armor && !o.armorUsed && o.attackFrame >= 5 && o.attackFrame < m.start &&
            a.level != "low") {
            const double minHp = g.mode == "training" ? 1 : 0;
            o.hp = std::max(minHp, o.hp - roundHalfUp(0.6 * a.damage));
            o.armorUsed = true;
            o.flash = 3;
            o.lastDamage = g.frame;
            g.setFeedback(o, "POWER ARMOR");
            g.hitstop = 4;
            g.emit(GameEvent("armor").number("fighter", o.index).number("x", o.x)
                       .number("z", o.z).number("y", 1.35));
            r.outcome = Outcome::Absorbed;
            return r;
        }
    }

    const bool wasGuarding = o.state == "guard";
    o.attack.present = false;
    o.buffer.present = false;
    o.stateTime = 0;
    o.lastDamage = g.frame;
    double chip = 0;
    if (blocked) {
        r.outcome = Outcome::Blocked;
        chip = blockBlow(g, f, o, a, b);
    } else {
        landBlow(g, f, o, a, b);
    }
    if (onFloor(f)) {
        f.vx = -b.nx * 0.38;
        f.vz = -b.nz * 0.38;
    }
    if (!blocked) {
        groundComboRules(g, f, o, b);
        const std::size_t rank = static_cast<std::size_t>(clamp(a.rank, 1, 5)) - 1;
        g.hitstop = std::max(g.hitstop, kHitStopByRank[rank] + (a.down ? 1 : 0));
    } else if (chip == 0 && !wasGuarding) {
        // A clean block on a fresh guard parts the two a little more.
        o.vx += b.nx * 0.36;
        o.vz += b.nz * 0.36;
        f.vx -= b.nx * 0.16;
        f.vz -= b.nz * 0.16;
    }
    return r;
}

}  // namespace

void FightGame::setFeedback(Fighter& f, const char* text) {
    f.feedback.reserve(48);  // captions include move labels
    f.feedback = text;
    f.feedbackAt = frame;
}

// ---------------------------------------------------------------------------------------------
// Starting a move

bool FightGame::beginAttack(Fighter& f, std::string_view key) {
    if (key == "special" && f.meter < 100) {
        if (!(frame - f.specialEmptyAt < 19)) {
            emit(GameEvent("empty").number("fighter", f.index).text("kind", "special")
                     .number("required", 100));
            f.specialEmptyAt = frame;
        }
        // A refused special is not retried from the buffer or the queue.
        if (f.buffer && f.buffer->key == "special") f.buffer.present = false;
        for (std::size_t i = 0; i < f.commandQueue.size();) {
            if (f.commandQueue[i].key == "special") f.commandQueue.eraseAt(i);
            else ++i;
        }
        return false;
    }
    if ((f.state == "guard" && f.stateTime >= f.duration - 5) ||
        (f.state == "landing" && f.stateTime >= f.duration - 3)) {
        f.state = "idle";
        f.stateTime = 0;
    }
    Move& built = builtMove_;
    reserveMoveText(built);
    if (!makeMove(key, f, built)) return false;
    const bool airborne = f.y > 0;
    if (airborne && (!isNormalKey(key) || f.airUsed)) return false;
    if (key == "super" && f.meter < 100) {
        emit(GameEvent("empty").number("fighter", f.index));
        return false;
    }

    bool chained = false;
    if (!canControl(f)) {
        if (!f.attack) return false;
        const Move& a = *f.attack;
        const double activeEnd = a.start + a.active;
        const bool string = f.attackHit && f.stringDepth < kStringLimit &&
                            stringRoute(f).allows(a.key, key) &&
                            f.attackFrame < activeEnd + kStringWindow;
        const bool cancel = f.attackHit && (a.type == "punch" || a.type == "kick") &&
                            f.attackFrame < activeEnd + kCancelWindow && built.rank > a.rank;
        const bool lateChord =
            !f.attackHit && f.attackFrame <= kLateChordWindow &&
            isOneOf(key, {"throw", "throwR", "special", "rise", "bothK", "super"});
        const bool recoveryCancel =
            f.attackFrame >= activeEnd + std::max(0.0, a.recovery - kRecoveryCancel);
        if (!string && !cancel && !lateChord && !recoveryCancel) return false;
        chained = true;
    }
    f.stringDepth = chained ? f.stringDepth + 1 : 0;

    faceOpponent(f, 0.34);
    f.attackYaw = f.yaw;
    f.armorUsed = false;
    reserveMoveText(f.attack.value);
    reserveMoveText(f.preAtk.value);
    f.lastMove.reserve(48);
    f.attack.value = built;  // copy-assignment reuses the record's storage
    f.attack.present = true;
    // The record remembered at the start of the step is no longer the running one.
    f.preAtk.present = false;
    f.attackFrame = 0;
    f.attackHit = false;
    f.state = "attack";
    f.stateTime = 0;
    f.lastMove = built.label;
    f.dash = 0;
    if (airborne) {
        f.airUsed = true;
    } else {
        f.vx *= 0.12;
        f.vz *= 0.12;
    }
    if (key == "df1" || key == "df2") f.crouch = false;
    // A motion command cannot be read again from the same directions.
    if (built.rank >= 4) f.history.clear();

    Move& a = f.attack.value;
    if (key == "super") {
        f.meter = 0;
        f.invuln = 10;
        stats.supers += 1;
        emit(GameEvent("super").number("fighter", f.index).text("name", a.label.c_str()));
        hitstop = 9;
    }
    if (a.type == "rise") f.invuln = 7;
    emit(GameEvent("attack").number("fighter", f.index).move("move", &a).number("x", f.x)
             .number("z", f.z));
    if (key == "special") f.meter = 0;
    if (isSignatureMove(a)) {
        f.signatureFx = 1;
        f.signatureTarget = opponentOf(f).index;
        f.signatureMask = 0;
        f.vx = 0;
        f.vz = 0;
        if (f.character == kHeraclitus) f.burningEyes = 110;
    }
    f.attackSerial += 1;
    f.lastDamageToken.clear();
    f.lastDamageToken.reserve(64);  // room for any token: resolving a blow never allocates
    // The drawn limb trails the model by one step: one more active step, one less recovery.
    if (isGeometricStrike(a) && a.recovery > 1) {
        a.active += 1;
        a.recovery -= 1;
    }
    attackStarted(*this, f);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The running move

void FightGame::attackProgress(Fighter& f) {
    if (!f.attack) return;
    Move& a = f.attack.value;
    f.attackFrame += 1;
    const double t = f.attackFrame;
    const bool early = a.homing ? t < 0.78 * a.start : t < std::min(5.0, 0.3 * a.start);
    if (early) {
        faceOpponent(f, a.homing ? 0.08 : 0.038);
        f.attackYaw = f.yaw;
    }
    for (std::size_t i = 1; i < a.multi.size(); ++i)
        if (t == a.start + a.multi[i]) f.attackHit = false;
    if (onFloor(f) && a.advance > 0 && t >= 0.35 * a.start && t <= a.start + a.active) {
        f.vx = dm::sin(f.attackYaw) * a.advance;
        f.vz = dm::cos(f.attackYaw) * a.advance;
    }
    if (t == a.start) {
        if (a.type == "projectile") launchProjectile(f, a);
        if (a.type == "rise") {
            f.vy = 4.7;
            f.y = 0.001;
            f.vx = dm::sin(f.yaw) * 1.15;
            f.vz = dm::cos(f.yaw) * 1.15;
        }
    }
    if (t >= a.start + a.active + a.recovery) {
        if (!f.attackHit && a.rank >= 3) setFeedback(f, "WHIFF");
        f.attack.present = false;
        f.state = f.y > 0 ? "jump" : "idle";
        f.stateTime = 0;
    }
}

// Per-move tracking: from the second step of a move to its first active step, the heading
// turns toward the opponent at the move's own rate (swings only toward their covered side).
void FightGame::trackAttacks() {
    for (Fighter& f : fighters) {
        if (!f.attack || !f.preAtk || f.attackFrame > f.attack->start) continue;
        const Move& a = *f.attack;
        if (f.preAtk->key != a.key || f.preAtk->label != a.label) continue;
        const Tracking t = trackOf(a);
        if (t.kind == TrackKind::None) continue;
        const double limit = t.kind == TrackKind::Linear ? std::min(6.0, 0.35 * a.start) : a.start;
        const Fighter& o = opponentOf(f);
        const double dl = wrapAngle(dm::atan2(o.x - f.x, o.z - f.z) - f.preYaw);
        double rate = 0;
        if (f.attackFrame < limit) {
            rate = t.rate;
            if (t.kind == TrackKind::Swing && !(dl > 0 ? t.coversPlusX : t.coversMinusX))
                rate = 0.012;
        }
        f.yaw = f.preYaw + clamp(dl, -rate, rate);
        f.attackYaw = f.yaw;
    }
}

void FightGame::trackingAndWalls() {
    trackAttacks();
    wallsAndBounces();
}

// ---------------------------------------------------------------------------------------------
// Contacts

bool FightGame::overlap(Fighter& f, const Fighter& o, const Move& a) {
    const OverlapResult r = overlapTest(f, o, a, frame, drawnPoses);
    if (r.sideMiss && !sandbox) cpuLearn(*this, LearnEvent::Stepped, f, opponentOf(f), nullptr);
    if (r.hit && r.drawn) {
        f.contactPt.set(Point3{r.contact.x, r.contact.y, r.contact.z});
        f.contactFrame = frame;
    }
    return r.hit;
}

bool FightGame::contactPossible(const Fighter& f, const Fighter& o, const Move& a) const {
    const double t = f.attackFrame;
    if (!(t >= a.start && t < a.start + a.active)) return false;
    if (!a.multi.empty()) {
        bool inWindow = false;
        for (double n : a.multi)
            if (t >= a.start + n && t < a.start + n + 3) inWindow = true;
        if (!inWindow) return false;
    }
    if (a.type == "throw" && !throwCanConnect(f, o, a)) return false;
    return true;
}

void FightGame::resolveContacts() {
    // Resolving the first contact may end the other fighter's move; that only lowers its
    // attack's presence flag, so the record itself stays readable for a trade.
    struct Contact {
        int attacker;
        bool isThrow;
        const Move* move;
    };
    std::array<Contact, 2> contacts{};
    std::size_t count = 0;
    for (int i = 0; i < 2; ++i) {
        Fighter& f = fighters[i];
        const Fighter& o = opponentOf(f);
        if (!f.attack || f.attackHit) continue;
        const Move& a = *f.attack;
        if (!contactPossible(f, o, a) || !overlap(f, o, a)) continue;
        f.attackHit = true;
        contacts[count++] = {i, a.type == "throw", &a};
    }
    if (count == 2 && contacts[0].isThrow && contacts[1].isThrow) {
        throwClash(fighters[0], fighters[1]);
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const Contact& c = contacts[k];
        Fighter& f = fighters[c.attacker];
        Fighter& o = opponentOf(f);
        const Move& a = *c.move;
        if (!c.isThrow) {
            hit(f, o, a);
            continue;
        }
        // A thrower struck by his victim on the same step is not throwing: the strike wins.
        bool struck = false;
        for (std::size_t j = 0; j < count; ++j)
            if (contacts[j].attacker != c.attacker && !contacts[j].isThrow) struck = true;
        if (!struck) beginThrow(f, o, a);
    }
}

// ---------------------------------------------------------------------------------------------
// Resolving a blow

void FightGame::hit(Fighter& f, Fighter& o, const Move& a) {
    if (parryCatches(f, o, a)) return;
    bool refused = phase != "fight";
    if (!refused && a.type != "throw")
        refused = isOneOf(o.state, {"down", "ko", "grabbed", "getup"});
    if (!refused) {
        // One damage attempt per frame, attacker move, attack step, move and defender.
        char token[128];
        std::snprintf(token, sizeof token, "%.17g|%.17g|%.17g|%s|%s|%.17g", frame,
                      f.attackSerial, std::trunc(f.attackFrame), a.key.c_str(), a.type.c_str(),
                      o.index);
        if (f.lastDamageToken == token) refused = true;
        else f.lastDamageToken = token;
    }
    bool resolved = false;
    if (!refused) {
        // Guard released on one of the last 4 frames still counts as held.
        const bool grace = o.guardHeldUntil >= frame && onFloor(o);
        const bool heldGuard = o.input.guard;
        const bool wasBlocking = o.blocking;
        if (grace) {
            o.input.guard = true;
            o.blocking = true;
        }
        const ContactBefore before = contactBefore(*this, o);
        const Resolution r = resolveBlow(*this, f, o, a);
        strikeResolved(*this, f, o, a, before);
        if (grace) {
            o.input.guard = heldGuard;
            o.blocking = wasBlocking;
        }
        if (r.outcome == Outcome::Absorbed) return;
        if (r.outcome == Outcome::Landed) wallCarryAndBounce(f, o, a, r.counter, r.preY > 0.05);
        resolved = true;
    }
    poisonAfterBlow(f, o, a, resolved);
}

}  // namespace zorv
