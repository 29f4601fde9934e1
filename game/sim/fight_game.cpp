/*
 * Runs a two-fighter match one frame per step. start validates the selection and resets match
 * state, newRound rebuilds both fighters carrying rounds and meter over, and step wraps stepCore
 * with frame-data and CPU-perception bookkeeping. stepCore branches on the phase string: intro,
 * ending and victory go through cinematicStep, while fight runs the view, input queueing and then
 * a grapple step, a hit-stop step or a full update of both fighters, contacts, projectiles and the
 * round-end test. finishRound, the ending and victory phases and completeResult lead either to the
 * next round or to the match phase, and postStep follows every advancing step. Events go
 * synchronously to an optional sink.
 */
#include "sim/fight_game.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ai/cpu.h"
#include "controls/commands.h"
#include "modes/story_dialogue.h"
#include "sim/geometry.h"
#include "sim/roster.h"

namespace zorv {

namespace {

// Times are counted in steps; 5940 steps for 99 s means 60 steps per second.
constexpr double kRoundTimer = 5940;  // 99 s
// In the round-1 intro the second fighter's shot runs 150 steps after the first's.
constexpr double kIntroShot = 150;    // one round-1 intro shot per fighter
constexpr double kEndingLength = 95;
constexpr double kVictoryHold = 210;
constexpr double kShortVictoryHold = 36;
// Distance and consecutive-step count after which contactWatchdog breaks up a pinned close
// exchange.
constexpr double kWatchdogRange = 0.60;
constexpr double kWatchdogLimit = 150;
// Half-axes of the ellipse that bounds a stage without walls.
constexpr double kArenaHalfX = 9.6;  // open-arena ellipse
constexpr double kArenaHalfZ = 7.3;
// Wall planes are moved inward by this so the fighter's body, not its centre, stops at the wall.
constexpr double kWallBodyRadius = 0.36;

// Written as a negation so that a y of zero, below zero or NaN all count as on the floor.
bool onFloor(const Fighter& f) { return !(f.y > 0); }

bool isTimedState(const std::string& s) {
    return s == "stun" || s == "guard" || s == "down" || s == "landing" || s == "getup";
}

// isActionCode is checked first, so only valid codes are cast to the Action enum.
bool isButtonAction(double code) {
    if (!isActionCode(code)) return false;
    switch (static_cast<Action>(static_cast<int>(code))) {
        case Action::lp: case Action::rp: case Action::lk: case Action::rk:
        case Action::bothP: case Action::bothK: case Action::throw_: case Action::throwR:
        case Action::special: case Action::super:
            return true;
        default:
            return false;
    }
}

// Zero, and NaN through both failed comparisons, give 0.
double signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Indices arrive as doubles, so they must be whole, non-negative and below the table size: 2.5,
// -1, NaN and kRosterSize all fail, while -0.0 passes as index 0.
bool isPick(const FighterPick& p) {
    auto isIndex = [](double v, std::size_t count) {
        return v >= 0 && v < static_cast<double>(count) && v == std::floor(v);
    };
    return isIndex(p.character, kRosterSize) && isIndex(p.palette, kPaletteCount);
}

}  // namespace

// Without an explicit seed the generator starts from platformSeed, so only the two-argument form
// gives a repeatable game.
FightGame::FightGame(EventSink sink) : FightGame(std::move(sink), platformSeed()) {}

FightGame::FightGame(EventSink sink, std::uint32_t seed) : onEvent(std::move(sink)), random(GameRandom::mulberry32(seed)) {
    // The dialogue's own random source starts from the same seed, scrambled; drawing from it
    // never advances the game's generator.
    dialogueSeed = static_cast<double>(seed ^ 0x9e3779b9u);
    // Before any match the fighters hold placeholder picks: character 0 with palette 0 and
    // character 1 with palette 1.
    fighters[0] = newFighter(0, 0, 0);
    fighters[1] = newFighter(1, 1, 1);
    resetStats();
}

// The sink is optional; with none set, events are dropped.
void FightGame::emit(const GameEvent& event) {
    if (onEvent) onEvent(event);
}

void FightGame::resetStats() { stats = Stats{}; }

// Jump is a free state too, so airborne fighters keep facing the opponent and choosing their
// movement state.
bool FightGame::canControl(const Fighter& f) {
    return f.state == "idle" || f.state == "walk" || f.state == "crouch" || f.state == "jump";
}

// Only fighter 1 is ever CPU-driven: always in cpu mode, and in training only while trainingCPU is
// set.
bool FightGame::cpuControls(int index) const {
    return index == 1 && (mode == "cpu" || (mode == "training" && trainingCPU));
}

void FightGame::faceOpponent(Fighter& f, double max) {
    const Fighter& o = opponentOf(f);
    // atan2(dx, dz) measures yaw from +z toward +x; turnToward limits each call's turn to `max`.
    // dm::atan2 keeps the angle bit-identical across builds.
    f.yaw = turnToward(f.yaw, dm::atan2(o.x - f.x, o.z - f.z), max);
}

// With walls, each edge is a half-plane nx*x + nz*z <= c moved in by the body radius. For nx = 1,
// nz = 0, c = 5 the limit is x = 4.64, so a fighter at 4.8 has d = 0.16 and is put back at 4.64.
void FightGame::arenaClamp(Fighter& f) {
    if (const WallDef* w = walls()) {
        // Two passes, so that a corner pushes back out of both faces.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < w->count; ++i) {
                const WallEdge& e = w->edges[i];
                const double d = e.nx * f.x + e.nz * f.z - (e.c - kWallBodyRadius);
                if (!(d > 0)) continue;
                f.x -= e.nx * d;
                f.z -= e.nz * d;
                const double vn = f.vx * e.nx + f.vz * e.nz;
                if (!(vn > 0)) continue;
                f.vx -= vn * e.nx;
                f.vz -= vn * e.nz;
                // Across both passes and all edges only the strongest outward speed is kept;
                // preStepBookkeeping clears wallHit each step, so it reflects this step alone.
                if (!f.wallHit || vn > f.wallHit->speed) {
                    f.wallHit.value.speed = vn;
                    f.wallHit.value.e = e;
                    f.wallHit.present = true;
                }
            }
        }
        return;
    }
    // q is the fighter's normalised radius on the ellipse, above 1 outside it; dividing the
    // position by q moves it back along the ray from the centre, e.g. x = 19.2, z = 0 gives q = 2
    // and x = 9.6.
    const double qx = f.x / kArenaHalfX;
    const double qz = f.z / kArenaHalfZ;
    const double q = std::sqrt(qx * qx + qz * qz);
    // A NaN q also leaves the fighter untouched.
    if (!(q > 1)) return;
    f.x /= q;
    f.z /= q;
    // Only the outward part of the velocity is lost; sliding along the edge is kept.
    double nx = f.x / (kArenaHalfX * kArenaHalfX);
    double nz = f.z / (kArenaHalfZ * kArenaHalfZ);
    const double len = std::sqrt(nx * nx + nz * nz);
    nx /= len;
    nz /= len;
    const double vn = f.vx * nx + f.vz * nz;
    if (vn > 0) {
        f.vx -= vn * nx;
        f.vz -= vn * nz;
    }
}

// ---------------------------------------------------------------------------------------------
// Match flow

const char* FightGame::startError(std::string_view matchMode, const MatchSelection& selection) {
    // Returns the message instead of throwing so callers can check a selection first; start throws
    // the same text as invalid_argument.
    if (matchMode != "cpu" && matchMode != "local" && matchMode != "training")
        return "Unknown match mode";
    // Roster and palette indices address tables.
    for (const FighterPick& pick : selection)
        if (!isPick(pick)) return "Unknown character or palette";
    return nullptr;
}

void FightGame::start(std::string_view matchMode, const MatchSelection& selection) {
    if (const char* error = startError(matchMode, selection)) throw std::invalid_argument(error);
    mode = matchMode;
    // The stage is replaced by the id that stageById returns for it.
    stage = stageById(stage).id;
    for (int i = 0; i < 2; ++i)
        fighters[i] = newFighter(i, selection[i].character, selection[i].palette);
    round = 1;
    frame = 0;
    visualFrame = 0;
    viewYaw = 0;
    resetStats();
    paused = false;
    // A new match measures afresh; the attack serial keeps counting.
    for (auto& s : fdStart) s.reset();
    fd.reset();
    fdLast.reset();
    // chooseIntroOrder must follow the loop above, since it reads the new fighters' characters.
    reserveFrameData(*this);
    newRound();
    chooseIntroOrder();
    resetCpuMemory();
}

// Every pick is checked before any state changes, so a bad selection leaves the game as it was.
void FightGame::enterMenu(const MatchSelection& selection) {
    for (const FighterPick& pick : selection)
        if (!isPick(pick)) throw std::invalid_argument("Unknown character or palette");
    phase = "menu";
    phaseFrame = 0;
    paused = false;
    hitstop = 0;
    grapple.reset();
    projectiles.clear();
    for (int i = 0; i < 2; ++i) {
        fighters[i] = newFighter(i, selection[i].character, selection[i].palette);
        fighters[i].x = i == 0 ? -1.78 : 1.78;
    }
}

void FightGame::newRound() {
    cpu::resetRound(*this);
    grapple.reset();
    projectiles.clear();
    const bool training = mode == "training";
    for (int i = 0; i < 2; ++i) {
        const Fighter& old = fighters[i];
        const double rounds = old.rounds;
        // Rounds won always survive the rebuild; meter does too, except in training, where it is
        // refilled to 100.
        const double meter = training ? 100 : old.meter;
        fighters[i] = newFighter(i, old.character, old.palette);
        fighters[i].rounds = rounds;
        fighters[i].meter = meter;
    }
    // The intro only plays outside training with cinematics on; otherwise the round starts
    // straight in fight.
    phase = (training || !cinematics) ? "fight" : "intro";
    phaseFrame = 0;
    timer = kRoundTimer;
    hitstop = 0;
    viewYaw = 0;
    // 300 steps covers the two 150-step round-1 shots; later rounds wait 72 steps.
    introLength = round == 1 ? 300 : 72;
    contactDeadlock = 0;
    if (phase == "intro" && round == 1) {
        fighters[0].x = -1.72;
        fighters[1].x = 1.72;
    }
    emit(GameEvent("round").number("round", round));
    // With an intro, the "fight" event comes later from finishIntro instead.
    if (phase == "fight") emit(GameEvent("fight"));
}

// Refused while paused and in online mode. An intro jumps to fight; ending and victory go straight
// to completeResult, skipping the rest of the hold. The return value says whether anything was
// skipped.
bool FightGame::skipCinematic() {
    if (paused || mode == "online") return false;
    if (phase == "intro") {
        finishIntro();
        return true;
    }
    if (phase == "ending" || phase == "victory") {
        completeResult();
        return true;
    }
    return false;
}

void FightGame::finishIntro() {
    for (int i = 0; i < 2; ++i) {
        Fighter& f = fighters[i];
        // Fighter 0 gets side 1: x = -1.65, yaw pi/2, facing 1; fighter 1 mirrors it at x = 1.65.
        const double side = i == 0 ? 1.0 : -1.0;
        f.x = -1.65 * side;
        f.y = 0;
        f.z = 0;
        f.vx = f.vy = f.vz = 0;
        f.yaw = side * kPi / 2;
        f.facing = side;
        f.state = "idle";
        f.stateTime = 0;
        f.introGesture = 0;
        f.introNeck = 0;
        f.buffer.reset();
        f.jumpUntil = -1;
        f.wasUp = true;  // a jump held through the intro must not fire
    }
    phase = "fight";
    phaseFrame = 0;
    emit(GameEvent("fight"));
    emit(GameEvent("clearInputs"));
}

void FightGame::finishRound() {
    for (Fighter& f : fighters) {
        f.burningEyes = 0;
        f.signatureFx = 0;
        f.signatureMask = 0;
    }
    phase = "ending";
    phaseFrame = 0;
    hitstop = 0;
    grapple.reset();
    const double hp0 = fighters[0].hp;
    const double hp1 = fighters[1].hp;
    // Equal hp is a draw: winner is -1 and nobody gains a round, e.g. 300 against 300 on a
    // timeout.
    winner = hp0 == hp1 ? -1 : (hp0 > hp1 ? 0 : 1);
    if (winner >= 0) fighters[static_cast<int>(winner)].rounds += 1;
    resultYaw = viewYaw;
    for (int i = 0; i < 2; ++i) {
        Fighter& f = fighters[i];
        f.attack.reset();
        f.buffer.reset();
        f.vx = 0;
        f.vz = 0;
        f.stateTime = 0;
        f.state = winner == i ? "victory" : "ko";
        f.crouch = false;
        clearGrappleFields(f);
        f.throwWindow.reset();
    }
    emit(GameEvent("ko").number("winner", winner).flag("timeout", timer <= 0));
    // Effects are cleared for both before the winner's is set, so a draw shows none.
    for (Fighter& f : fighters) f.victoryFx.clear();
    if (winner >= 0) {
        Fighter& w = fighters[static_cast<int>(winner)];
        if (w.character == kThales) w.victoryFx = "water";
        if (w.character == kPythagoras) w.victoryFx = "triangle";
        if (w.character == kHeraclitus) {
            w.victoryFx = "fire";
            w.burningEyes = 9999;
        }
        Fighter& l = opponentOf(w);
        if (l.character == kHeraclitus) l.burningEyes = 0;
    }
}

void FightGame::completeResult() {
    contactDeadlock = 0;
    // Two round wins end the match, best of three; otherwise the next round starts. clearInputs is
    // sent in both cases.
    if (fighters[0].rounds >= 2 || fighters[1].rounds >= 2) {
        phase = "match";
        phaseFrame = 0;
        emit(GameEvent("match").number("winner", winner));
    } else {
        round += 1;
        newRound();
    }
    emit(GameEvent("clearInputs"));
}

// Steps the non-fight phases by phaseFrame. In the round-1 intro each fighter has its own time lt,
// the second one 150 steps behind. Because phaseFrame advances by exactly one per step, the
// equality tests fire once: with introFirst = 0, fighter 0's knuckle event comes at t = 30 and its
// neck event at 96, fighter 1's at 180 and 246, and the intro ends at 300.
void FightGame::cinematicStep() {
    const double t = phaseFrame;
    if (phase == "intro") {
        if (round == 1) {
            for (int i = 0; i < 2; ++i) {
                Fighter& f = fighters[i];
                f.state = "idle";
                f.vx = 0;
                f.vz = 0;
                f.stateTime += 1;
                faceOpponent(f, 0.10);
                const double lt = i == introFirst ? t : t - kIntroShot;
                f.introGesture = clamp(smooth((lt - 12) / 12) * (1 - smooth((lt - 66) / 12)), 0, 1);
                f.introNeck = clamp(smooth((lt - 76) / 12) * (1 - smooth((lt - 132) / 12)), 0, 1);
                if (lt == 30 || lt == 96)
                    emit(GameEvent(lt == 30 ? "introKnuckle" : "introNeck")
                             .number("fighter", i).number("x", f.x).number("z", f.z));
            }
        }
        if (t >= introLength) finishIntro();
    } else if (phase == "ending") {
        if (endingHold && endingHold->holdEnding(*this)) return;
        const double pf = phaseFrame;  // a hold that lets go may move the ending on
        for (Fighter& f : fighters) {
            f.stateTime += 1;
            integrate(f);  // an airborne loser falls
        }
        // The ending lasts 95 steps before the victory phase begins, with "final" set when the
        // match is decided.
        if (pf >= kEndingLength) {
            phase = "victory";
            phaseFrame = 0;
            for (Fighter& f : fighters) f.stateTime = 0;
            const bool final = fighters[0].rounds >= 2 || fighters[1].rounds >= 2;
            emit(GameEvent("victory").number("winner", winner).flag("final", final));
        }
    } else if (phase == "victory") {
        for (Fighter& f : fighters) f.stateTime += 1;
        // The victory pose is held 210 steps with cinematics, 36 without.
        if (t >= (cinematics ? kVictoryHold : kShortVictoryHold)) completeResult();
    }
}

// The camera turns only while the fighters are more than 0.70 apart, at most 0.045 per step toward
// the line between them.
void FightGame::updateView() {
    const Fighter& a = fighters[0];
    const Fighter& b = fighters[1];
    const double dx = b.x - a.x;
    const double dz = b.z - a.z;
    if (std::sqrt(dx * dx + dz * dz) > 0.70) {
        double target = dm::atan2(-dz, dx);
        // The view never swings more than a quarter turn: past it, look from the other side.
        if (std::fabs(wrapAngle(target - viewYaw)) > kPi / 2) target += kPi;
        viewYaw = turnToward(viewYaw, target, 0.045);
    }
    const double rx = dm::cos(viewYaw);
    const double rz = -dm::sin(viewYaw);
    for (Fighter& f : fighters) {
        const Fighter& o = opponentOf(f);
        const double s = (o.x - f.x) * rx + (o.z - f.z) * rz;
        // Facing changes only when the opponent is more than 0.16 to one side along the screen
        // axis, so at s = 0.1 it stays as it was and two nearly stacked fighters do not flicker.
        if (std::fabs(s) > 0.16) f.facing = s >= 0 ? 1 : -1;
    }
}

Snapshot FightGame::snapshot() const {
    Snapshot s;
    s.phase = phase;
    s.phaseFrame = phaseFrame;
    s.mode = mode;
    s.round = round;
    s.frame = frame;
    s.timer = timer;
    s.hitstop = hitstop;
    s.projectiles = static_cast<double>(projectiles.size());
    s.viewYaw = viewYaw;
    s.stats = stats;
    for (int i = 0; i < 2; ++i) {
        const Fighter& f = fighters[i];
        SnapshotFighter& out = s.fighters[i];
        // character was checked by isPick at start and enterMenu, so it indexes ROSTER.
        out.name = ROSTER[static_cast<std::size_t>(f.character)].name;
        out.x = f.x;
        out.y = f.y;
        out.z = f.z;
        out.yaw = f.yaw;
        out.hp = f.hp;
        out.meter = f.meter;
        out.state = f.state;
        out.move = f.attack ? f.attack->key : std::string();
        out.attackFrame = f.attackFrame;
        out.rounds = f.rounds;
        out.combo = f.comboCount;
        out.crouch = f.crouch;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The step

void FightGame::step(const InputRecord& p1, const InputRecord& p2) {
    // Both values are taken before stepCore so the frame-data watcher sees what the step began
    // with; perception is recorded only for steps that began in an unpaused fight.
    const double visualBefore = visualFrame;
    const bool fightBefore = phase == "fight" && !paused;
    stepCore(p1, p2);
    watchFrameData(*this, visualBefore, fightBefore);
    if (fightBefore) cpu::recordPerception(*this);
}

void FightGame::stepCore(const InputRecord& p1, const InputRecord& p2) {
    // Work on copies: callers may reuse their records, and the pre-step filters them.
    std::array<InputRecord, 2> inputs{p1, p2};
    if (phase == "fight" && !paused) {
        preStepBookkeeping(inputs);
        wakeUpChoices(inputs);
    }
    // The menu and match phases and pauses do not advance the frame counter.
    if (paused || phase == "menu" || phase == "match") return;
    frame += 1;
    if (phase != "fight") {
        visualFrame += 1;
        phaseFrame += 1;
        cinematicStep();
        postStep();
        return;
    }
    updateView();
    if (cpuControls(1)) {
        // The CPU replaces whatever record was passed for fighter 2; training without the CPU
        // replaces it with a neutral record carrying the guard setting.
        inputs[1] = ai(fighters[1], fighters[0]);
    } else if (mode == "training") {
        inputs[1] = NEUTRAL();
        inputs[1].guard = trainingGuard;
        inputs[1].blockAll = trainingGuard;
    }
    queueInput(fighters[0], inputs[0]);
    queueInput(fighters[1], inputs[1]);
    // During a grapple or hit-stop only frame advances; visualFrame, phaseFrame and the timer
    // hold. With hitstop = 3, three steps only count it down and the fourth runs the full update.
    if (grapple) {
        stepGrapple();
        postStep();
        return;
    }
    if (hitstop > 0) {
        hitstop -= 1;
        postStep();
        return;
    }
    visualFrame += 1;
    phaseFrame += 1;
    if (mode != "training") timer -= 1;
    // Fighter 0 is always updated first, so fighter 1 already sees its new position; the fixed
    // order is part of the repeatable result.
    updateFighter(fighters[0]);
    updateFighter(fighters[1]);
    separateBodies();
    resolveContacts();
    if (!projectiles.empty()) stepProjectiles();
    endOfRoundTest();
    postStep();
}

void FightGame::preStepBookkeeping(std::array<InputRecord, 2>& inputs) {
    for (int i = 0; i < 2; ++i) {
        Fighter& f = fighters[i];
        InputRecord& in = inputs[i];
        f.rawZ = signOf(in.z);
        if (!cpuControls(i)) {
            for (double code : in.actions) {
                if (isButtonAction(code)) {
                    // frame + 1 is the number this step will carry, since stepCore increments
                    // frame afterwards.
                    f.btnFrame = frame + 1;
                    break;
                }
            }
        }
        // A fresh knockdown ignores the stick and jump for a while.
        if (f.state == "down" && f.stateTime < 30) {
            in.x = 0;
            in.z = 0;
            in.jump = false;
        }
        // Cleared here so that arenaClamp records only this step's wall impact; the pre* values
        // keep the start of the step for comparison later.
        f.wallHit.present = false;
        f.preY = f.y;
        f.preYaw = f.yaw;
        f.preAtk = f.attack;  // copy-assignment reuses the strings' storage
    }
}

void FightGame::updateFighter(Fighter& f) {
    // Counters and meter.
    f.rage = mode != "training" && f.hp > 0 && f.hp <= THREE_D_FIGHTING.rageThreshold;
    f.flash = std::max(0.0, f.flash - 1);
    f.invuln = std::max(0.0, f.invuln - 1);
    f.stepBurst = std::max(0.0, f.stepBurst - 1);
    f.stateTime += 1;
    f.landAge += 1;
    // At 0.003 per step the meter fills from 0 to 100 in 33,334 steps.
    f.meter = clamp(f.meter + 0.003, 0, 100);

    // Free fighters face the opponent and choose their movement state from the input.
    if (canControl(f)) {
        faceOpponent(f, 0.15);
        const bool grounded = onFloor(f);
        const InputRecord& in = f.input;
        f.crouch = in.y < 0 && grounded;
        // Holding guard, or holding away from the opponent with almost no z input, blocks on the
        // ground: facing 1, x = -1, z = 0.05 blocks.
        f.blocking = (in.guard || (in.x * f.facing < 0 && std::fabs(in.z) < 0.1)) && grounded;
        if (!grounded) f.state = "jump";
        else if (f.crouch) f.state = "crouch";
        else if (std::sqrt(in.x * in.x + in.z * in.z) > 0.1) f.state = "walk";
        else f.state = "idle";
    } else {
        f.blocking = f.state == "guard";
    }

    // Buffered command.
    if (f.buffer) {
        // A buffered command stays valid through the step equal to its expiry, and is kept for
        // later steps while beginAttack refuses it.
        if (f.buffer->expires < frame) f.buffer.present = false;
        else if (beginAttack(f, f.buffer->key)) f.buffer.present = false;
    }

    if (canControl(f) && onFloor(f)) groundMovement(f);
    jumpTakeoff(f);
    attackProgress(f);
    endTimedState(f);
    integrate(f);

    RecentEntry seen;
    seen.x = f.x;
    seen.y = f.y;
    seen.z = f.z;
    if (f.attack) {
        seen.attack = f.attack->key;
        seen.level = f.attack->level;
        seen.homing = f.attack->homing;
    }
    seen.crouch = f.crouch;
    f.recent.push_back(seen);

    // A combo ends once the fighter is free and more than 9 steps have passed since it last took
    // damage.
    if (canControl(f) && frame - f.lastDamage > 9) {
        f.comboHits = 0;
        f.comboDamage = 0;
    }
}

void FightGame::endTimedState(Fighter& f) {
    // A timed state ends only on the floor once stateTime reaches duration; down leads to getup
    // rather than idle.
    if (!isTimedState(f.state) || !(f.stateTime >= f.duration) || !onFloor(f)) return;
    if (f.state == "down") {
        beginGetup(f);
        return;
    }
    const double finished = f.duration;
    f.state = "idle";
    f.stateTime = 0;
    // Stuns longer than 40 steps leave 5 steps of invulnerability.
    f.invuln = finished > 40 ? 5 : 0;  // a short grace after long stuns
}

void FightGame::endOfRoundTest() {
    if (mode == "training") {
        for (Fighter& f : fighters) {
            // Training never ends a round: a controllable fighter untouched for more than 170
            // steps is refilled to 1000 hp and full meter.
            if (canControl(f) && frame - f.lastDamage > 170) {
                f.hp = 1000;
                f.meter = 100;
            }
        }
        return;
    }
    // The round end waits while a grapple is running.
    if (!grapple && (timer <= 0 || fighters[0].hp <= 0 || fighters[1].hp <= 0)) finishRound();
}

void FightGame::postStep() {
    // finishRound can switch to ending at any point, so the phase is tested again before each
    // block; the last three calls run in every phase that reaches here.
    if (phase == "fight") stepSignatures();
    if (phase == "fight") {
        // Catches damage dealt by the signature scripts and during hit-stop steps.
        if (!grapple && (fighters[0].hp <= 0 || fighters[1].hp <= 0)) finishRound();
        if (phase == "fight") contactWatchdog();
    }
    if (phase == "fight") {
        stepEvasionCountdown();
        wakeUpGlide();
        pushApart();
    }
    if (phase == "fight") trackingAndWalls();
    if (phase == "fight") windmillHold();
    throwStruggle();
    poisonDrain();
    parryBookkeeping();
}

void FightGame::contactWatchdog() {
    Fighter& a = fighters[0];
    Fighter& b = fighters[1];
    auto pinned = [](const Fighter& f) { return f.state == "stun" || f.state == "guard"; };
    const double dx = b.x - a.x;
    const double dz = b.z - a.z;
    const double d = std::sqrt(dx * dx + dz * dz);
    // contactDeadlock counts consecutive steps in which the fighters are within 0.60 with either
    // one in stun or guard and no grapple running; any other step resets it.
    if (!grapple && d < kWatchdogRange && (pinned(a) || pinned(b))) contactDeadlock += 1;
    else contactDeadlock = 0;
    if (!(contactDeadlock > kWatchdogLimit)) return;

    // A stuck close-range exchange: push the two apart and free them.
    double nx = 1, nz = 0;
    if (d >= 0.001) {
        nx = dx / d;
        nz = dz / d;
    }
    a.x -= nx * 0.36;
    a.z -= nz * 0.36;
    b.x += nx * 0.36;
    b.z += nz * 0.36;
    for (Fighter& f : fighters) {
        arenaClamp(f);
        f.attack.reset();
        f.buffer.reset();
        f.commandQueue.clear();
        f.throwWindow.reset();
        f.vx = f.vy = f.vz = 0;
        f.blocking = false;
        if (pinned(f)) {
            f.state = "idle";
            f.stateTime = 0;
            f.duration = 0;
            f.invuln = std::max(f.invuln, 12.0);
        }
    }
    hitstop = 0;
    contactDeadlock = 0;
}

// ---------------------------------------------------------------------------------------------
// Operations whose rules live with the command and CPU modules.

// The CPU opponent's input record for `self`, at the game's difficulty.
InputRecord FightGame::ai(Fighter& self, Fighter& other) {
    // Fighter 1 uses mind slot 1, any other fighter slot 0.
    return cpu::decide(*this, self, other, cpu.minds[self.index == 1 ? 1 : 0], cpu::levelOf(*this));
}

// Command interpretation: stores the record, then dashes, sidesteps, jump and guard
// requests, the command buffer and throw breaks.
void FightGame::queueInput(Fighter& f, const InputRecord& input) {
    zorv::queueInput(*this, f, input);
}

// Who gets the first intro shot, and the pre-fight dialogue.
void FightGame::chooseIntroOrder() {
    // The script comes from dialogueSeed, not from the game's generator, so choosing it leaves the
    // game's random sequence unchanged; script.first is the fighter whose intro time runs from t.
    const DialogueScript script = chooseDialogue(static_cast<int>(fighters[0].character),
                                                 static_cast<int>(fighters[1].character), dialogueSeed);
    introFirst = script.first;
    introLineP1 = script.lines[0];
    introLineP2 = script.lines[1];
}

// Forgets what the CPU learnt in the previous match and prepares both fighters' kits.
void FightGame::resetCpuMemory() { cpu::resetMatch(*this); }

}  // namespace zorv
