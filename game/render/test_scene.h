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
};

// A floor, primitives of several material kinds, two skinned two-bone columns sharing their
// palettes between parts, an emissive sphere and the floating cube, under the default light
// and camera. Replaces the renderer's object lists.
TestSceneInfo buildTestScene(Renderer& renderer, const TestSceneOptions& options);

// About `scenery` static objects plus two skinned 25-bone fighters of 14 parts each and a few
// transparent particles: the load of one frame of a fight.
void buildBenchScene(Renderer& renderer, int scenery);

}  // namespace zorv::render
