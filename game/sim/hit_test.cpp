/*
 * Decides whether attacker f's active move touches defender o on one step, reading the records and
 * returning an OverlapResult. overlapTest runs the pipeline. A move with a zone goes straight to
 * the glyph-zone test. Otherwise a low-profile ground move under a high, or a sidestep that the
 * move's tracking does not cover, gives a miss. Failing that, strikeOrMoveTest applies eligibility
 * and uses the drawn-pose test when both fighters have fresh captures, else an analytic sweep or
 * the reach box. When nothing hit, the staff fighter gets a second test with the captured staff
 * segment.
 */
#include "sim/hit_test.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv {

namespace {

// Compared with Fighter::character in overlapTest to enable the staff fallback.
constexpr double kThothIndex = 11;  // the staff fighter

// Grounded means a height of zero or less; a NaN height also counts, because the test is the
// negation of y > 0.
bool onFloor(const Fighter& f) { return !(f.y > 0); }

// Exact, case-sensitive comparison with each listed name in turn.
bool isOneOf(const std::string& s, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) if (s == n) return true;
    return false;
}

// Either the flag or the state is enough; reachBoxHit uses this to lower the target's top from
// 1.98 to 1.29.
bool crouching(const Fighter& o) { return o.crouch || o.state == "crouch"; }

// Eligibility shared by every strike: who cannot be struck at all, and highs over a crouch.
// A ground move keeps its user crouched; when highs pass over it is its low profile's call.
bool eligible(const Fighter& o, const Move& a) {
    // These defender conditions rule out every move routed through here, whatever the geometry.
    if (o.invuln > 0 || o.throwWindow) return false;
    if (o.state == "down" || o.state == "ko" || o.state == "grabbed") return false;
    const bool groundMove = o.attack && o.attack->lowProfile;
    // A high passes over a grounded crouch only when the defender is not in a low-profile move
    // (overlapTest times those itself) and is not a blockAll dummy. A crouch in the air is still
    // hittable.
    if (a.level == "high" && o.crouch && !groundMove && onFloor(o) && !o.input.blockAll)
        return false;
    return true;
}

// Returns true at the first capsule whose axis comes within the summed radii of the swept segment
// p0-p1. Squared distances avoid a square root: capsule radius 0.1 with sweep radius 0.13 hits
// below a distance of 0.23.
bool sweepHitsCapsules(const TargetCapsules& caps, const Vec3& p0, const Vec3& p1, double r) {
    for (const Capsule& c : caps) {
        const double reach = c.r + r;
        if (segmentSegmentDistSq(p0, p1, c.a, c.b) < reach * reach) return true;
    }
    return false;
}

// Hurt segments of the drawn body and their radii.
struct HurtBone {
    int bone;
    double r;
};
// The drawn-pose hurt set is bones 0-5, the right upper arm 8, both thighs 11 and 14, and both
// shins 12 and 15. The remaining arm and foot bones cannot be struck.
constexpr HurtBone kDrawnHurt[] = {{0, 0.15},  {1, 0.15},  {2, 0.165}, {3, 0.07},
                                   {4, 0.115}, {5, 0.065}, {8, 0.065}, {11, 0.088},
                                   {14, 0.088}, {12, 0.062}, {15, 0.062}};
// The same set without the two shins.
constexpr HurtBone kStaffHurt[] = {{0, 0.15},  {1, 0.15},  {2, 0.165},  {3, 0.07}, {4, 0.115},
                                   {5, 0.065}, {8, 0.065}, {11, 0.088}, {14, 0.088}};

// Bones per side: upper arm, forearm, hand, thigh, shin, foot.
struct SideBones {
    // Indices into LimbCapture::now for one side of the rig.
    int upperArm, forearm, hand, thigh, shin, foot;
};
constexpr SideBones kLeftBones{5, 6, 7, 11, 12, 13};
constexpr SideBones kRightBones{8, 9, 10, 14, 15, 16};

// A bone of the attacker's rig that can deliver the blow, and the radius used around it.
struct Striker {
    int bone;
    double r;
};

// The striking bones of move a (at most 2 per side, a chest, and the spin's other leg).
std::size_t strikingBones(const Move& a, std::array<Striker, 8>& out) {
    // The most entries written is four: two per side with limb "B", the chest plus one bone per
    // side for a shoulder, or one side plus the other leg on a spin. This fits in the eight slots.
    std::size_t n = 0;
    // A kick animation on a move of another type still strikes with the legs.
    const bool kick = a.type == "kick" || isKickAnim(a.anim);
    auto side = [&](const SideBones& b) {
        if (kick && a.anim == "knee") {
            out[n++] = {b.thigh, 0.085};
            out[n++] = {b.shin, 0.07};
        } else if (kick) {
            out[n++] = {b.shin, 0.062};
            out[n++] = {b.foot, 0.058};
        } else if (a.anim == "shoulder") {
            out[n++] = {b.upperArm, 0.085};
        } else if (a.anim == "elbow") {
            out[n++] = {b.upperArm, 0.07};
            out[n++] = {b.forearm, 0.065};
        } else {
            out[n++] = {b.forearm, 0.055};
            out[n++] = {b.hand, 0.065};
        }
    };
    // Limb "B" selects both sides; any value other than L, R or B selects neither, so only a
    // shoulder's chest bone can remain.
    const bool left = a.limb == "L" || a.limb == "B";
    const bool right = a.limb == "R" || a.limb == "B";
    // The chest (bone 2) leads a shoulder charge, added before the arm bones.
    if (!kick && a.anim == "shoulder") out[n++] = {2, 0.19};
    if (left) side(kLeftBones);
    if (right) side(kRightBones);
    // A one-sided spin also sweeps the other leg; with both sides selected both legs are already
    // in the list, so nothing is added.
    if (kick && a.anim == "spin" && left != right) {
        const SideBones& other = left ? kRightBones : kLeftBones;
        out[n++] = {other.shin, 0.065};
        out[n++] = {other.foot, 0.065};
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tracking

bool isSignatureMove(const Move& a) {
    // Needs both a special or super key and one of the scripted types; a plain projectile on
    // another key is not a signature move.
    return (a.key == "special" || a.key == "super") &&
           isOneOf(a.type, {"watersphere", "firecombo", "astral", "projectile"});
}

bool isGeometricStrike(const Move& a) {
    return isOneOf(a.type, {"punch", "kick", "rise"}) && !isSignatureMove(a);
}

Tracking trackOf(const Move& a) {
    Tracking t;
    // No tracking for these, so overlapTest never lets a sidestep make them miss.
    if (a.type == "throw" || a.type == "projectile" || isSignatureMove(a)) return t;
    auto set = [&](TrackKind kind, double rate) {
        t.kind = kind;
        t.rate = rate;
        // Homing moves and two-limb moves cover both sides. A swing with the left limb covers +x
        // and a swing with the right covers -x.
        const bool bothSides = kind == TrackKind::Homing || a.limb == "B";
        t.coversPlusX = bothSides || (kind == TrackKind::Swing && a.limb == "L");
        t.coversMinusX = bothSides || (kind == TrackKind::Swing && a.limb == "R");
    };
    const std::string& anim = a.anim;
    // The first matching clause wins: the homing flag or a spin outranks any animation rate, and
    // unlisted animations fall back to slow linear tracking.
    if (a.homing || anim == "spin") set(TrackKind::Homing, 0.09);
    else if (anim == "jab") set(TrackKind::Linear, 0.022);
    else if (isOneOf(anim, {"body", "knee"})) set(TrackKind::Linear, 0.025);
    else if (isOneOf(anim, {"sidekick", "axe"})) set(TrackKind::Linear, 0.016);
    else if (anim == "elbow") set(TrackKind::Swing, 0.05);
    else if (isOneOf(anim, {"hook", "sweep"})) set(TrackKind::Swing, 0.075);
    else if (isOneOf(anim, {"backfist", "roundhouse", "taekwondoHigh", "karateHigh", "kungfuHigh"}))
        set(TrackKind::Swing, 0.07);
    else set(TrackKind::Linear, 0.02);
    // Linear moves cover neither side even with limb "B", so against a stepping defender they
    // always miss.
    if (t.kind == TrackKind::Linear) t.coversPlusX = t.coversMinusX = false;
    return t;
}

const char* trackLabel(const Move& a) {
    const Tracking t = trackOf(a);
    switch (t.kind) {
        case TrackKind::None: return "";
        case TrackKind::Linear: return "LINEAR";
        case TrackKind::Homing: return "HOMING";
        case TrackKind::Swing:
            // A two-limb swing covers both sides and is labelled like a homing move.
            if (t.coversPlusX && t.coversMinusX) return "HOMING";
            return t.coversMinusX ? "TRACKS LEFT" : "TRACKS RIGHT";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

double stepSide(const Fighter& f, const Fighter& o) {
    const double cx = dm::cos(f.yaw);
    const double sx = -dm::sin(f.yaw);  // the attacker's local +x on the floor: (cos yaw, -sin yaw)
    const double moving = o.vx * cx + o.vz * sx;
    if (std::fabs(moving) > 0.15) return moving > 0 ? 1 : -1;
    const double standing = (o.x - f.x) * cx + (o.z - f.z) * sx;
    return standing >= 0 ? 1 : -1;
}

bool isStepping(const Fighter& o) {
    // An active step evasion counts alone. Otherwise o needs a step burst, sideways input beyond
    // 0.1, grounded, in walk or idle.
    if (o.stepEvade > 0) return true;
    return o.stepBurst > 0 && std::fabs(o.input.z) > 0.1 && onFloor(o) &&
           (o.state == "walk" || o.state == "idle");
}

// ---------------------------------------------------------------------------------------------
// Drawn poses

OverlapResult drawnPoseTest(const LimbCapture& attacker, const LimbCapture& defender,
                            const Move& a) {
    std::array<Striker, 8> strikers{};
    const std::size_t count = strikingBones(a, strikers);
    OverlapResult best;
    double bestGap = 0.012;  // contact needs a gap below this
    for (std::size_t i = 0; i < count; ++i) {
        const Segment& bone = attacker.now[static_cast<std::size_t>(strikers[i].bone)];
        const Segment& before =
            attacker.hasPrev ? attacker.prev[static_cast<std::size_t>(strikers[i].bone)] : bone;
        // The bone, the tip carried 30 % further along its last motion, and its end's path.
        const Vec3 tip = V::add(bone.b, V::mul(V::sub(bone.b, before.b), 0.3));
        const Segment pieces[3] = {bone, {bone.b, tip}, {before.b, bone.b}};
        for (const Segment& piece : pieces) {
            for (const HurtBone& h : kDrawnHurt) {
                const Segment& target = defender.now[static_cast<std::size_t>(h.bone)];
                Vec3 onPiece, onTarget;
                const double d = std::sqrt(
                    segmentSegmentDistSq(piece.a, piece.b, target.a, target.b, &onPiece, &onTarget));
                // Centre distance minus both radii, negative when the volumes overlap. For
                // example, d = 0.2 with radii 0.065 and 0.15 gives -0.015, below 0.012, so it is a
                // hit.
                const double gap = d - strikers[i].r - h.r;
                // Keeping the smallest gap makes the contact point the midpoint of the closest
                // striker and hurt pair, not the first found.
                if (gap < bestGap) {
                    bestGap = gap;
                    best.hit = true;
                    best.drawn = true;
                    best.contact = V::mul(V::add(onPiece, onTarget), 0.5);
                }
            }
        }
    }
    return best;
}

// Returns at the first hurt bone in table order that the staff comes within reach of. The contact
// uses the staff's head b and the point on that bone nearest it, so it lies toward the tip
// wherever the overlap is.
OverlapResult staffTest(const StaffCapture& staff, const LimbCapture& defender) {
    OverlapResult r;
    const Segment& s = staff.staff;
    for (const HurtBone& h : kStaffHurt) {
        const Segment& target = defender.now[static_cast<std::size_t>(h.bone)];
        // The hurt radius widened by a fixed 0.042.
        const double reach = h.r + 0.042;
        if (segmentSegmentDistSq(s.a, s.b, target.a, target.b) < reach * reach) {
            Vec3 nearest;
            pointSegmentDistSq(s.b, target.a, target.b, &nearest);
            r.hit = true;
            r.drawn = true;
            r.contact = V::mul(V::add(s.b, nearest), 0.5);
            return r;
        }
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Analytic tests

double handSweepRadius(const Move& a) {
    // Checks run in order: a throw gets 0.13 whatever its animation, and a rise gets 0.14 unless
    // it is a hook.
    if (a.type == "throw") return 0.13;
    if (a.anim == "hook") return 0.15;
    if (a.anim == "uppercut" || a.type == "rise") return 0.14;
    if (a.anim == "shoulder") return 0.22;
    return 0.13;
}

bool sweptHandHit(const Fighter& f, const Fighter& o, const Move& a, double frame) {
    // Sweeps the hand from the previous frame to this one. The start is clamped to a.start, so on
    // the first active frame the sweep is a single point.
    const Vec3 from = handContact(f, a, std::max(a.start, frame - 1));
    const Vec3 to = handContact(f, a, frame);
    return sweepHitsCapsules(targetCapsules(o), from, to, handSweepRadius(a));
}

bool kickSweepHit(const Fighter& f, const Fighter& o, const Move& a, double frame) {
    const KickContact c = kickContact(f, a, frame);
    const KickContact p = kickContact(f, a, std::max(a.start, frame - 1));
    const std::string& anim = a.anim;
    // Default kick radius; spins and high round kicks sweep wider.
    double r = 0.24;
    if (anim == "spin") r = 0.33;
    else if (isOneOf(anim, {"roundhouse", "taekwondoHigh", "karateHigh", "kungfuHigh"})) r = 0.31;
    else if (anim == "sidekick") r = 0.26;
    const TargetCapsules caps = targetCapsules(o);
    if (anim == "spin") {
        // The whole turning leg sweeps from the hip.
        const Vec3 hip{f.x, f.y + 0.96, f.z};
        // A spin tests three segments: hip to current foot, previous foot to current foot, and hip
        // to previous foot. The hip is a fixed 0.96 above f's position.
        return sweepHitsCapsules(caps, hip, c.to, r) || sweepHitsCapsules(caps, p.to, c.to, r) ||
               sweepHitsCapsules(caps, hip, p.to, r);
    }
    // Other kicks test the leg segment this frame plus the foot's path since the previous frame.
    return sweepHitsCapsules(caps, c.from, c.to, r) || sweepHitsCapsules(caps, p.to, c.to, r);
}

bool reachBoxHit(const Fighter& f, const Fighter& o, const Move& a, double frame) {
    const double sy = dm::sin(f.yaw);
    const double cy = dm::cos(f.yaw);
    const double dx = o.x - f.x;
    const double dz = o.z - f.z;
    // Forward runs along (sin yaw, cos yaw) and side along (cos yaw, -sin yaw), the same +x axis
    // that stepSide uses.
    const double forward = dx * sy + dz * cy;
    const double side = dx * cy - dz * sy;
    const double width = a.homing ? 0.38 : 0.18;
    // Progress through the active frames; the divisor is at least 1, so a move with one active
    // frame cannot divide by zero.
    const double u = clamp((frame - a.start) / std::max(1.0, a.active - 1), 0, 1);
    // Reach swells from 91 % at the start to full at mid-active and back. For example, reach 1.0
    // at u = 0.5 gives 1.0, at u = 0 gives 0.91.
    const double reach = a.reach * (0.91 + 0.09 * dm::sin(kPi * u));
    const double h = crouching(o) ? 1.29 : 1.98;
    // Also needs the move's height band [f.y+low, f.y+high] to overlap o's body between o.y+0.18
    // and o.y+h-0.02.
    return forward > -0.03 && forward < reach + 0.10 && std::fabs(side) < width + 0.12 &&
           f.y + a.high > o.y + 0.18 && f.y + a.low < o.y + h - 0.02;
}

// Dereferences a.zone, so callers must pass a move with a zone. The frame comes from attackYaw,
// and any o.y of 1.1 or more clears the zone.
bool glyphZoneHit(const Fighter& f, const Fighter& o, const Move& a) {
    const double h = f.attackYaw;
    const double dx = o.x - f.x;
    const double dz = o.z - f.z;
    const double along = dx * dm::sin(h) + dz * dm::cos(h);
    const double lateral = std::fabs(dx * dm::cos(h) - dz * dm::sin(h));
    return a.zone->near <= along && along <= a.zone->far && lateral <= a.zone->width && o.y < 1.1;
}

// ---------------------------------------------------------------------------------------------
// overlap

namespace {

const LimbCapture* freshLimbs(const PoseCaptures* poses, const Fighter& f, double frame) {
    if (!poses) return nullptr;
    // Fighter index 0 uses slot 0; any other index uses slot 1.
    const LimbCapture& c = poses->limbs[f.index == 0 ? 0 : 1];
    return c.present && captureFresh(frame, c.stamp) ? &c : nullptr;
}

// Steps 2-5 of the test, with the sidestep evasion as the tracking left it.
OverlapResult strikeOrMoveTest(const Fighter& f, const Fighter& o, const Move& a,
                               double gameFrame, const PoseCaptures* poses, double evade) {
    OverlapResult r;
    const double frame = f.attackFrame;
    if (isGeometricStrike(a)) {
        // Evade is zero here when overlapTest found the tracking covering the step, so only an
        // uncovered step evasion stops a non-homing strike.
        if (!eligible(o, a) || (evade > 0 && !a.homing)) return r;
        const LimbCapture* mine = freshLimbs(poses, f, gameFrame);
        const LimbCapture* theirs = freshLimbs(poses, o, gameFrame);
        // The drawn test needs fresh captures of both fighters; one stale capture sends both to
        // the analytic sweep.
        if (mine && theirs) return drawnPoseTest(*mine, *theirs, a);
        // Only the move type picks the kick sweep; a kick animation on another type uses the hand
        // sweep.
        r.hit = a.type == "kick" ? kickSweepHit(f, o, a, frame) : sweptHandHit(f, o, a, frame);
        return r;
    }
    // Throws and projectiles ignore an uncovered step evasion on this path.
    if (evade > 0 && !a.homing && a.type != "throw" && a.type != "projectile") return r;
    if (isSignatureMove(a)) return r;  // delivered by script
    if (!eligible(o, a)) return r;
    if (a.type == "throw") {
        // Needs both the hand sweep and horizontal distance under max(0.82, reach+0.10); for
        // example, reach 0.9 allows up to 1.0.
        r.hit = sweptHandHit(f, o, a, frame) && distanceXZ(f, o) < std::max(0.82, a.reach + 0.10);
    } else if (isOneOf(a.anim, {"jab", "cross", "hook", "backfist", "body", "uppercut", "palm",
                                "elbow", "shoulder"})) {
        r.hit = sweptHandHit(f, o, a, frame);
    } else {
        // Moves that are neither throws nor listed hand strikes fall back to the reach box.
        r.hit = reachBoxHit(f, o, a, frame);
    }
    return r;
}

bool isStaffStrike(const Move& a) {
    // Right-handed or two-handed non-kick, non-throw strikes without a zone; the staff is taken to
    // be in the right hand.
    return a.type != "kick" && a.type != "throw" && !isKickAnim(a.anim) &&
           (a.limb == "R" || a.limb == "B") && !a.zone;
}

}  // namespace

OverlapResult overlapTest(const Fighter& f, const Fighter& o, const Move& a, double gameFrame,
                          const PoseCaptures* poses) {
    OverlapResult r;
    // Zone moves skip eligibility, low profiles and tracking; only a step evasion stops them, and
    // only when they do not home.
    if (a.zone) {
        if (o.stepEvade > 0 && !a.homing) return r;
        r.hit = glyphZoneHit(f, o, a);
        return r;
    }
    bool missed = false;
    // Ground moves pass under highs for most of their length.
    if (o.attack && o.attack->lowProfile && a.level == "high") {
        const Move& d = *o.attack;
        // The window runs from 40 % of startup to 55 % into recovery. For example, start 10,
        // active 4, recovery 20 dodges highs on attack frames 4 up to below 25.
        if (o.attackFrame >= 0.4 * d.start &&
            o.attackFrame < d.start + d.active + 0.55 * d.recovery)
            missed = true;
    }
    // Starts as the raw step evasion. A covering tracking clears it, so strikeOrMoveTest does not
    // treat the step as an escape.
    double evade = o.stepEvade;
    if (!missed) {
        const Tracking t = trackOf(a);
        // Moves without tracking skip this, leaving evade as it was.
        if (t.kind != TrackKind::None && isStepping(o)) {
            bool covered = t.kind == TrackKind::Homing || (t.coversPlusX && t.coversMinusX);
            if (!covered && t.kind == TrackKind::Swing) {
                const double side = stepSide(f, o);
                // stepSide returns +1 when o goes toward f's +x, which coversPlusX guards.
                covered = side > 0 ? t.coversPlusX : t.coversMinusX;
            }
            if (covered) {
                evade = 0;
            } else {
                missed = true;
                r.sideMiss = true;
            }
        }
    }
    if (!missed) r = strikeOrMoveTest(f, o, a, gameFrame, poses, evade);
    // The staff fallback runs only after a non-hit, with poses, for the staff fighter's staff
    // strikes. A miss from the low-profile window or tracking also reaches it.
    if (r.hit || !poses || f.character != kThothIndex || !isStaffStrike(a)) return r;

    // Thoth's staff reaches past his drawn hand.
    const StaffCapture& staff = poses->staff[f.index == 0 ? 0 : 1];
    const LimbCapture* theirs = freshLimbs(poses, o, gameFrame);
    // Needs the attacker's staff capture and the defender's limb capture, both present and fresh
    // for this game frame.
    if (!staff.present || !captureFresh(gameFrame, staff.stamp) || !theirs) return r;
    // Eligibility and the raw step evasion are checked again, since strikeOrMoveTest may not have
    // run.
    if (!eligible(o, a) || (o.stepEvade > 0 && !a.homing)) return r;
    return staffTest(staff, *theirs);
}

}  // namespace zorv
