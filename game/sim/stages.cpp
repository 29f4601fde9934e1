/*
 * Holds the six stage descriptions and the wall polygons of the three walled stages (ephesus,
 * giza, cave). stageById falls back to the first stage for an unknown id. The wall polygons are
 * built once, on the first call to WALL_DEF, and each edge precomputes its direction, outward
 * normal and line offset. insideDist uses these to measure how far a point lies inside a polygon,
 * and wallsOf returns null for stages that have no walls.
 */
#include "sim/stages.h"

#include <algorithm>
#include <cmath>

#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv {

const std::array<StageInfo, 6> STAGES = {{
    {"aegean", "AEGEAN MEADOW", "MEDITERRANEAN COAST", "3D coastal arena · the Mediterranean sea",
     "AEGEAN MEADOW · THREE-DIMENSIONAL COMBAT", "#b9cfd0", "open ellipse",
     {{{"OPEN FIELD · NO WALLS", "open"}, {"MIDDAY SUN", ""}, {"COASTAL WIND", ""}}}},
    {"giza", "GIZA PLATEAU", "SANDS OF EGYPT", "3D desert arena · pyramids and dunes",
     "GIZA PLATEAU · UNDER THE PYRAMIDS", "#e3cfa6", "limestone ring",
     {{{"LIMESTONE RING", "wall"}, {"WALL SPLATS", "wall"}, {"DESERT HEAT", ""}}}},
    {"ephesus", "EPHESUS", "TEMPLE OF ARTEMIS", "3D sanctuary arena · the Temple of Artemis",
     "EPHESUS · TEMPLE OF ARTEMIS", "#d3cbbb", "marble parapet",
     {{{"MARBLE PARAPET", "wall"}, {"WALL SPLATS", "wall"}, {"SACRED FIRE", ""}}}},
    {"cave", "PLATO'S CAVE", "THE ALLEGORY OF THE CAVE", "3D cave arena · shadows cast by firelight",
     "PLATO'S CAVE · THE WALL OF SHADOWS", "#2a211a", "cave walls",
     {{{"SHADOW WALL · WALL SPLATS", "wall"}, {"FIRELIGHT", ""}, {"THE WAY UP IS STEEP", ""}}}},
    {"alexandria", "ALEXANDRIA", "THE GREAT HARBOUR", "3D harbour arena · the Pharos lighthouse",
     "ALEXANDRIA · THE GREAT HARBOUR", "#e2c9a4", "open ellipse",
     {{{"OPEN QUAY", "open"}, {"THE PHAROS", ""}, {"GOLDEN HOUR", ""}}}},
    {"colosseum", "THE COLOSSEUM", "ROME · FLAVIAN AMPHITHEATRE",
     "3D amphitheatre arena · the crowd of Rome", "THE COLOSSEUM · FLAVIAN AMPHITHEATRE",
     "#d8d0bf", "open ellipse",
     {{{"OPEN SAND", "open"}, {"THE CROWD OF ROME", ""}, {"THE EMPEROR WATCHES", ""}}}},
}};

const StageInfo& stageById(std::string_view id) {
    // An unknown id gets the first stage, never an error.
    for (const StageInfo& s : STAGES) if (id == s.id) return s;
    return STAGES[0];
}

namespace {

// Vertices are stored as interleaved x, z pairs, so vertex n sits at indices 2n and 2n+1.
void addVertex(WallDef& w, double x, double z) {
    w.vertices[w.count * 2] = x;
    w.vertices[w.count * 2 + 1] = z;
    w.count += 1;
}

// Unit direction, outward normal (pointing away from the centre), offset and midpoint of
// every edge.
void buildEdges(WallDef& w) {
    for (std::size_t i = 0; i < w.count; ++i) {
        // j wraps to 0 for the last vertex, which closes the polygon.
        const std::size_t j = (i + 1) % w.count;
        const double ax = w.vertices[i * 2], az = w.vertices[i * 2 + 1];
        const double bx = w.vertices[j * 2], bz = w.vertices[j * 2 + 1];
        const double len = std::sqrt((bx - ax) * (bx - ax) + (bz - az) * (bz - az));
        WallEdge& e = w.edges[i];
        e.ux = (bx - ax) / len;
        e.uz = (bz - az) / len;
        // (uz, -ux) turns the direction a quarter turn; the midpoint test then flips it to point
        // away from the origin whichever way the vertices wind, provided the origin lies inside
        // the polygon.
        e.nx = e.uz;
        e.nz = -e.ux;
        e.mx = (ax + bx) / 2;
        e.mz = (az + bz) / 2;
        if (e.nx * e.mx + e.nz * e.mz < 0) {
            e.nx = -e.nx;
            e.nz = -e.nz;
        }
        // c is the edge line's distance from the origin along the normal; for Ephesus's edge (9.6,
        // -4.9) to (9.6, 4.9), u is (0, 1), n is (1, 0) and c is 9.6.
        e.c = e.nx * ax + e.nz * az;
    }
}

std::array<WallDef, 3> buildWallDefs() {
    std::array<WallDef, 3> defs{};
    WallDef& ephesus = defs[0];
    ephesus.id = "ephesus";
    ephesus.height = 1.1;
    ephesus.thickness = 0.36;
    ephesus.style = "marble";
    static constexpr double kOctagon[] = {9.6, -4.9, 9.6, 4.9, 7.2, 7.3, -7.2, 7.3,
                                          -9.6, 4.9, -9.6, -4.9, -7.2, -7.3, 7.2, -7.3};
    for (std::size_t i = 0; i < 8; ++i) addVertex(ephesus, kOctagon[i * 2], kOctagon[i * 2 + 1]);

    WallDef& giza = defs[1];
    giza.id = "giza";
    giza.height = 1.3;
    giza.thickness = 0.55;
    giza.style = "limestone";
    for (int k = 0; k < 14; ++k) {
        // Fourteen vertices lie on an ellipse with semi-axes 10.2 (x) and 7.8 (z), at angles π/14
        // + kπ/7, so the +x axis crosses the middle of an edge rather than a vertex.
        const double angle = kPi / 14 + 2 * kPi * k / 14;
        addVertex(giza, 10.2 * dm::cos(angle), 7.8 * dm::sin(angle));
    }

    WallDef& cave = defs[2];
    cave.id = "cave";
    cave.height = 1.2;
    cave.thickness = 0.5;
    cave.style = "limestone";
    // The rectangle is off-centre in z, spanning -10.35 to 8.7.
    static constexpr double kRect[] = {9.7, -10.35, 9.7, 8.7, -9.7, 8.7, -9.7, -10.35};
    for (std::size_t i = 0; i < 4; ++i) addVertex(cave, kRect[i * 2], kRect[i * 2 + 1]);

    for (WallDef& w : defs) buildEdges(w);
    return defs;
}

}  // namespace

const std::array<WallDef, 3>& WALL_DEF() {
    static const std::array<WallDef, 3> defs = buildWallDefs();
    return defs;
}

const WallDef* wallsOf(std::string_view id) {
    for (const WallDef& w : WALL_DEF()) if (id == w.id) return &w;
    return nullptr;
}

// Takes the minimum over all edges of c − n·p: positive inside, 0 on a wall line, negative beyond
// it. Ephesus at (9.0, 0) gives 0.6 from the east edge. A polygon with no edges yields INFINITY.
double insideDist(const WallDef& walls, double x, double z) {
    double best = INFINITY;
    for (std::size_t i = 0; i < walls.count; ++i) {
        const WallEdge& e = walls.edges[i];
        best = std::min(best, e.c - (e.nx * x + e.nz * z));
    }
    return best;
}

}  // namespace zorv
