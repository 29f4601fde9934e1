#include "fighter/body_separation.h"

#include <cmath>
#include <limits>

namespace zorv::fighter {
namespace {

constexpr double kClearance = 0.35;
constexpr int kHead = 4;

Segment worldSegment(const FighterPose& p, int k) {
    return {M::point(p.root, p.joints.seg[k].start), M::point(p.root, p.joints.seg[k].end)};
}

}  // namespace

double segmentDistance(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    const Vec3 d1 = V::sub(p1, p0), d2 = V::sub(q1, q0), r = V::sub(p0, q0);
    const double a = V::dot(d1, d1), e = V::dot(d2, d2), f = V::dot(d2, r);
    double s = 0, t = 0;
    if (a <= 1e-12 && e <= 1e-12) return V::len(r);
    if (a <= 1e-12) {
        t = clamp(f / e, 0.0, 1.0);
    } else {
        const double c = V::dot(d1, r);
        if (e <= 1e-12) {
            s = clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = V::dot(d1, d2), denom = a * e - b * b;
            s = denom > 1e-12 ? clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return V::len(V::sub(V::add(p0, V::mul(d1, s)), V::add(q0, V::mul(d2, t))));
}

double torsoGap(const FighterPose& a, const FighterPose& b) {
    if (!a.hasJoints || !b.hasJoints) return std::numeric_limits<double>::infinity();
    double gap = std::numeric_limits<double>::infinity();
    const Segment headA = worldSegment(a, kHead), headB = worldSegment(b, kHead);
    for (int i = 0; i <= 2; ++i) {
        const Segment si = worldSegment(a, i), ti = worldSegment(b, i);
        for (int j = 0; j <= 2; ++j) {
            const Segment tj = worldSegment(b, j);
            gap = std::min(gap, segmentDistance(si.start, si.end, tj.start, tj.end));
        }
        gap = std::min(gap, segmentDistance(si.start, si.end, headB.start, headB.end) + 0.04);
        gap = std::min(gap, segmentDistance(ti.start, ti.end, headA.start, headA.end) + 0.04);
    }
    return gap;
}

void updateSeparation(Vec3& offset, const SeparationStep& step) {
    if (!step.active) {
        offset = V::mul(offset, 0.8);
        return;
    }
    const double need = std::isfinite(step.gap) ? std::max(0.0, kClearance - step.gap) : 0.0;
    if (need > 0) {
        const double share = step.opponentLying ? 1.0 : 0.5;  // each upright figure takes half
        offset = V::add(offset, V::mul(V::norm({step.away.x, 0, step.away.z}), need * share));
    } else if (step.gap > 0.46) {
        offset = V::mul(offset, 0.88);
    }
    const double length = V::len(offset);
    if (length > kClearance) offset = V::mul(offset, kClearance / length);
}

}  // namespace zorv::fighter
