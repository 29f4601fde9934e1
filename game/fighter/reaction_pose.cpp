// Hit reactions: in hit-stun a high blow snaps the head and shoulders back, a mid one folds the
// torso over, a low one buckles the knees; and where the blow landed (head, body, a leg) bends
// the finished pose, scaled by the blow's rank.
#include <cmath>
#include <limits>

#include "fighter/pose_layers.h"
#include "sim/detmath.h"

namespace zorv::fighter {

namespace {

bool inStun(const PoseFrame& fr) { return fr.f.state == "stun"; }

// The captured segment a point lies nearest to, hands left out.
HitPart::Part partOfSegment(int k) {
    if (k == 3 || k == 4) return HitPart::Head;
    if (k >= 11 && k <= 13) return HitPart::LegL;
    if (k >= 14) return HitPart::LegR;
    return HitPart::Body;
}

}  // namespace

void stunTorso(const PoseFrame& fr, Torso& t) {
    if (!inStun(fr)) return;
    const Fighter& f = fr.f;
    const double k = dm::exp(-f.stateTime / 12);
    const double power = 0.75 + 0.14 * (f.hitPower != 0 ? f.hitPower : 2);
    if (f.hitLevel == "low") {
        t.base -= 0.10 * k * power;
        t.lean += 0.11 * k * power;
        t.twist += 0.09 * fr.facing * k;
    } else if (f.hitLevel == "mid" || f.hitLevel == "throw") {
        t.lean += 0.21 * k * power;
        t.base -= 0.04 * k;
        t.twist -= 0.10 * k * power;
    } else {
        t.lean -= 0.17 * k * power;
        t.twist -= 0.17 * k * power;
        t.shift -= 0.025 * k;
    }
}

void stunHead(const PoseFrame& fr, double& yaw, double& pitch) {
    if (!inStun(fr)) return;
    const Fighter& f = fr.f;
    const double k = dm::exp(-f.stateTime / 14);
    if (f.hitLevel == "high") {
        yaw += 0.30 * fr.facing * k;
        pitch -= 0.30 * k;
    } else if (f.hitLevel == "low") {
        pitch += 0.10 * k;
    } else {
        yaw += 0.08 * fr.facing * k;
        pitch += 0.20 * k;
    }
}

void stunArm(const PoseFrame& fr, double s, ArmTarget& arm) {
    if (!inStun(fr)) return;
    const Fighter& f = fr.f;
    const double k = dm::exp(-f.stateTime / 12);
    const bool high = f.hitLevel == "high";
    const Vec3 by = high ? Vec3{0.11 * s, 0.06, -0.16} : (f.hitLevel == "low" ? Vec3{0.03 * s, -0.16, 0.02} : Vec3{0.09 * s, -0.30, 0.10});
    arm.wrist = V::add(arm.wrist, V::mul(by, k));
    if (!high) arm.hint = V::add(arm.hint, {0.06 * s, -0.12 * k, 0.10 * k});
}

HitPart hitPartOf(const Fighter& struck, const Move* move, const LimbCapture* struckJoints, const Vec3* contact,
                  double frame) {
    HitPart h;
    h.frame = frame;
    const double rank = move && move->rank != 0 ? move->rank : 2;
    h.power = clamp(rank / 3, 0.6, 1.5) * (move && (move->down || move->launch > 0) ? 1.2 : 1.0);
    if (contact && struckJoints && struckJoints->present) {
        double best = std::numeric_limits<double>::infinity();
        for (int k = 0; k < static_cast<int>(kRigSegments); ++k) {
            if (k == 7 || k == 10) continue;  // hands
            const double d = pointSegmentDistSq(*contact, struckJoints->now[k].a, struckJoints->now[k].b);
            if (d < best) best = d, h.part = partOfSegment(k);
        }
        // The fighter's local +X (his left) in the world.
        const Vec3 left{dm::cos(struck.yaw), 0, -dm::sin(struck.yaw)};
        const double along = (contact->x - struck.x) * left.x + (contact->z - struck.z) * left.z;
        h.side = along < 0 ? -1 : 1;
        return h;
    }
    const std::string level = move ? move->level : std::string();
    if (level == "low") {
        const bool leftLimb = move && move->limb == "L";
        h.part = leftLimb == (struck.facing == 1) ? HitPart::LegL : HitPart::LegR;
    } else if (level == "mid") {
        h.part = HitPart::Body;
    } else {
        h.part = HitPart::Head;
    }
    h.side = move && move->limb == "L" ? -1 : 1;
    return h;
}

double shudderAmplitude(double rank, bool counter, const Move* move) {
    const double r = clamp(rank != 0 ? rank : 2, 1.0, 5.0);
    return (0.018 + 0.007 * r) * (counter ? 1.5 : 1.0) * (move && isPunchLike(*move) ? 1.0 : 0.7);
}

void reactionModifier(const PoseFrame& fr, ModifierState& state, PoseTargets& p, double& headYaw,
                      double& headPitch) {
    // The pose took last frame's head offsets back off before smoothing the head, so they never
    // accumulate; this frame's are added on top of the smoothed angles.
    state.headYawOffset = state.headPitchOffset = 0;
    if (!inStun(fr) || fr.grappling || !state.hitPart) return;
    const HitPart& h = *state.hitPart;
    const double st = fr.f.stateTime;
    const double env = std::min(1.0, (st + 1) / 2) * dm::exp(-st / 11) * h.power;
    if (env < 0.01) return;
    switch (h.part) {
        case HitPart::Head:
            tipSegments(p, 2, 10, p.seg[2].start, -0.14 * env);
            state.headPitchOffset = -0.42 * env;
            state.headYawOffset = 0.34 * env * h.side;
            break;
        case HitPart::Body:
            tipSegments(p, 1, 10, p.seg[1].start, 0.42 * env);
            state.headPitchOffset = 0.28 * env;
            moveSegments(p, 0, 10, {0, 0, -0.05 * env});
            break;
        case HitPart::LegL:
        case HitPart::LegR: {
            const double s = h.part == HitPart::LegL ? 1 : -1;
            const double drop = 0.1 * env;
            moveSegments(p, 0, 10, {0.03 * s * env, -drop, 0});
            // Rolled about the pelvis with segment 0, whose end is the waist the torso hangs
            // from (rolling only 1-10 tore the waist apart by 3.5 cm).
            rollSegmentsZ(p, 0, 10, p.seg[0].start, 0.16 * s * env);
            for (int thigh : {11, 14}) {
                const bool struck = (thigh == 11) == (s > 0);
                const Vec3 knee = p.seg[thigh].end;
                const Vec3 hip = V::add(p.seg[thigh].start,
                                        struck ? Vec3{0, -1.25 * drop, 0} : Vec3{0.02 * s * env, -0.7 * drop, 0});
                const Vec3 pole = V::add(knee, struck ? Vec3{-0.18 * s * env, -0.25, 0.45} : Vec3{0, 0, 0.3});
                reLeg(p, thigh, hip, pole);
            }
            break;
        }
    }
    headYaw += state.headYawOffset;
    headPitch += state.headPitchOffset;
}

}  // namespace zorv::fighter
