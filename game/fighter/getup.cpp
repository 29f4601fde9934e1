/*
 * Builds the get-up routine in two keyed plans of five poses each: face up (on the back, sitting,
 * kneeling, rising, standing) and face down (on the front, pushing up, then the same last three
 * turned half round). measureGetup reads the ragdoll's last pose to choose the plan, the start and
 * end yaw and the floor offset. getupPose then takes that result and the same starting pose each
 * frame, tracks the plan at 100 u, builds the body at an eased yaw, blends it in over the ragdoll
 * pose and back out to the normal targets. getupBlend is the plain blend without a plan.
 * getupPlacement picks the floor point where the fighter ends up.
 */
#include "fighter/getup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;
// The lowest height any built segment end may reach in getupPose, so key poses that graze the
// floor stay 2 cm above it.
constexpr double kFloorMargin = 0.02;

Vec3 nrm(double x, double y, double z) { return V::norm({x, y, z}); }
// A half turn about +Y: x and z are negated, so a pose that faces +Z faces -Z.
Vec3 turned(const Vec3& v) { return {-v.x, v.y, -v.z}; }

// Applies the half turn to every vector that bodyVectors yields. The face-down plan uses it so
// that its kneel, rise and stand face -Z, the way the head pointed while lying on the front.
BodyDesc turnedHalf(BodyDesc b) {
    for (Vec3* v : bodyVectors(b)) *v = turned(*v);
    return b;
}

// Fills arm 0's four vectors and then arm 1's, in the field order w, h, d, p.
void arms(BodyDesc& b, const Vec3& w0, const Vec3& h0, const Vec3& d0, const Vec3& p0, const Vec3& w1, const Vec3& h1,
          const Vec3& d1, const Vec3& p1) {
    b.a0w = w0, b.a0h = h0, b.a0d = d0, b.a0p = p0;
    b.a1w = w1, b.a1h = h1, b.a1d = d1, b.a1p = p1;
}
void legs(BodyDesc& b, const Vec3& a0, const Vec3& p0, const Vec3& t0, const Vec3& a1, const Vec3& p1, const Vec3& t1) {
    b.l0a = a0, b.l0p = p0, b.l0t = t0;
    b.l1a = a1, b.l1p = p1, b.l1t = t1;
}

// Lies flat with the pelvis 0.15 up and the up axis almost along -Z, so the head is towards -Z.
// The two arms and the two legs mirror each other in x.
BodyDesc onBack() {
    BodyDesc b;
    b.pel = {0, 0.15, 0};
    b.up = nrm(0, 0.04, -1);
    b.fw = nrm(0, 1, 0.04);
    arms(b, {0.32, 0.07, -0.14}, {0.44, 0.14, -0.40}, {0, 0, 1}, {0, -1, 0}, {-0.32, 0.07, -0.14}, {-0.44, 0.14, -0.40},
         {0, 0, 1}, {0, -1, 0});
    legs(b, {0.14, 0.09, 0.86}, {0.16, 0.6, 0.45}, nrm(0, 0.9, 0.3), {-0.14, 0.09, 0.86}, {-0.16, 0.6, 0.45},
         nrm(0, 0.9, 0.3));
    return b;
}
// The torso is raised to up (0, 0.75, -0.66), which leans about 41 degrees back from vertical
// (atan 0.66/0.75). The two legs differ, one knee drawn higher than the other.
BodyDesc sitting() {
    BodyDesc b;
    b.pel = {0, 0.16, 0};
    b.up = nrm(0, 0.75, -0.66);
    b.fw = nrm(0, 0.66, 0.75);
    arms(b, {0.26, 0.06, -0.42}, {0.42, 0.40, -0.33}, nrm(0.2, 0, -1), {0, -1, 0}, {-0.26, 0.06, -0.42},
         {-0.42, 0.40, -0.33}, nrm(-0.2, 0, -1), {0, -1, 0});
    legs(b, {0.16, 0.09, 0.40}, {0.22, 0.95, 0.62}, nrm(0, -0.2, 1), {-0.14, 0.09, 0.80}, {-0.2, 0.6, 0.5},
         nrm(0, 0.8, 0.4));
    return b;
}
// The torso leans forward towards +Z. Leg 0's foot is planted ahead, and leg 1 kneels with its
// foot behind at z -0.32. Only arm 1 is raised.
BodyDesc kneeling() {
    BodyDesc b;
    b.pel = {0, 0.50, 0.16};
    b.up = nrm(0, 1, 0.5);
    b.fw = nrm(0, -0.5, 1);
    arms(b, {0.30, 0.06, 0.52}, {0.46, 0.42, 0.30}, {0, 0, 1}, {0, -1, 0}, {-0.18, 0.78, 0.42}, {-0.36, 0.52, 0.18},
         nrm(0, 0.8, 0.5), {1, 0, 0});
    legs(b, {0.18, 0.10, 0.46}, {0.26, 0.9, 1.0}, nrm(0, -0.3, 0.95), {-0.16, 0.10, -0.32}, {-0.16, 0.04, 0.40},
         nrm(0, -0.2, -1));
    return b;
}
BodyDesc rising() {
    BodyDesc b;
    b.pel = {0, 0.84, 0.02};
    b.up = nrm(0, 1, 0.18);
    b.fw = nrm(0, -0.18, 1);
    arms(b, {0.15, 1.26, 0.30}, {0.33, 1.0, 0.10}, nrm(0, 0.8, 0.5), {-1, 0.1, 0.2}, {-0.15, 1.30, 0.26},
         {-0.33, 1.0, 0.08}, nrm(0, 0.8, 0.5), {1, 0.1, 0.2});
    legs(b, {0.20, 0.12, 0.18}, {0.25, 0.6, 0.8}, nrm(0, -0.35, 0.94), {-0.20, 0.12, -0.15}, {-0.25, 0.6, 0.8},
         nrm(0, -0.35, 0.94));
    return b;
}
// Keeps rising's limbs, lifts the pelvis from 0.84 to 0.97 and straightens the lean from 0.18 to
// 0.08 forward.
BodyDesc standing() {
    BodyDesc b = rising();
    b.pel = {0, 0.97, 0};
    b.up = nrm(0, 1, 0.08);
    b.fw = nrm(0, -0.08, 1);
    return b;
}
BodyDesc onFront() {
    BodyDesc b;
    b.pel = {0, 0.16, 0};
    b.up = nrm(0, 0.04, -1);
    b.fw = nrm(0, -1, -0.04);
    arms(b, {-0.30, 0.07, -0.36}, {-0.46, 0.30, -0.30}, {0, 0, -1}, {0, -1, 0}, {0.30, 0.07, -0.36}, {0.46, 0.30, -0.30},
         {0, 0, -1}, {0, -1, 0});
    // The feet lie on their tops, toes pointing away (pointed straight down they would go
    // through the floor).
    legs(b, {-0.14, 0.09, 0.86}, {-0.16, -0.2, 0.45}, nrm(0, -0.35, 0.94), {0.14, 0.09, 0.86}, {0.16, -0.2, 0.45},
         nrm(0, -0.35, 0.94));
    return b;
}
// The pelvis is at 0.30 with the chest pushed up off the floor, still facing down (fw has y -0.9).
// The hands are planted near z -0.60.
BodyDesc pushingUp() {
    BodyDesc b;
    b.pel = {0, 0.30, 0.06};
    b.up = nrm(0, 0.45, -0.9);
    b.fw = nrm(0, -0.9, -0.45);
    arms(b, {-0.26, 0.06, -0.60}, {-0.46, 0.36, -0.44}, {0, 0, -1}, {0, -1, 0}, {0.26, 0.06, -0.60}, {0.46, 0.36, -0.44},
         {0, 0, -1}, {0, -1, 0});
    legs(b, {-0.15, 0.10, 0.60}, {-0.18, -0.05, 0.32}, nrm(0, -0.3, 0.95), {0.15, 0.10, 0.66}, {0.18, -0.05, 0.36},
         nrm(0, -0.3, 0.95));
    return b;
}

}  // namespace

// Both plans are built once, on the first call. The keys sit at 0, 30, 56, 80 and 100, which is
// why getupPose tracks them at 100 u.
const std::vector<SplineKey<BodyDesc>>& getupKeys(bool faceUp) {
    static const std::vector<SplineKey<BodyDesc>> up = {
        {0, onBack()}, {30, sitting()}, {56, kneeling()}, {80, rising()}, {100, standing()}};
    static const std::vector<SplineKey<BodyDesc>> down = {{0, onFront()},
                                                          {30, pushingUp()},
                                                          {56, turnedHalf(kneeling())},
                                                          {80, turnedHalf(rising())},
                                                          {100, turnedHalf(standing())}};
    return faceUp ? up : down;
}

// A duration of zero or less counts as unset.
double getupDuration(const Fighter& f) { return f.duration > 0 ? f.duration : 32; }

// Seg 0's start is the pelvis, seg 4's start the head base, and seg 5's start minus seg 8's start
// the shoulder line. forward = r x (pelvis to head), and a body whose forward.y is exactly zero
// counts as face up.
GetupStart measureGetup(const PoseTargets& from, std::uint64_t identity) {
    GetupStart s;
    s.identity = identity;
    s.p0 = from.seg[0].start;
    s.h = from.seg[4].start;
    s.r = V::sub(from.seg[5].start, from.seg[8].start);
    const Vec3 a = V::sub(s.h, s.p0);
    const Vec3 forward = V::cross(s.r, V::norm(a));
    s.faceUp = forward.y >= 0;
    // The plans lie with the head towards -Z.
    s.y0 = wrapAngle(dm::atan2(a.x, a.z) - kPi);
    // The end yaw is 0 or pi, shifted by whole turns to within pi of y0 so the lerp turns the
    // short way. For example, face down with y0 = -3.0: pi - (-3.0) = 6.14 > pi, so y1 becomes pi
    // - 2 pi = -3.14, a turn of only -0.14.
    double y1 = s.faceUp ? 0 : kPi;
    while (y1 - s.y0 > kPi) y1 -= 2 * kPi;
    while (y1 - s.y0 < -kPi) y1 += 2 * kPi;
    s.y1 = y1;
    // The plans are built about the origin, so this carries the pelvis's floor position (x, z)
    // with y set to zero.
    s.offset = {s.p0.x, 0, s.p0.z};
    return s;
}

// The yaw eases as (u - 0.1)/0.75 runs from 0 to 1, that is over u 0.1 to 0.85. The build's
// forward vector is derived from that same yaw.
void getupPose(const GetupStart& start, const PoseTargets& from, double u, PoseTargets& p) {
    u = clamp(u, 0.0, 1.0);
    const BodyDesc P = track(getupKeys(start.faceUp), 100 * u);
    const double yaw = lerp(start.y0, start.y1, smooth((u - 0.1) / 0.75));
    const BuiltBody built = build(P, yaw, {}, {-dm::sin(yaw), 0, dm::cos(yaw)});
    // He rises over his own position.
    const Vec3 offset = V::mul(start.offset, 1 - smooth((u - 0.12) / 0.62));
    // wIn brings the built body in over the ragdoll pose (u 0 to 0.18). wOut then hands p back to
    // its own targets (u 0.8 to 1). Their product w is the full weight for guides and twist.
    const double wIn = smooth(u / 0.18), wOut = 1 - smooth((u - 0.8) / 0.2);
    const double w = wIn * wOut;
    for (int k = 0; k < kSegmentCount; ++k) {
        const Segment& b = built.targets.seg[k];
        // The key poses graze the floor with knees, hands and toes; the built body never
        // dips below it.
        Vec3 mineA = V::add(b.start, offset), mineB = V::add(b.end, offset);
        mineA.y = std::max(mineA.y, kFloorMargin);
        mineB.y = std::max(mineB.y, kFloorMargin);
        const Vec3 sA = V::lerp(from.seg[k].start, mineA, wIn), sB = V::lerp(from.seg[k].end, mineB, wIn);
        p.seg[k] = {V::lerp(p.seg[k].start, sA, wOut), V::lerp(p.seg[k].end, sB, wOut)};
        // Guided segments take the built guide once w exceeds 0.35. Below that, their guide is
        // cleared in the first half and left as p has it in the second half.
        if (built.guided[k]) {
            if (w > 0.35) p.guide[k] = built.targets.guide[k];
            else if (u < 0.5) p.guide[k].reset();
        } else {
            // Unguided segments lose their guide whenever w exceeds 0.35 or u is below 0.5, and
            // their twist follows the built twist by w.
            if (w > 0.35 || u < 0.5) p.guide[k].reset();
            p.twist[k] = lerp(p.twist[k], built.targets.twist[k], w);
        }
    }
}

// Each segment runs from the starting pose at b = 0 to p's own target at b = 1.
void getupBlend(const PoseTargets& from, double u, bool dropGuides, PoseTargets& p) {
    const double b = smooth(u);
    for (int k = 0; k < kSegmentCount; ++k) {
        p.seg[k] = {V::lerp(from.seg[k].start, p.seg[k].start, b), V::lerp(from.seg[k].end, p.seg[k].end, b)};
        if (dropGuides || b < 0.6) p.guide[k].reset();
    }
}

// A copy of self is worked on so that clampToArena can move it like a fighter. A non-finite pelvis
// falls back to the fighter's own position.
FloorPoint getupPlacement(const Vec3& pelvisWorld, const Fighter& self, const Fighter* opponent,
                          const std::function<void(Fighter&)>& clampToArena) {
    Fighter placed = self;
    placed.x = pelvisWorld.x;
    placed.z = pelvisWorld.z;
    if (!std::isfinite(placed.x) || !std::isfinite(placed.z)) placed.x = self.x, placed.z = self.z;
    if (opponent) {
        double dx = placed.x - opponent->x, dz = placed.z - opponent->z;
        double d = std::sqrt(dx * dx + dz * dz);
        // Inside 1.0 the point is pushed out to exactly 1.0 along the line from the opponent. For
        // example, opponent at (0, 0) and pelvis at (0.3, 0.4): d = 0.5, so the point becomes
        // (0.6, 0.8).
        if (d < 1.0) {
            if (d < 1e-9) {
                // No line from the opponent: along the line to his own position, else backwards.
                dx = self.x - opponent->x, dz = self.z - opponent->z;
                d = std::sqrt(dx * dx + dz * dz);
                // The negated test also catches a NaN distance. The fallback direction (-sin yaw,
                // -cos yaw) is already a unit vector, hence d = 1.
                if (!(d > 1e-9)) dx = -dm::sin(self.yaw), dz = -dm::cos(self.yaw), d = 1;
            }
            placed.x = opponent->x + dx / d;
            placed.z = opponent->z + dz / d;
        }
    }
    // An empty clamp function leaves the point as placed.
    if (clampToArena) clampToArena(placed);
    return {placed.x, placed.z};
}

}  // namespace zorv::fighter
