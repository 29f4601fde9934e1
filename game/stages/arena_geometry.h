#pragma once
// The pieces of an arena and the wall meshes of the walled stages, standing outside their
// polygon lines; the stages' own grounds and scenery are in scenery.h. GL-free: the page uploads the pieces, native tests measure them.
#include <string>
#include <string_view>
#include <vector>

#include "render/math/builder.h"
#include "render/math/math.h"
#include "sim/stages.h"

namespace zorv::stages {

// Textures a piece may ask for: none, the two generated ground textures, the sphinx asset.
inline constexpr int kTexNone = 0, kTexSand = 1, kTexField = 2, kTexSphinx = 3;

struct ArenaPiece {
    MeshData mesh;
    Vec3 color{1, 1, 1};
    int kind = 0;           // material kind of the renderer
    int section = -1;       // wall section (edge index) the piece belongs to; -1 for the rest
    float emissive = 0;
    bool cast = true;
    std::string name;       // what the piece is, for the automation's piece list
    float alpha = 1;
    bool additive = false;
    int texture = kTexNone;
    bool skinned = false;   // joints index a bone palette (the galleys' oars)
    // Where the piece stands; animated pieces are built about their own origin and moved.
    Mat4 model = M::id();
    // A mesh that lives elsewhere (the sphinx asset): `mesh` then only stands in for tests.
    std::string external;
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
