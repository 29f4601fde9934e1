/*
 * Builds a Move record for a fighter's move key from the static move tables, and answers lookups
 * about move keys and string routes. makeMove resolves the key's index in MOVE_KEYS and the
 * fighter's roster index, fully resets `out` from the standing row, then lays a crouching or
 * airborne variant over it. Crouching variants apply only on the floor, and air variants apply
 * only to the normals. Key notation and string routes share the same indexing, and trainRoute
 * walks a character's routes from `lp` to build a display string.
 */
#include "sim/moves.h"

#include <algorithm>
#include <cmath>

#include "sim/move_tables.h"

namespace zorv {
namespace {

using namespace move_data;

// The tables index the normals by their position in MOVE_KEYS.
constexpr bool normalsLeadMoveKeys() {
    // Checked at compile time, so reordering either key list fails the build instead of silently
    // misindexing AIR_LABELS, AIR_FRAMES and NOTATIONS, which are all indexed by MOVE_KEYS
    // position.
    for (std::size_t i = 0; i < NORMAL_KEYS.size(); ++i)
        if (std::string_view(NORMAL_KEYS[i]) != MOVE_KEYS[i]) return false;
    return NORMAL_KEYS.size() == kNormalCount;
}
static_assert(normalsLeadMoveKeys(), "the ten normals are the first ten move keys");

// Position of `key` in MOVE_KEYS, or -1.
int moveIndex(std::string_view key) {
    for (std::size_t i = 0; i < MOVE_KEYS.size(); ++i)
        if (key == MOVE_KEYS[i]) return static_cast<int>(i);
    return -1;
}

// Roster index of a fighter's character, or -1 when it addresses no roster entry.
int rosterIndex(double character) {
    // The negated comparison also rejects NaN, and the floor test rejects fractional values, so
    // 2.5 or -1 both give -1 and makeMove then returns false.
    if (!(character >= 0) || character >= static_cast<double>(kRosterSize)) return -1;
    if (character != std::floor(character)) return -1;
    return static_cast<int>(character);
}

// Damage rounds half up throughout the fight.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// Copies only the first `count` values; an Offsets literal holds at most eight, and an empty one
// leaves the list cleared.
template <std::size_t N>
void setOffsets(FixedList<double, N>& list, const Offsets& offsets) {
    list.clear();
    for (std::size_t i = 0; i < offsets.count; ++i) list.push_back(offsets.values[i]);
}

void setFrames(Move& m, const Frames& frames) {
    m.start = frames.start;
    m.active = frames.active;
    m.recovery = frames.recovery;
}

// Every field of `out` from the standing row. `out` is first reset to a blank record by copy
// assignment, which keeps its strings' storage, so fields no row sets (lowThrow, lowProfile,
// parryCounter, and any added later) cannot leak from a previous record.
void assignStanding(Move& out, const MoveRow& row, double character) {
    // Built once and reused for every call, so each record starts from default field values.
    static const Move blank{};
    out = blank;
    out.key = row.key;
    out.label = row.label;
    out.character = character;
    out.type = row.type;
    out.limb = row.limb;
    out.anim = row.anim;
    out.rank = row.rank;
    setFrames(out, row.frames);
    out.damage = row.damage;
    out.stun = row.stunBlock.stun;
    out.block = row.stunBlock.block;
    out.reach = row.reach;
    out.low = row.band.low;
    out.high = row.band.high;
    out.level = row.level;
    const MoveExtras& x = row.other;
    out.launch = x.launch;
    out.advance = x.advance;
    out.push = x.push;
    out.down = x.down;
    out.armor = x.armor;
    out.homing = x.homing;
    setOffsets(out.multi, x.multi);
    out.throwStyle = x.throwStyle;
    out.poison = x.poison;
    setOffsets(out.parry, x.parry);
    out.glyph = x.glyph;
    if (x.zone) out.zone.set(*x.zone);
    else out.zone.reset();
    out.projectileScale = x.projectileScale;
    out.projectileSpeed = x.projectileSpeed;
}

// A ground move out of a crouch replaces what it sets; the rest (push, homing, a knockdown)
// stays from the standing record.
void applyGroundMove(Move& m, const GroundMoveRow& g, const RosterEntry& who, double facing) {
    // Facing 1 means the left leg leads: a Lead row then strikes with "L" and a Rear row with "R",
    // and facing -1 swaps both.
    const bool leftLeads = facing == 1;
    m.label = g.label;
    m.type = "kick";
    m.anim = g.anim;
    switch (g.leg) {
        case GroundLeg::Lead: m.limb = leftLeads ? "L" : "R"; break;
        case GroundLeg::Rear: m.limb = leftLeads ? "R" : "L"; break;
        case GroundLeg::Both: m.limb = "B"; break;
    }
    m.rank = g.rank;
    setFrames(m, g.frames);
    // Adds the character's startup offset but never goes below 8, so a row start of 10 with
    // startup -4 gives 8 rather than 6.
    m.start = std::max(8.0, g.frames.start + who.startup);
    // Scales the row damage by the character multiplier, for example 14 × 1.1 = 15.4, which rounds
    // to 15.
    m.damage = roundHalfUp(g.damage * who.damage);
    m.stun = g.stunBlock.stun;
    m.block = g.stunBlock.block;
    m.reach = g.reach;
    m.low = g.band.low;
    m.high = g.band.high;
    m.level = g.level;
    m.advance = g.advance;
    // Knockdown and multi-hit are only switched on here, never cleared, so a standing knockdown or
    // multi-hit list survives when the ground row leaves them unset.
    if (g.down) m.down = true;
    if (g.multi.count > 0) setOffsets(m.multi, g.multi);
    m.lowProfile = true;
}

void applyCrouchingStrike(Move& m, bool right) {
    m.label = right ? "d+2 · BODY CROSS" : "d+1 · LOW JAB";
    m.level = "mid";
    m.anim = "body";
    m.low = 0.55;
    m.high = 1.25;
}

void applyLowTakedown(Move& m, bool right) {
    m.label = right ? "d+2+4 · LOW TAKEDOWN" : "d+1+3 · LOW TAKEDOWN";
    m.lowThrow = true;
    m.throwStyle = "lowTakedown";
    m.low = 0.05;
    m.high = 1.1;
    // Raises reach to at least 0.82 and cuts damage to 92%, for example 25 × 0.92 = 23.
    m.reach = std::max(m.reach, 0.82);
    m.damage = roundHalfUp(m.damage * 0.92);
}

// Changes only label, level, band and frames; damage, reach, stun and the extras stay as the
// standing row set them.
void applyAirAttack(Move& m, std::size_t normal, std::size_t character) {
    m.label = AIR_LABELS[normal];
    m.level = "overhead";
    m.low = 0.50;
    m.high = 1.43;
    setFrames(m, AIR_FRAMES[character][normal]);
}

// Input notation of the normals, in MOVE_KEYS order.
const std::array<const char*, kNormalCount> NOTATIONS = {
    "1", "2", "3", "4", "d/f+1", "d/f+2", "f+2", "f+3", "f+4", "3+4"};

}  // namespace

bool isNormalKey(std::string_view key) {
    const int k = moveIndex(key);
    return k >= 0 && static_cast<std::size_t>(k) < kNormalCount;
}

// Returns false without touching `out` for an unknown key or character. Otherwise `out` is fully
// rebuilt, with airborne meaning y above zero.
bool makeMove(std::string_view key, const Fighter& f, Move& out) {
    const int k = moveIndex(key);
    const int c = rosterIndex(f.character);
    if (k < 0 || c < 0) return false;
    const auto ki = static_cast<std::size_t>(k);
    const auto ci = static_cast<std::size_t>(c);
    assignStanding(out, FIGHTER_MOVES[ci][ki], f.character);

    const bool airborne = f.y > 0;
    if (!airborne && f.crouch) {
        if (key == "lk") applyGroundMove(out, GROUND_MOVES[0], ROSTER[ci], f.facing);
        else if (key == "rk") applyGroundMove(out, GROUND_MOVES[1], ROSTER[ci], f.facing);
        else if (key == "bothK") applyGroundMove(out, GROUND_MOVES[2], ROSTER[ci], f.facing);
        else if (key == "lp" || key == "rp") applyCrouchingStrike(out, key == "rp");
        else if (key == "throw" || key == "throwR") applyLowTakedown(out, key == "throwR");
    } else if (airborne && ki < kNormalCount) {
        applyAirAttack(out, ki, ci);
    }
    return true;
}

// Returns nullptr for unknown keys and for any key past the normals, so callers must check before
// printing.
const char* keyNotation(std::string_view key) {
    const int k = moveIndex(key);
    if (k < 0 || static_cast<std::size_t>(k) >= kNormalCount) return nullptr;
    return NOTATIONS[static_cast<std::size_t>(k)];
}

// Returns the followers of the first route whose `from` matches, skipping entries with a null
// `from`; the span is empty when no route matches.
std::span<const char* const> StringRouteTable::followers(std::string_view key) const {
    for (const StringRoute& r : routes)
        if (r.from && key == r.from) return {r.next.data(), r.count};
    return {};
}

bool StringRouteTable::allows(std::string_view from, std::string_view next) const {
    for (const char* k : followers(from))
        if (next == k) return true;
    return false;
}

// A character that maps to no roster entry falls back to the first route table instead of failing.
const StringRouteTable& stringRouteOf(double character) {
    const int c = rosterIndex(character);
    return STRING_ROUTES[c < 0 ? 0 : static_cast<std::size_t>(c)];
}

const StringRouteTable& stringRoute(const Fighter& f) { return stringRouteOf(f.character); }

// Starts at `lp` and follows at most three steps, which is why four slots suffice. Each step
// prefers the first follower whose notation is not yet shown, and the walk stops at a dead end or
// a key without notation, giving a result such as "1 › 2 › 4".
std::string trainRoute(double character) {
    const StringRouteTable& table = stringRouteOf(character);
    std::array<const char*, 4> shown{};
    std::size_t count = 0;
    std::string_view key = "lp";
    shown[count++] = keyNotation(key);
    auto listed = [&](const char* notation) {
        for (std::size_t i = 0; i < count; ++i)
            if (std::string_view(shown[i]) == notation) return true;
        return false;
    };
    for (int n = 0; n < 3; ++n) {
        const auto next = table.followers(key);
        if (next.empty()) break;
        // If every follower is already listed, the first follower is taken anyway, so a notation
        // may repeat.
        const char* pick = next[0];
        for (const char* k : next) {
            const char* notation = keyNotation(k);
            if (notation && !listed(notation)) { pick = k; break; }
        }
        const char* notation = keyNotation(pick);
        if (!notation) break;
        shown[count++] = notation;
        key = pick;
    }
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += " › ";
        out += shown[i];
    }
    return out;
}

}  // namespace zorv
