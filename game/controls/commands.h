#pragma once
// Command interpretation: what the fight core does with one fighter's input record at the start
// of a step. It keeps a history of directions, reads motion commands (quarter circles, the
// double quarter circle, double taps for dashes and sidesteps) and chords that arrive a step or
// two late, and keeps a small queue of commands with priorities and expiry, from which the step
// starts the buffered move. Part of the deterministic simulation: plain data in, plain data out.
#include <initializer_list>
#include <string_view>

#include "sim/input.h"

namespace zorv {

class FightGame;
struct Fighter;

// Frames a waiting command may wait before it is dropped; longer on a touch-first device,
// where a press takes longer to land.
inline constexpr double kCommandLife = 18;
inline constexpr double kTouchCommandLife = 22;

// Interprets `input` for f (called once per fighter per step in the fight phase, fighter 0
// first): stores f.input, may start a dash or a sidestep, records a jump request and guard
// presses, breaks a throw, and queues commands and fills f.buffer.
void queueInput(FightGame& game, Fighter& f, const InputRecord& input);

// Whether f's direction history holds `pattern` (keypad directions, oldest first) among its
// non-neutral entries at most `window` frames old; other directions may lie between.
bool sequence(const FightGame& game, const Fighter& f, std::initializer_list<double> pattern,
              double window);

// The move key an action asks for, given the step's directions (x, y signs of the record) and
// what the fighter's history and stance say.
std::string_view commandKey(const FightGame& game, const Fighter& f, Action action, double x, double y);

// 2 for the commands that push ahead of normals (super, throws, special, rise), else 1.
double commandPriority(std::string_view key);

// The training display's notation of a command key ("d/f+1", "SUPER", ...).
std::string_view commandNotation(std::string_view key);

// The chord two single actions form, in either order; false when they form none.
bool pairChord(Action a, Action b, Action& chord);

}  // namespace zorv
