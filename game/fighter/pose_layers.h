#pragma once
// The action layers of the pose pipeline: what a strike, a kick, a throw, a hit and a victory
// do to the standing pose's torso, head, arms and legs, and the modifiers that bend the
// finished segment targets (reactions, struggles, throw shapes, contact stops, the hit
// shudder). Drawing only: every function reads records and never writes them.
#include <optional>
#include <string_view>

#include "fighter/hit_memory.h"
#include "fighter/pose.h"
#include "sim/hit_geometry.h"
#include "sim/roster.h"

namespace zorv::fighter {

// Torso parameters of the pipeline's step 3.
struct Torso {
    double base = 0, lean = 0, twist = 0, roll = 0, shift = 0, fall = 0;
};

// The limbs' effector targets before IK.
struct ArmTarget {
    Vec3 wrist, hint;
};
struct LegTarget {
    Vec3 ankle, pole;
    double footYaw = 0;
    std::optional<Vec3> toe;  // a kicking foot's toe offset from the ankle (blended by toeBlend)
    double toeBlend = 0;
    Vec3 sole{0, 1, 0};       // the foot's guide
};

// ---------------------------------------------------------------------------------------------
// Strikes and kicks

// Pose-only terms that ride along a kick's motion (all already weighted by the kick's weight).
struct KickBalance {
    double pivot = 0;         // supporting foot's yaw
    double torsoLean = 0;
    double torsoRoll = 0;
    double counterTwist = 0;
    double supportBend = 0;
    double comShift = 0;
};
KickBalance kickBalance(const Move& a, const KickMotion& km);

// The running move as the layers see it.
struct StrikeState {
    const Move* move = nullptr;
    double frame = 0, st = 1, act = 1, rec = 1, total = 3;
    double ext = 0;    // strike extension: 0 at rest, 1 while active
    double side = 1;   // +1 for a left-limb move, -1 for a right one
    bool kick = false;
    KickMotion km;
    KickBalance kb;
    double spin = 0;   // body turn of a spin kick about spinPivot
    Vec3 spinPivot;
};
StrikeState strikeState(const Fighter& f);

// Types and animations whose hand snaps into the target.
bool isPunchLike(const Move& a);
// Whether the arm on side s strikes in move a.
bool armStrikes(const Move& a, double s, double side);

// ---------------------------------------------------------------------------------------------
// Throws

enum class ThrowFamily { Lift, Reap, Hip, Pivot, Clinch, Other };
struct ThrowFlavour {
    ThrowFamily family = ThrowFamily::Other;
    double lean = 0.17, twist = 0.55;
};
ThrowFlavour throwFlavour(std::string_view style);

struct GrappleState {
    bool active = false;
    bool thrower = false;
    double t = 0;  // grappleFrame
    std::string_view style;
    ThrowFlavour flavour;
};
GrappleState grappleState(const Fighter& f, bool grappling);

// ---------------------------------------------------------------------------------------------
// Victory

struct VictoryBeat {
    Vec3 wristL, wristR, hintL, hintR;
    double base = 0, lean = 0, twist = 0, roll = 0, pitch = 0, yaw = 0;
    double width = 0, depth = 0;
};
struct VictoryPose {
    bool active = false;
    bool open = false;
    VictoryBeat pose;  // the two beats blended
    double w = 0;      // landing weight
    double settle = 0; // breathing once settled
};
// The blended victory pose of f (inactive outside the "victory" state).
VictoryPose victoryPoseAt(const Fighter& f);
inline constexpr int kVictoryRows = 12;

// ---------------------------------------------------------------------------------------------
// One pose's shared quantities.

struct PoseFrame {
    const Fighter& f;
    const Stance& stance;
    double index;  // roster index
    double time, dt;
    double facing, leadSide;
    bool move, grappling, menu, airborne;
    double crouch, speed, stride, walk, cycle, idle;
    double breath, bounce, fidget, sway;
    double combatYaw, moveYaw, forward, side, walkFacingBlend;
    // Filled once the standing quantities are known.
    const Fighter* opponent = nullptr;
    StrikeState strike;
    GrappleState grapple;
    VictoryPose victory;
    double rootYaw = 0;
    double travelled = 0;  // along the facing direction since the move began (m)
    // Filled after the torso step.
    Torso torso;
    Vec3 pelvis;
};

// Insertion points of the pipeline, each the composition of the layers below in order.
void actionTorso(const PoseFrame&, Torso&);                            // A: attack, grapple, stun, victory
void actionHead(const PoseFrame&, double& yaw, double& pitch);          // B: stun, victory
// C: striking, kick-balance and grapple arms; true when this arm strikes.
bool actionArm(const PoseFrame&, double s, const Vec3& shoulder, ArmTarget&);
void stunArm(const PoseFrame&, double s, ArmTarget&);                   // D
void victoryArm(const PoseFrame&, double s, ArmTarget&);                // E
void victoryStance(const PoseFrame&, double s, LegTarget&);             // F
void actionLeg(const PoseFrame&, double s, const Vec3& hip, LegTarget&);  // G

// The layers.
void strikeTorso(const PoseFrame&, Torso&);
void grappleTorso(const PoseFrame&, Torso&);
void stunTorso(const PoseFrame&, Torso&);
void victoryTorso(const PoseFrame&, Torso&);
void stunHead(const PoseFrame&, double& yaw, double& pitch);
void victoryHead(const PoseFrame&, double& yaw, double& pitch);
bool strikeArm(const PoseFrame&, double s, ArmTarget&);
void grappleArm(const PoseFrame&, double s, const Vec3& shoulder, ArmTarget&);
void grappleLeg(const PoseFrame&, double s, LegTarget&);
void kickLeg(const PoseFrame&, double s, const Vec3& hip, LegTarget&);

// The palm guide of an arm: the resting palm rolled by the strike's pronation, a palm strike
// turning the hand up. `direction` may be replaced too.
Vec3 handPalm(const PoseFrame&, double s, bool striking, Vec3& direction);

// ---------------------------------------------------------------------------------------------
// Hits

// The part hit on `struck` by `move` (null for a blow without one): the captured segment
// nearest the drawn contact point when there is one, else the move's level.
HitPart hitPartOf(const Fighter& struck, const Move* move, const LimbCapture* struckJoints,
                  const Vec3* contact, double frame);

// The jolt of a hit: amplitude from rank, counter-hit and the kind of blow.
double shudderAmplitude(double rank, bool counter, const Move* move);

struct ModifierInput {
    const PoseFrame& fr;
    const LimbCapture* opponentJoints = nullptr;  // world space
    double gameFrame = 0;
    Mat4 lastRoot = M::id();
    bool hasLastRoot = false;
    bool hitStop = false;
    double wallTime = 0;
};
// Step 11's chain on the finished targets: reaction, struggle and throw shape, contact stop,
// then the hit shudder. Head angles carry the reaction's offsets.
void applyPoseModifiers(const ModifierInput& in, ModifierState& state, PoseTargets& p, double& headYaw,
                        double& headPitch);

// The chain's links.
void throwModifiers(const PoseFrame&, PoseTargets&);                                     // struggle, suplex, takedown
void reactionModifier(const PoseFrame&, ModifierState&, PoseTargets&, double& headYaw, double& headPitch);
void contactStop(const ModifierInput&, PoseTargets&);
void hitShudder(const ModifierInput&, const Shudder&, PoseTargets&);

// Segment operations on a pose (segments from..to inclusive).
void moveSegments(PoseTargets& p, int from, int to, const Vec3& by);
// Tips forward about `about` around +X: +Y turns towards +Z by angle (negative tips back).
void tipSegments(PoseTargets& p, int from, int to, const Vec3& about, double angle);
// Turns about `about` around +Y.
void turnSegmentsY(PoseTargets& p, int from, int to, const Vec3& about, double angle);
// Rolls about `about` around +Z: +Y turns towards -X for a positive angle.
void rollSegmentsZ(PoseTargets& p, int from, int to, const Vec3& about, double angle);
// Re-solves an arm (upper = 5 or 8) from its shoulder towards a wrist and hint: elbow, wrist and
// hand end blend towards the new solution by weight; the palm guides are set above 0.4.
void reArm(PoseTargets& p, int upper, const Vec3& wrist, const Vec3& hint, const Vec3& palm, double weight);
// Re-solves a leg (thigh = 11 or 14) from a new hip to its current ankle, bending towards pole.
void reLeg(PoseTargets& p, int thigh, const Vec3& hip, const Vec3& pole);

}  // namespace zorv::fighter
