#pragma once
// The twelve fighters and the tuning constants of the fight. Read-only tables.
#include <array>

namespace zorv {

struct RosterEntry {
    const char* id;          // asset key of the mesh ("plato" is Thales, for historical reasons)
    const char* name;
    const char* shortName;   // `short`
    const char* epithet;
    const char* origin;
    const char* special;     // names of the signature moves
    const char* rise;
    const char* super;
    double speed;            // walk speed, m/s
    double damage;           // damage multiplier (already folded into the move tables)
    double startup;          // startup offset (already folded into the move tables)
    double palette;          // default tunic palette
    const char* element;     // tags hits and projectiles for effects and sound
    const char* glow;        // highlight colour, #rrggbb
    std::array<double, 3> skin;
    const char* style;       // the character select screen's style line
};

inline constexpr std::size_t kRosterSize = 12;
extern const std::array<RosterEntry, kRosterSize> ROSTER;

// Roster indices the core itself refers to.
inline constexpr int kThales = 0;
inline constexpr int kParmenides = 1;
inline constexpr int kPythagoras = 2;
inline constexpr int kHeraclitus = 3;

// Number of tunic palettes (a fighter's `palette` indexes them).
inline constexpr std::size_t kPaletteCount = 11;

// A tunic palette; when both players pick the same character and palette, player 2 takes the
// next one.
struct Palette {
    const char* name;
    const char* color;  // tunic colour, #rrggbb
    const char* glow;   // #rrggbb
};
extern const std::array<Palette, kPaletteCount> PALETTES;

// A character's guard stance. The analytic hit geometry reads depth, width, lower, turn and
// the hand guard positions; the pose rig reads every field.
struct Stance {
    const char* name;  // shown in the move list title
    double depth;
    double width;
    double lower;
    double turn;
    double bounce;
    double tempo;
    // Guard wrist positions in the fighter's frame (x toward his left, y up, z forward),
    // metres, for the leading and the rear hand.
    std::array<double, 3> lead;
    std::array<double, 3> rear;
    double sway;
};
extern const std::array<Stance, kRosterSize> STANCES;

struct FightTuning {
    double juggleLimit;
    double rageThreshold;
    double rageDamage;
    double koSlowMotion;
    double getupFrames;
    double getupVulnerable;
};

inline constexpr FightTuning THREE_D_FIGHTING{4, 250, 1.10, 0.36, 32, 9};

}  // namespace zorv
