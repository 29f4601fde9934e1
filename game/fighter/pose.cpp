/*
 * Turns a fighter's simulation record into a skinned pose on every drawn frame. FighterPose::pose
 * runs numbered steps in order: clock, shared quantities, torso, spine, head, arm and leg IK,
 * ragdoll or get-up while lying, keyed moves, modifiers, transition blend, safety limits, bone
 * matrices, hem bones, dual quaternions, root, flags and leg capsules. Smoothed state such as head
 * angles, gait, turn, effectors and joints is carried between calls, so calls must come in time
 * order; a time earlier than the last one resets that history. captureJoints then moves the result
 * into world space for the hit test, stamped with the game frame.
 */
#include "fighter/pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fighter/getup.h"
#include "fighter/keyed_moves.h"
#include "fighter/pose_layers.h"
#include "fighter/ragdoll.h"
#include "fighter/rig_math.h"
#include "sim/detmath.h"
#include "sim/geometry.h"
#include "sim/hit_geometry.h"
#include "sim/roster.h"

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;

// Walking motion of every fighter.
struct HumanMotion {
    // walkStride is the half-range of each ankle's travel per step (L in step 8); poseBlend is the
    // duration in seconds of effector and whole-pose transitions; forwardRelax is the share of the
    // guard twist dropped at full forward walk.
    double walkStride = 0.275, walkLift = 0.092, pelvisBob = 0.017, pelvisSway = 0.024;
    double shoulderCounter = 0.105, armSwing = 0.168, forwardRelax = 0.90, walkLean = 0.019;
    double poseBlend = 0.125;
};
// The single set of walking constants every pose reads.
constexpr HumanMotion HUMAN_MOTION{};

// How each fighter carries himself walking in during a presentation, by roster index.
struct Swagger {
    // pace scales the intro stride and bob, sway scales hip shift, twist and roll, arm scales the
    // arm swing, and lean replaces the torso lean outright.
    double pace, sway, arm, lean, chin;
};
// Twelve rows looked up by roster index through swaggerOf.
constexpr std::array<Swagger, 12> INTRO_SWAGGER{{
    {0.96, 0.72, 0.72, 0.012, 0.01},  {0.88, 0.48, 0.52, 0.006, 0.00},   {1.05, 0.85, 0.92, 0.018, 0.025},
    {1.00, 0.68, 0.78, 0.020, 0.018}, {0.92, 0.56, 0.62, 0.010, 0.012},  {0.90, 0.46, 0.54, 0.008, 0.005},
    {0.95, 0.62, 0.70, 0.012, 0.014}, {0.78, 0.34, 0.28, -0.022, -0.07}, {0.82, 0.40, 0.46, -0.01, 0.03},
    {1.0, 0.66, 0.80, 0.02, 0.02},    {0.86, 0.42, 0.50, 0.004, 0.02},   {0.80, 0.30, 0.40, -0.01, 0.04},
}};

// A negative index or one of 12 or more gets row 0 instead of reading past the array.
const Swagger& swaggerOf(int rosterIndex) {
    return rosterIndex >= 0 && rosterIndex < int(INTRO_SWAGGER.size()) ? INTRO_SWAGGER[std::size_t(rosterIndex)]
                                                                       : INTRO_SWAGGER[0];
}

// Length of a rest segment; the IK and the hand and foot segments use it so limbs keep their rest
// lengths whatever the targets.
double restLength(int segment) { return V::len(V::sub(REST[segment].end, REST[segment].start)); }

// Fraction of the remaining gap closed in dt by exponential approach, independent of frame rate:
// rate 25 at dt 1/60 gives 1 - e^-0.417 ≈ 0.34 per frame.
double ease(double rate, double dt) { return 1 - dm::exp(-rate * dt); }

bool isFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// True when the fighter's state equals any listed name; an empty list gives false.
bool stateIs(const Fighter& f, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (f.state == n) return true;
    }
    return false;
}

}  // namespace

// Rest-space guide for segment orientation: segments 6, 7, 9 and 10 (lower arm and hand, guided by
// the palm in step 7) use +z, the feet 13 and 16 and the rest use +y.
Vec3 restGuide(int segment) {
    if (segment == 4) return {0, 0, -1};  // the head's guide is its backward direction
    return (segment == 6 || segment == 7 || segment == 9 || segment == 10) ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
}

// Targets whose lower-arm, hand and foot guides equal their rest guides, so those segments keep
// their rest roll.
PoseTargets restTargets() {
    PoseTargets t;
    for (int k : {6, 7, 9, 10, 13, 16}) t.guide[k] = restGuide(k);
    return t;
}

// Each segment gets one of three matrices: a guided orientation when a guide is set, a
// yaw-then-pitch turn about the head base for the standing head, otherwise a twist about the
// segment axis. A lying head takes the twist path and so follows the ragdoll's head direction.
void segmentPalette(const PoseTargets& t, double headYaw, double headPitch, BoneMatrices& bones, bool lying) {
    for (int k = 0; k < kSegmentCount; ++k) {
        const Segment& rest = REST[k];
        const Segment& s = t.seg[k];
        Mat4 m;
        if (t.guide[k]) {
            m = orientedSegment(rest.start, rest.end, s.start, s.end, restGuide(k), *t.guide[k]);
        } else if (k == 4 && !lying) {
            // The head turns about its base and keeps its length.
            m = M::mul(M::mul(M::translate(s.start), M::mul(M::ry(headYaw), M::rx(headPitch))),
                       M::translate(V::mul(rest.start, -1)));
        } else {
            m = segmentTwist(rest.start, rest.end, s.start, s.end, t.twist[k]);
        }
        // Segment k's 16 entries go to palette slot k; the hem bones fill slots 17 onward later.
        std::copy(m.begin(), m.end(), bones.begin() + k * 16);
    }
}

// Each of the BONE_COUNT matrices becomes a rotation quaternion plus a dual part built from
// entries 12 to 14, which this layout reads as the translation, four floats each.
void dualQuaternions(const BoneMatrices& bones, BoneQuats& real, BoneQuats& dual) {
    for (int k = 0; k < BONE_COUNT; ++k) {
        Mat4 m;
        std::copy_n(bones.begin() + k * 16, 16, m.begin());
        const Quat q = Q::fromMatrix(m);
        const Quat d = Q::dual(q, {m[12], m[13], m[14]});
        for (int c = 0; c < 4; ++c) {
            real[k * 4 + c] = static_cast<float>(q[c]);
            dual[k * 4 + c] = static_cast<float>(d[c]);
        }
    }
}

// One static counter for the whole process: each call advances it by a linear congruential step
// (wrapping mod 2^32), so every caller gets a different seed and the same sequence repeats each
// run.
std::uint32_t nextIdleSeed() {
    static std::uint32_t counter = 0x9E3779B9u;
    counter = counter * 1664525u + 1013904223u;
    return counter;
}

// plans_ lives behind a pointer, so the copy operations below clone it by hand.
FighterPose::FighterPose() : plans_(std::make_unique<PlanCache>()) {}
FighterPose::~FighterPose() = default;
FighterPose::FighterPose(FighterPose&&) noexcept = default;
FighterPose& FighterPose::operator=(FighterPose&&) noexcept = default;

// Delegates to copy assignment after the members are default-built.
FighterPose::FighterPose(const FighterPose& o) { *this = o; }

// Deep copy: ragdoll, getupStart and the plan cache are cloned, so copies never share them. A
// member of FighterPose missing from this list is silently not copied.
FighterPose& FighterPose::operator=(const FighterPose& o) {
    if (this == &o) return *this;
    bones = o.bones, dqr = o.dqr, dqd = o.dqd, root = o.root, legCollision = o.legCollision;
    joints = o.joints, jointsPrev = o.jointsPrev, jointsDt = o.jointsDt, hasJoints = o.hasJoints;
    headYaw = o.headYaw, headPitch = o.headPitch, lastTime = o.lastTime;
    crouchBlend = o.crouchBlend, guardTurn = o.guardTurn, turn = o.turn, gait = o.gait;
    lastX = o.lastX, lastZ = o.lastZ, spinVisual = o.spinVisual, poseToken = o.poseToken;
    transitionFrom = o.transitionFrom, transitionVel = o.transitionVel, hasTransitionVel = o.hasTransitionVel;
    transitionStart = o.transitionStart, effFrom = o.effFrom, lastEff = o.lastEff, hasLastEff = o.hasLastEff;
    effStart = o.effStart, hemDirections = o.hemDirections, footLocks = o.footLocks, spinPivot = o.spinPivot;
    moveStart = o.moveStart, idleMotion = o.idleMotion, flags = o.flags, modifiers = o.modifiers;
    ragdoll = o.ragdoll ? std::make_unique<Ragdoll>(*o.ragdoll) : nullptr;
    getupFrom = o.getupFrom, getupFromId = o.getupFromId;
    getupStart = o.getupStart ? std::make_unique<GetupStart>(*o.getupStart) : nullptr;
    keyedWeight = o.keyedWeight, placement = o.placement, drawSeed = o.drawSeed;
    turnInitialised_ = o.turnInitialised_, lastAttackFrame_ = o.lastAttackFrame_, lastFall_ = o.lastFall_;
    // A source without a plan cache gives an empty one, so plans_ is never null after a copy.
    plans_ = std::make_unique<PlanCache>(o.plans_ ? *o.plans_ : PlanCache{});
    return *this;
}

// Hits without a struck fighter are ignored. Otherwise the hit part and a shudder that starts at
// the hit's wall time are stored in modifiers for step 11.
void FighterPose::noteHit(const HitNote& hit) {
    if (!hit.struck) return;
    modifiers.hitPart = hitPartOf(*hit.struck, hit.move, hit.struckJoints, hit.contact ? &*hit.contact : nullptr, hit.frame);
    modifiers.shudder = {hit.wallTime, shudderAmplitude(hit.rank, hit.counter, hit.move)};
}

// Clears the history that would carry an old scene into the new one. Head angles, crouch and guard
// blends, drawn spin, idle motion, modifiers and drawSeed are left to keep easing.
void FighterPose::reset() {
    gait = 0;
    lastX.reset();
    lastZ.reset();
    hasJoints = false;
    jointsPrev.reset();
    poseToken.clear();
    transitionFrom.reset();
    effFrom.reset();
    hasLastEff = false;
    for (auto& h : hemDirections) h.reset();
    for (auto& lock : footLocks) lock.reset();
    ragdoll.reset();
    getupFrom.reset();
    getupStart.reset();
    // Drawing starts over: the facing, fall and keyed blend come from the record again, so a
    // fighter lying before a jump back in time does not turn back from where he lay.
    turnInitialised_ = false;
    keyedWeight = 0;
    placement.reset();
    lastFall_ = 0;
}

void FighterPose::pose(const PoseInput& in) {
    const Fighter& f = *in.fighter;
    const double time = in.time;

    // 1. Clock: time running backwards is a new scene or a replay.
    if (lastTime && time < *lastTime) reset();
    // The first call assumes 1/60 s. Later gaps are clamped to [0, 0.08] so a stalled frame cannot
    // overshoot the eases; an equal time gives dt 0 and freezes them.
    const double dt = lastTime ? clamp(time - *lastTime, 0.0, 0.08) : 1.0 / 60;
    lastTime = time;

    // 2. Shared quantities.
    const int rosterIndex = static_cast<int>(clamp(f.character, 0.0, double(kRosterSize - 1)));
    // The character value is clamped to the roster range before indexing STANCES, and then
    // truncated: 3.7 selects stance 3.
    const Stance& stance = STANCES[static_cast<std::size_t>(rosterIndex)];
    const bool move = static_cast<bool>(f.attack);
    // Eases toward 1 while crouching and toward 0 otherwise.
    crouchBlend += ((f.crouch ? 1.0 : 0.0) - crouchBlend) * ease(25, dt);
    const double speed = std::sqrt(f.vx * f.vx + f.vz * f.vz);
    if (lastX && lastZ) {
        const double dx = f.x - *lastX, dz = f.z - *lastZ;
        // The gait phase advances by 2π per 0.82 m moved since the last pose; movement is capped
        // at 0.19 m per call so a teleport cannot spin the cycle. Moving 0.41 m adds π, half a
        // stride cycle.
        gait += 2 * kPi * std::min(0.19, std::sqrt(dx * dx + dz * dz)) / 0.82;
    }
    lastX = f.x;
    lastZ = f.z;
    // Reaches 1 at 2.8 m/s.
    const double stride = clamp(speed / 2.8, 0.0, 1.0);
    const bool airborne = f.y > 0.035;
    // The per-roster offset keeps two fighters from breathing in step.
    const double cycle = time * stance.tempo + 0.71 * rosterIndex;
    const bool calm = !move && !in.grappling &&
                      stateIs(f, {"idle", "walk", "crouch", "jump", "guard", "jumpsquat", "landing", "victory"});
    // Set to 1 only when calm and grounded; it gates the breathing, bounce, fidget and sway terms.
    const double idle = calm && !airborne ? 1 : 0;
    guardTurn += (-f.facing * stance.turn - guardTurn) * ease(12, dt);

    const double combatYaw = f.yaw;
    // Below 0.045 m/s the velocity heading is noise, so the combat yaw is used instead.
    const double moveYaw = speed > 0.045 ? dm::atan2(f.vx, f.vz) : combatYaw;
    const double yawGap = wrapAngle(moveYaw - combatYaw);
    // Speed split along and across the combat facing: 2 m/s at 45° off gives about 1.41 each way.
    const double forward = speed * dm::cos(yawGap), side = speed * dm::sin(yawGap);
    // A forward walk needs forward above 0.22 and side below max(0.25, 0.72·forward). With forward
    // 1.41 the limit is 1.02, so the 45° case above is not a forward walk.
    const bool forwardWalk = !f.blocking && !f.crouch && !move && !in.grappling && forward > 0.22 &&
                             std::abs(side) < std::max(0.25, 0.72 * forward);
    const double walkFacingBlend = forwardWalk ? clamp(forward / 2.5, 0.0, 1.0) : 0;
    // Walking in during a presentation (the intro): each fighter's own swagger.
    const bool introWalk = in.intro && stride > 0.05 && !move;
    const Swagger& swagger = swaggerOf(rosterIndex);
    const StrikeState strike = strikeState(f);
    // While the strike spins, the drawn spin follows it. Afterwards it unwinds at rate 22 toward
    // the nearest whole turn and snaps to 0 below 0.002.
    if (strike.spin != 0) {
        spinVisual = strike.spin;
        spinPivot = strike.spinPivot;
    } else {
        // After a spin kick the displayed spin unwinds along the shorter way.
        spinVisual -= wrapAngle(spinVisual) * ease(22, dt);
        if (std::abs(spinVisual) < 0.002) spinVisual = 0;
    }
    // A move counts as new when it has no start yet, its frame went backwards, or its key differs
    // from the last token; its start position is then recorded.
    const bool newMove = move && (!moveStart || f.attackFrame < lastAttackFrame_ || poseToken != "move:" + f.attack->key);
    if (newMove) moveStart = Vec2XZ{f.x, f.z};
    if (!move) moveStart.reset();
    const bool kicking = strike.kick;
    const KickMotion& km = strike.km;

    // The aggregate is filled by position, so this order must match PoseFrame's fields. The tenth
    // power of a clipped sine gives brief fidget peaks, which vanish unless idle and fade with
    // stride.
    PoseFrame fr{f,
                   stance,
                   double(rosterIndex),
                   time,
                   dt,
                   f.facing,
                   f.facing,
                   move,
                   in.grappling,
                   in.menu,
                   airborne,
                   crouchBlend,
                   speed,
                   stride,
                   dm::sin(gait),
                   cycle,
                   idle,
                   (0.005 + 0.35 * stance.bounce) * dm::sin(cycle),
                   stance.bounce * (0.5 + 0.5 * dm::sin(1.7 * cycle)),
                   dm::pow(std::max(0.0, dm::sin(0.65 * time + rosterIndex)), 10) * idle * (1 - stride),
                   stance.sway * dm::sin(0.65 * cycle) * idle * (1 - stride),
                   combatYaw,
                   moveYaw,
                   forward,
                   side,
                   walkFacingBlend};
    fr.opponent = in.opponent;
    fr.strike = strike;
    fr.grapple = grappleState(f, in.grappling);
    fr.victory = victoryPoseAt(f);
    // Distance covered since the move began, projected onto the combat facing (sin yaw, cos yaw).
    if (moveStart) fr.travelled = (f.x - moveStart->x) * dm::sin(combatYaw) + (f.z - moveStart->z) * dm::cos(combatYaw);
    double rootYaw = combatYaw;
    // The menu tilts by facing·0.36, the intro faces where he walks, and a forward walk turns 34%
    // of the walk blend toward the travel heading.
    if (in.menu) rootYaw = f.facing * 0.36;
    else if (introWalk) rootYaw = moveYaw;
    else if (walkFacingBlend > 0) rootYaw = turnToward(combatYaw, moveYaw, 0.34 * walkFacingBlend);
    fr.rootYaw = rootYaw;
    // The idle layer is advanced every pose, even when idleApplies keeps its offsets out.
    const IdleOffsets idleLayer = idleMotion.update({&f, in.opponent, time, dt, in.menu, in.intro, in.grappling});
    const bool idleApplies = !move && !in.grappling;

    // 3. Torso.
    Torso t;
    // Negative values lower the pelvis. A crouch lowers it 0.27, but only 15% of that while
    // kicking, and a kick's drop subtracts 0.65 of km.drop.
    t.base = -stance.lower + fr.breath + fr.bounce * idle - 0.27 * fr.crouch * (kicking ? 0.15 : 1) - 0.65 * km.drop;
    t.lean = 0.065 + 0.055 * fr.crouch;
    // A full forward walk relaxes 90% of the guard twist toward facing straight ahead.
    t.twist = lerp(guardTurn, 0, HUMAN_MOTION.forwardRelax * walkFacingBlend) + 0.035 * dm::sin(0.65 * cycle) * idle;
    t.roll = 0.35 * fr.sway;
    t.shift = fr.sway;
    // Walking bob, sway, counter-twist and lean apply only above stride 0.06, grounded and not
    // attacking.
    if (stride > 0.06 && !move && !airborne) {
        const double sg = dm::sin(gait), cg = dm::cos(gait);
        t.base += std::abs(sg) * HUMAN_MOTION.pelvisBob * stride;
        t.shift += cg * HUMAN_MOTION.pelvisSway * stride;
        t.twist -= sg * HUMAN_MOTION.shoulderCounter * stride * (0.48 + 0.52 * walkFacingBlend);
        t.roll += 0.011 * cg * stride;
        t.lean += HUMAN_MOTION.walkLean * stride;
    }
    if (introWalk) {
        const double sg = dm::sin(gait), cg = dm::cos(gait);
        t.base += 0.011 * std::abs(sg) * swagger.pace;
        t.shift += 0.018 * cg * swagger.sway;
        t.twist -= 0.055 * sg * swagger.sway;
        t.roll += 0.012 * cg * swagger.sway;
        // The swagger replaces the lean instead of adding to it.
        t.lean = swagger.lean + 0.018;
    }
    if (f.state == "jumpsquat") {
        // The jump squat dips up to 0.12, deepening with stateTime/5.
        t.base -= 0.12 * smooth(f.stateTime / 5);
        t.lean += 0.04;
    }
    // The landing dip is a half sine over 8 frames, deepest (0.075) at landAge 4.
    if (f.landAge < 8) t.base -= 0.075 * dm::sin(kPi * f.landAge / 8);
    if (airborne) {
        t.base -= 0.028;
        t.lean -= 0.065;
        t.twist *= 0.65;
    }
    // The attack's torso changes run after the base motion and before the dash, step, guard and
    // get-up adjustments.
    actionTorso(fr, t);
    if (f.dash > 0 && !move) {
        const double d = smooth(f.dash / 9);
        // A forward dash leans in by 0.085 and a backward dash leans back by 0.115, both scaled by
        // the smoothed dash time.
        t.lean += f.dashDir > 0 ? 0.085 * d : -0.115 * d;
        t.base -= 0.028 * d;
    }
    if (f.stepBurst > 0 && !move && !airborne) {
        const double d = smooth(f.stepBurst / 9);
        t.base -= 0.024 * d;
        t.lean += 0.02 * d;
    }
    // The guard's backward lean fades with time constant 7 state frames.
    if (f.state == "guard") t.lean -= 0.055 * dm::exp(-f.stateTime / 7);
    // Getting up: low and leaning at first, rising into the stance (where the routine blends out).
    const bool gettingUp = f.state == "getup" && !in.grappling && !in.menu;
    // rise shrinks as stateTime approaches getupDuration; it scales the dip, the lean (squared, so
    // it fades faster) and the twist removal.
    const double rise = gettingUp ? 1 - smooth(f.stateTime / getupDuration(f)) : 0;
    if (gettingUp) {
        t.base -= 0.40 * rise;
        t.lean += 0.38 * rise * rise;
        t.twist *= 1 - rise;
    }
    // The idle layer is added to the torso last, only while neither attacking nor grappling.
    if (idleApplies) {
        t.base += idleLayer.base;
        t.lean += idleLayer.lean;
        t.twist += idleLayer.twist;
        t.roll += idleLayer.roll;
        t.shift += idleLayer.shift;
    }

    // 4. Spine.
    PoseTargets p;
    // Hips take 61% of the torso twist plus a kick's hip yaw: 18% of it for spin animations, 45%
    // otherwise.
    const double hipTwist = 0.61 * t.twist + (kicking ? km.hipYaw * (f.attack->anim == "spin" ? 0.18 : 0.45) : 0);
    // Standing pelvis height is 1.04 plus base; sideways it follows the kick's hip shift or the
    // sway.
    const Vec3 pelvis{kicking ? km.hipShift : 0.32 * fr.sway, 1.04 + t.base, t.shift};
    fr.torso = t;
    fr.pelvis = pelvis;
    // Roll and lean offsets grow up the chain (0.25, 1, 1.09 of lean), so the upper body bends
    // more than the waist.
    const Vec3 spine = V::add(pelvis, {0, 0.22, 0.25 * t.lean});
    const Vec3 chest = V::add(pelvis, {t.roll, 0.52, t.lean});
    const Vec3 neck = V::add(pelvis, {1.24 * t.roll, 0.775, 1.09 * t.lean});
    const Vec3 head = V::add(pelvis, {1.30 * t.roll, 0.913, 1.09 * t.lean});
    p.seg[0] = {pelvis, spine};
    p.seg[1] = {spine, chest};
    p.seg[2] = {chest, neck};
    p.seg[3] = {neck, head};
    p.twist[0] = hipTwist;
    p.twist[1] = 0.60 * t.twist;
    p.twist[2] = t.twist;

    // 5. Head tracking.
    double worldYaw = in.menu ? 0 : f.facing * kPi / 2;
    // With an opponent the gaze targets him; otherwise it uses facing·π/2, and 0 in the menu.
    if (!in.menu && in.opponent) worldYaw = dm::atan2(in.opponent->x - f.x, in.opponent->z - f.z);
    const double gaze = wrapAngle(worldYaw - rootYaw - spinVisual);
    // Head yaw stays within ±1.12 rad of the torso twist.
    double yawTarget = t.twist + clamp(wrapAngle(gaze - t.twist), -1.12, 1.12);
    double pitchTarget = -0.025;
    if (in.opponent && !in.menu) {
        const double dx = in.opponent->x - f.x, dz = in.opponent->z - f.z;
        // The pitch follows the opponent's height over the horizontal distance, floored at 0.65 m
        // so a close rival cannot tilt the head steeply. Example: 0.5 m higher at 2 m gives atan2
        // 0.245 and a pitch of -0.18.
        pitchTarget = clamp(-0.75 * dm::atan2(in.opponent->y - f.y, std::max(0.65, std::sqrt(dx * dx + dz * dz))),
                            -0.36, 0.32);
    }
    yawTarget += 0.016 * dm::sin(0.71 * time + rosterIndex) * idle;
    pitchTarget += 0.011 * dm::sin(0.43 * cycle) * idle;
    actionHead(fr, yawTarget, pitchTarget);
    // A heavy fall or a grapple overrides the action's head with a fixed look.
    if (t.fall > 0.2 || in.grappling) {
        yawTarget = t.twist;
        pitchTarget = 0.055;
    }
    if (idleApplies) {
        yawTarget += idleLayer.headYaw;
        pitchTarget += idleLayer.headPitch;
    }
    // Last frame's reaction offsets are not part of the smoothed head (they are added again in
    // step 11 while the reaction lasts).
    headYaw -= modifiers.headYawOffset;
    headPitch -= modifiers.headPitchOffset;
    modifiers.headYawOffset = modifiers.headPitchOffset = 0;
    // Turned toward the target, then held again within ±1.12 of the torso twist.
    headYaw = turnToward(headYaw, yawTarget, 7.5 * dt);
    headYaw = t.twist + clamp(wrapAngle(headYaw - t.twist), -1.12, 1.12);
    headPitch += (pitchTarget - headPitch) * ease(12, dt);
    // The neck twists 46% of the way from the torso to the head yaw.
    p.twist[3] = lerp(t.twist, headYaw, 0.46);

    // 6. Effector transition: a new pose token blends the limbs from last frame's effectors.
    const bool stateBlendFast = f.state == "stun" || f.state == "guard";
    const std::string token = move ? "move:" + f.attack->key : f.state;
    const bool moveRestarted = move && f.attackFrame < lastAttackFrame_;
    // 0 outside a move, so any move after a pause reads as restarted only when its frame really
    // goes back.
    lastAttackFrame_ = move ? f.attackFrame : 0;
    const bool tokenChanged = token != poseToken || moveRestarted;
    if (tokenChanged) {
        // The limbs start the blend from where they were last drawn; with no earlier effectors
        // they jump.
        if (hasLastEff) effFrom = lastEff;
        else effFrom.reset();
        effStart = time;
    }
    // Without a starting set of effectors, effT is 1 and no blend happens.
    const double effT = effFrom ? easeOutBlend((time - effStart) / (stateBlendFast ? 0.045 : HUMAN_MOTION.poseBlend)) : 1;
    // Layout: wrist and hint per arm at 0 to 3, ankle and pole per leg at 4 to 7.
    std::array<Vec3, 8> eff{};

    // 7. Arms.
    for (int side = 0; side < 2; ++side) {
        // Side 0 (s = +1) drives segments 5 to 7 and side 1 (s = -1) drives 8 to 10; s < 0 is
        // treated as the right.
        const double s = side == 0 ? 1 : -1;
        const int idx = side == 0 ? 5 : 8;
        const bool lead = s == fr.leadSide;
        const Vec3 shoulder = V::add(V::add(pelvis, {t.roll, 0.695, t.lean}), rotateY({0.23 * s, 0, -0.018}, t.twist));
        const auto& row = lead ? stance.lead : stance.rear;
        const bool right = s < 0;
        // The stance row's x is mirrored by s, so both arms can share one magnitude.
        Vec3 guard{s * std::abs(row[0]), row[1], row[2]};
        guard.y += t.base + 0.011 * dm::sin(1.3 * cycle + s) * idle + fr.fidget * (right ? 0.035 : -0.016);
        guard.z += t.lean + t.shift - fr.fidget * (right ? 0.055 : 0.013);
        guard.x += 0.008 * dm::sin(0.8 * cycle + s) * idle;
        if (f.state == "jumpsquat") guard.y -= 0.08, guard.z -= 0.04;
        if (airborne) guard.y += 0.04, guard.z -= 0.045;
        ArmTarget arm{guard, V::add(pelvis, rotateY({0.285 * s, 0.28, lead ? 0.25 : 0.10}, 0.38 * guardTurn))};
        // Returns whether this arm strikes; that decides the hand direction below.
        const bool striking = actionArm(fr, s, shoulder, arm);
        // Blocking overrides the action's wrist and hint unless grappling; stun and victory run
        // after it and act on its result.
        if ((f.blocking || f.state == "guard") && !in.grappling) {
            const double settle = f.state == "guard" ? 0.03 * dm::exp(-f.stateTime / 5) : 0;
            arm.wrist = {s * (f.crouch ? 0.14 : 0.12), 1.83 + t.base + (s > 0 ? 0.02 : -0.035), 0.32 + t.lean - settle};
            arm.hint = {0.30 * s, 1.41 + t.base, 0.22};
        }
        stunArm(fr, s, arm);
        victoryArm(fr, s, arm);
        if (gettingUp) {
            // The hands reach toward the floor beside the pelvis, weighted by rise.
            arm.wrist = V::lerp(arm.wrist, V::add(pelvis, {0.30 * s, 0.02, 0.34}), rise);
            arm.hint = V::lerp(arm.hint, V::add(pelvis, {0.42 * s, 0.25, 0.10}), rise);
        }
        if (introWalk) {
            // Walking in: arms down and swinging instead of the guard.
            const double swing = -fr.walk * s * HUMAN_MOTION.armSwing * swagger.arm;
            arm.wrist = V::add(pelvis, {s * (0.27 + 0.015 * swagger.sway), 0.13 + 0.012 * std::abs(fr.walk), 0.9 * swing - 0.02});
            arm.hint = V::add(pelvis, {0.42 * s, 0.58, -0.18 + 0.15 * swing});
        } else if (!move && stride > 0.05) {
            arm.wrist.z += 0.030 * fr.walk * s * stride;
            arm.wrist.y += 0.012 * std::abs(fr.walk) * stride;
        }
        if (const IdleArm& ia = idleLayer.arms[side]; idleApplies && ia.present && ia.weight > 0) {
            arm.wrist = V::lerp(arm.wrist, V::add(pelvis, ia.wrist), ia.weight);
            arm.hint = V::lerp(arm.hint, V::add(pelvis, ia.hint), ia.weight);
        }
        // During a transition, the wrist and hint blend from last frame's effectors.
        if (effT < 1) {
            arm.wrist = V::lerp((*effFrom)[side * 2], arm.wrist, effT);
            arm.hint = V::lerp((*effFrom)[side * 2 + 1], arm.hint, effT);
        }
        eff[side * 2] = arm.wrist;
        eff[side * 2 + 1] = arm.hint;
        // Two-bone IK with rest lengths; the hint chooses the elbow's bend plane.
        const IkResult r = ik(shoulder, arm.wrist, restLength(idx), restLength(idx + 1), arm.hint);
        p.seg[idx] = {shoulder, r.joint};
        p.seg[idx + 1] = {r.joint, r.end};
        Vec3 dir = V::norm(V::sub(r.end, r.joint));
        // A hand not striking bends 12% toward a slightly raised forward direction.
        if (!striking) dir = V::norm(V::lerp(dir, V::norm({0, 0.15, 1}), 0.12));
        const Vec3 palm = handPalm(fr, s, striking, dir);
        p.seg[idx + 2] = {r.end, V::add(r.end, V::mul(dir, restLength(idx + 2)))};
        p.twist[idx] = 0.07 * s;
        // The palm guides both the forearm and the hand, so they roll together.
        p.guide[idx + 1] = palm;
        p.guide[idx + 2] = palm;
    }

    // The drawn yaw eases along the shorter way.
    double drawnYaw = f.yaw;
    if (in.menu) drawnYaw = f.facing * 0.36;
    else if (introWalk) drawnYaw = moveYaw;
    else if (walkFacingBlend > 0) drawnYaw = turnToward(f.yaw, moveYaw, 0.34 * walkFacingBlend);
    // The first pose after a reset snaps to the drawn yaw instead of easing from a stale turn.
    if (!turnInitialised_) turn = drawnYaw, turnInitialised_ = true;
    turn += wrapAngle(drawnYaw - turn) * ease(22, dt);

    // 8. Legs.
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? 1 : -1;
        // Side 0 uses thigh, shin and foot 11 to 13, side 1 uses 14 to 16.
        const int idx = side == 0 ? 11 : 14;
        const bool lead = s == fr.leadSide;
        const Vec3 hip = V::add(pelvis, rotateY({0.125 * s, 0, 0}, hipTwist));
        // The lead foot is placed forward and the rear foot back; both close in by 58% at a full
        // forward walk.
        const double depth = (lead ? stance.depth : -stance.depth) * (1 - 0.58 * walkFacingBlend);
        LegTarget leg;
        leg.ankle = {s * stance.width * (1 - 0.18 * walkFacingBlend), 0.12, depth};
        leg.pole = {0.18 * s, 0.60 + t.base, 0.78};
        victoryStance(fr, s, leg);
        if (gettingUp) leg.ankle = V::add(leg.ankle, {0.06 * s * rise, 0, (lead ? 0.16 : -0.10) * rise});
        leg.footYaw = 0.56 * guardTurn * (1 - walkFacingBlend) +
                      (lead ? f.facing * 0.14 : -f.facing * 0.16) * (1 - walkFacingBlend);
        if (stride > 0.08 && !move && !airborne) {
            // Each leg's phase is offset by half a cycle. For 60% of the cycle the ankle slides
            // from +L to -L, then it swings back smoothly: phase 0.3 gives z = 0, under the hip.
            double phase = std::fmod(gait / (2 * kPi) + (s < 0 ? 0.5 : 0), 1.0);
            if (phase < 0) phase += 1;
            const double L = HUMAN_MOTION.walkStride * (in.intro ? swagger.pace : 1);
            const bool stance_ = phase < 0.60;
            const double z = stance_ ? lerp(L, -L, phase / 0.60) : lerp(-L, L, smooth((phase - 0.60) / 0.40));
            const double direction = forward < 0 ? -1 : 1;
            // Stride above 0.08 means speed above 0.22, so dividing by speed is safe. The step is
            // split along and across the facing in proportion to forward and side.
            leg.ankle.z = 0.68 * depth + z * direction * std::abs(forward) / speed;
            leg.ankle.x += 0.88 * z * side / speed;
            // A small lift in stance and up to walkLift at mid-swing.
            const double lift = stance_ ? 0.010 * dm::sin(kPi * phase / 0.60)
                                        : HUMAN_MOTION.walkLift * dm::sin(kPi * (phase - 0.60) / 0.40);
            leg.ankle.y += lift * stride;
            const double sw = dm::sin(gait + (s < 0 ? kPi : 0));
            leg.pole.z += 0.045 * sw * stride;
            leg.footYaw += 0.035 * sw * stride;
        }
        if (airborne) {
            // The tuck grows from 0 at 0.03 m up to full at 0.65 m.
            const double tuck = clamp((f.y - 0.03) / 0.62, 0.0, 1.0);
            leg.ankle.y += (0.25 + (lead ? 0.13 : 0.02)) * tuck;
            leg.ankle.z += (lead ? 0.04 : -0.12) * tuck;
            leg.pole.z += 0.20 * tuck;
        }
        actionLeg(fr, s, hip, leg);
        // Foot lock: a supporting foot stays where it was planted while the body turns and
        // travels over it, within reach of the hip.
        {
            const bool otherKicking = kicking && s != strike.side;
            const bool thrower = in.grappling && f.grappleRole == "attacker";
            const bool stillMove = move && !kicking && speed < 0.32;
            std::optional<Vec3>& lock = footLocks[side];
            // The foot locks for the leg that is not kicking, for a thrower, or for a near-still
            // move, and only on the ground.
            if (!airborne && (otherKicking || thrower || stillMove)) {
                const Vec3 origin{f.x, 0, f.z};
                if (!lock) {
                    // The first locked frame stores the ankle in world space, rotated by the
                    // current turn.
                    lock = V::add(origin, rotateY(leg.ankle, turn));
                } else {
                    // Later frames bring the stored point back into rig space with the current
                    // turn, keep it within 1.03 m of the hip, and pull the ankle 86, 78 or 62% of
                    // the way to it.
                    Vec3 planted = rotateY(V::sub(*lock, origin), -turn);
                    const Vec3 reach = V::sub(planted, hip);
                    const double d = V::len(reach);
                    if (d > 1.03) planted = V::add(hip, V::mul(reach, 1.03 / d));
                    leg.ankle = V::lerp(leg.ankle, planted, otherKicking ? 0.86 : (thrower ? 0.78 : 0.62));
                }
            } else {
                // Released as soon as no condition holds, so the next lock plants afresh.
                lock.reset();
            }
        }
        if (effT < 1) {
            leg.ankle = V::lerp((*effFrom)[4 + side * 2], leg.ankle, effT);
            leg.pole = V::lerp((*effFrom)[5 + side * 2], leg.pole, effT);
        }
        eff[4 + side * 2] = leg.ankle;
        eff[5 + side * 2] = leg.pole;
        const IkResult r = ik(hip, leg.ankle, restLength(idx), restLength(idx + 1), leg.pole);
        p.seg[idx] = {hip, r.joint};
        p.seg[idx + 1] = {r.joint, r.end};
        // The default toe points forward and down, turned by foot yaw; any action toe is blended
        // in, then scaled to the rest length.
        Vec3 toe = rotateY({0.005 * s, -0.058, 0.155}, leg.footYaw);
        if (leg.toe) toe = V::lerp(toe, *leg.toe, leg.toeBlend);
        toe = V::mul(V::norm(toe), restLength(idx + 2));
        p.seg[idx + 2] = {r.end, V::add(r.end, toe)};
        // The thigh twists 34% of the foot yaw.
        p.twist[idx] = 0.34 * leg.footYaw;
        p.guide[idx + 2] = leg.sole;
    }
    // These effectors are where the next token change blends from.
    lastEff = eff;
    hasLastEff = true;

    // Head segment: from the head point along the turned neck axis.
    p.seg[4] = {head, V::add(head, M::vector(M::mul(M::ry(headYaw), M::rx(headPitch)), {0, 1, 0}))};
    // The head segment is set to 0.31 m along the turned neck axis.
    p.seg[4].end = V::add(head, V::mul(V::norm(V::sub(p.seg[4].end, head)), 0.31));

    // 9. Lying: the ragdoll falls and settles; the get-up rises from where it came to rest.
    const bool lying = !in.menu && !in.grappling && stateIs(f, {"down", "ko", "getup"});
    std::optional<Mat4> lyingRoot;
    placement.reset();
    if (lying) {
        if (!ragdoll) {
            // Falls from the pose he was last drawn in, with the last root's spin and fall.
            const Mat4 lastRoot = hasJoints ? root : M::mul(M::translate(f.x, f.y, f.z), M::ry(turn));
            FallStart start;
            // He counts as landed if the last standing fall was past 0.5; a KO that has not landed
            // gets an upward launch of 0.6.
            start.landed = lastFall_ > 0.5;
            if (f.state == "ko" && !start.landed) start.launch = Vec3{0, 0.6, 0};
            // The generator state returns to drawSeed, so the next ragdoll differs from this one
            // while runs repeat.
            DrawRandom rng{drawSeed};
            ragdoll = std::make_unique<Ragdoll>(hasJoints ? joints : p, lastRoot, f, start, rng);
            drawSeed = rng.state;
        }
        double x = f.x, z = f.z;
        // The ragdoll simulates only while down or KO; during the get-up it stays at rest.
        if (f.state != "getup") {
            ragdoll->step(dt);
            getupFrom.reset();
        } else if (!getupFrom) {
            // The first get-up frame: he rises where he came to rest, at arm's length from
            // the rival. The caller moves the live record there (the one write drawing makes).
            if (in.placeLive) {
                // Only when placeLive is set; otherwise he rises at the record's x and z.
                const FloorPoint at = getupPlacement(ragdoll->pelvisWorld(), f, in.opponent, in.arenaClamp);
                x = at.x, z = at.z;
                placement = Vec2XZ{x, z};
            }
        }
        // The lying root sits on the floor (y 0); inverse brings the ragdoll's world points into
        // rig space.
        lyingRoot = M::mul(M::translate(x, 0, z), M::ry(turn));
        const Mat4 inverse = M::mul(M::ry(-turn), M::translate(-x, 0, -z));
        if (f.state != "getup") {
            p = ragdoll->localTargets(inverse);
        } else {
            const double u = clamp(f.stateTime / getupDuration(f), 0.0, 1.0);
            if (!getupFrom) {
                // The first get-up frame keeps the resting pose and bumps its id, which
                // invalidates the measured start below.
                getupFrom = ragdoll->localTargets(inverse);
                ++getupFromId;
                getupBlend(*getupFrom, u, true, p);
            } else {
                // measureGetup runs once per resting pose, cached by its id.
                if (!getupStart || getupStart->identity != getupFromId) {
                    getupStart = std::make_unique<GetupStart>(measureGetup(*getupFrom, getupFromId));
                }
                getupPose(*getupStart, *getupFrom, u, p);
            }
        }
    } else {
        ragdoll.reset();
        getupFrom.reset();
        getupStart.reset();
    }

    // 10. Full-body keyed moves; Epicurus's other attacks cover his face.
    keyedWeight = 0;
    double overlay = 0;
    if (!lying && !in.grappling && move) {
        // A keyed plan takes the body when one exists; otherwise, for this one roster entry and
        // non-throws, a face-covering overlay is layered on.
        if (const MovePlan* plan = plans_->get(*f.attack, f.facing)) {
            keyedWeight = applyKeyedMove(*plan, f.attackFrame, pelvis, headYaw, headPitch, p);
        } else if (ROSTER[static_cast<std::size_t>(rosterIndex)].id == std::string_view("epicurus") &&
                   f.attack->type != "throw") {
            OverlayInput ov{&*f.attack, f.attackFrame, time, f.facing, strike.side, kicking};
            overlay = epicurusOverlay(ov, p);
        }
    }

    // 11. Pose modifiers: reactions, struggles and throw shapes, contact stop, hit shudder.
    if (!lying) {
        ModifierInput mod{fr, in.opponentJoints, in.frame, root, hasJoints, in.hitStop, in.wallTime};
        applyPoseModifiers(mod, modifiers, p, headYaw, headPitch);
    }

    // 12. Whole-pose transition: the old pose's momentum carries into the new one.
    if (tokenChanged) {
        transitionFrom.reset();
        hasTransitionVel = false;
        if (hasJoints && !lying) {
            transitionFrom = joints;
            if (jointsPrev && jointsDt > 0) {
                for (int k = 0; k < kSegmentCount; ++k) {
                    transitionVel[k * 2] = V::mul(V::sub(joints.seg[k].start, jointsPrev->seg[k].start), 1 / jointsDt);
                    transitionVel[k * 2 + 1] = V::mul(V::sub(joints.seg[k].end, jointsPrev->seg[k].end), 1 / jointsDt);
                }
                hasTransitionVel = true;
            }
        }
        transitionStart = time;
    }
    if (lying) transitionFrom.reset();
    if (transitionFrom) {
        const double elapsed = time - transitionStart;
        const double blend = easeOutBlend(elapsed / (stateBlendFast ? 0.045 : HUMAN_MOTION.poseBlend));
        if (blend < 1) {
            // The carry approaches 0.05 s of velocity, and the offset is capped at 0.1 m: 3 m/s at
            // 0.05 s elapsed gives a carry of 0.0316 and an offset of 0.095 m.
            const double carry = 0.05 * (1 - dm::exp(-elapsed / 0.05));
            auto carried = [&](const Vec3& from, int slot) {
                if (!hasTransitionVel) return from;
                Vec3 offset = V::mul(transitionVel[slot], carry);
                const double n = V::len(offset);
                if (n > 0.1) offset = V::mul(offset, 0.1 / n);
                return V::add(from, offset);
            };
            for (int k = 0; k < kSegmentCount; ++k) {
                p.seg[k].start = V::lerp(carried(transitionFrom->seg[k].start, k * 2), p.seg[k].start, blend);
                p.seg[k].end = V::lerp(carried(transitionFrom->seg[k].end, k * 2 + 1), p.seg[k].end, blend);
            }
        } else {
            // Once the blend reaches 1 the source is dropped, so later frames skip this step.
            transitionFrom.reset();
        }
    }

    // 13. Safety limits.
    headYaw = std::isfinite(headYaw) ? clamp(headYaw, -0.82, 0.82) : 0;
    headPitch = std::isfinite(headPitch) ? clamp(headPitch, -0.42, 0.46) : 0;
    for (int k = 0; k < kSegmentCount; ++k) {
        // A non-finite segment falls back to its rest segment so the palette never gets NaN.
        if (!isFinite(p.seg[k].start) || !isFinite(p.seg[k].end)) p.seg[k] = REST[k];
    }

    // 14. Bone matrices.
    segmentPalette(p, headYaw, headPitch, bones, lying);

    // 15. Hem bones: hang from the waist and follow the thighs.
    const double hemK = ease(32, dt);
    for (int k = 0; k < 8; ++k) {
        const double theta = 2 * kPi * (k + 0.5) / 8;
        const double sideSign = dm::sin(theta) >= 0 ? 1 : -1;
        const Segment& thigh = p.seg[sideSign > 0 ? 11 : 14];
        // The front follows the thigh more: θ = 22.5° gives about 0.88, θ = 202.5° about 0.48.
        const double amount = 0.44 + 0.43 * std::max(0.0, dm::cos(theta)) + 0.10 * std::abs(dm::sin(theta));
        Vec3 drive = V::norm(V::lerp({0, -1, 0}, V::norm(V::sub(thigh.end, thigh.start)), amount));
        // Flutter and a drift with sideways velocity, both removed as the fall grows.
        drive.z += (0.010 * dm::sin(5.4 * time + theta) + 0.006 * clamp(f.vx, -4.0, 4.0) * f.facing) * (1 - t.fall);
        drive = V::norm(drive);
        auto& stored = hemDirections[k];
        stored = stored ? V::norm(V::lerp(*stored, drive, hemK)) : drive;
        const Vec3 restStart{0.105 * sideSign, 1.12, -0.016};
        const Vec3 start = V::add(p.seg[0].start, rotateY({0.105 * sideSign, 0.08, -0.016}, hipTwist));
        // At rest each hem bone hangs 0.5 m straight down from its waist point.
        const Mat4 m = segmentTwist(restStart, V::add(restStart, {0, -0.5, 0}), start,
                                    V::add(start, V::mul(*stored, 0.5)), hipTwist);
        std::copy(m.begin(), m.end(), bones.begin() + (17 + k) * 16);
    }

    // 16. Dual quaternions.
    dualQuaternions(bones, dqr, dqd);

    // 17. Root, turned by the drawn yaw (eased before the legs, whose planted feet need it).
    const FightRoot fight = fightRoot(f, spinVisual, spinPivot);
    // A thrown fighter rotates about his hips and is lowered so that he lands on the floor.
    const double fallAngle = 1.48 * t.fall;
    // A throw fall rotates the body about a point 0.98 m up by up to 1.48 rad and lowers it by
    // 0.84·|sin|: fall 1 lowers about 0.84 m.
    const double lowered = t.fall > 0 ? 0.84 * std::abs(dm::sin(fallAngle)) : 0;
    root = M::mul(M::translate(V::sub(fight.origin, {0, lowered, 0})), M::ry(turn));
    if (fight.turn != 0) {
        // The spin turns about its pivot: translate to it, rotate, translate back.
        root = M::mul(root, M::mul(M::translate(fight.pivot), M::mul(M::ry(fight.turn), M::translate(V::mul(fight.pivot, -1)))));
    }
    if (t.fall > 0) {
        root = M::mul(root, M::mul(M::translate(0, 0.98, 0), M::mul(M::rx(-fallAngle), M::translate(0, -0.98, 0))));
    }
    // lastFall_ updates only while standing, so a ragdoll starting later sees the fall from before
    // he lay down.
    if (lyingRoot) root = *lyingRoot;
    else lastFall_ = t.fall;

    // 18. What the parts show beyond the pose.
    // Epicurus slaps with open hands, and covers his face with an open hand.
    const bool slapping = f.attack && (f.attack->anim == "slap" || f.attack->anim == "slapUp" || f.attack->anim == "slapFlurry");
    // Open hands for throws and palm strikes, for slaps or a strong face overlay when standing,
    // and for an open victory pose.
    flags.openHands = (!in.grappling && f.attack && (f.attack->type == "throw" || f.attack->anim == "palm")) ||
                      (!in.grappling && !lying && (slapping || overlay > 0.35)) || (fr.victory.active && fr.victory.open);
    flags.burningEyes = f.burningEyes;
    flags.victoryFx = f.victoryFx;
    flags.signatureFx = f.signatureFx;

    // 19. Leg capsules in rig space.
    const int legSegs[6][2] = {{11, 0}, {11, 1}, {12, 1}, {14, 0}, {14, 1}, {15, 1}};
    for (int k = 0; k < 6; ++k) {
        const Segment& sg = p.seg[legSegs[k][0]];
        const Vec3& q = legSegs[k][1] ? sg.end : sg.start;
        legCollision[k * 3] = static_cast<float>(q.x);
        legCollision[k * 3 + 1] = static_cast<float>(q.y);
        legCollision[k * 3 + 2] = static_cast<float>(q.z);
    }

    // 20. Keep the targets.
    if (hasJoints) jointsPrev = joints;
    else jointsPrev.reset();
    jointsDt = dt;
    joints = p;
    hasJoints = true;
    poseToken = token;
}

// Moves the pose targets into world space by the root; any non-finite point leaves the capture
// untouched. The previous capture is kept only when it was stamped on the same frame or the one
// before, so velocities never span a gap.
void captureJoints(const FighterPose& visual, double frame, LimbCapture& capture) {
    if (!visual.hasJoints) return;
    std::array<zorv::Segment, kRigSegments> now{};
    for (int k = 0; k < kSegmentCount; ++k) {
        const Vec3 a = M::point(visual.root, visual.joints.seg[k].start);
        const Vec3 b = M::point(visual.root, visual.joints.seg[k].end);
        if (!isFinite(a) || !isFinite(b)) return;
        now[k] = {a, b};
    }
    const bool keepPrev = capture.present && (capture.stamp == frame || capture.stamp == frame - 1);
    capture.hasPrev = keepPrev;
    if (keepPrev) capture.prev = capture.now;
    capture.now = now;
    capture.stamp = frame;
    capture.present = true;
}

}  // namespace zorv::fighter
