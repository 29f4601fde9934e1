#pragma once
// Scenes for the renderer's own browser tests and benchmark: not a screen of the game.
#include <string>

#include "render/renderer.h"

namespace zorv::render {

struct TestSceneOptions {
    // The floating cube probed for shadows and depth writes: "opaque" (alpha 1), "glass"
    // (alpha 0.99), "hidden" (visible false) or "absent".
    std::string ghost = "opaque";
    // Draw the two fighters' parts interleaved (A, B, A, B) instead of grouped (A, A, B, B).
    bool interleave = false;
    // Only the floor and the face fixture: an upright textured grid carrying per-vertex face
    // weights (see TestFaceInfo), drawn without a face record until setTestFace gives it one.
    bool face = false;
};

// The face fixture's grid spans x -0.4..0.4, y 0.5..1.3 at z 1.0 in rest space (its model is
// the identity). Its left half is eyelid band 1 with the lid line at y 0.9, its right half is
// region 0 (uFaceD[0]), and the middle square x, y within 0.1 of (0, 0.9) is the iris.
struct TestFaceInfo {
    Vec3 upperLeft, lowerLeft;   // on the lid band above and below the lid line
    Vec3 rightTop, belowRight;   // the right half near its top, and just under the grid
    Vec3 iris;                   // the iris square's centre
    Vec3 upperLeftShadow;        // floor points in the shadow of upperLeft and lowerLeft
    Vec3 lowerLeftShadow;
};

// Points of the test scene that tests look at (world space).
struct TestSceneInfo {
    Vec3 ghost;          // centre of the floating cube
    Vec3 backdrop;       // an opaque panel drawn after the cube, right behind it from the camera
    Vec3 shadowProbe;    // floor point in the cube's shadow
    Vec3 litProbe;       // floor point in full light nearby
    Vec3 glow;           // centre of a bright emissive sphere
    double glowRadius;
    Vec3 fighters[2];    // the two skinned columns (linear blend, dual quaternion)
    TestFaceInfo face;   // with the face fixture
};

// The face fixture's record: none (`on` false), else lid 1 at `closure`, region 0 moved by
// `d0`, the irises moved by `gaze` and redrawn from a plain green capture over the whole grid.
void setTestFace(Renderer& renderer, bool on, double closure, const Vec3& d0, const std::array<double, 2>& gaze);

// A floor, primitives of several material kinds, two skinned two-bone columns sharing their
// palettes between parts, an emissive sphere and the floating cube, under the default light
// and camera. Replaces the renderer's object lists.
TestSceneInfo buildTestScene(Renderer& renderer, const TestSceneOptions& options);

// About `scenery` static objects plus two skinned 25-bone fighters of 14 parts each and a few
// transparent particles: the load of one frame of a fight.
void buildBenchScene(Renderer& renderer, int scenery);

}  // namespace zorv::render
