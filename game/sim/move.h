#pragma once
// The move record: one flat record of frame counts, damage, reach and flags. Absent numbers
// are 0 and absent flags false, except the strike band (`low`, `high`). Empty texts stand for
// absent texts.
#include <array>
#include <string>
#include <string_view>

#include "sim/record.h"

namespace zorv {

inline constexpr std::array<const char*, 15> MOVE_KEYS = {
    "lp", "rp", "lk", "rk", "df1", "df2", "f2", "f3", "f4",
    "bothK", "special", "rise", "throw", "throwR", "super"};

inline bool isMoveKey(std::string_view key) {
    for (const char* k : MOVE_KEYS) if (key == k) return true;
    return false;
}

// Area in front of the attacker that a written glyph strikes.
struct MoveZone {
    double near = 0;
    double far = 0;
    double width = 0;
    template <class V> void visit(V& v) { v("near", near); v("far", far); v("width", width); }
};

struct Move {
    std::string key;       // move key (MOVE_KEYS)
    std::string label;     // HUD name; the part before " · " is the input notation
    double character = 0;  // roster index the record was built for
    std::string type;      // punch, kick, rise, rush, throw, projectile, watersphere, firecombo, astral
    std::string limb;      // L, R or B
    std::string anim;      // motion family
    double rank = 0;
    double start = 0;
    double active = 0;
    double recovery = 0;
    double damage = 0;
    double stun = 0;
    double block = 0;
    double reach = 0;
    double low = 0.65;
    double high = 1.88;
    std::string level;     // high, mid, low, overhead or throw
    double launch = 0;
    double advance = 0;
    double push = 0;
    bool down = false;
    bool armor = false;
    bool homing = false;
    FixedList<double, 8> multi;  // re-arm offsets from `start`
    std::string throwStyle;
    bool lowThrow = false;
    bool lowProfile = false;
    bool poison = false;
    FixedList<double, 2> parry;  // parry window [first, last] attack frame, or empty
    bool parryCounter = false;
    bool glyph = false;
    Nullable<MoveZone> zone;
    double projectileScale = 0;
    double projectileSpeed = 0;

    template <class V> void visit(V& v) {
        v("key", key); v("label", label); v("character", character); v("type", type);
        v("limb", limb); v("anim", anim); v("rank", rank); v("start", start);
        v("active", active); v("recovery", recovery); v("damage", damage); v("stun", stun);
        v("block", block); v("reach", reach); v("low", low); v("high", high);
        v("level", level); v("launch", launch); v("advance", advance); v("push", push);
        v("down", down); v("armor", armor); v("homing", homing); v("multi", multi);
        v("throwStyle", throwStyle); v("lowThrow", lowThrow); v("lowProfile", lowProfile);
        v("poison", poison); v("parry", parry); v("parryCounter", parryCounter);
        v("glyph", glyph); v("zone", zone); v("projectileScale", projectileScale);
        v("projectileSpeed", projectileSpeed);
    }
};

}  // namespace zorv
