// Per-character move data. Each row is the final standing record of one move; the posture
// variants (crouching, airborne) are derived from these in moves.cpp.
#include <string_view>

#include "sim/move_tables.h"
#include "sim/moves.h"

namespace zorv::move_data {

// Row layout: key, label, type, anim, limb, level, rank, {start, active, recovery}, damage,
// {stun, block}, reach, {low, high}, then the fields most moves leave absent.
constexpr std::array<std::array<MoveRow, kMoveCount>, kRosterSize> FIGHTER_MOVES = {{
    // 0 · THALES OF MILETUS
    {{
        {"lp", "1 · STREAM JAB", "punch", "jab", "L", "high", 1, {6, 3, 10}, 30, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · UNDERTOW CROSS", "punch", "cross", "R", "high", 2, {9, 3, 14}, 52, {24, 14}, 0.93, {1.46, 1.95},
         {}},
        {"lk", "3 · RIVER PUSH", "kick", "frontkick", "L", "mid", 2, {13, 4, 19}, 62, {26, 15}, 1.14, {0.7, 1.48},
         {.push = 2.4}},
        {"rk", "4 · AEGEAN TAEKWONDO HIGH KICK", "kick", "taekwondoHigh", "R", "high", 3, {14, 7, 23}, 86, {31, 20}, 1.4, {1.1, 2.15},
         {.advance = 0.3}},
        {"df1", "d/f+1 · MID BODY STRIKE", "punch", "body", "L", "mid", 2, {11, 3, 16}, 48, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING LAUNCHER", "punch", "uppercut", "R", "mid", 3, {15, 4, 26}, 69, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.6}},
        {"f2", "f+2 · SURGING PALM", "punch", "palm", "R", "mid", 3, {17, 4, 22}, 83, {31, 20}, 1.02, {0.88, 1.81},
         {.advance = 2.6, .push = 2.7}},
        {"f3", "f+3 · RISING CURRENT", "kick", "knee", "L", "mid", 2, {12, 4, 18}, 64, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · TIDAL SIDE KICK", "kick", "sidekick", "R", "mid", 3, {18, 4, 28}, 85, {33, 21}, 1.3, {0.67, 1.73},
         {.advance = 1.25, .push = 3.4}},
        {"bothK", "3+4 · WHIRLPOOL REVOLUTION", "kick", "spin", "R", "high", 3, {23, 5, 27}, 102, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "SPHERE OF THE PRIMORDIAL WATERS", "watersphere", "palm", "B", "mid", 4, {18, 54, 33}, 176, {31, 18}, 2.55, {0.12, 2.15},
         {.advance = 2, .down = true}},
        {"rise", "RISING TIDE", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 99, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · UNDERTOW REAP", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 94, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "undertowReap"}},
        {"throwR", "2+4 · RETURNING CURRENT", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 98, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "returningCurrent"}},
        {"super", "SPHERE OF THE PRIMORDIAL WATERS", "watersphere", "palm", "B", "mid", 5, {18, 54, 37}, 215, {34, 20}, 2.55, {0.12, 2.15},
         {.advance = 4.9, .down = true}},
    }},
    // 1 · PARMENIDES
    {{
        {"lp", "1 · ELEATIC CHECK", "punch", "jab", "L", "high", 1, {7, 3, 10}, 41, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · MONOLITH HOOK", "punch", "hook", "R", "high", 2, {12, 3, 14}, 76, {24, 14}, 0.79, {1.46, 1.95},
         {}},
        {"lk", "3 · FOUNDATION KICK", "kick", "frontkick", "L", "mid", 2, {14, 4, 18}, 78, {26, 15}, 1.14, {0.7, 1.48},
         {}},
        {"rk", "4 · IMMUTABLE HEEL", "kick", "sidekick", "R", "mid", 3, {18, 7, 19}, 107, {31, 20}, 1.38, {1.1, 2.14},
         {.advance = 0.28}},
        {"df1", "d/f+1 · MID BODY STRIKE", "punch", "body", "L", "mid", 2, {12, 3, 16}, 52, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING LAUNCHER", "punch", "uppercut", "R", "mid", 3, {15, 4, 26}, 81, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.6}},
        {"f2", "f+2 · UNYIELDING SHOULDER", "punch", "shoulder", "R", "mid", 3, {24, 6, 28}, 112, {31, 20}, 0.81, {0.88, 1.81},
         {.advance = 2.4, .armor = true}},
        {"f3", "f+3 · PILLAR KNEE", "kick", "knee", "L", "mid", 2, {18, 4, 18}, 87, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · ELEATIC AXE", "kick", "axe", "R", "overhead", 3, {22, 4, 25}, 121, {33, 21}, 1.3, {0.67, 1.73},
         {.down = true}},
        {"bothK", "3+4 · MONOLITH REVOLUTION", "kick", "spin", "R", "high", 3, {30, 5, 27}, 129, {35, 23}, 1.31, {1.18, 2.14},
         {.down = true, .homing = true}},
        {"special", "WHAT IS, IS", "rush", "shoulder", "R", "mid", 4, {19, 9, 34}, 223, {31, 18}, 1.12, {0.42, 1.95},
         {.advance = 3.6, .push = 3.4, .down = true, .armor = true}},
        {"rise", "ELEATIC RISE", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 108, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · WEIGHT OF BEING", "throw", "throw", "L", "throw", 4, {13, 2, 26}, 130, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "eleaticLift"}},
        {"throwR", "2+4 · IMMUTABLE TURN", "throw", "throw", "R", "throw", 4, {13, 2, 26}, 125, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "immutableTurn"}},
        {"super", "WHAT IS, IS", "rush", "shoulder", "R", "mid", 5, {19, 9, 38}, 259, {34, 20}, 1.12, {0.42, 1.95},
         {.advance = 3.6, .push = 3.4, .down = true, .armor = true}},
    }},
    // 2 · PYTHAGORAS
    {{
        {"lp", "1 · FIRST INTERVAL", "punch", "jab", "L", "high", 1, {6, 3, 13}, 25, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · SECOND INTERVAL", "punch", "backfist", "R", "high", 2, {8, 3, 16}, 40, {24, 14}, 0.93, {1.46, 1.95},
         {}},
        {"lk", "3 · TRIAD SNAP", "kick", "snap", "L", "mid", 2, {10, 4, 21}, 47, {26, 15}, 1.14, {0.7, 1.48},
         {}},
        {"rk", "4 · OCTAVE TAEKWONDO HIGH KICK", "kick", "taekwondoHigh", "R", "high", 3, {13, 7, 24}, 55, {31, 20}, 1.31, {1.1, 2.17},
         {.advance = 0.34}},
        {"df1", "d/f+1 · MID BODY STRIKE", "punch", "body", "L", "mid", 2, {10, 3, 16}, 45, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING LAUNCHER", "punch", "uppercut", "R", "mid", 3, {14, 4, 28}, 65, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.6}},
        {"f2", "f+2 · DIAGONAL BACKFIST", "punch", "backfist", "R", "mid", 3, {13, 4, 22}, 59, {31, 20}, 1.02, {0.88, 1.81},
         {.advance = 1.8}},
        {"f3", "f+3 · ASCENDING THIRD", "kick", "knee", "L", "mid", 2, {9, 4, 18}, 60, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · DOUBLE INTERVAL", "kick", "doublekick", "R", "mid", 3, {12, 14, 25}, 36, {33, 21}, 1.3, {0.67, 1.73},
         {.multi = {0, 10}}},
        {"bothK", "3+4 · HARMONIC REVOLUTION", "kick", "spin", "R", "high", 3, {20, 5, 27}, 85, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "TETRACTYS PROJECTION", "projectile", "palm", "B", "mid", 4, {16, 4, 28}, 178, {31, 18}, 1, {0.2, 2.25},
         {.advance = 2, .down = true, .projectileScale = 3.05, .projectileSpeed = 6.4}},
        {"rise", "TETRACTYS ASCENT", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 93, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · GOLDEN TRIANGLE", "throw", "throw", "L", "throw", 4, {9, 2, 26}, 80, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "goldenTriangle"}},
        {"throwR", "2+4 · HARMONIC REVERSAL", "throw", "throw", "R", "throw", 4, {9, 2, 26}, 84, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "harmonicReversal"}},
        {"super", "TETRACTYS PROJECTION", "projectile", "palm", "B", "mid", 5, {18, 4, 32}, 224, {34, 20}, 1, {0.2, 2.25},
         {.advance = 4.9, .down = true, .projectileScale = 3.05, .projectileSpeed = 6.4}},
    }},
    // 3 · HERACLITUS
    {{
        {"lp", "1 · SPARK JAB", "punch", "jab", "L", "high", 1, {6, 3, 10}, 36, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · COAL HOOK", "punch", "hook", "R", "high", 2, {11, 3, 14}, 63, {24, 14}, 0.82, {1.46, 1.95},
         {}},
        {"lk", "3 · CINDER KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 18}, 69, {26, 15}, 0.82, {0.7, 1.48},
         {}},
        {"rk", "4 · WILDFIRE KUNG FU HIGH KICK", "kick", "kungfuHigh", "R", "high", 3, {15, 8, 22}, 97, {31, 20}, 1.46, {1.08, 2.18},
         {.advance = 0.38}},
        {"df1", "d/f+1 · MID BODY STRIKE", "punch", "body", "L", "mid", 2, {11, 3, 16}, 50, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING LAUNCHER", "punch", "uppercut", "R", "mid", 3, {15, 4, 26}, 72, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.6}},
        {"f2", "f+2 · EMBER ELBOW", "punch", "elbow", "R", "mid", 3, {16, 4, 22}, 95, {31, 20}, 0.83, {0.88, 1.81},
         {.advance = 3.1}},
        {"f3", "f+3 · IGNITION KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 18}, 76, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 2.2}},
        {"f4", "f+4 · ASHEN REAP", "kick", "sweep", "R", "low", 3, {22, 4, 25}, 84, {33, 21}, 1.3, {0.06, 0.72},
         {.advance = 1.7, .down = true}},
        {"bothK", "3+4 · BLAZING REVOLUTION", "kick", "spin", "R", "high", 3, {23, 5, 27}, 113, {35, 23}, 1.31, {1.18, 2.14},
         {.advance = 1.6, .homing = true}},
        {"special", "EVER-LIVING FIRE FIST", "firecombo", "cross", "R", "mid", 4, {10, 39, 24}, 50, {31, 18}, 1.55, {0.48, 2},
         {.advance = 2, .multi = {0, 8, 17, 28}}},
        {"rise", "FLAME ASCENT", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 103, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · EMBER CLINCH", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 110, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "emberClinch"}},
        {"throwR", "2+4 · TURN OF THE FLAME", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 106, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "flameTurn"}},
        {"super", "EVER-LIVING FIRE FIST", "firecombo", "cross", "R", "mid", 5, {10, 39, 28}, 58, {34, 20}, 1.55, {0.48, 2},
         {.advance = 4.9, .down = true, .multi = {0, 8, 17, 28}}},
    }},
    // 4 · PLATO
    {{
        {"lp", "1 · ACADEMY JAB", "punch", "jab", "L", "high", 1, {5, 3, 9}, 32, {19, 10}, 0.86, {1.5, 1.96},
         {}},
        {"rp", "2 · DIALECTIC CROSS", "punch", "cross", "R", "high", 2, {8, 4, 12}, 56, {24, 14}, 1.01, {1.34, 1.98},
         {}},
        {"lk", "3 · WRESTLER’S CHECK", "kick", "frontkick", "L", "low", 2, {12, 5, 16}, 53, {26, 15}, 1.14, {0.08, 0.72},
         {.advance = 1.7}},
        {"rk", "4 · IDEAL KARATE HIGH KICK", "kick", "karateHigh", "R", "high", 3, {13, 7, 21}, 84, {31, 20}, 1.42, {1.12, 2.13},
         {.advance = 0.34}},
        {"df1", "d/f+1 · CAVE BODY SHOT", "punch", "body", "L", "mid", 2, {9, 4, 13}, 46, {25, 15}, 0.93, {0.55, 1.5},
         {}},
        {"df2", "d/f+2 · ASCENT UPPERCUT", "punch", "uppercut", "R", "mid", 3, {14, 6, 24}, 82, {43, 21}, 1.02, {0.52, 2.24},
         {.launch = 5.45}},
        {"f2", "f+2 · FORM STRAIGHT", "punch", "cross", "R", "mid", 3, {13, 5, 18}, 82, {31, 20}, 1.11, {0.76, 1.88},
         {.advance = 1.65}},
        {"f3", "f+3 · DIALECTIC KNEE", "kick", "knee", "L", "mid", 2, {11, 5, 17}, 71, {27, 15}, 0.94, {0.64, 1.53},
         {.advance = 1.05}},
        {"f4", "f+4 · DESCENDING FORM", "kick", "axe", "R", "overhead", 3, {23, 6, 24}, 100, {33, 21}, 1.3, {0.67, 1.73},
         {.down = true}},
        {"bothK", "3+4 · REPUBLIC WHEEL", "kick", "spin", "R", "high", 3, {21, 7, 24}, 107, {35, 23}, 1.38, {1.18, 2.14},
         {.homing = true}},
        {"special", "FORM OF THE PERFECT PUNCH", "astral", "cross", "R", "mid", 4, {17, 26, 30}, 219, {31, 18}, 3.15, {0.4, 2.08},
         {.advance = 2, .down = true}},
        {"rise", "ASCENT OF THE SOUL", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 101, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · ACADEMY HIP THROW", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 122, {52, 0}, 0.82, {0.2, 1.95},
         {.down = true, .throwStyle = "academyHip"}},
        {"throwR", "2+4 · DIALECTIC REVERSAL", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 118, {52, 0}, 0.82, {0.2, 1.95},
         {.down = true, .throwStyle = "dialecticReversal"}},
        {"super", "FORM OF THE PERFECT PUNCH", "astral", "cross", "R", "mid", 5, {17, 26, 34}, 254, {34, 20}, 3.15, {0.4, 2.08},
         {.advance = 4.9, .down = true}},
    }},
    // 5 · SOCRATES
    {{
        {"lp", "1 · QUESTIONING JAB", "punch", "jab", "L", "high", 1, {6, 3, 9}, 32, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · REBUTTAL HOOK", "punch", "hook", "R", "high", 2, {10, 3, 13}, 67, {24, 14}, 0.93, {1.46, 1.95},
         {}},
        {"lk", "3 · LOW PROBE", "kick", "frontkick", "L", "low", 2, {11, 4, 17}, 60, {26, 15}, 1.14, {0.06, 0.72},
         {.advance = 1.7}},
        {"rk", "4 · SOCRATIC KARATE HIGH KICK", "kick", "karateHigh", "R", "high", 3, {13, 7, 21}, 97, {31, 20}, 1.4, {1.1, 2.13},
         {.advance = 0.28}},
        {"df1", "d/f+1 · CLOSE EXAMINATION", "punch", "body", "L", "mid", 2, {10, 3, 15}, 49, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING DOUBT", "punch", "uppercut", "R", "mid", 3, {15, 4, 25}, 78, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.8}},
        {"f2", "f+2 · ELENCTIC ELBOW", "punch", "elbow", "R", "mid", 3, {15, 4, 21}, 80, {31, 20}, 1.02, {0.88, 1.81},
         {.advance = 1.25}},
        {"f3", "f+3 · CLINCH KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 17}, 66, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · FINAL QUESTION", "kick", "axe", "R", "overhead", 3, {21, 4, 24}, 107, {33, 21}, 1.3, {0.67, 1.73},
         {}},
        {"bothK", "3+4 · TURN THE QUESTION", "kick", "spin", "R", "high", 3, {25, 5, 26}, 106, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "THE HEMLOCK", "rush", "hemlock", "R", "mid", 4, {32, 8, 24}, 48, {30, 12}, 1.75, {0.85, 1.95},
         {.advance = 0, .poison = true}},
        {"rise", "RISING QUESTION", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 110, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · SOCRATIC CLINCH", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 116, {52, 0}, 0.8, {0.2, 1.95},
         {.down = true, .throwStyle = "socraticClinch"}},
        {"throwR", "2+4 · ARGUMENT REVERSED", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 125, {52, 0}, 0.8, {0.2, 1.95},
         {.down = true, .throwStyle = "argumentReversed"}},
        {"super", "THE ELENCHUS", "rush", "elbow", "R", "mid", 5, {19, 9, 36}, 219, {34, 20}, 1.03, {0.68, 1.9},
         {.advance = 3.8, .down = true}},
    }},
    // 6 · ARISTOTLE
    {{
        {"lp", "1 · FIRST PREMISE", "punch", "jab", "L", "high", 1, {7, 3, 10}, 35, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · CONCLUSION CROSS", "punch", "cross", "R", "high", 2, {11, 3, 14}, 63, {24, 14}, 0.93, {1.46, 1.95},
         {}},
        {"lk", "3 · PERIPATETIC STEP", "kick", "frontkick", "L", "mid", 2, {13, 4, 18}, 67, {26, 15}, 1.14, {0.7, 1.48},
         {}},
        {"rk", "4 · MEASURED HEEL", "kick", "sidekick", "R", "mid", 3, {18, 7, 21}, 89, {31, 20}, 1.38, {1.1, 2.14},
         {.advance = 0.28}},
        {"df1", "d/f+1 · LOGICAL CHECK", "punch", "body", "L", "mid", 2, {11, 3, 16}, 53, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING PREMISE", "punch", "uppercut", "R", "mid", 3, {15, 4, 26}, 70, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.7}},
        {"f2", "f+2 · DEDUCTIVE DRIVE", "punch", "cross", "R", "mid", 3, {16, 4, 22}, 87, {31, 20}, 1.02, {0.88, 1.81},
         {.advance = 1.9}},
        {"f3", "f+3 · PRACTICAL KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 18}, 70, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · LYCEUM KARATE HIGH KICK", "kick", "karateHigh", "R", "high", 3, {17, 7, 22}, 98, {33, 21}, 1.44, {1.08, 2.14},
         {.advance = 0.42}},
        {"bothK", "3+4 · COMPLETE DEMONSTRATION", "kick", "spin", "R", "high", 3, {24, 5, 27}, 111, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "GOLDEN MEAN", "rush", "cross", "R", "mid", 4, {14, 24, 24}, 57, {26, 18}, 1.2, {0.77, 1.82},
         {.advance = 2.3, .multi = {0, 9, 18}}},
        {"rise", "RISING PREMISE", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 101, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · LEVER OF REASON", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 113, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "leverTrip"}},
        {"throwR", "2+4 · REVERSED PREMISE", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 118, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "reversedPremise"}},
        {"super", "FINAL CAUSE", "kick", "sidekick", "R", "mid", 5, {22, 7, 36}, 209, {34, 20}, 1.35, {0.65, 1.91},
         {.advance = 0.9, .down = true}},
    }},
    // 7 · EPICURUS
    {{
        {"lp", "1 · PLEASANT PAT", "punch", "slap", "L", "high", 1, {6, 3, 10}, 23, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · GARDEN SLAP", "punch", "slap", "R", "high", 2, {9, 3, 14}, 48, {24, 14}, 0.88, {1.46, 1.95},
         {}},
        {"lk", "3 · TIPTOE TAP", "kick", "frontkick", "L", "low", 2, {11, 4, 18}, 43, {26, 15}, 1.02, {0.06, 0.62},
         {.advance = 1.7}},
        {"rk", "4 · EYES-SHUT FLAIL KICK", "kick", "roundhouse", "R", "mid", 3, {15, 7, 21}, 70, {31, 20}, 1.18, {0.9, 1.6},
         {.advance = 0.28}},
        {"df1", "d/f+1 · NERVOUS POKE", "punch", "body", "L", "mid", 2, {9, 3, 16}, 38, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · UPWARD SLAP", "punch", "slapUp", "R", "mid", 3, {14, 4, 26}, 62, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.5}},
        {"f2", "f+2 · WINDMILL SLAPS", "punch", "slapFlurry", "B", "high", 3, {12, 17, 20}, 22, {31, 20}, 0.9, {0.88, 1.81},
         {.advance = 1.3, .multi = {0, 6, 12}}},
        {"f3", "f+3 · PANIC KNEE", "kick", "knee", "L", "mid", 2, {11, 4, 18}, 54, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · CLINAMEN SWERVE", "kick", "roundhouse", "R", "mid", 3, {17, 4, 25}, 77, {33, 21}, 1.3, {0.67, 1.73},
         {.homing = true}},
        {"bothK", "3+4 · TANTRUM KICK", "kick", "spin", "R", "high", 3, {21, 5, 27}, 85, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "FLURRY OF PLEASURE", "rush", "slapFlurry", "B", "mid", 4, {14, 21, 24}, 35, {31, 18}, 1.1, {0.9, 1.9},
         {.advance = 2.9, .multi = {0, 5, 10, 15}}},
        {"rise", "RISING PANIC", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 89, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · DESPERATE CLING", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 92, {52, 0}, 0.8, {0.2, 1.95},
         {.down = true, .throwStyle = "socraticClinch"}},
        {"throwR", "2+4 · THE SWERVE", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 97, {52, 0}, 0.8, {0.2, 1.95},
         {.down = true, .throwStyle = "reversedPremise"}},
        {"super", "DEATH IS NOTHING TO US", "rush", "slapFlurry", "B", "mid", 5, {15, 38, 34}, 28, {34, 20}, 1, {0.8, 1.95},
         {.advance = 3.4, .multi = {0, 5, 10, 15, 20, 25, 30}}},
    }},
    // 8 · PLOTINUS
    {{
        {"lp", "1 · FIRST PRINCIPLE", "punch", "palm", "L", "mid", 1, {8, 3, 9}, 33, {19, 10}, 0.8, {0.8, 1.96},
         {}},
        {"rp", "2 · INTELLECT PALM", "punch", "palm", "R", "mid", 2, {12, 3, 13}, 63, {24, 14}, 0.93, {0.8, 1.95},
         {.push = 2.2}},
        {"lk", "3 · DESCENT OF THE SOUL", "kick", "frontkick", "L", "mid", 2, {13, 4, 17}, 61, {26, 15}, 1.14, {0.7, 1.48},
         {}},
        {"rk", "4 · RETURN ROUNDHOUSE", "kick", "roundhouse", "R", "mid", 3, {17, 7, 20}, 82, {31, 20}, 1.38, {0.85, 1.7},
         {.advance = 0.28}},
        {"df1", "d/f+1 · INWARD LOOK", "punch", "body", "L", "mid", 2, {10, 3, 15}, 45, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · ASCENT", "punch", "uppercut", "R", "mid", 3, {16, 4, 25}, 68, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.8}},
        {"f2", "f+2 · RADIANT PUSH", "punch", "palm", "R", "mid", 3, {14, 4, 21}, 78, {31, 20}, 1.02, {0.75, 1.81},
         {.advance = 2.4, .push = 3.2}},
        {"f3", "f+3 · CONTEMPLATION KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 17}, 65, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · KICK OF THE ONE", "kick", "sidekick", "R", "mid", 3, {20, 4, 24}, 92, {33, 21}, 1.3, {0.67, 1.73},
         {}},
        {"bothK", "3+4 · WHEEL OF HYPOSTASES", "kick", "spin", "R", "high", 3, {24, 5, 26}, 102, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "EMANATION", "projectile", "palm", "L", "mid", 3, {15, 3, 25}, 120, {36, 14}, 0.4, {0.7, 1.8},
         {.advance = 2}},
        {"rise", "ASCENT TO THE ONE", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 97, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · THE SOUL’S DESCENT", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 108, {52, 0}, 0.82, {0.2, 1.95},
         {.down = true, .throwStyle = "academyHip"}},
        {"throwR", "2+4 · RETURN TO THE ONE", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 112, {52, 0}, 0.82, {0.2, 1.95},
         {.down = true, .throwStyle = "dialecticReversal"}},
        {"super", "FLIGHT OF THE ALONE TO THE ALONE", "rush", "palm", "R", "mid", 5, {18, 12, 36}, 192, {34, 20}, 1.15, {0.6, 1.9},
         {.advance = 4.4, .push = 4, .down = true}},
    }},
    // 9 · JULIAN
    {{
        {"lp", "1 · LEGION JAB", "punch", "jab", "L", "high", 1, {6, 3, 9}, 34, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · GALLIC CROSS", "punch", "cross", "R", "high", 2, {11, 3, 13}, 64, {24, 14}, 0.93, {1.46, 1.95},
         {}},
        {"lk", "3 · MARCHING KICK", "kick", "frontkick", "L", "mid", 2, {14, 4, 17}, 59, {26, 15}, 1.14, {0.7, 1.48},
         {.push = 2.2}},
        {"rk", "4 · RHINE ROUNDHOUSE", "kick", "roundhouse", "R", "mid", 3, {17, 7, 20}, 90, {31, 20}, 1.38, {0.85, 1.7},
         {.advance = 0.28}},
        {"df1", "d/f+1 · SHIELD CHECK", "punch", "body", "L", "mid", 2, {11, 3, 15}, 51, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING SUN", "punch", "uppercut", "R", "mid", 3, {16, 4, 25}, 70, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 5}},
        {"f2", "f+2 · CENTURION ELBOW", "punch", "elbow", "R", "mid", 3, {16, 4, 21}, 88, {31, 20}, 0.83, {0.88, 1.81},
         {.advance = 2.6}},
        {"f3", "f+3 · STRASBOURG KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 17}, 73, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 1.4}},
        {"f4", "f+4 · TESTUDO BREAKER", "kick", "axe", "R", "overhead", 3, {25, 4, 24}, 100, {33, 21}, 1.3, {0.67, 1.73},
         {.down = true}},
        {"bothK", "3+4 · WHEEL OF MITHRAS", "kick", "spin", "R", "high", 3, {24, 5, 26}, 110, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "HYMN TO KING HELIOS", "rush", "uppercut", "R", "mid", 4, {16, 7, 24}, 141, {31, 18}, 1.3, {0.7, 1.95},
         {.launch = 4.4, .advance = 3.3}},
        {"rise", "SOL INVICTUS", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 101, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · LEGIONARY CLINCH", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 114, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "emberClinch"}},
        {"throwR", "2+4 · CROSSING THE TIGRIS", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 116, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "flameTurn"}},
        {"super", "THE LAST CAMPAIGN", "rush", "shoulder", "R", "mid", 5, {18, 13, 38}, 204, {34, 20}, 1.08, {0.42, 1.9},
         {.advance = 5.2, .down = true}},
    }},
    // 10 · MARCUS AURELIUS
    {{
        {"lp", "1 · FIRST DISCIPLINE", "punch", "jab", "L", "high", 1, {7, 3, 10}, 32, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · INNER CITADEL", "punch", "cross", "R", "high", 2, {12, 3, 14}, 64, {24, 14}, 0.93, {1.46, 1.95},
         {}},
        {"lk", "3 · DANUBE LOW KICK", "kick", "frontkick", "L", "low", 2, {13, 4, 18}, 56, {26, 15}, 1.14, {0.06, 0.7},
         {.advance = 1.7}},
        {"rk", "4 · MEASURED HEEL", "kick", "sidekick", "R", "mid", 3, {18, 7, 21}, 86, {31, 20}, 1.38, {1.1, 2.14},
         {.advance = 0.28}},
        {"df1", "d/f+1 · DUTY’S CHECK", "punch", "body", "L", "mid", 2, {10, 3, 16}, 48, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING VIRTUE", "punch", "uppercut", "R", "mid", 3, {15, 4, 26}, 69, {43, 21}, 0.86, {0.62, 2.12},
         {.launch = 4.7}},
        {"f2", "f+2 · IMPERIAL PALM", "punch", "palm", "R", "mid", 3, {16, 4, 22}, 82, {31, 20}, 1.02, {0.75, 1.81},
         {.advance = 2, .push = 2.6}},
        {"f3", "f+3 · PATIENT KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 18}, 68, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · AXE OF THE LOGOS", "kick", "axe", "R", "overhead", 3, {25, 4, 25}, 100, {33, 21}, 1.3, {0.67, 1.73},
         {}},
        {"bothK", "3+4 · TURN OF THE WHOLE", "kick", "spin", "R", "high", 3, {24, 5, 27}, 104, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "THE OBSTACLE IS THE WAY", "punch", "parry", "R", "mid", 3, {32, 4, 16}, 72, {31, 18}, 1.05, {0.8, 1.8},
         {.advance = 0.4, .parry = {3, 31}}},
        {"rise", "RISING VIRTUE", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 99, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · VIEW FROM ABOVE", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 112, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "leverTrip"}},
        {"throwR", "2+4 · WHAT STANDS IN THE WAY", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 116, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "reversedPremise"}},
        {"super", "MEDITATIONS", "rush", "elbow", "R", "mid", 5, {17, 10, 36}, 198, {34, 20}, 1.05, {0.68, 1.9},
         {.advance = 4.4, .down = true}},
    }},
    // 11 · THOTH
    {{
        {"lp", "1 · SCRIBE’S JAB", "punch", "jab", "L", "high", 1, {7, 3, 10}, 32, {19, 10}, 0.8, {1.5, 1.96},
         {}},
        {"rp", "2 · CADUCEUS CROSS", "punch", "cross", "R", "high", 2, {11, 3, 14}, 58, {24, 14}, 1.12, {1.46, 1.95},
         {}},
        {"lk", "3 · IBIS STEP", "kick", "frontkick", "L", "mid", 2, {13, 4, 18}, 60, {26, 15}, 1.14, {0.7, 1.48},
         {}},
        {"rk", "4 · CRESCENT KICK", "kick", "roundhouse", "R", "mid", 3, {17, 7, 21}, 84, {31, 20}, 1.38, {0.85, 1.7},
         {.advance = 0.28}},
        {"df1", "d/f+1 · REED PEN", "punch", "body", "L", "mid", 2, {10, 3, 16}, 46, {25, 15}, 0.87, {0.7, 1.55},
         {}},
        {"df2", "d/f+2 · RISING MOON", "punch", "uppercut", "R", "mid", 3, {15, 4, 26}, 69, {43, 21}, 0.98, {0.62, 2.12},
         {.launch = 4.8}},
        {"f2", "f+2 · STAFF THRUST", "punch", "cross", "R", "mid", 3, {16, 4, 22}, 84, {31, 20}, 1.28, {0.8, 1.81},
         {.advance = 2}},
        {"f3", "f+3 · FEATHER KNEE", "kick", "knee", "L", "mid", 2, {12, 4, 18}, 66, {27, 15}, 0.87, {0.64, 1.53},
         {.advance = 0.8}},
        {"f4", "f+4 · SCALES KICK", "kick", "sidekick", "R", "mid", 3, {19, 4, 25}, 92, {33, 21}, 1.3, {0.67, 1.73},
         {}},
        {"bothK", "3+4 · WHEEL OF THE MOON", "kick", "spin", "R", "high", 3, {24, 5, 27}, 104, {35, 23}, 1.31, {1.18, 2.14},
         {.homing = true}},
        {"special", "WORDS OF POWER", "rush", "cross", "R", "mid", 4, {18, 6, 24}, 150, {34, 16}, 2.1, {0.7, 1.9},
         {.advance = 0.25, .down = true, .glyph = true, .zone = MoveZone{0.45, 2.15, 0.72}}},
        {"rise", "RISING MOON", "rise", "uppercut", "R", "mid", 4, {8, 12, 31}, 99, {42, 24}, 0.92, {0.65, 2.48},
         {.down = true}},
        {"throw", "1+3 · WEIGHING THE HEART", "throw", "throw", "L", "throw", 4, {10, 2, 26}, 110, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "goldenTriangle"}},
        {"throwR", "2+4 · DIVINE RECKONING", "throw", "throw", "R", "throw", 4, {11, 2, 26}, 114, {52, 0}, 0.73, {0.2, 1.95},
         {.down = true, .throwStyle = "harmonicReversal"}},
        {"super", "THE WEIGHING OF THE HEART", "rush", "cross", "R", "mid", 5, {18, 12, 36}, 198, {34, 20}, 1.3, {0.6, 1.9},
         {.advance = 4.2, .down = true, .glyph = true, .zone = MoveZone{0.35, 1.9, 0.8}}},
    }},
}};

// Checks at compile time that position k in every character's row list holds the key MOVE_KEYS[k].
// Code can then find a move from its key's index, and the posture variants line up across
// characters. Keys are compared as string_view, so matching text counts, not matching pointers.
constexpr bool rowsFollowMoveKeys() {
    // Walks all kRosterSize characters and the first kMoveCount rows of each.
    for (const auto& moves : FIGHTER_MOVES)
        for (std::size_t k = 0; k < kMoveCount; ++k)
            if (std::string_view(moves[k].key) != MOVE_KEYS[k]) return false;
    // Returns true only when every row of every character matched.
    return true;
}
// A row moved, dropped or mistyped in any character's block stops the build instead of pairing the
// wrong data with a key.
static_assert(rowsFollowMoveKeys(), "each character's rows follow MOVE_KEYS");

// "AIR " and the generic label of the normal.
constexpr std::array<const char*, kNormalCount> AIR_LABELS = {
    "AIR 1 · LEFT JAB",  // lp
    "AIR 2 · RIGHT CROSS",  // rp
    "AIR 3 · LEFT FRONT KICK",  // lk
    "AIR 4 · RIGHT ROUNDHOUSE",  // rk
    "AIR d/f+1 · MID BODY STRIKE",  // df1
    "AIR d/f+2 · RISING LAUNCHER",  // df2
    "AIR f+2 · DRIVING CROSS",  // f2
    "AIR f+3 · LEFT KNEE",  // f3
    "AIR f+4 · RIGHT SIDE KICK",  // f4
    "AIR 3+4 · TURNING HEEL",  // bothK
};

// {start, active, recovery} of lp, rp, lk, rk, df1, df2, f2, f3, f4, bothK.
constexpr std::array<std::array<Frames, kNormalCount>, kRosterSize> AIR_FRAMES = {{
    {{{5, 3, 16}, {6, 3, 16}, {10, 4, 17}, {11, 7, 18}, {8, 3, 16}, {12, 4, 16}, {14, 4, 16}, {9, 4, 16}, {15, 4, 19}, {20, 5, 16}}},  // THALES
    {{{4, 3, 16}, {9, 3, 16}, {11, 4, 16}, {15, 7, 14}, {9, 3, 16}, {12, 4, 16}, {21, 6, 16}, {15, 4, 16}, {19, 4, 16}, {27, 5, 16}}},  // PARMENIDES
    {{{5, 3, 19}, {5, 3, 20}, {7, 4, 21}, {10, 7, 23}, {7, 3, 18}, {11, 4, 20}, {10, 4, 18}, {6, 4, 18}, {9, 14, 21}, {17, 5, 18}}},  // PYTHAGORAS
    {{{5, 3, 16}, {8, 3, 16}, {9, 4, 16}, {12, 8, 16}, {8, 3, 16}, {12, 4, 16}, {13, 4, 16}, {9, 4, 16}, {19, 4, 16}, {20, 5, 16}}},  // HERACLITUS
    {{{5, 3, 16}, {5, 4, 16}, {9, 5, 16}, {10, 7, 16}, {6, 4, 16}, {11, 6, 16}, {10, 5, 16}, {8, 5, 16}, {20, 6, 16}, {18, 7, 16}}},  // PLATO
    {{{4, 3, 15}, {7, 3, 15}, {8, 4, 15}, {10, 7, 15}, {7, 3, 15}, {12, 4, 15}, {12, 4, 15}, {9, 4, 15}, {18, 4, 15}, {22, 5, 15}}},  // SOCRATES
    {{{5, 3, 16}, {8, 3, 16}, {10, 4, 16}, {15, 7, 16}, {8, 3, 16}, {12, 4, 16}, {13, 4, 16}, {9, 4, 16}, {14, 7, 16}, {21, 5, 16}}},  // ARISTOTLE
    {{{5, 3, 16}, {6, 3, 16}, {8, 4, 16}, {12, 7, 16}, {6, 3, 16}, {11, 4, 16}, {9, 17, 16}, {8, 4, 16}, {14, 4, 16}, {18, 5, 16}}},  // EPICURUS
    {{{5, 3, 15}, {9, 3, 15}, {10, 4, 15}, {14, 7, 15}, {7, 3, 15}, {13, 4, 15}, {11, 4, 15}, {9, 4, 15}, {17, 4, 15}, {21, 5, 15}}},  // PLOTINUS
    {{{4, 3, 15}, {8, 3, 15}, {11, 4, 15}, {14, 7, 15}, {8, 3, 15}, {13, 4, 15}, {13, 4, 15}, {9, 4, 15}, {22, 4, 15}, {21, 5, 15}}},  // JULIAN
    {{{5, 3, 16}, {9, 3, 16}, {10, 4, 16}, {15, 7, 16}, {7, 3, 16}, {12, 4, 16}, {13, 4, 16}, {9, 4, 16}, {22, 4, 16}, {21, 5, 16}}},  // MARCUS
    {{{5, 3, 16}, {8, 3, 16}, {10, 4, 16}, {14, 7, 16}, {7, 3, 16}, {12, 4, 16}, {13, 4, 16}, {9, 4, 16}, {16, 4, 16}, {21, 5, 16}}},  // THOTH
}};

// Row layout: key, label, anim, leg, rank, {start, active, recovery}, damage, {stun, block},
// reach, {low, high}, level, advance, down, multi.
constexpr std::array<GroundMoveRow, 3> GROUND_MOVES = {{
    {"lk", "d+3 · CRAB HEEL", "bdSnap", GroundLeg::Lead, 2, {12, 4, 19}, 50, {26, 14}, 1.18, {0.04, 0.55}, "low", 1.25, false, {}},
    {"rk", "d+4 · FULL-CIRCLE SWEEP", "bdSweep", GroundLeg::Rear, 3, {18, 6, 28}, 76, {48, 22}, 1.42, {0.03, 0.42}, "low", 0.35, true, {}},
    // Hit offsets: the first three moments a leg of the spinning V points at the rival over
    // two turns in 30 steps, plus one step (the same for either facing).
    {"bothK", "d+3+4 · WINDMILL", "bdWindmill", GroundLeg::Both, 3, {19, 30, 25}, 34, {22, 12}, 1.40, {0.05, 0.95}, "low", 0.8, false, {6, 11, 21}},
}};

}  // namespace zorv::move_data

namespace zorv {

// Per character: {key, {followers}, follower count}.
const std::array<StringRouteTable, kRosterSize> STRING_ROUTES = {{
    {{{{"lp", {"rp", "df1"}, 2}, {"rp", {"lk", "rk"}, 2}, {"lk", {"f4"}, 1}, {"df1", {"rp", "df2"}, 2}}}},  // THALES
    {{{{"lp", {"df1", "rp"}, 2}, {"df1", {"rp"}, 1}, {"rp", {"f3"}, 1}, {"f3", {"df2"}, 1}}}},  // PARMENIDES
    {{{{"lp", {"rp", "lk"}, 2}, {"rp", {"lk", "df1"}, 2}, {"lk", {"rk", "f4"}, 2}, {"rk", {"bothK"}, 1}, {"df1", {"lk"}, 1}}}},  // PYTHAGORAS
    {{{{"lp", {"rp", "f3"}, 2}, {"rp", {"f2", "rk"}, 2}, {"f3", {"rp", "f4"}, 2}, {"df1", {"rp"}, 1}}}},  // HERACLITUS
    {{{{"lp", {"rp", "df1"}, 2}, {"rp", {"df2", "lk"}, 2}, {"df1", {"f2", "df2"}, 2}, {"lk", {"rk"}, 1}, {"f3", {"f2", "rk"}, 2}}}},  // PLATO
    {{{{"lp", {"df1", "rp"}, 2}, {"df1", {"f3", "rp"}, 2}, {"rp", {"f4"}, 1}, {"f3", {"df2"}, 1}}}},  // SOCRATES
    {{{{"lp", {"rp", "df1"}, 2}, {"rp", {"f3", "rk"}, 2}, {"df1", {"f2", "df2"}, 2}, {"f3", {"rk"}, 1}, {"lk", {"f4"}, 1}}}},  // ARISTOTLE
    {{{{"lp", {"rp", "lp", "f2"}, 3}, {"rp", {"lp", "f2"}, 2}, {"df1", {"rp"}, 1}, {"f2", {"lk"}, 1}}}},  // EPICURUS
    {{{{"lp", {"rp", "df1"}, 2}, {"rp", {"f2", "rk"}, 2}, {"df1", {"rp", "df2"}, 2}, {"f2", {"lk"}, 1}}}},  // PLOTINUS
    {{{{"lp", {"rp", "f3"}, 2}, {"rp", {"f2", "rk"}, 2}, {"f3", {"rp", "f4"}, 2}, {"df1", {"rp", "df2"}, 2}}}},  // JULIAN
    {{{{"lp", {"rp", "df1"}, 2}, {"rp", {"f3", "rk"}, 2}, {"df1", {"f2", "df2"}, 2}, {"f3", {"rk"}, 1}}}},  // MARCUS
    {{{{"lp", {"rp", "df1"}, 2}, {"rp", {"f2", "rk"}, 2}, {"df1", {"rp", "df2"}, 2}, {"f2", {"lk"}, 1}}}},  // THOTH
}};

}  // namespace zorv
