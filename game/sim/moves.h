#pragma once
// Building move records for a fighter, and the string routes that chain one normal into the
// next. The per-character values live in move_tables.cpp.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "sim/fighter.h"
#include "sim/move.h"
#include "sim/roster.h"

namespace zorv {

// The ten normals: the keys that have air attacks and string routes.
inline constexpr std::array<const char*, 10> NORMAL_KEYS = {
    "lp", "rp", "lk", "rk", "df1", "df2", "f2", "f3", "f4", "bothK"};

bool isNormalKey(std::string_view key);

// Builds the move `key` for fighter f as it stands now: the character's standing record,
// turned into its crouching variant (ground move, crouching strike, low takedown) when f is
// crouching on the floor, or into its air attack when f is airborne and `key` is a normal.
// Reads f.character, f.crouch, f.y and f.facing. Assigns a complete record to `out` (every
// field, so nothing of a previous record survives, while its text storage is reused); returns
// false and leaves `out` untouched when `key` is not a move key or f.character is no roster
// index.
bool makeMove(std::string_view key, const Fighter& f, Move& out);

// Input notation of a normal ("1", "d/f+1", "3+4", ...), or null for a key without one.
const char* keyNotation(std::string_view key);

// After a normal connects, the keys that may follow it.
struct StringRoute {
    const char* from = nullptr;                   // null marks an unused slot
    std::array<const char*, 3> next{};            // followers in order; unused slots null
    std::size_t count = 0;
};

struct StringRouteTable {
    std::array<StringRoute, 5> routes{};

    // The followers of `key`, in order; empty when it has none.
    std::span<const char* const> followers(std::string_view key) const;
    // Whether `next` may follow `from` in a string.
    bool allows(std::string_view from, std::string_view next) const;
};

extern const std::array<StringRouteTable, kRosterSize> STRING_ROUTES;

// The route table of f's character (the first table for an index outside the roster).
const StringRouteTable& stringRoute(const Fighter& f);
const StringRouteTable& stringRouteOf(double character);

// The key of the character's ground-bounce move (it bounces an airborne or counter-hit rival
// off the floor once per combo), or null for an index outside the roster.
const char* groundBounceKey(double character);

// The suggested string the training panel shows for character c, e.g. "1 › 2 › 3 › f+4".
std::string trainRoute(double character);

}  // namespace zorv
