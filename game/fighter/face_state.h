#pragma once
// The living face of one drawn fighter: blinks, eased expressions (effort, pain, smile, ko,
// focus), the gaze towards the rival or the camera with small saccades, composed every drawn
// frame into what the renderer's face branch reads (lid lines and closure, seven region
// offsets, the iris offset). Its clock and random numbers are the drawing's own, never the
// simulation's. GL-free.
#include <array>
#include <cstdint>
#include <optional>

#include "fighter/face_rig.h"
#include "fighter/pose.h"
#include "render/math/math.h"
#include "sim/fighter.h"

namespace zorv::fighter {

struct FaceExpressions {
    double effort = 0, pain = 0, smile = 0, ko = 0, focus = 0;
};

// What the fighter's face aims for this frame: on menus (`menu`), in the intro (`intro`) or
// in the fight.
FaceExpressions faceTargets(const Fighter& f, bool menu, bool intro);

// Where the eyes look, in world space: the camera on menus and in victory, else the rival's
// head point; none without either (the eyes then rest straight ahead).
std::optional<Vec3> faceGazeTarget(const Fighter& f, const Fighter* opponent, bool menu,
                                   const std::optional<Vec3>& camera);

// The head's rest space to world: the root after bone 4.
Mat4 faceHeadMatrix(const Mat4& root, const BoneMatrices& bones);

// The world positions of the two eye centres, the rest points (-0.045, 1.985, 0.098) and
// (0.045, 1.985, 0.098) carried by bone 4 and the root; none if either is not finite. Every
// fighter has them, with a face rig or without.
std::optional<std::array<Vec3, 2>> faceEyePoints(const Mat4& root, const BoneMatrices& bones);

// The face record as the renderer reads it, less the GPU names (weight texture, capture).
struct FaceFrame {
    std::array<float, 8> eye{};      // per eye: x, lid line y, closure 0..1, 0
    std::array<float, 21> d{};       // brow 1, brow 2, jaw, -X corner, +X corner, cheek 1, cheek 2
    std::array<float, 2> gaze{};     // iris offset (x, y) in rest space
    std::array<float, 4> capRect{};  // the capture's rectangle in rest space
};

// Composes the face record from the rig, the eased expressions, the blink amount, the eased
// gaze and the gaze pitch (radians, negative looking down).
FaceFrame composeFace(const FaceRig& rig, const FaceExpressions& e, double blink, const std::array<double, 2>& gaze,
                      double pitch);

// Where and when the face is drawn this frame.
struct FaceInput {
    const Fighter* fighter = nullptr;
    double time = 0;     // seconds of the pose clock
    bool menu = false;   // a menu scene (select screens)
    bool intro = false;  // the round's intro
    Mat4 head = M::id(); // faceHeadMatrix of this frame's pose
    std::optional<Vec3> target;  // faceGazeTarget
};

// A different seed for every drawn face (its own sequence, like the idle layer's).
std::uint32_t nextFaceSeed();

class FaceState {
public:
    // A fresh face with its own random generator.
    explicit FaceState(std::uint32_t seed);
    FaceState();  // seeded from nextFaceSeed()

    // Advances the face to `in.time` and composes the record (also kept in `record`). Without
    // a fighter nothing changes.
    const FaceFrame& update(const FaceInput& in, const FaceRig& rig);

    // --- state ---
    FaceExpressions expressions;
    double blinkCountdown = 0;   // seconds to the next blink (first 1-4 s)
    double blink = 0;            // the lids' blink amount 0..1
    double blinkPhase = -1;      // age of the running blink in seconds, -1 when none
    bool doubleBlink = false;    // the running or waiting blink is the first of two
    std::array<double, 2> gaze{};
    std::array<double, 2> saccade{};
    double saccadeCountdown = 0.5;
    std::optional<double> lastHit;   // the damage stamp (`lastDamage`) of the last hit seen
    std::optional<double> lastTime;
    double pitch = 0;            // this frame's gaze pitch towards the target (radians)
    FaceFrame record;

    // The blink amount at a blink's age p (seconds); 0 once it has ended.
    static double blinkAmount(double p);

private:
    double random();
    void startBlink();
    std::uint32_t rng_;
};

// Blink timing (seconds).
inline constexpr double kBlinkClose = 0.055, kBlinkHeld = 0.075, kBlinkEnd = 0.17;
inline constexpr double kDoubleBlinkChance = 0.18, kDoubleBlinkGap = 0.08;

}  // namespace zorv::fighter
