#pragma once
// The renderer's one shader pair: the shared vertex stage `VERT`, the lit fragment stage `FRAG`
// with every material kind, and the depth-only fragment stage `DEPTH` of the shadow pass.
namespace zorv::render {

extern const char* const VERT;
extern const char* const FRAG;
extern const char* const DEPTH;

// Material kinds (the `kind` of a drawable object).
enum Kind : int {
    kPlain = 0,
    kStone = 1,
    kCloth = 2,
    kSkin = 3,
    kMetal = 4,
    kWater = 5,
    kGround = 6,
    kGrass = 7,
    kWood = 9,
    kSail = 10,
};

}  // namespace zorv::render
