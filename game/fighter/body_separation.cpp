/*
 * Keeps two drawn fighters apart. torsoGap measures last frame's torso distance, the caller puts
 * it into a SeparationStep, and updateSeparation then grows, holds or relaxes the floor offset
 * once per drawn frame, never beyond kClearance.
 */
#include "fighter/body_separation.h"

#include <cmath>
#include <limits>

#include "sim/hit_geometry.h"

namespace zorv::fighter {
namespace {

constexpr double kClearance = 0.35;
constexpr int kHead = 4;

Segment worldSegment(const FighterPose& p, int k) {
    return {M::point(p.root, p.joints.seg[k].start), M::point(p.root, p.joints.seg[k].end)};
}

}  // namespace

double segmentDistance(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    return std::sqrt(segmentSegmentDistSq(p0, p1, q0, q1));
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
        // Heads count 0.04 farther away, so a head may come that much closer to a torso than
        // another torso may.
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
    // An unknown (infinite) gap asks for no push. Example: a gap of 0.25 needs 0.10, and each
    // upright fighter moves 0.05 along its away direction flattened to the floor.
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
