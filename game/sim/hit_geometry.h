#pragma once
// Strike geometry: where a striking hand or foot is on a given step of a move, and the
// capsules around a defender's body. The analytic hit test sweeps these points; the pose rig
// uses the same operations to draw the strikes, so they depend only on the fighter and move
// records (never on the game).
//
// Strike points are computed in the attacker's local frame (x toward its anatomical left,
// y up, z forward, origin at its feet) and taken to the world by its root transform.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "render/math/math.h"  // Vec3 and V:: (shared, GL-free)
#include "sim/fighter.h"
#include "sim/move.h"

namespace zorv {

struct Segment {
    Vec3 a, b;
};

struct Capsule {
    Vec3 a, b;
    double r = 0;
};

// Pelvis, torso, upper body and head, in that order.
using TargetCapsules = std::array<Capsule, 4>;
TargetCapsules targetCapsules(const Fighter& o);

// rotate-y(theta): (x cos + z sin, y, -x sin + z cos). Yaw 0 looks along +z, pi/2 along +x.
Vec3 rotateY(const Vec3& p, double theta);

// The root transform of a fighter: translate(x, y, z) * rotate-y(yaw) * [translate(pivot) *
// rotate-y(turn) * translate(-pivot)], so a spinning kick turns the whole body about the
// supporting foot.
struct FightRoot {
    Vec3 origin;
    double yaw = 0;
    Vec3 pivot;
    double turn = 0;
    Vec3 apply(const Vec3& local) const;
};
FightRoot fightRoot(const Fighter& f, double turn, const Vec3& pivot = {});
// The root for move `a` on step `frame` (its spin turn about its pivot).
FightRoot fightRoot(const Fighter& f, const Move& a, double frame);

// Key frames: [frame, value]. keyed() gives the first value before the first key, the last
// after the last, and between two keys a smoothstep blend of the fraction.
template <class T>
struct Key {
    double frame;
    T value;
};
double keyed(double frame, std::initializer_list<Key<double>> keys);
Vec3 keyed(double frame, std::initializer_list<Key<Vec3>> keys);

// The striking hand of move `a` on step `frame`, in the world.
Vec3 handContact(const Fighter& f, const Move& a, double frame);

// A kick's leg angles and hip offsets on step `frame` (kicking-plane angles in radians).
struct KickMotion {
    double flex = 0;    // thigh angle forward from hanging
    double bend = 0;    // knee bend
    double plane = 0;   // yaw of the kicking plane
    double weight = 0;  // 0 at rest, 1 through the strike
    double hipShift = 0;
    double drop = 0;
    double hipYaw = 0;
    Vec3 foot;          // toe offset from the ankle, in the kicking plane
};
KickMotion kickMotion(const Move& a, double frame);

// The kicking hip in the attacker's local frame.
Vec3 kickHip(const Fighter& f, const Move& a, const KickMotion& km);
Vec3 kickHip(const Fighter& f, const Move& a, double frame);

struct KickingLeg {
    Vec3 knee, ankle, toe;
};
// The leg hanging from `hip` (local frame) with the angles of the kick motion.
KickingLeg kickingLeg(const Vec3& hip, const KickMotion& km);
KickingLeg kickingLeg(const Vec3& hip, const Move& a, double frame);

// The striking piece of a kick in the world: knee to toe (knee to knee for a knee strike).
struct KickContact {
    Vec3 from, to;
};
KickContact kickContact(const Fighter& f, const Move& a, double frame);

// Body turn of a spinning kick on step `frame` (0 for every other move), and the supporting
// foot it turns about, in the local frame.
double spinTurn(const Move& a, double frame);
Vec3 spinPivot(const Fighter& f, const Move& a);

// Squared distances; the closest points are written when asked for.
double pointSegmentDistSq(const Vec3& p, const Vec3& a, const Vec3& b, Vec3* closest = nullptr);
double segmentSegmentDistSq(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                            Vec3* onP = nullptr, Vec3* onQ = nullptr);

// Anim families.
bool isKickAnim(const std::string& anim);

}  // namespace zorv
