#pragma once
// The frame table: each move's startup and its frame advantage on block and on hit, measured
// by running the real fight simulation in private sandbox games against a dummy, never typed
// in. The CPU opponent and the move list read it.
//
//   const FrameTable& t = frameTable(character);      // built on first use, then cached
//   const FrameEntry* e = t.find("df1");              // null for a key the table lacks
//   if (e && e->block && *e->block <= -10) ...        // unknown values are absent
//   const FrameEntry* p = bestPunisher(character, -12);
//
// Everything here is deterministic and independent of any displayed game: a sandbox is a
// separate FightGame with no event sink, marked `sandbox`, with its own random source.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/frame_watch.h"
#include "sim/move.h"
#include "sim/record.h"

namespace zorv {

// The measured keys of a table, in table order (d1-d4: lp, rp, lk, rk made crouching).
inline constexpr std::array<const char*, 16> FRAME_KEYS = {
    "lp", "rp", "lk", "rk", "df1", "df2", "f2", "f3", "f4", "bothK",
    "d1", "d2", "d3", "d4", "rise", "special"};

// Input notation of a table key or move key ("1", "d/f+1", "d+1", "SUPER", ...); "" if none.
const char* notationOf(std::string_view key);
// The move key a table key is made with (lp for d1, ...), and whether it is made crouching.
std::string_view standingKeyOf(std::string_view tableKey);
bool crouchingKey(std::string_view tableKey);

// One move of one character.
struct FrameEntry {
    std::string key;      // table key
    std::string input;    // notation
    std::string label;    // the label after its first "·", trimmed
    std::string level;
    double startup = 0;
    double damage = 0;    // rounded
    double reach = 0;
    double advance = 0;
    bool homing = false;
    std::string track;    // HOMING, LINEAR, TRACKS LEFT/RIGHT; empty for signature moves
    bool bounce = false;  // the character's ground-bounce move
    bool down = false;
    double launch = 0;
    double rank = 0;
    std::string type;
    bool sig = false;     // a signature special or super (never measured)
    Nullable<double> block;  // advantage on block; absent when unknown
    std::string blockTag;    // "", STRING or "—"
    Nullable<double> hit;    // advantage on hit; absent when unknown or tagged
    std::string hitTag;      // "", KND, LAUNCH, STRING or "—"

    template <class V> void visit(V& v) {
        v("key", key); v("input", input); v("label", label); v("level", level);
        v("startup", startup); v("damage", damage); v("reach", reach); v("advance", advance);
        v("homing", homing); v("track", track); v("bounce", bounce); v("down", down);
        v("launch", launch); v("rank", rank); v("type", type); v("sig", sig);
        v("block", block); v("blockTag", blockTag); v("hit", hit); v("hitTag", hitTag);
    }
};

struct FrameTable {
    std::vector<FrameEntry> entries;  // in FRAME_KEYS order, keys without a move left out
    const FrameEntry* find(std::string_view key) const;
    bool empty() const { return entries.empty(); }
};

// One sandbox run: whether the move started, the move as it ran, and the finished
// measurement if the run produced one within its step limit.
struct SandboxRun {
    bool started = false;
    double dummy = 0;  // the dummy's roster index
    Move move;
    std::optional<FrameMeasurement> measurement;
};

inline constexpr std::array<double, 7> MEASURE_DISTANCES = {0.8, 0.95, 1.15, 1.35, 0.68, 1.6, 1.9};
inline constexpr int kSandboxSteps = 420;

// A training match in a private game: `character` (palette 0) against Socrates (palette 1;
// Aristotle when the attacker is Socrates), the dummy guarding everything when `block`,
// placed `distance` apart, then the move `key` (a table key) started and the game run until
// the watcher finishes a measurement.
SandboxRun simOnce(double character, std::string_view key, bool block, double distance);
// The first acceptable run over MEASURE_DISTANCES: the attacker is fighter 0 and the result
// is not the opposite outcome (a HIT on block, a BLOCK on hit). `started` is false when the
// move cannot start; `measurement` is empty when no distance gave an acceptable run.
SandboxRun measure(double character, std::string_view key, bool block);

// The entries of one character, built on first use and kept for the process's life. While
// the same character's table is being built, a request returns an empty table. An error while
// building is logged and leaves what was built.
const FrameTable& frameTable(double character);
// Whether the table of `character` is already built.
bool frameTableReady(double character);
// Builds a table without the cache (benchmarks, determinism checks).
FrameTable buildFrameTable(double character);

// The strongest non-signature move among lp, rp, df1, df2, f2, lk, f3, rk, f4, d1, d2 that
// starts in at most -advantage frames (damage, a launcher counting 60 more; the first in that
// order wins ties); null when none is fast enough.
const FrameEntry* bestPunisher(double character, double advantage);
const FrameEntry* bestPunisher(const FrameTable& table, double advantage);

// The move records of a character as the move list shows them: every move key standing, and
// lk, rk, bothK and throw made crouching (keyed "d:" + key).
struct NamedMove {
    std::string id;
    Move move;
};
std::vector<NamedMove> moveRecords(double character);

// ---------------------------------------------------------------------------------------------
// Presentation of values, shared by the training card and the move list.

// "+N", "−N" (U+2212), "±0", or "—" when unknown.
std::string advantageText(const Nullable<double>& advantage);
// A table cell: the hit cell prints KND or LAUNCH when tagged so, the block cell STRING;
// otherwise the signed advantage.
std::string cellText(const Nullable<double>& advantage, std::string_view tag, bool hitCell);
// knd (KND, LAUNCH), plus (> 0), even (0), unsafe (<= -10), minus; "" when there is no value.
std::string colourClass(const Nullable<double>& advantage, std::string_view tag);

}  // namespace zorv
