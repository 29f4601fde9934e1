/*
 * Implements the frame-data hooks that the fight step calls. attackStarted gives each move a
 * serial number and a table key, and outside a sandbox it also stores a start record and tells the
 * CPU. strikeResolved opens a measurement in game.fd when a non-projectile blow lands or is
 * blocked. watchFrameData then runs on every fight step that moved the visible counter, until one
 * side is known to be free first or a tag ends the measurement. finish copies fd into fdLast. The
 * reserveText helpers keep capacity in the text fields so these per-step copies don't allocate.
 */
#include "ai/frame_watch.h"

#include <algorithm>

#include "ai/learning.h"
#include "sim/fight_game.h"

namespace zorv {

namespace {

// True for a y of zero or below. The negated comparison also counts a NaN height as on the floor.
bool onFloor(const Fighter& f) { return !(f.y > 0); }

// Records filled every few steps keep room for the longest label and throw style, so that the
// step never touches the heap once a match runs (the fight code reserves the same).
void reserveText(Move& m) {
    m.label.reserve(48);
    m.throwStyle.reserve(24);
}
void reserveText(FrameMeasurement& m) {
    m.label.reserve(48);
    reserveText(m.move);
}

// fd stays present with done set, which makes watchFrameData return at once until strikeResolved
// opens a new measurement. fdLast has its texts reserved before the copy, so the assignment can
// reuse that capacity. The attacker index maps 1 to fighter 1 and any other value to fighter 0.
void finish(FightGame& game, FrameMeasurement& m) {
    m.done = true;
    m.doneFrame = game.frame;
    reserveText(game.fdLast.value);
    game.fdLast = game.fd;
    if (!game.sandbox) {
        Fighter& att = game.fighters[m.att == 1 ? 1 : 0];
        cpuLearn(game, LearnEvent::Measured, att, game.opponentOf(att), &game.fdLast.value);
    }
}

}  // namespace

// The digit must match the button's place in kButtons. Key rk with label "d+4 ..." gives "d4". Key
// rk with label "d+3 ..." or "d+4x" stays "rk", because the digit is wrong or index 3 is not a
// space.
std::string keyOf(const Move& a) {
    static constexpr const char* kButtons[] = {"lp", "rp", "lk", "rk"};
    for (int i = 0; i < 4; ++i) {
        if (a.key != kButtons[i]) continue;
        const char digit = static_cast<char>('1' + i);
        const std::string& l = a.label;
        if (l.size() >= 4 && l[0] == 'd' && l[1] == '+' && l[2] == digit && l[3] == ' ')
            return std::string("d") + digit;
    }
    return a.key;
}

void reserveFrameData(FightGame& game) {
    for (auto& s : game.fdStart) reserveText(s.value.move);
    reserveText(game.fd.value);
    reserveText(game.fdLast.value);
}

// The serial number and key are set even in a sandbox, because strikeResolved copies atkId into
// the measurement and the watcher compares against it to spot a following attack. Only the start
// record and learning are skipped there.
void attackStarted(FightGame& game, Fighter& f) {
    if (!f.attack) return;
    game.attackCounter += 1;
    f.atkId = game.attackCounter;
    f.atkKey = keyOf(*f.attack);
    if (game.sandbox) return;
    FrameStart& s = game.fdStart[f.index == 1 ? 1 : 0].value;
    reserveText(s.move);
    s.id = f.atkId;
    s.key = f.atkKey;
    s.move = *f.attack;
    s.character = f.character;
    s.frame = game.frame;
    game.fdStart[f.index == 1 ? 1 : 0].present = true;
    cpuLearn(game, LearnEvent::Attack, f, game.opponentOf(f), nullptr);
}

// Taken before the blow is resolved; strikeResolved compares these counts after it to tell a
// landing, a counter and a punish apart.
ContactBefore contactBefore(const FightGame& game, const Fighter& o) {
    return {o.comboHits, game.stats.counters, game.stats.punishes};
}

void strikeResolved(FightGame& game, Fighter& f, Fighter& o, const Move& a, const ContactBefore& before) {
    if (a.type == "projectile") return;
    // A landing is seen as o's combo count rising. A block is seen as o in guard with lastDamage
    // stamped on this very frame.
    const bool landed = o.comboHits > before.comboHits;
    const bool blocked = !landed && o.state == "guard" && o.lastDamage == game.frame;
    if (!landed && !blocked) return;

    FrameMeasurement& m = game.fd.value;
    reserveText(m);
    m.att = f.index;
    m.def = o.index;
    m.character = f.character;
    // atkKey normally comes from attackStarted; keyOf of the move is the fallback when it is
    // empty.
    m.key = f.atkKey.empty() ? keyOf(a) : f.atkKey;
    m.label = a.label;
    m.move = a;
    m.atkId = f.atkId;
    m.startup = a.start;
    m.hitFrame = f.attackFrame;
    if (blocked) m.result = "BLOCK";
    else if (game.stats.counters > before.counters) m.result = "COUNTER";
    else if (game.stats.punishes > before.punishes) m.result = "PUNISH";
    else m.result = "HIT";
    m.vf = game.visualFrame;
    // Example: start 10, active 3, recovery 20, contact at attackFrame 12 gives 21 frames left.
    // The result is clamped at 0.
    m.remaining = std::max(0.0, a.start + a.active + a.recovery - f.attackFrame);
    // The results of any earlier measurement in this record are cleared so the watcher starts
    // fresh.
    m.attFree.present = false;
    m.defFree.present = false;
    m.adv.present = false;
    m.tag.clear();
    m.done = false;
    m.doneFrame = 0;
    game.fd.present = true;
    if (!game.sandbox) cpuLearn(game, blocked ? LearnEvent::Blocked : LearnEvent::Hit, f, o, nullptr);
}

void watchFrameData(FightGame& game, double visualBefore, bool fightBefore) {
    if (!game.fd || game.fd->done) return;
    // Hit-stop and grapple steps leave the visible counter where it was: they never count.
    if (!fightBefore || game.phase != "fight" || !(game.visualFrame > visualBefore)) return;
    FrameMeasurement& m = game.fd.value;
    const double now = game.visualFrame;
    Fighter& att = game.fighters[m.att == 1 ? 1 : 0];
    Fighter& def = game.fighters[m.def == 1 ? 1 : 0];

    // Height is checked only for strikes that were not blocked, so a blocked strike never ends as
    // LAUNCH. A downed defender ends as KND in either case.
    if (def.state == "down" || (m.result != "BLOCK" && def.y > 0.25)) {
        m.tag = def.state == "down" ? "KND" : "LAUNCH";
        finish(game, m);
        return;
    }
    if (!m.attFree) {
        if (att.attack && att.atkId != m.atkId) {
            // A new attack: the attacker was free when it began, unless it began before the
            // measured one could have ended, which makes it a string.
            if (now - m.vf >= m.remaining - 1) {
                m.attFree.set(now);
            } else {
                m.tag = "STRING";
                finish(game, m);
                return;
            }
        } else if (!att.attack && FightGame::canControl(att)) {
            m.attFree.set(now);
        }
    }
    // The defender counts as free once it can be controlled while on the floor, or as soon as it
    // is already attacking.
    if (!m.defFree && ((FightGame::canControl(def) && onFloor(def)) || def.state == "attack"))
        m.defFree.set(now);
    if (m.attFree && m.defFree) {
        // Example: defFree 120 and attFree 124 give -4, so the attacker is four frames behind.
        m.adv.set(*m.defFree - *m.attFree);
        finish(game, m);
        return;
    }
    // After more than 240 visible frames without both sides free, the measurement ends with the
    // "—" tag and no advantage.
    if (now - m.vf > kMeasureGiveUp) {
        m.tag = "—";
        finish(game, m);
    }
}

}  // namespace zorv
