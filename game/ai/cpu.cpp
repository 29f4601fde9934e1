/*
 * Chooses the input of a CPU-controlled fighter for one step and keeps the per-fighter delayed
 * perception it decides from. `decide` builds a one-call Context from the level's row of AIP, both
 * fighters' kits (built from measured frame tables and cached per character), and the rival as
 * seen `delay` steps ago in a ring log that `recordPerception` appends to. A meter opener may
 * answer first; otherwise `decision` tries its branches in a fixed order and the first input
 * returned wins. CpuMind carries state between calls: hold and move plans, the next free-decision
 * step, once-per-attack markers and learned counts of the rival's habits. `resetRound` keeps the
 * learned counts, while `resetMatch` clears everything and warms the kit cache.
 */
#include "ai/cpu.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "ai/frame_watch.h"
#include "sim/detmath.h"
#include "sim/fight_game.h"
#include "sim/hit_test.h"
#include "sim/moves.h"
#include "sim/roster.h"
#include "sim/stages.h"

namespace zorv::cpu {

//                delay block lowBl duck  step  know  punish pMin whiff antiAir
//                adapt tech  gapB gapR string confirm
//                brk   idle  throw guardUp oki special wall dash
const std::array<Level, 3> AIP = {{
    {24, 0.30, 0.10, 0.00, 0.04, 0.0, 0.00, 99, 0.05, 0.10,
     0.00, 0.12, 30, 24, 0.30, false,
     0.05, 0.28, 0.04, 0.08, 0.10, 0.25, 0.0, 0.05},
    {15, 0.60, 0.38, 0.14, 0.14, 0.5, 0.55, 12, 0.30, 0.42,
     0.55, 0.45, 17, 12, 0.45, false,
     0.22, 0.08, 0.10, 0.30, 0.35, 0.50, 0.5, 0.18},
    {9, 0.86, 0.72, 0.42, 0.26, 1.0, 0.93, 10, 0.72, 0.78,
     1.00, 0.82, 9, 9, 0.72, true,
     0.50, 0.00, 0.14, 0.45, 0.70, 0.80, 1.0, 0.30},
}};

namespace {

// Roster indices compared with `self.character` in `signatureOpener`; the other three are matched
// there the same way.
constexpr double kThoth = 11;
constexpr double kMarcus = 10;
constexpr double kPlotinus = 8;
// Meter needed before `signatureOpener` or the free decision will press a special or super.
constexpr double kFullMeter = 100;

// Written as a negation so that a NaN height also counts as on the floor.
bool onFloor(const Fighter& f) { return !(f.y > 0); }

// floor(v + 0.5): 16.8 gives 17, 2.5 gives 3 and -2.5 gives -2.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// Distance on the ground plane only; height is ignored, so a jumping rival directly above counts
// as distance 0.
double planarDistance(double ax, double az, double bx, double bz) {
    const double dx = bx - ax, dz = bz - az;
    return std::sqrt(dx * dx + dz * dz);
}

bool isKickType(const FrameEntry& e) { return e.type == "kick"; }

bool isOneOf(const std::string& s, std::initializer_list<const char*> list) {
    for (const char* k : list) if (s == k) return true;
    return false;
}

bool isCrouchKey(std::string_view key) {
    return key == "d1" || key == "d2" || key == "d3" || key == "d4";
}

// Advantages that are unknown ("—", a tag, or never measured) count as nothing in any rule.
bool known(const Nullable<double>& v) { return v.present && std::isfinite(v.value); }

// Flags the input as produced by the CPU; `decide` applies it to every result of `decision`.
InputRecord marked(InputRecord in) {
    in.ai = true;
    return in;
}

// Plans store their input without buttons, so repeating a planned input on later steps never
// presses the move again.
InputRecord withoutActions(InputRecord in) {
    in.actions.clear();
    return in;
}

// Low guard is guard plus down (y = -1); high guard leaves y at 0.
InputRecord guardInput(bool low) {
    InputRecord in;
    in.guard = true;
    in.y = low ? -1 : 0;
    return in;
}

// A few kit moves picked for one decision (a kit has at most FRAME_KEYS.size() moves), kept off
// the heap: a running match never allocates.
struct Picks {
    std::array<const KitMove*, FRAME_KEYS.size()> items{};
    std::size_t count = 0;
    void add(const KitMove* k) {
        // Moves beyond the fixed capacity are dropped without error.
        if (count < items.size()) items[count++] = k;
    }
    bool empty() const { return count == 0; }
};

// Exists only for one `decide` call; every member is a reference or a value computed for this
// step, so nothing outlives the call except what is written into `m` or `g`.
struct Context {
    FightGame& g;
    Fighter& self;
    Fighter& rival;
    CpuMind& m;
    const Level& P;
    int level;
    const Kit& kit;
    const Kit& rivalKit;
    double now;
    Perceived seen;  // the rival as perceived on this step
    double d;        // real distance
    double pd;       // distance to where the rival is perceived

    // Draws from the game's random source, so each added or reordered call in a branch changes
    // what every later draw on this step returns.
    double rnd() { return g.random(); }
    // A uniformly random one of `p` (not empty).
    const KitMove* pick(const Picks& p) {
        // The min guards a draw of exactly 1: with count 3 a draw of 0.5 picks index 1, and a draw
        // of 1.0 would give 3 and is clamped to 2.
        return p.items[std::min(p.count - 1, static_cast<std::size_t>(rnd() * static_cast<double>(p.count)))];
    }
    double randomSide() { return rnd() < 0.5 ? 1 : -1; }
    InputRecord forward() const {
        InputRecord in;
        in.x = self.facing;
        return in;
    }
    InputRecord back() const {
        InputRecord in;
        in.x = -self.facing;
        return in;
    }
    InputRecord sidestep(double z) const {
        InputRecord in;
        in.z = z;
        return in;
    }

    // Returns `in` now and repeats it without actions for n steps.
    InputRecord hold(const InputRecord& in, double n) {
        // With now 100 and n 6 the hold runs until 106, and `decision` returns the held input on
        // steps 101 to 105 before any defence or offence is considered.
        m.hold.set(CpuPlan{withoutActions(in), now + n});
        return in;
    }
    // `in` as the current move for n steps; the next free decision not before they end.
    InputRecord setTurn(const InputRecord& in, double n) {
        // Unlike `setMove`, also pushes the next free decision to the end of the plan, never
        // earlier than an existing later `nextAct`.
        m.move.set(CpuPlan{withoutActions(in), now + n});
        m.nextAct = std::max(m.nextAct, now + n);
        return in;
    }
    InputRecord setMove(const InputRecord& in, double n) {
        // Leaves `nextAct` alone; `freeDecision` has already set it before calling this, so the
        // plan may end before or after the next free decision.
        m.move.set(CpuPlan{withoutActions(in), now + n});
        return in;
    }
    // A pressed move; the next free decision `after` steps later.
    InputRecord pressThen(const InputRecord& in, double after) {
        // Drops any running move plan so it cannot resume after the press, and schedules the next
        // free decision.
        m.move.reset();
        m.nextAct = now + after;
        return in;
    }
};

// A key without an action code (negative result) yields an input with no button at all.
InputRecord pressKey(std::string_view key) {
    InputRecord in;
    const int code = actionCode(key);
    if (code >= 0) in.actions.push_back(code);
    return in;
}

const FrameEntry* tableEntry(double character, std::string_view key) {
    return frameTable(character).find(key);
}

// Rebuilds a Move from what was perceived, so the tracking class comes from the seen attack rather
// than the rival's current real move.
Move trackingProbe(const PerceivedAttack& a) {
    Move m;
    m.key = a.moveKey;
    m.type = a.type;
    m.limb = a.limb;
    m.anim = a.anim;
    m.homing = a.homing;
    return m;
}

// ----- signature openers ----------------------------------------------------------------------

bool signatureOpener(Context& c, InputRecord& out) {
    Fighter& s = c.self;
    const Fighter& r = c.rival;
    // Checked before everything in `decision`, so with full meter an opener can preempt even
    // defence; it uses the real distance `c.d`, not the perceived one.
    if (!FightGame::canControl(s) || s.meter < kFullMeter) return false;
    const int lv = c.level;
    // Picks the easy, normal or hard chance by level index 0, 1 or 2.
    const auto chance = [&](double e, double n, double h) { return lv == 0 ? e : (lv == 1 ? n : h); };
    if (s.character == kThoth) {
        // Only in a mid-range window (1.1 to 2.0) and while the rival is not attacking.
        if (c.d >= 1.1 && c.d <= 2.0 && !r.attack && c.rnd() < chance(0.05, 0.10, 0.16)) {
            out = pressKey("special");
            return true;
        }
    } else if (s.character == kMarcus) {
        // Answers a non-throw attack early in its startup: with start 12 only attack frames 0 to 7
        // qualify, and only within 1.6.
        if (r.attack && r.attack->type != "throw" && r.attack->level != "throw" &&
            r.attackFrame < r.attack->start - 4 && c.d <= 1.6 &&
            c.rnd() < chance(0.10, 0.26, 0.40)) {
            out = pressKey("special");
            return true;
        }
    } else if (s.character == kPlotinus) {
        // Skipped while any projectile owned by this fighter is still in flight, so at most one is
        // out at a time from this rule.
        bool inFlight = false;
        for (const Projectile& p : c.g.projectiles) inFlight = inFlight || p.owner == s.index;
        if (!inFlight && c.d > 2.1 && c.rnd() < chance(0.04, 0.08, 0.12)) {
            out = pressKey("special");
            return true;
        }
    }
    return false;
}

// ----- branches -------------------------------------------------------------------------------

std::optional<InputRecord> throwBreak(Context& c) {
    Fighter& s = c.self;
    // Outside an open throw window the break decision is dropped so the next window rolls again.
    if (!(s.throwWindow && c.now <= s.throwWindow->until)) {
        c.m.tb.reset();
        return std::nullopt;
    }
    // Rolled once per window; the press waits at least 3 steps or about 0.7 of the level delay
    // (hard delay 9 gives 6.3, rounded to 6; easy delay 24 gives 16.8, rounded to 17).
    if (!c.m.tb) {
        const bool press = c.rnd() < c.P.breakThrow;
        c.m.tb.set(CpuThrowBreak{press, c.now + std::max(3.0, roundHalfUp(0.7 * c.P.delay))});
    }
    // Breaks with the punch on the same side as the throwing limb.
    if (c.m.tb->press && c.now >= c.m.tb->from)
        return pressKey(s.throwWindow->limb == "R" ? "rp" : "lp");
    // Stays neutral during the whole window, so lower branches cannot act while a break is pending
    // or declined.
    return NEUTRAL();
}

std::optional<InputRecord> knockedDown(Context& c) {
    Fighter& s = c.self;
    // Clearing the flag when not down lets the next knockdown decide its wake-up afresh.
    if (s.state != "down") {
        c.m.wakeDone = false;
        return std::nullopt;
    }
    // Decided once, within two steps of landing, and only when a tech is allowed and the fighter
    // is alive.
    if (!c.m.wakeDone && onFloor(s) && c.now - s.landFrame <= 2 && !s.noTech && s.hp > 0) {
        c.m.wakeDone = true;
        c.m.wake.clear();
        if (c.rnd() < c.P.tech) {
            c.g.techRoll(s, c.randomSide());
            return NEUTRAL();
        }
        // A failed tech roll still leaves a 0.7 × tech chance of a planned wake action; the index
        // is capped at 2 in case the draw is exactly 1.
        if (c.rnd() < 0.7 * c.P.tech) {
            static constexpr const char* kWakes[] = {"quick", "side", "back"};
            c.m.wake = kWakes[std::min(2, static_cast<int>(c.rnd() * 3))];
        } else {
            c.m.wake = "stay";
        }
        return NEUTRAL();
    }
    // The stored wake action fires once after 32 steps on the floor and is then cleared; "stay"
    // never acts.
    if (onFloor(s) && s.stateTime >= 32 && !c.m.wake.empty() && c.m.wake != "stay") {
        const std::string kind = c.m.wake;
        c.m.wake.clear();
        c.g.wakeAction(s, kind, c.randomSide());
    }
    // Any other step while down is neutral, so no later branch runs during a knockdown.
    return NEUTRAL();
}

std::optional<InputRecord> guardStun(Context& c) {
    Fighter& s = c.self;
    if (s.state != "guard") return std::nullopt;
    CpuMind& m = c.m;
    // The punish for a blocked rival move is chosen once per blocked record from the rival's
    // measured block advantage; tagged or unknown advantages never punish.
    if (m.blocked && !m.blocked->decided) {
        m.blocked->decided = true;
        m.blocked->punish.clear();
        const FrameEntry* e = tableEntry(c.rival.character, m.blocked->key);
        if (e && known(e->block) && e->blockTag.empty()) {
            const double adv = e->block.value;
            const KitMove* k = nullptr;
            // Hard example, punishMin 10: at -12 the kit move must start within 12 and reach d +
            // 0.05; between -4 and -punishMin only half the chance applies and startup is capped
            // at 8.
            if (adv <= -c.P.punishMin) {
                if (c.rnd() < c.P.punish) k = bestFitting(c.kit, -adv, c.d + 0.05);
            } else if (adv <= -4) {
                if (c.rnd() < 0.5 * c.P.punish) k = bestFitting(c.kit, std::min(-adv, 8.0), c.d);
            }
            if (k) m.blocked->punish = k->key();
        }
    }
    // The chosen punish is pressed when exactly three steps of guard stun remain, then cleared so
    // it fires once.
    if (m.blocked && !m.blocked->punish.empty() && s.duration - s.stateTime == 3) {
        if (const KitMove* k = c.kit.find(m.blocked->punish)) {
            m.blocked->punish.clear();
            return c.pressThen(press(*k), 6);
        }
    }
    // Otherwise guard is held at the height last chosen by `defence` or the guard-up rule.
    return guardInput(m.guardLow);
}

std::optional<InputRecord> ownAttack(Context& c) {
    Fighter& s = c.self;
    // While any own attack runs this branch always returns, so nothing below it acts until the
    // attack ends.
    if (!s.attack) return std::nullopt;
    CpuMind& m = c.m;
    const Fighter& r = c.rival;
    if (s.attackHit) {
        // Records each attack that connected once per attack id, noting whether the rival was
        // guarding; `turnAfterOwn` later consumes this record.
        if (!m.own || m.own->id != s.atkId) {
            m.own.set(CpuOwn{s.atkId, s.atkKey, r.state == "guard", c.now, false});
        }
        // The string roll happens once per attack id; with `confirm` (hard only) it continues only
        // into a stunned or downed rival, otherwise even into a guard.
        if (m.strDone != s.atkId) {
            m.strDone = s.atkId;
            const bool hard = c.P.confirm;
            const bool rivalGuarding = r.state == "guard";
            if (s.stringDepth < 2 && !(hard && rivalGuarding) && c.rnd() < c.P.string &&
                (!hard || r.state == "stun" || r.state == "down")) {
                const auto next = stringRoute(s).followers(s.attack->key);
                if (!next.empty()) {
                    // Same clamp as `pick`: a draw of exactly 1 still selects the last follower.
                    const auto pick = std::min(next.size() - 1,
                                               static_cast<std::size_t>(c.rnd() * next.size()));
                    return pressKey(next[pick]);
                }
            }
        }
    }
    return NEUTRAL();
}

std::optional<InputRecord> defence(Context& c) {
    const Perceived& p = c.seen;
    // Defends from the perceived attack, but only while the rival really still performs that
    // attack id and its perceived active frames are not over; projectiles are left to other
    // branches.
    if (!p.attack) return std::nullopt;
    const PerceivedAttack& a = *p.attack;
    if (a.type == "projectile") return std::nullopt;
    const Fighter& r = c.rival;
    if (!r.attack || r.atkId != a.id) return std::nullopt;   // not really performed any more
    if (p.attackFrame >= a.start + a.active) return std::nullopt;
    // One reaction per attack id; `defId` is set before any roll, so a failed reaction is not
    // retried for the same attack.
    if (c.m.defId == a.id) return std::nullopt;
    // With reach 1.2 and advance 2 the threat radius is 1.2 + 0.4 + 0.55 = 2.15 from where the
    // rival is seen.
    const bool threat = c.pd < a.reach + std::min(0.8, 0.2 * a.advance) + 0.55 || a.homing;
    if (!threat) return std::nullopt;
    c.m.defId = a.id;

    // The attack counts as expected when its key appears at least three times among the last six
    // learned rival moves.
    int seenTimes = 0;
    const auto& moves = c.m.L.moves;
    for (std::size_t i = moves.size() > 6 ? moves.size() - 6 : 0; i < moves.size(); ++i)
        if (moves[i].key == a.key) ++seenTimes;
    const bool expect = seenTimes >= 3;
    const double adapt = c.P.adapt;
    const double skill = std::min(0.97, c.P.block + (expect ? 0.25 * adapt : 0));
    // Hold length covers the rest of the active frames seen, less the reaction delay, plus 4, and
    // never under 4: start 12, active 3, seen frame 5, delay 9 gives 5.
    const double n = std::max(4.0, a.start + a.active - p.attackFrame - c.P.delay + 4);
    // This single draw serves both the evasion test and the block test below, so the two are not
    // independent.
    const double r0 = c.rnd();
    InputRecord crouch;
    crouch.y = -1;

    const bool isThrow = a.type == "throw" || a.level == "throw";
    if (isThrow) {
        if (r0 < c.P.duck + (expect ? 0.3 * adapt : 0)) return c.hold(crouch, n);
    } else if (a.level == "high" && a.start >= 12) {
        if (r0 < c.P.duck * (expect ? 1.6 : 1)) return c.hold(crouch, n);
    } else {
        // Sidesteps only slow (start 11 or more) tracking attacks that are neither homing nor
        // untracked.
        const Tracking t = trackOf(trackingProbe(a));
        if (t.kind != TrackKind::None && t.kind != TrackKind::Homing && !a.homing && a.start >= 11 &&
            r0 < c.P.step * (expect ? 1.8 : 1)) {
            double sx = c.randomSide();
            // For a non-linear move that covers one side only, steps to the uncovered side:
            // covering +x gives -1.
            if (t.kind != TrackKind::Linear && t.coversPlusX != t.coversMinusX)
                sx = t.coversPlusX ? -1 : 1;
            // With probability 1 - knowTrack the side is rerolled; easy has knowTrack 0 and always
            // steps to a random side.
            if (c.rnd() < 1 - c.P.knowTrack) sx = c.randomSide();
            return c.hold(c.sidestep(sideInput(c.g, c.self, r, sx)), n);
        }
    }
    const bool low = a.level == "low";
    // Lows are read with `lowBlock`; everything else with `skill`.
    const bool correct = r0 < (low ? c.P.lowBlock : skill);
    if (correct) {
        c.m.guardLow = low;
        return c.hold(guardInput(low), n);
    }
    // A wrong read guards the other height half the time; otherwise no guard and the later
    // branches get the step.
    if (c.rnd() < 0.5) {
        c.m.guardLow = !low;
        return c.hold(guardInput(!low), n);
    }
    return std::nullopt;
}

std::optional<InputRecord> whiffPunish(Context& c) {
    const Perceived& p = c.seen;
    // Only a perceived attack that did not hit and whose active frames are over, once per attack
    // id.
    if (!p.attack || p.attackHit) return std::nullopt;
    const PerceivedAttack& a = *p.attack;
    const Fighter& r = c.rival;
    if (!r.attack || r.atkId != a.id || c.m.whiffId == a.id) return std::nullopt;
    if (p.attackFrame < a.start + a.active) return std::nullopt;
    c.m.whiffId = a.id;
    // A failed roll still marks the id, so one whiff gets one chance.
    if (!(c.rnd() < c.P.whiff)) return std::nullopt;
    const Move& real = *r.attack;
    // Uses the real move and frame: start 10, active 3, recovery 20 at frame 14 leaves 19, so the
    // punish must start within 18.
    const double remaining = real.start + real.active + real.recovery - r.attackFrame;
    if (const KitMove* k = bestFitting(c.kit, remaining - 1, c.d)) return c.pressThen(press(*k), 8);
    // Without a fitting move, closes in for 6 steps when near and the recovery is long.
    if (c.d < 2.2 && remaining > 14 && c.rnd() < c.P.whiff) return c.setTurn(c.forward(), 6);
    return std::nullopt;
}

std::optional<InputRecord> antiAir(Context& c) {
    // At most one anti-air check per 45 steps; the cooldown starts even when the roll fails.
    if (c.now - c.m.aaAt < 45) return std::nullopt;
    // Needs both the perceived and the real rival to be airborne, within 1.6 of the seen position.
    if (!(c.seen.y > 0.4 && c.pd < 1.6 && c.rival.y > 0.2)) return std::nullopt;
    c.m.aaAt = c.now;
    if (!(c.rnd() < c.P.antiAir)) return std::nullopt;
    return pressKey(c.rnd() < 0.6 ? "rise" : "df2");
}

std::optional<InputRecord> wallFollowUp(Context& c) {
    const Fighter& r = c.rival;
    // Follows up only on a stunned rival after a wall splat or bounce; chance 0.4 + 0.5 × wall, so
    // hard always tries.
    if (r.state != "stun" || !(r.splat || r.bounced || r.bouncePending)) return std::nullopt;
    if (!(c.rnd() < 0.4 + 0.5 * c.P.wall)) return std::nullopt;
    const KitMove* df2 = c.kit.find("df2");
    // Prefers df2 when it reaches, otherwise the best-scoring move starting within 20.
    const KitMove* k = df2 && df2->reach >= c.d - 0.02 ? df2 : bestFitting(c.kit, 20, c.d);
    if (!k) return std::nullopt;
    return c.pressThen(press(*k), 6);
}

std::optional<InputRecord> okiBranch(Context& c) {
    const Fighter& r = c.rival;
    if (r.state != "down" && r.state != "getup") return std::nullopt;
    // Beyond 1.25 it walks in first; the turn also delays the next free decision by 6.
    if (c.d > 1.25) return c.setTurn(c.forward(), 6);
    const double vulnerable = THREE_D_FIGHTING.getupVulnerable;
    // Attacks only in the last getup-vulnerable + 3 steps of the getup, less often when the rival
    // has teched more than twice.
    if (r.state == "getup" && r.stateTime >= r.duration - vulnerable - 3) {
        const double chance = c.P.oki * (c.m.L.techs > 2 ? 0.6 : 1);
        if (c.rnd() < chance) {
            Picks lows, mids, any;
            for (const KitMove& k : c.kit.moves) {
                if (!choosable(k)) continue;
                any.add(&k);
                if (k.entry.level == "low" && k.entry.startup <= 16) lows.add(&k);
                if (k.entry.level == "mid" && k.entry.startup <= 14) mids.add(&k);
            }
            const Picks* from = &any;
            // Lows are taken on a 40% roll when there are any; failing that, mids when there are
            // any; otherwise any choosable move.
            if (!lows.empty() && c.rnd() < 0.4) from = &lows;
            else if (!mids.empty()) from = &mids;
            if (!from->empty()) return c.pressThen(press(*c.pick(*from)), 10);
        }
    }
    if (c.rnd() < 0.5) return c.hold(guardInput(false), 6);
    return c.hold(NEUTRAL(), 6);
}

std::optional<InputRecord> turnAfterOwn(Context& c) {
    CpuMind& m = c.m;
    // Used once per own-attack record and only within 70 steps of it.
    if (!m.own || m.own->used || c.now - m.own->frame > 70) return std::nullopt;
    m.own->used = true;
    const FrameEntry* e = tableEntry(c.self.character, m.own->key);
    if (!e) return std::nullopt;
    if (m.own->blocked) {
        if (!known(e->block) || !e->blockTag.empty()) return std::nullopt;
        const double adv = e->block.value;
        // When its own blocked move left it at -4 or worse, guards for -adv + 6 steps (adv -6
        // gives 12) and keeps the free decision waiting as long.
        if (adv <= -4) {
            if (c.rnd() < 0.25 + 0.7 * c.P.adapt) {
                const double n = -adv + 6;
                m.nextAct = std::max(m.nextAct, c.now + n);
                return c.hold(guardInput(false), n);
            }
        } else if (c.rnd() < 0.2 + 0.5 * c.P.adapt) {
            // Near-even or plus on block it may press on with a move starting within max(7, adv +
            // 10): at +2 that is 12.
            if (const KitMove* k = bestFitting(c.kit, std::max(7.0, adv + 10), c.d))
                return press(*k);
        }
        return std::nullopt;
    }
    // On hit, presses on only after a plain numeric advantage with no knockdown or launch; startup
    // cap max(7, hit + 3).
    if (known(e->hit) && e->hitTag.empty() && !e->down && !(e->launch > 0) &&
        c.rnd() < c.P.string) {
        if (const KitMove* k = bestFitting(c.kit, std::max(7.0, e->hit.value + 3), c.d))
            return press(*k);
    }
    return std::nullopt;
}

std::optional<InputRecord> turnAfterBlocking(Context& c) {
    CpuMind& m = c.m;
    // Used once per blocked record and only within 60 steps of it.
    if (!m.blocked || m.blocked->turnUsed || c.now - m.blocked->frame > 60) return std::nullopt;
    m.blocked->turnUsed = true;
    const FrameEntry* e = tableEntry(c.rival.character, m.blocked->key);
    if (!e || !known(e->block) || !e->blockTag.empty()) return std::nullopt;
    const double adv = e->block.value;
    // When the rival's move was minus on block, answers with a move starting within max(7, 7 -
    // adv); otherwise may respect the rival's turn with a 10-step guard.
    if (adv < 0) {
        if (c.rnd() < 0.2 + 0.6 * c.P.adapt) {
            if (const KitMove* k = bestFitting(c.kit, std::max(7.0, -adv + 7), c.d)) return press(*k);
        }
    } else if (c.rnd() < 0.8 * c.P.adapt) {
        return c.hold(guardInput(false), 10);
    }
    return std::nullopt;
}

// Share of the learned rival moves whose measured level is low; keys missing from the table count
// as not low, and no history gives 0.
double shareOfLows(const Context& c) {
    const auto& moves = c.m.L.moves;
    if (moves.empty()) return 0;
    const FrameTable& t = frameTable(c.rival.character);
    int lows = 0;
    for (const CpuMoveKey& k : moves) {
        const FrameEntry* e = t.find(k.key);
        if (e && e->level == "low") ++lows;
    }
    return static_cast<double>(lows) / static_cast<double>(moves.size());
}

InputRecord offence(Context& c, double dist) {
    const Level& P = c.P;
    const CpuLearned& L = c.m.L;
    Picks reach;
    for (const KitMove& k : c.kit.moves)
        if (choosable(k) && k.key() != "special" && k.reach >= dist - 0.05) reach.add(&k);
    // With nothing in reach it walks forward for 8 steps.
    if (reach.empty()) return c.setMove(c.forward(), 8);
    // The +1 keeps the shares finite with no history: stand 3 and low 1 give total 5, shares 0.6
    // and 0.2.
    const double total = L.standBlock + L.lowBlock + 1;
    const double standShare = L.standBlock / total;
    const double lowShare = L.lowBlock / total;
    // Throws only within 0.85, more often the more the rival has stood to block.
    if (dist < 0.85 && c.rnd() < P.throwRate * (1 + 2 * P.adapt * standShare))
        return pressKey(c.rnd() < 0.5 ? "throw" : "throwR");
    const bool ducker = L.ducked > 1;
    std::array<double, FRAME_KEYS.size()> weights{};
    for (std::size_t i = 0; i < reach.count; ++i) {
        const KitMove* k = reach.items[i];
        const FrameEntry& e = k->entry;
        double w = 1;
        // Lows gain weight when the rival stands to block; mids and overheads when it blocks low
        // or ducks; highs lose weight against duckers and low blockers.
        if (e.level == "low") w = 0.55 + 2.2 * P.adapt * standShare;
        else if (e.level == "mid" || e.level == "overhead")
            w = 1 + 2 * P.adapt * lowShare + (ducker ? P.adapt : 0);
        else if (e.level == "high")
            w = 1 - (ducker ? 0.6 * P.adapt : 0) - 0.4 * P.adapt * lowShare;
        // Tracking or homing moves gain up to 2.5 times adapt as the rival's learned sidesteps
        // grow.
        if (e.track.find("HOMING") != std::string::npos || e.track.find("TRACKS") != std::string::npos)
            w += P.adapt * std::min(2.5, 0.6 * L.stepped);
        if (e.startup <= 9) w += 0.5;
        // Adapting levels avoid moves at -10 or worse on block and, below full adapt, launchers.
        if (known(e.block) && e.blockTag.empty() && e.block.value <= -10) w *= 1 - 0.55 * P.adapt;
        if (e.launch > 0 || e.hitTag == "LAUNCH") w *= 0.6 + 0.4 * P.adapt;
        if (e.key == "rise") w *= 0.3;
        weights[i] = w;
    }
    // Only the first `reach.count` weights take part; a non-empty candidate list means `weighted`
    // never returns -1 here.
    const int i = weighted(c.g, std::span<const double>(weights.data(), reach.count));
    return press(*reach.items[static_cast<std::size_t>(i)]);
}

InputRecord freeDecision(Context& c) {
    const Level& P = c.P;
    CpuMind& m = c.m;
    const double dist = c.pd;
    // The next free decision is set before any rule is tried: hard waits 9 plus 0 to 8 steps.
    m.nextAct = c.now + P.gapBase + std::floor(c.rnd() * P.gapRange);
    m.move.reset();

    if (c.rnd() < P.idle) return c.setMove(NEUTRAL(), 12);

    const CpuLearned& L = m.L;
    // Against a rival that mashed on more than 35% of its chances after this fighter was blocked
    // within 18 steps, guards or sidesteps instead of attacking.
    if (L.mashChance > 2 && L.mash / L.mashChance > 0.35 && c.now - m.lastOwnBlocked < 18 &&
        c.rnd() < 0.8 * P.adapt) {
        if (c.rnd() < 0.7) return c.setMove(guardInput(false), 14);
        return c.setMove(c.sidestep(c.randomSide()), 14);
    }
    // With a wall within 0.7 behind, may sidestep off the line.
    if (wallBehind(c.g, c.self, c.rival) < 0.7 && c.rnd() < 0.6 * P.wall)
        return c.setMove(c.sidestep(c.randomSide()), 10);
    if (c.self.meter >= kFullMeter && dist <= 2.4 && c.rnd() < 0.25 * P.special)
        return pressKey(c.rnd() < 0.55 ? "special" : "super");
    // Out of own reach plus 0.25: a short dash, for hard (adapt above 0.8) sometimes a diagonal
    // walk, otherwise a walk of 8 to 18 steps.
    if (dist > c.kit.longest + 0.25) {
        if (c.rnd() < P.dash) return c.setMove(c.forward(), 4);
        if (P.adapt > 0.8 && c.rnd() < 0.2) {
            InputRecord in = c.forward();
            in.z = c.randomSide();
            return c.setMove(in, 10);
        }
        return c.setMove(c.forward(), roundHalfUp(8 + c.rnd() * 10));
    }
    // Just outside the rival's reach but inside its own, may poke with a standing move or step in
    // or out.
    if (dist > c.rivalKit.longest - 0.05 && dist <= c.kit.longest + 0.25 && c.rnd() < 0.35 * P.adapt) {
        Picks standing;
        for (const KitMove& k : c.kit.moves)
            if (choosable(k) && !k.crouch && k.key() != "special" && k.key() != "rise" &&
                k.reach >= dist - 0.05)
                standing.add(&k);
        if (!standing.empty() && c.rnd() < 0.55) return press(*c.pick(standing));
        return c.setMove(c.rnd() < 0.5 ? c.forward() : c.back(), 8);
    }
    // Guard height uses the share of learned lows times adapt plus 0.05, and lasts 10 to 19 steps.
    if (dist <= c.rivalKit.longest + 0.2 && c.rnd() < P.guardUp) {
        const double n = 10 + std::floor(c.rnd() * 10);
        const bool low = c.rnd() < shareOfLows(c) * P.adapt + 0.05;
        m.guardLow = low;
        return c.setMove(guardInput(low), n);
    }
    return offence(c, dist);
}

InputRecord decision(Context& c) {
    CpuMind& m = c.m;
    if (auto r = throwBreak(c)) return *r;
    if (auto r = knockedDown(c)) return *r;
    const std::string& st = c.self.state;
    // States in which the fighter is not steered produce neutral input.
    if (isOneOf(st, {"stun", "grabbed", "throwing", "ko", "getup", "landing", "jumpsquat"}))
        return NEUTRAL();
    if (auto r = guardStun(c)) return *r;
    if (auto r = ownAttack(c)) return *r;
    if (!FightGame::canControl(c.self)) return NEUTRAL();
    // A running hold masks every branch below it, including defence, until it expires.
    if (m.hold) {
        if (c.now < m.hold->until) return m.hold->input;
        m.hold.reset();
    }
    if (auto r = defence(c)) return *r;
    if (auto r = whiffPunish(c)) return *r;
    if (auto r = antiAir(c)) return *r;
    if (auto r = wallFollowUp(c)) return *r;
    if (auto r = okiBranch(c)) return *r;
    if (auto r = turnAfterOwn(c)) return *r;
    if (auto r = turnAfterBlocking(c)) return *r;
    // Before the next free decision, the current move plan continues until its end and then the
    // fighter stands neutral.
    if (c.now < m.nextAct) {
        if (m.move && c.now < m.move->until) return m.move->input;
        return NEUTRAL();
    }
    return freeDecision(c);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int levelOf(const FightGame& game) {
    const double d = game.difficulty;
    // A NaN difficulty counts as level 1; otherwise rounded and clamped, so 1.5 gives 2 and -3
    // gives 0.
    if (!(d == d)) return 1;
    return static_cast<int>(std::clamp(roundHalfUp(d), 0.0, 2.0));
}

const KitMove* Kit::find(std::string_view key) const {
    // Linear search; the first entry with the key wins.
    for (const KitMove& m : moves)
        if (m.entry.key == key) return &m;
    return nullptr;
}

double effectiveReach(const FrameEntry& e) {
    // Missing reach counts as 1, then advance adds up to 0.6: reach 1.1, advance 2, a kick gives
    // 1.1 + 0.28 + 0.08 = 1.46.
    const double reach = e.reach > 0 ? e.reach : 1;
    return reach + std::min(0.6, 0.14 * e.advance) + (isKickType(e) ? 0.08 : 0.02);
}

// d1 and d2 are never picked by any rule that checks this.
bool choosable(const KitMove& m) { return m.entry.key != "d1" && m.entry.key != "d2"; }

const Kit& kitOf(double character) {
    static std::array<std::optional<Kit>, kRosterSize> kits;
    static const Kit none;
    // Non-integer or out-of-range characters get the shared empty kit.
    if (!(character >= 0) || character >= static_cast<double>(kRosterSize) ||
        character != std::floor(character))
        return none;
    auto& slot = kits[static_cast<std::size_t>(character)];
    if (slot) return *slot;
    const FrameTable& table = frameTable(character);
    // An unready table returns the empty kit without filling the slot, so a later call builds the
    // kit once the table is ready.
    if (!frameTableReady(character)) return none;
    Kit kit;
    for (const FrameEntry& e : table.entries) {
        // Signature moves and projectiles are left out of every kit.
        if (e.sig || e.type == "projectile") continue;
        KitMove k;
        k.entry = e;
        k.reach = effectiveReach(e);
        k.crouch = isCrouchKey(e.key);
        kit.moves.push_back(std::move(k));
    }
    // `longest` ignores d1, d2 and the special, matching the moves the offence rules may choose.
    for (const KitMove& k : kit.moves)
        if (choosable(k) && k.key() != "special") kit.longest = std::max(kit.longest, k.reach);
    slot = std::move(kit);
    return *slot;
}

InputRecord press(const KitMove& m) {
    InputRecord in;
    // Crouch keys are pressed as their standing button with down held.
    if (m.crouch) {
        in.y = -1;
        in.add(static_cast<Action>(actionCode(standingKeyOf(m.key()))));
    } else {
        const int code = actionCode(m.key());
        if (code >= 0) in.actions.push_back(code);
    }
    return in;
}

// Negative weights count as 0. With weights 1 and 3 and a draw of 0.3, r = 1.2 passes the first
// (0.2 left) and stops at index 1; all-zero weights give index 0.
int weighted(FightGame& game, std::span<const double> weights) {
    if (weights.empty()) return -1;
    double sum = 0;
    for (double w : weights) sum += std::max(0.0, w);
    double r = game.random() * sum;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        r -= std::max(0.0, weights[i]);
        if (r <= 0) return static_cast<int>(i);
    }
    // Reached only if rounding leaves r above 0 after the loop.
    return static_cast<int>(weights.size() - 1);
}

const KitMove* bestFitting(const Kit& kit, double maxStartup, double distance) {
    const KitMove* best = nullptr;
    // Ties keep the earlier move; a NaN startup or reach fails the tests and is skipped.
    double bestScore = 0;
    for (const KitMove& k : kit.moves) {
        const FrameEntry& e = k.entry;
        if (!choosable(k) || e.key == "special") continue;
        if (!(e.startup <= maxStartup) || !(k.reach >= distance - 0.02)) continue;
        const bool launcher = e.launch > 0 || e.hitTag == "LAUNCH";
        const bool knockdown = e.down || e.hitTag == "KND";
        // Damage 20, startup 12, knockdown: 20 + 25 - 6 = 39; a launcher's +70 outweighs most
        // damage differences.
        const double score = e.damage + (launcher ? 70 : 0) + (knockdown ? 25 : 0) - 0.5 * e.startup;
        if (!best || score > bestScore) {
            best = &k;
            bestScore = score;
        }
    }
    return best;
}

double sideInput(const FightGame& game, const Fighter& self, const Fighter& attacker, double sx) {
    const PlanarVec step = game.movement(self, 0, 1);
    // Projects this fighter's movement for input z = 1 onto a direction set by the attacker's yaw;
    // the sign flips the requested side so `sx` is taken relative to the attacker.
    const double proj = step.x * dm::cos(attacker.yaw) + step.z * -dm::sin(attacker.yaw);
    // Always ±1; an `sx` of 0 counts as +1.
    return (proj >= 0 ? 1 : -1) * (sx >= 0 ? 1 : -1);
}

double wallBehind(const FightGame& game, const Fighter& self, const Fighter& rival) {
    const WallDef* w = game.walls();
    // Without walls it reports 9, far enough that the 0.7 test in `freeDecision` never passes.
    if (!w) return 9;
    double ux = self.x - rival.x, uz = self.z - rival.z;
    const double len = std::sqrt(ux * ux + uz * uz);
    // Fighters on the same spot fall back to straight behind this fighter's facing.
    if (len > 1e-9) {
        ux /= len;
        uz /= len;
    } else {
        ux = -self.facing;
        uz = 0;
    }
    // Probes a point 1.2 behind this fighter, away from the rival.
    return insideDist(*w, self.x + 1.2 * ux, self.z + 1.2 * uz);
}

namespace {

// Fills `p` in place (its texts keep their storage, so a running match does not allocate).
void writeSnapshot(const Fighter& f, Perceived& p) {
    p.x = f.x;
    p.y = f.y;
    p.z = f.z;
    p.vx = f.vx;
    p.vz = f.vz;
    p.state = f.state;
    p.stateTime = f.stateTime;
    p.duration = f.duration;
    p.crouch = f.crouch;
    p.blocking = f.blocking;
    p.attackHit = f.attackHit;
    p.attackFrame = f.attackFrame;
    // Marked absent first; the previous attack data stays in the slot, so a ring entry reuses its
    // text storage.
    p.attack.present = false;
    if (!f.attack) return;
    const Move& a = *f.attack;
    PerceivedAttack& out = p.attack.value;
    out.id = f.atkId;
    // The key is copied as stored on the fighter; only `snapshotOf` fills an empty one from
    // `keyOf`.
    out.key = f.atkKey;
    out.moveKey = a.key;
    out.type = a.type;
    out.anim = a.anim;
    out.limb = a.limb;
    out.level = a.level;
    out.start = a.start;
    out.active = a.active;
    out.recovery = a.recovery;
    out.homing = a.homing;
    // Missing reach counts as 1, as in `effectiveReach`.
    out.reach = a.reach > 0 ? a.reach : 1;
    out.advance = a.advance;
    p.attack.present = true;
}

}  // namespace

Perceived snapshotOf(const Fighter& f) {
    Perceived p;
    writeSnapshot(f, p);
    // Snapshots taken directly (not from the ring) get a key derived from the move when the
    // fighter has none.
    if (p.attack.present && p.attack.value.key.empty()) p.attack.value.key = keyOf(*f.attack);
    return p;
}

namespace {

// The ring's write position; an adopted state with a position out of range starts over at 0.
std::size_t ringNext(const PerceptionLog& log, std::size_t n) {
    const double next = log.next;
    // A NaN, negative or too large position restarts at 0.
    if (!(next >= 0 && next < static_cast<double>(n))) return 0;
    return static_cast<std::size_t>(next);
}

void append(PerceptionLog& log, const Fighter& f) {
    auto& list = log.entries;
    // While growing, entries are appended in order and `next` stays 0; once full, the oldest slot
    // is overwritten: capacity 4 and next 1 writes slot 1 and moves next to 2.
    if (list.size() < list.capacity) {
        list.resize(list.size() + 1);
        writeSnapshot(f, list.back());
        log.next = 0;
        return;
    }
    const std::size_t at = ringNext(log, list.capacity);
    writeSnapshot(f, list[at]);
    log.next = static_cast<double>((at + 1) % list.capacity);
}

// A CPU high on its last active frame that has not hit, while the player crouches within its
// reach + 0.3: the player ducked it.
void duckedCheck(FightGame& game) {
    // Index 1 is treated as the CPU and index 0 as the player.
    const Fighter& cpu = game.fighters[1];
    const Fighter& player = game.fighters[0];
    if (!cpu.attack || cpu.attackHit) return;
    const Move& a = *cpu.attack;
    if (a.level != "high" || cpu.attackFrame != a.start + a.active - 1 || !player.crouch) return;
    const double reach = a.reach > 0 ? a.reach : 1;
    // Counts as a duck only within the move's reach plus 0.3 on the ground plane.
    if (planarDistance(cpu.x, cpu.z, player.x, player.z) < reach + 0.3)
        game.cpu.minds[1].L.ducked += 1;
}

}  // namespace

void recordPerception(FightGame& game) {
    // Sandbox runs keep no perception and learn nothing.
    if (game.sandbox) return;
    for (int i = 0; i < 2; ++i) append(game.cpu.seen[i], game.fighters[i]);
    if (game.cpuControls(1)) duckedCheck(game);
}

Perceived perceived(const FightGame& game, int index, double delay) {
    const PerceptionLog& log = game.cpu.seen[index == 1 ? 1 : 0];
    const auto& list = log.entries;
    const std::size_t n = list.size();
    // Before anything is logged, the live fighter is seen with no delay.
    if (n == 0) return snapshotOf(game.fighters[index == 1 ? 1 : 0]);
    // Negative delays count as 0 and fractions are truncated; a delay beyond the kept history
    // returns the oldest entry.
    const auto back = static_cast<std::size_t>(std::max(0.0, delay));
    const std::size_t steps = std::min(back, n - 1);  // the oldest kept when there are fewer
    // While the log is still growing the newest entry is last.
    if (n < list.capacity) return list[n - 1 - steps];
    // Full ring: the newest slot is the one before `next`. With n 4, next 1 and 2 steps back:
    // newest 0, result slot (0 + 4 - 2) % 4 = 2.
    const std::size_t newest = (ringNext(log, n) + n - 1) % n;
    return list[(newest + n - steps) % n];
}

InputRecord decide(FightGame& game, Fighter& self, Fighter& rival, CpuMind& mind, int level) {
    level = std::clamp(level, 0, 2);
    // Out-of-range levels are clamped, so any int is accepted.
    const Level& P = AIP[static_cast<std::size_t>(level)];
    Context c{game, self, rival, mind, P, level, kitOf(self.character), kitOf(rival.character),
              game.frame, perceived(game, static_cast<int>(rival.index), P.delay), 0, 0};
    c.d = planarDistance(self.x, self.z, rival.x, rival.z);
    c.pd = planarDistance(self.x, self.z, c.seen.x, c.seen.z);
    InputRecord opener;
    if (signatureOpener(c, opener)) return opener;
    return marked(decision(c));
}

void resetMindKeepingLearned(CpuMind& mind) {
    // The learned counts survive; plans, once-per-attack markers and timers start over.
    CpuLearned learned = mind.L;
    mind = CpuMind{};
    mind.L = std::move(learned);
}

void resetRound(FightGame& game) {
    for (CpuMind& m : game.cpu.minds) resetMindKeepingLearned(m);
    for (PerceptionLog& log : game.cpu.seen) {
        // Logs are emptied so perception after a reset starts from the live fighters.
        log.entries.clear();
        log.next = 0;
    }
}

void resetMatch(FightGame& game) {
    for (CpuMind& m : game.cpu.minds) m = CpuMind{};
    for (PerceptionLog& log : game.cpu.seen) {
        log.entries.clear();
        log.next = 0;
    }
    if (game.sandbox) return;
    // Builds or looks up both kits now, so decisions find them cached once their tables are ready.
    for (const Fighter& f : game.fighters) kitOf(f.character);
}

}  // namespace zorv::cpu
