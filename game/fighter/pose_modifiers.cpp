// The modifier chain that bends a finished pose: hit reactions, the throw struggle and throw
// shapes, the contact stop that keeps limbs on the opponent's surface, and the hit shudder.
// Also the segment operations the links share.
#include <cmath>

#include "fighter/pose_layers.h"
#include "fighter/rig_math.h"
#include "sim/detmath.h"

namespace zorv::fighter {

namespace {

// Length of a segment in the REST table; the arm and leg solvers use these as bone lengths, so a
// re-solved limb keeps its rest proportions whatever the current pose has stretched.
double restLength(int segment) { return V::len(V::sub(REST[segment].end, REST[segment].start)); }

// Runs f on both end points of every segment from `from` to `to` inclusive. A joint shared by two
// segments in the range gets the same transform twice, so the chain stays joined.
template <class F>
void eachPoint(PoseTargets& p, int from, int to, F&& f) {
    for (int k = from; k <= to; ++k) {
        p.seg[k].start = f(p.seg[k].start);
        p.seg[k].end = f(p.seg[k].end);
    }
}

// The inverse of a rigid transform (rotation and translation only).
Mat4 rigidInverse(const Mat4& m) {
    // Transposes the 3x3 rotation, then sets the translation (indices 12 to 14) to the negated
    // transposed rotation times the original translation. This is only an inverse when the matrix
    // has no scale or shear.
    Mat4 r = M::id();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) r[col * 4 + row] = m[row * 4 + col];
    }
    for (int row = 0; row < 3; ++row) {
        r[12 + row] = -(r[row] * m[12] + r[4 + row] * m[13] + r[8 + row] * m[14]);
    }
    return r;
}

}  // namespace

// Shifts every point of segments from..to by `by`.
void moveSegments(PoseTargets& p, int from, int to, const Vec3& by) {
    eachPoint(p, from, to, [&](const Vec3& q) { return V::add(q, by); });
}

// Rotates about an X-parallel axis through `about`; x is untouched. Example: angle pi/2 about the
// origin takes (0, 1, 0) to (0, 0, 1).
void tipSegments(PoseTargets& p, int from, int to, const Vec3& about, double angle) {
    const double c = dm::cos(angle), s = dm::sin(angle);
    eachPoint(p, from, to, [&](const Vec3& q) {
        const double y = q.y - about.y, z = q.z - about.z;
        return Vec3{q.x, about.y + y * c - z * s, about.z + y * s + z * c};
    });
}

// Rotates the range about a vertical axis through `about`, by rotating each point's offset from
// it.
void turnSegmentsY(PoseTargets& p, int from, int to, const Vec3& about, double angle) {
    eachPoint(p, from, to, [&](const Vec3& q) { return V::add(about, rotateY(V::sub(q, about), angle)); });
}

// Rotates about a Z-parallel axis through `about`; z is untouched.
void rollSegmentsZ(PoseTargets& p, int from, int to, const Vec3& about, double angle) {
    const double c = dm::cos(angle), s = dm::sin(angle);
    eachPoint(p, from, to, [&](const Vec3& q) {
        const double x = q.x - about.x, y = q.y - about.y;
        return Vec3{about.x + x * c - y * s, about.y + x * s + y * c, q.z};
    });
}

// Re-solves an arm whose upper segment is `upper`, whose lower segment is upper + 1 and whose hand
// is upper + 2. The shoulder stays put, and the hand is laid along the solved forearm at its rest
// length. `weight` blends the old points towards the solution, with 0 keeping the pose and 1
// taking it fully. Elbow and wrist are written into both segments that share them. The guides turn
// to `palm` only above weight 0.4, so a light blend keeps the old hand facing.
void reArm(PoseTargets& p, int upper, const Vec3& wrist, const Vec3& hint, const Vec3& palm, double weight) {
    const Vec3 shoulder = p.seg[upper].start;
    const IkResult r = ik(shoulder, wrist, restLength(upper), restLength(upper + 1), hint);
    const Vec3 dir = V::norm(V::sub(r.end, r.joint));
    const Vec3 tip = V::add(r.end, V::mul(dir, restLength(upper + 2)));
    const Vec3 elbow = V::lerp(p.seg[upper].end, r.joint, weight);
    const Vec3 end = V::lerp(p.seg[upper + 1].end, r.end, weight);
    const Vec3 handEnd = V::lerp(p.seg[upper + 2].end, tip, weight);
    p.seg[upper].end = elbow;
    p.seg[upper + 1] = {elbow, end};
    p.seg[upper + 2] = {end, handEnd};
    if (weight > 0.4) p.guide[upper + 1] = p.guide[upper + 2] = palm;
}

// Moves the leg's top to `hip` and re-solves the knee towards `pole`, aiming at the current ankle.
// The foot keeps its old vector and is carried to the solved ankle.
void reLeg(PoseTargets& p, int thigh, const Vec3& hip, const Vec3& pole) {
    const Vec3 ankle = p.seg[thigh + 1].end;
    const IkResult r = ik(hip, ankle, restLength(thigh), restLength(thigh + 1), pole);
    const Vec3 foot = V::sub(p.seg[thigh + 2].end, p.seg[thigh + 2].start);
    p.seg[thigh] = {hip, r.joint};
    p.seg[thigh + 1] = {r.joint, r.end};
    p.seg[thigh + 2] = {r.end, V::add(r.end, foot)};
}

// Pushes each limb chain out of the opponent's body capsules, taken from the opponent's captured
// joints. It stays out of the way with no move, in any grapple, with a stale or absent capture, or
// without a last root.
void contactStop(const ModifierInput& in, PoseTargets& p) {
    const PoseFrame& fr = in.fr;
    if (!fr.move || fr.grappling || !in.opponentJoints || !in.hasLastRoot) return;
    const LimbCapture& cap = *in.opponentJoints;
    if (!cap.present || !captureFresh(in.gameFrame, cap.stamp)) return;
    if (fr.opponent && !fr.opponent->grappleRole.empty()) return;
    // The capture is in world space and the pose is relative to the last root, so the capsules are
    // brought into the pose's frame first.
    const Mat4 toLocal = rigidInverse(in.lastRoot);
    static constexpr double kRadius[] = {0.15, 0.155, 0.15, 0.075, 0.11};
    Capsule body[5];
    for (int k = 0; k < 5; ++k) {
        body[k] = {M::point(toLocal, cap.now[k].a), M::point(toLocal, cap.now[k].b), kRadius[k]};
    }
    struct Chain {
        int upper, lower, end;
        double radius;
    };
    // Each entry gives three pose segment indices (upper, lower, end) and that limb's radius; the
    // first two chains are thinner than the last two.
    static constexpr Chain kChains[] = {{5, 6, 7, 0.045}, {8, 9, 10, 0.045}, {11, 12, 13, 0.05}, {14, 15, 16, 0.05}};
    for (const Chain& ch : kChains) {
        // Up to three passes, each removing the deepest overlap found; a pass that finds none ends
        // the chain early.
        for (int iteration = 0; iteration < 3; ++iteration) {
            double deepest = 0, middleWeight = 0;
            Vec3 normal;
            // Ten samples: five at t = 0, 0.25, 0.5, 0.75 and 1 along the lower segment, then five
            // along the end segment. A lower sample's weight falls from 1 at its start to 0.5 at
            // its end (q = 2 gives 0.75), and every end-segment sample weighs 0.5.
            for (int q = 0; q < 10; ++q) {
                const bool lower = q < 5;
                const Segment& sg = p.seg[lower ? ch.lower : ch.end];
                const Vec3 sample = V::lerp(sg.start, sg.end, (q % 5) / 4.0);
                const double mw = lower ? 1 - 0.5 * (q % 5) / 4.0 : 0.5;
                for (const Capsule& c : body) {
                    Vec3 closest;
                    const double d = std::sqrt(pointSegmentDistSq(sample, c.a, c.b, &closest));
                    // Overlap is capsule radius plus limb radius minus a 0.012 allowance minus the
                    // distance. Example: a 0.15 capsule, a 0.045 limb and a distance of 0.15 give
                    // 0.033.
                    const double pen = c.r + ch.radius - 0.012 - d;
                    if (pen > deepest) {
                        deepest = pen;
                        middleWeight = mw;
                        // The normal runs from the capsule's axis out to the sample; a sample
                        // lying on the axis falls back to -Z.
                        normal = d > 1e-9 ? V::mul(V::sub(sample, closest), 1 / d) : Vec3{0, 0, -1};
                    }
                }
            }
            if (deepest <= 0) break;
            // The fist or foot stops on the surface; the elbow or knee gives.
            const Vec3 push = V::mul(normal, std::min(deepest, 0.24));
            // The middle joint moves by push times the deepest sample's weight, while the lower
            // segment's far end and the whole end segment move by the full push. The upper
            // segment's start stays fixed, so lengths stretch rather than stay rigid. The writes
            // reuse the same points so the joints stay shared.
            const Vec3 middle = V::add(p.seg[ch.lower].start, V::mul(push, middleWeight));
            p.seg[ch.upper].end = middle;
            p.seg[ch.lower].start = middle;
            p.seg[ch.lower].end = V::add(p.seg[ch.lower].end, push);
            p.seg[ch.end].start = p.seg[ch.lower].end;
            p.seg[ch.end].end = V::add(p.seg[ch.end].end, push);
        }
    }
}

// Shakes segments 0 to 10 for 0.28 s after the shudder starts; it is skipped in grapples and when
// the amplitude is not positive.
void hitShudder(const ModifierInput& in, const Shudder& shudder, PoseTargets& p) {
    if (in.fr.grappling || shudder.amplitude <= 0) return;
    const double u = in.wallTime - shudder.start;
    if (u < 0 || u > 0.28) return;
    const bool frozen = in.hitStop;
    // During hit stop the envelope holds at 1; otherwise it decays with a 0.07 s time constant
    // (about 0.37 at u = 0.07).
    const double env = frozen ? 1 : dm::exp(-u / 0.07);
    // The sign flips every 1/60 s of wall time, by the parity of floor(60 t).
    const double alternate = static_cast<long long>(std::floor(60 * in.wallTime)) % 2 != 0 ? 1 : -1;
    // Frozen, with a = 0.02 and alternate +1, the offset is x 0.007 and z -0.02; with -1 it is x
    // -0.007 and z -0.002. Unfrozen, x is scaled by 0.3 and z is -a times env.
    const double a = shudder.amplitude;
    moveSegments(p, 0, 10,
                 {0.35 * a * env * alternate * (frozen ? 1 : 0.3), 0,
                  -a * env * (frozen ? 0.55 + 0.45 * alternate : 1)});
}

// headYaw and headPitch are passed straight to the reaction modifier, so the rollback below
// restores only the pose, not them.
void applyPoseModifiers(const ModifierInput& in, ModifierState& state, PoseTargets& p, double& headYaw,
                        double& headPitch) {
    // Each link works on a copy so that a failure (a non-finite point) leaves the pose as it was.
    auto guarded = [&](auto&& link) {
        PoseTargets trial = p;
        link(trial);
        for (const Segment& s : trial.seg) {
            // A sum is non-finite if any term is NaN or infinite, so one test covers all six
            // coordinates. Only the segments are checked, not the guides.
            if (!std::isfinite(s.start.x + s.start.y + s.start.z + s.end.x + s.end.y + s.end.z)) return;
        }
        p = trial;
    };
    guarded([&](PoseTargets& t) {
        reactionModifier(in.fr, state, t, headYaw, headPitch);
        throwModifiers(in.fr, t);
    });
    // The contact stop runs on the already bent reaction and throw pose. The shudder runs after
    // it, so its offset is not pushed back out.
    guarded([&](PoseTargets& t) { contactStop(in, t); });
    guarded([&](PoseTargets& t) { hitShudder(in, state.shudder, t); });
}

}  // namespace zorv::fighter
