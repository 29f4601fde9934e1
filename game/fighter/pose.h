#pragma once
// The procedural pose of one drawn fighter: from the simulation's fighter record to 17 segment
// targets (solved with two-bone IK), the 25-bone palette as matrices and dual quaternions, and
// the root transform. Recomputed every drawn frame; it reads the record and never writes it.
// GL-free, so the pose is tested and measured natively.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fighter/hit_memory.h"
#include "fighter/idle_motion.h"
#include "fighter/skeleton.h"
#include "render/math/math.h"
#include "sim/fighter.h"
#include "sim/hit_test.h"

namespace zorv::fighter {

struct Vec2XZ {
    double x = 0, z = 0;
};

using BoneMatrices = std::array<float, BONE_COUNT * 16>;
using BoneQuats = std::array<float, BONE_COUNT * 4>;

// One pose: 17 segments in the fighter's local frame with a roll per segment and, for some,
// a guide direction that fixes the roll instead.
struct PoseTargets {
    std::array<Segment, kSegmentCount> seg = REST;
    std::array<double, kSegmentCount> twist{};
    std::array<std::optional<Vec3>, kSegmentCount> guide{};
};

// The rest skeleton as a pose: guided segments carry their rest guide, so every matrix is the
// identity.
PoseTargets restTargets();
// The rest guide of a segment: +Z for the forearms and hands, -Z (backwards) for the head, +Y
// for the others.
Vec3 restGuide(int segment);

// Bone matrices 0-16 of `targets` (head turned about its base by yaw and pitch) into `bones`.
// A lying body's head follows its segment (rolled by its twist) instead of the tracked angles.
void segmentPalette(const PoseTargets& targets, double headYaw, double headPitch, BoneMatrices& bones,
                    bool lying = false);
// The dual quaternions (real, dual) of every matrix.
void dualQuaternions(const BoneMatrices& bones, BoneQuats& real, BoneQuats& dual);

// Where the pose is drawn: the record, the pose clock (seconds), the menu flag, the opponent,
// the roster slot (0 or 1).
struct PoseInput {
    const Fighter* fighter = nullptr;
    double time = 0;
    bool menu = false;
    const Fighter* opponent = nullptr;
    bool grappling = false;
    // Displayed game only: the intro phase, the hit-stop, the simulation frame, the wall clock
    // (seconds; the hit shudder runs on it while the game stands still) and the opponent's
    // captured world joints, which limbs stop against.
    bool intro = false;
    bool hitStop = false;
    double frame = 0;
    double wallTime = 0;
    const LimbCapture* opponentJoints = nullptr;
    // Only for the displayed game's own record: a get-up may move the fighter to where his
    // body came to rest (the pose reports it in `placement`; the caller writes it). Kept
    // inside the arena by `arenaClamp`.
    bool placeLive = false;
    std::function<void(Fighter&)> arenaClamp;
};

// What the simulation asks the drawing to show beyond the pose (the renderer draws what it
// can of it).
struct PresentationFlags {
    bool openHands = false;
    double burningEyes = 0;      // steps left of Heraclitus's burning eyes
    std::string victoryFx;       // "water", "triangle", "fire", or empty
    double signatureFx = 0;
};

// Where a blow landed, as the drawing hears of it when the hit is raised.
struct HitNote {
    const Fighter* struck = nullptr;
    const Move* move = nullptr;                 // the attacker's move, null for a throw's slam
    const LimbCapture* struckJoints = nullptr;  // the struck fighter's captured joints
    std::optional<Vec3> contact;                // the drawn contact point, when one decided the hit
    double rank = 2;
    bool counter = false;
    double frame = 0;
    double wallTime = 0;
};

class Ragdoll;
struct GetupStart;
class PlanCache;

// A different seed for every drawn fighter's idle clock.
std::uint32_t nextIdleSeed();

class FighterPose {
public:
    FighterPose();
    ~FighterPose();
    FighterPose(const FighterPose&);
    FighterPose& operator=(const FighterPose&);
    FighterPose(FighterPose&&) noexcept;
    FighterPose& operator=(FighterPose&&) noexcept;

    // Computes this frame's pose.
    void pose(const PoseInput& in);
    // Records a blow on this fighter: the part it landed on and the shudder it starts.
    void noteHit(const HitNote& hit);

    // --- results ---
    BoneMatrices bones{};
    BoneQuats dqr{}, dqd{};
    Mat4 root = M::id();
    std::array<float, 18> legCollision{};  // left hip, knee, ankle, right hip, knee, ankle (rig space)
    PoseTargets joints = restTargets();
    std::optional<PoseTargets> jointsPrev;
    double jointsDt = 0;
    bool hasJoints = false;
    double headYaw = 0, headPitch = 0;

    // --- smoothed state ---
    std::optional<double> lastTime;
    double crouchBlend = 0, guardTurn = 0, turn = 0, gait = 0;
    std::optional<double> lastX, lastZ;
    double spinVisual = 0;
    std::string poseToken;
    std::optional<PoseTargets> transitionFrom;
    std::array<Vec3, kSegmentCount * 2> transitionVel{};
    bool hasTransitionVel = false;
    double transitionStart = 0;
    // Per arm {wrist, hint}, per leg {ankle, pole}: left arm, right arm, left leg, right leg.
    std::optional<std::array<Vec3, 8>> effFrom;
    std::array<Vec3, 8> lastEff{};
    bool hasLastEff = false;
    double effStart = 0;
    std::array<std::optional<Vec3>, 8> hemDirections{};
    // Where each supporting foot was planted, on the floor in world space (left, right).
    std::array<std::optional<Vec3>, 2> footLocks{};
    Vec3 spinPivot;
    std::optional<Vec2XZ> moveStart;  // where the running move began
    IdleMotion idleMotion{nextIdleSeed()};
    PresentationFlags flags;
    ModifierState modifiers;

    // --- lying and keyed moves ---
    std::unique_ptr<Ragdoll> ragdoll;          // from the first lying frame to the last
    std::optional<PoseTargets> getupFrom;      // the ragdoll's last pose, read back at the get-up
    std::uint64_t getupFromId = 0;             // identity of getupFrom
    std::unique_ptr<GetupStart> getupStart;    // measured once per starting pose
    double keyedWeight = 0;                    // blend weight of the running keyed move
    // Set on the first get-up frame of a placed pose: where the fighter rises (world x, z).
    std::optional<Vec2XZ> placement;
    std::uint32_t drawSeed = 0x6D2B79F5u;      // drawing's own jitter, never the game's random

private:
    void reset();
    bool turnInitialised_ = false;
    double lastAttackFrame_ = 0;
    double lastFall_ = 0;      // the last fight root's fall (a thrown fighter lands)
    std::unique_ptr<PlanCache> plans_;
};

// World-space copies of the drawn segments for the hit test, stamped with the simulation
// frame. The capture before is kept while it is from this frame or the one before. A pose
// with any non-finite point is not captured.
void captureJoints(const FighterPose& visual, double frame, LimbCapture& capture);

}  // namespace zorv::fighter
