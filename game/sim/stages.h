#pragma once
// The stage table and the walls of the walled stages. The simulation reads only the walls:
// a walled stage clamps fighters to its polygon (and splats them against it), an open stage
// to the ellipse of the open field.
#include <array>
#include <cstddef>
#include <string_view>

#include "sim/fighter.h"

namespace zorv {

struct StageTrait {
    const char* text = nullptr;  // null marks an unused slot
    const char* chip = "";       // "wall", "open" or ""
};

struct StageInfo {
    const char* id;
    const char* name;
    const char* subtitle;
    const char* line;     // title-menu line
    const char* caption;  // round intros
    const char* fog;      // renderer fog colour
    const char* boundary;
    std::array<StageTrait, 3> traits;
};

// In this order (the order is part of the online compatibility string).
extern const std::array<StageInfo, 6> STAGES;

// The stage with `id`; the first stage for an unknown id.
const StageInfo& stageById(std::string_view id);

inline constexpr std::size_t kMaxWallEdges = 14;

// A convex wall polygon (x, z vertices in order) with its per-edge lines.
struct WallDef {
    const char* id = "";
    double height = 0, thickness = 0;
    const char* style = "";
    std::size_t count = 0;
    std::array<double, kMaxWallEdges * 2> vertices{};
    std::array<WallEdge, kMaxWallEdges> edges{};
};

// The walls of ephesus, giza and cave, in that order.
const std::array<WallDef, 3>& WALL_DEF();

// The walls of stage `id`, or null for an open stage.
const WallDef* wallsOf(std::string_view id);

// The smallest c - n . (x, z) over all edges: distance to the nearest wall line, positive
// inside.
double insideDist(const WallDef& walls, double x, double z);

}  // namespace zorv
