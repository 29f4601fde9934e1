#pragma once
// Getting up from the floor: the keyed routine chosen by how the body came to rest (on the
// back or on the front, which way the head points), easing in from the ragdoll's last pose,
// turning to face the rival and handing back to the standing pose; and where the fighter
// rises. GL-free.
#include <cstdint>
#include <functional>
#include <vector>

#include "fighter/keyed_body.h"
#include "sim/fighter.h"

namespace zorv::fighter {

// The measured start of a get-up, kept for one starting pose.
struct GetupStart {
    std::uint64_t identity = 0;  // which starting pose it was measured on
    Vec3 p0, h, r;               // pelvis, head base, shoulder to shoulder (+X minus -X)
    bool faceUp = true;
    double y0 = 0, y1 = 0;       // start and end yaw of the plan
    Vec3 offset;                 // the pelvis's floor offset, faded out as he rises
};

GetupStart measureGetup(const PoseTargets& from, std::uint64_t identity);

// The routine's keys at 100 u: face up (on the back) or face down (on the front).
const std::vector<SplineKey<BodyDesc>>& getupKeys(bool faceUp);

// The state's duration (32 when unset) and u = clamp(stateTime / duration, 0, 1).
double getupDuration(const Fighter& f);

// The routine on the normal targets `p`, from the starting pose `from`.
void getupPose(const GetupStart& start, const PoseTargets& from, double u, PoseTargets& p);
// The plain blend from the starting pose to the normal targets by smooth(u); guides dropped
// while the blend is below 0.6 (on the first frame, always).
void getupBlend(const PoseTargets& from, double u, bool dropGuides, PoseTargets& p);

// Where a fighter rises: the ragdoll's pelvis on the floor, moved out to exactly 1.0 m from
// the opponent when closer, then kept inside the arena by `clampToArena`. A pelvis on the
// opponent's very point goes out along the line from the opponent to the fighter's own
// position, or else backwards from his yaw.
struct FloorPoint {
    double x = 0, z = 0;
};
FloorPoint getupPlacement(const Vec3& pelvisWorld, const Fighter& self, const Fighter* opponent,
                          const std::function<void(Fighter&)>& clampToArena);

}  // namespace zorv::fighter
