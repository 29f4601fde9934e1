#pragma once
// The move data behind makeMove: rows of literals, copied field by field into a Move so that
// building a record reuses the record's own storage. Read by moves.cpp only.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>

#include "sim/move.h"
#include "sim/roster.h"

namespace zorv::move_data {

struct Frames {
    double start, active, recovery;
};

struct Band {
    double low, high;  // vertical band of the strike above the attacker's feet
};

struct StunBlock {
    double stun, block;
};

// Step offsets (multi-hit re-arms, a parry window) as a short literal list.
struct Offsets {
    std::array<double, 8> values{};
    std::size_t count = 0;
    constexpr Offsets() = default;
    constexpr Offsets(std::initializer_list<double> list) {
        for (double v : list) values[count++] = v;
    }
};

// The fields most moves leave absent.
struct MoveExtras {
    double launch = 0;
    double advance = 0;
    double push = 0;
    bool down = false;
    bool armor = false;
    bool homing = false;
    Offsets multi{};
    const char* throwStyle = "";
    bool poison = false;
    Offsets parry{};
    bool glyph = false;
    std::optional<MoveZone> zone{};
    double projectileScale = 0;
    double projectileSpeed = 0;
};

// One standing move of one character, in the column order of the character sheets:
// key, label, type, anim, limb, level, rank, start/active/recovery, damage, stun/block, reach,
// low-high, then the rest.
struct MoveRow {
    const char* key;
    const char* label;
    const char* type;
    const char* anim;
    const char* limb;
    const char* level;
    double rank;
    Frames frames;
    double damage;
    StunBlock stunBlock;
    double reach;
    Band band;
    MoveExtras other;
};

inline constexpr std::size_t kMoveCount = 15;    // MOVE_KEYS
inline constexpr std::size_t kNormalCount = 10;  // NORMAL_KEYS, the first ten move keys

// Standing records per character, in MOVE_KEYS order.
extern const std::array<std::array<MoveRow, kMoveCount>, kRosterSize> FIGHTER_MOVES;

// Air attacks: the generic label of each normal and each character's frames.
extern const std::array<const char*, kNormalCount> AIR_LABELS;
extern const std::array<std::array<Frames, kNormalCount>, kRosterSize> AIR_FRAMES;

// Ground moves out of a crouch (`lk`, `rk`, `bothK`), before the character's startup offset
// and damage multiplier. The striking leg is chosen by facing: the lead leg for the crab heel,
// the rear leg for the sweep, both for the windmill.
enum class GroundLeg { Lead, Rear, Both };
struct GroundMoveRow {
    const char* key;
    const char* label;
    const char* anim;
    GroundLeg leg;
    double rank;
    Frames frames;
    double damage;
    StunBlock stunBlock;
    double reach;
    Band band;
    const char* level;
    double advance;
    bool down;
    Offsets multi;
};
extern const std::array<GroundMoveRow, 3> GROUND_MOVES;

}  // namespace zorv::move_data
