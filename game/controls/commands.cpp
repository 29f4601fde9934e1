/*
 * Turns one fighter's input record into fight-core state each step. In the fight phase, and only
 * for records with actions, queueInput first joins a late partner button into a chord and lends a
 * just-released forward direction. interpret then drops repeated actions, updates direction
 * history, jump, guard, dash and sidestep state, checks for a throw break, queues one command per
 * action and moves the queue's front into f.buffer. All of this state lives on the Fighter, so the
 * order matters: history is updated before commandKey reads motions from it.
 */
#include "controls/commands.h"

#include <cmath>
#include <string>

#include "sim/fight_game.h"

namespace zorv {

namespace {

// A partner button this many frames after the first press still forms the chord, and
// replaces the first press's move while that is at most kChordCancelFrames old.
constexpr double kLateChordFrames = 3;
constexpr double kChordCancelFrames = 4;
// A button pressed this many frames after forward (or down-forward) was released still reads
// the direction.
constexpr double kLenientFrames = 3;
// A second horizontal tap on the same side at most this many frames after the first starts a dash.
constexpr double kDashTapFrames = 13;
constexpr double kJumpRequestFrames = 12;
constexpr double kGuardGraceFrames = 4;
// Equal commands queued less than two frames apart, that is on the same or the next frame, start
// one move.
constexpr double kDuplicateFrames = 2;
// How old a motion's inputs may be: a quarter circle or rise within 23 frames, the double quarter
// circle within 49.
constexpr double kMotionWindow = 23;
constexpr double kDoubleMotionWindow = 49;

// Keypad directions relative to facing.
constexpr double kNeutral = 5, kForward = 6, kDownForward = 3;

bool onFloor(const Fighter& f) { return !(f.y > 0); }

double signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

Action actionOf(double code) { return static_cast<Action>(static_cast<int>(code)); }

const char* nameOf(Action a) { return ACTION_NAMES[static_cast<std::size_t>(a)]; }

// The presses that a later partner may still turn into a chord.
bool isChordPart(Action a) {
    return a == Action::lp || a == Action::rp || a == Action::lk || a == Action::rk ||
           a == Action::bothP || a == Action::bothK;
}

bool breaksThrow(Action a) {
    return a == Action::throw_ || a == Action::throwR || a == Action::bothP || a == Action::lp ||
           a == Action::rp;
}

// A single press that completes a press of the last few frames becomes their chord. If the
// first press's move has only just begun, the chord replaces it.
void lateChord(FightGame& game, Fighter& f, InputRecord& rec) {
    // Example: lp stored at frame 100 and rp alone at frame 103 (103 - 100 = 3) become bothP; at
    // frame 104 they stay separate.
    if (rec.actions.size() == 1 && isActionCode(rec.actions[0]) && f.lastPress &&
        game.frame - f.lastPress->frame <= kLateChordFrames) {
        const int first = actionCode(f.lastPress->btn);
        Action chord;
        if (first >= 0 && pairChord(static_cast<Action>(first), actionOf(rec.actions[0]), chord)) {
            rec.actions.clear();
            rec.add(chord);
            // A first move of another key that is at most four frames in is cancelled back to idle
            // with its buffer cleared, once per attack (chordUpgraded). This keeps it from
            // standing ahead of the chord queued in interpret. A first move already equal to the
            // chord keeps running.
            if (f.attack && f.attack->key != nameOf(chord) && f.attackFrame <= kChordCancelFrames &&
                !f.chordUpgraded) {
                f.attack.present = false;
                f.buffer.present = false;
                f.state = "idle";
                f.stateTime = 0;
                f.chordUpgraded = true;
            } else if (!f.attack) {
                f.buffer.present = false;
            }
        }
    }
    // bothP and bothK are remembered too, so both punches followed within three frames by both
    // kicks become super.
    if (rec.actions.size() == 1 && isActionCode(rec.actions[0]) && isChordPart(actionOf(rec.actions[0]))) {
        f.lastPress.present = true;
        f.lastPress->btn = nameOf(actionOf(rec.actions[0]));
        f.lastPress->frame = game.frame;
    }
}

// A button pressed just after forward was let go still counts as forward: players release the
// stick a moment before they press. The CPU opponent's records mean exactly what they say.
// True when the record's direction was lent.
bool lendDirection(const FightGame& game, const Fighter& f, InputRecord& rec) {
    // Needs a record with actions but no direction, not from the CPU. The history must end in
    // neutral at most three frames ago, after forward or down-forward. Example: (6, frame 100),
    // (5, frame 102), now frame 105, lends forward with y 0. This history holds earlier steps
    // only, because processDirections has not run yet.
    if (rec.x != 0 || rec.y != 0 || rec.ai) return false;
    const std::size_t n = f.history.size();
    if (n < 2) return false;
    const DirectionEntry& last = f.history[n - 1];
    const DirectionEntry& before = f.history[n - 2];
    if (last.dir != kNeutral || game.frame - last.frame > kLenientFrames) return false;
    if (before.dir != kForward && before.dir != kDownForward) return false;
    rec.x = f.facing;
    rec.y = before.dir == kDownForward ? -1 : 0;
    return true;
}

void removeDuplicateActions(InputRecord& rec) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rec.actions.size(); ++i) {
        bool seen = false;
        for (std::size_t k = 0; k < kept; ++k) seen = seen || rec.actions[k] == rec.actions[i];
        if (!seen) rec.actions[kept++] = rec.actions[i];
    }
    rec.actions.resize(kept);
}

// Removes the tap that triggered a dash, so a third tap soon after records a fresh tap instead of
// starting another dash.
void forgetTap(Fighter& f, const std::string& side) {
    auto& entries = f.lastTap.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == side) {
            entries.eraseAt(i);
            return;
        }
    }
}

// The fight core's direction processing: history, jump requests, guard presses, dashes and
// sidesteps.
void processDirections(FightGame& game, Fighter& f, const InputRecord& rec) {
    // f.input keeps only the directions; actions reach the fight core through the command queue.
    f.input = rec;
    f.input.actions.clear();
    const double x = signOf(rec.x);
    const double y = signOf(rec.y);
    const double rx = x * f.facing;
    // Keypad numbering relative to facing: down gives 1 to 3, and every other y, up included,
    // gives 4 to 6. Jumping is read from rec.jump instead.
    const double dir = y < 0 ? rx + 2 : rx + 5;

    if (rec.jump && !f.wasUp) f.jumpUntil = game.frame + kJumpRequestFrames;
    f.wasUp = rec.jump;

    const bool guarding = rec.guard || (rx < 0 && std::fabs(rec.z) < 0.1);
    if (guarding && !f.wasGuard) f.guardStart = game.frame;
    f.wasGuard = guarding;

    if (dir != f.lastDir) {
        f.history.push_back(DirectionEntry{dir, game.frame});
        // A dash tap is a change from neutral to pure left or right while in control on the floor.
        // Taps are keyed by screen side ("1" or "-1"), not by facing. Example: right at frame 100,
        // neutral, right at frame 110 (10 ≤ 13) dashes.
        if (x != 0 && y == 0 && f.lastDir == kNeutral && FightGame::canControl(f) && onFloor(f)) {
            const std::string side = x > 0 ? "1" : "-1";
            const double* tapped = f.lastTap.find(side);
            if (tapped && game.frame - *tapped <= kDashTapFrames) {
                game.startDash(f, x);
                forgetTap(f, side);
            } else {
                f.lastTap.set(side, game.frame);
            }
        }
        f.lastDir = dir;
    }

    // A sidestep starts on the edge of |z| rising over 0.1. wasStep follows the stick even while
    // the fighter is out of control, so a z held through that time does not step later.
    const bool stepping = std::fabs(rec.z) > 0.1;
    if (stepping && !f.wasStep && FightGame::canControl(f)) game.startSidestep(f);
    f.wasStep = stepping;
}

// The most recently queued command that is still waiting (queue or buffer) blocks an equal
// command in the next frame, so one press read twice starts one move.
bool isRepeat(const FightGame& game, const Fighter& f, std::string_view key) {
    // With nothing waiting, newest stays -INFINITY and the frame test fails; the !(... < ...) form
    // also rejects a NaN time.
    double newest = -INFINITY;
    if (f.buffer) newest = f.buffer->queuedAt;
    for (const Command& c : f.commandQueue) newest = std::fmax(newest, c.queuedAt);
    if (!(game.frame - newest < kDuplicateFrames)) return false;
    if (f.buffer && f.buffer->queuedAt == newest && f.buffer->key == key) return true;
    for (const Command& c : f.commandQueue)
        if (c.queuedAt == newest && c.key == key) return true;
    return false;
}

// A full queue loses its last entry; the new one is appended and swapped to the front, keeping the
// others' order.
void insertFront(FixedList<Command, 6>& queue, const Command& c) {
    if (queue.size() == queue.capacity) queue.resize(queue.capacity - 1);  // cut from the back
    queue.push_back(c);
    for (std::size_t i = queue.size() - 1; i > 0; --i) std::swap(queue[i], queue[i - 1]);
}

void queueCommand(FightGame& game, Fighter& f, std::string_view key) {
    if (isRepeat(game, f, key)) return;
    Command cmd;
    cmd.key = key;
    cmd.queuedAt = game.frame;
    cmd.expires = game.frame + (game.touchBuffer ? kTouchCommandLife : kCommandLife);
    cmd.priority = commandPriority(key);
    auto& queue = f.commandQueue;
    // A priority-2 command takes the buffer from a waiting priority-1 move, which goes back to the
    // queue's front. Otherwise priority 2 goes to the front ahead of normals, and priority 1 is
    // appended only while there is room. The button history records the command even when a full
    // queue drops it.
    if (cmd.priority == 2 && f.buffer && f.buffer->priority == 1) {
        insertFront(queue, *f.buffer);
        *f.buffer = cmd;
    } else if (cmd.priority == 2) {
        insertFront(queue, cmd);
    } else if (queue.size() < queue.capacity) {
        queue.push_back(cmd);  // a full queue keeps what it has
    }
    ButtonEntry entry;
    entry.code = commandNotation(key);
    entry.frame = game.frame;
    f.buttonHistory.push_back(entry);
}

// Commands stay live through their expires frame. Only the front is checked, so an expired command
// further back is dropped once it reaches the front. The buffer is refilled only when it is empty.
void fillBuffer(const FightGame& game, Fighter& f) {
    auto& queue = f.commandQueue;
    while (!queue.empty() && queue.front().expires < game.frame) queue.eraseAt(0);
    if (!f.buffer && !queue.empty()) {
        f.buffer.present = true;
        *f.buffer = queue.front();
        queue.eraseAt(0);
    }
}

// Everything after the lent direction; `rec` is the record as interpretation sees it.
void interpret(FightGame& game, Fighter& f, InputRecord& rec) {
    removeDuplicateActions(rec);
    processDirections(game, f, rec);
    if (rec.guard) f.guardHeldUntil = game.frame + kGuardGraceFrames;

    // A break press in the throw window ends interpretation: none of the record's actions is
    // queued and the buffer is not filled this step.
    if (f.throwWindow && game.frame <= f.throwWindow->until) {
        for (double code : rec.actions) {
            if (isActionCode(code) && breaksThrow(actionOf(code))) {
                game.breakThrow(f);
                return;
            }
        }
    }

    const double x = signOf(rec.x);
    const double y = signOf(rec.y);
    for (double code : rec.actions) {
        if (!isActionCode(code)) continue;
        queueCommand(game, f, commandKey(game, f, actionOf(code), x, y));
    }
    fillBuffer(game, f);
}

}  // namespace

bool pairChord(Action a, Action b, Action& chord) {
    struct Pair {
        Action first, second, chord;
    };
    static constexpr Pair kPairs[] = {
        {Action::lp, Action::rp, Action::bothP},   {Action::lk, Action::rk, Action::bothK},
        {Action::lp, Action::lk, Action::throw_},  {Action::rp, Action::rk, Action::throwR},
        {Action::bothP, Action::bothK, Action::super},
    };
    for (const Pair& p : kPairs) {
        if ((a == p.first && b == p.second) || (a == p.second && b == p.first)) {
            chord = p.chord;
            return true;
        }
    }
    return false;
}

// Matches the pattern from its last element backwards, each element against an entry older than
// the one before. Neutral entries never match, and other entries may lie between. Example: {2, 3,
// 6} with (2, 90), (5, 92), (3, 93), (6, 95) at frame 100 and window 23 holds.
bool sequence(const FightGame& game, const Fighter& f, std::initializer_list<double> pattern,
              double window) {
    std::size_t pos = f.history.size();
    for (auto want = pattern.end(); want != pattern.begin();) {
        --want;
        bool found = false;
        while (pos > 0 && !found) {
            const DirectionEntry& e = f.history[--pos];
            found = e.dir != kNeutral && game.frame - e.frame <= window && e.dir == *want;
        }
        if (!found) return false;
    }
    return true;
}

std::string_view commandKey(const FightGame& game, const Fighter& f, Action action, double x, double y) {
    const double rx = x * f.facing;
    const bool crouching = y < 0 || f.crouch;
    switch (action) {
        case Action::bothP:
            return crouching ? "df2" : "special";
        case Action::lp:
        case Action::rp:
            // The double motion is tried first because it contains the single one. Rise comes
            // before special, so a history 6, 2, 3, 6 reads rise, since sequence skips the final
            // 6.
            if (sequence(game, f, {2, 3, 6, 2, 3, 6}, kDoubleMotionWindow)) return "super";
            if (sequence(game, f, {6, 2, 3}, kMotionWindow)) return "rise";
            if (sequence(game, f, {2, 3, 6}, kMotionWindow)) return "special";
            if (crouching) return action == Action::lp ? "df1" : "df2";
            // Forward with lp gives plain lp; only rp and the kicks have forward versions.
            if (action == Action::rp && y == 0 && rx > 0) return "f2";
            return nameOf(action);
        case Action::lk:
        case Action::rk:
            if (y == 0 && rx > 0 && !crouching) return action == Action::lk ? "f3" : "f4";
            return nameOf(action);
        default:
            return nameOf(action);
    }
}

double commandPriority(std::string_view key) {
    return key == "super" || key == "throw" || key == "throwR" || key == "special" || key == "rise"
               ? 2
               : 1;
}

std::string_view commandNotation(std::string_view key) {
    struct Notation {
        std::string_view key, text;
    };
    static constexpr Notation kNotation[] = {
        {"lp", "1"},        {"rp", "2"},          {"lk", "3"},         {"rk", "4"},
        {"bothK", "3+4"},   {"throw", "1+3"},     {"throwR", "2+4"},   {"special", "1+2"},
        {"rise", "d+1+2"},  {"super", "SUPER"},   {"df1", "d/f+1"},    {"df2", "d/f+2"},
        {"f2", "f+2"},      {"f3", "f+3"},        {"f4", "f+4"},
    };
    for (const Notation& n : kNotation)
        if (n.key == key) return n.text;
    return key;
}

void queueInput(FightGame& game, Fighter& f, const InputRecord& input) {
    InputRecord rec = input;
    // Reset once no attack runs, so each new attack may be upgraded by a chord once.
    if (!f.attack) f.chordUpgraded = false;
    bool lent = false;
    // lateChord runs before lendDirection, so a lent direction applies to the chord the record now
    // holds.
    if (game.phase == "fight" && !rec.actions.empty()) {
        lateChord(game, f, rec);
        lent = lendDirection(game, f, rec);
    }
    interpret(game, f, rec);
    // The lent direction served this step's commands only; the fighter does not walk on it.
    if (lent) {
        f.input.x = 0;
        f.input.y = 0;
    }
}

}  // namespace zorv
