#pragma once
// The fixed geometry of an arena: the fight floor (its top exactly at y = 0), a horizon band in
// the stage's fog colour, and the wall meshes of the walled stages, standing outside their
// polygon lines. GL-free: the page uploads the pieces, native tests measure them.
#include <string_view>
#include <vector>

#include "render/math/builder.h"
#include "render/math/math.h"
#include "sim/stages.h"

namespace zorv::stages {

struct ArenaPiece {
    MeshData mesh;
    Vec3 color{1, 1, 1};
    int kind = 0;           // material kind of the renderer
    int section = -1;       // wall section (edge index) the piece belongs to; -1 for the rest
    float emissive = 0;
    bool cast = true;
};

// The stage's floor colour (content).
Vec3 floorColour(std::string_view id);

// Every piece of stage `id` (an unknown id builds the first stage), floor first; the cave's
// walls get no mesh (its rock walls are scenery).
std::vector<ArenaPiece> buildArena(std::string_view id);

// The wall meshes of one wall definition by its style, two pieces per edge. The block
// generator is re-seeded on every call.
std::vector<ArenaPiece> buildWalls(const WallDef& walls);

// Fading of the wall sections between the camera and the fight.
class WallFade {
public:
    explicit WallFade(const WallDef* walls = nullptr);
    // Moves each section toward hidden (eye outside its line or within 1.2 m inside it) or
    // shown; `rdt` is real seconds since the last frame, capped at 0.1.
    void update(double eyeX, double eyeZ, double rdt);
    double fade(std::size_t section) const { return section < fades_.size() ? fades_[section] : 1; }
    // The alpha to draw a section's objects with (exactly 1 above 0.99) and whether to draw.
    float alpha(std::size_t section) const;
    bool visible(std::size_t section) const { return fade(section) > 0.02; }
    std::size_t sections() const { return fades_.size(); }
    const WallDef* walls() const { return walls_; }

private:
    const WallDef* walls_;
    std::vector<double> fades_;
};

}  // namespace zorv::stages
