/*
 * Evaluates keyframed body descriptions and builds pose targets from them. splineOf and track
 * interpolate keys with cubic Hermite curves using Catmull-Rom tangents. spline does this for one
 * scalar or vector track; track uses one span and one set of weights for every vector that
 * bodyVectors exposes, plus the two head angles. build turns one description into segment targets
 * in a fixed order: torso axes, spine chain, head, arms and legs through ik, a yaw turn about the
 * pivot, then twist angles and guide directions for the turned segments.
 */
#include "fighter/keyed_body.h"

#include <cmath>

#include "fighter/rig_math.h"
#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

// Length of a segment on the rest skeleton; the ik calls use it so limbs keep their rest lengths.
double restLength(int segment) { return V::len(V::sub(REST[segment].end, REST[segment].start)); }

// v with its component along the unit axis removed.
Vec3 perpendicular(const Vec3& v, const Vec3& axis) { return V::sub(v, V::mul(axis, V::dot(v, axis))); }

Vec3 rotateAbout(const Vec3& v, const Vec3& axis, double angle) { return M::vector(axisRotation(axis, angle), v); }

// Index of the first key after t (1..n-1), for n >= 2 and keys[0].frame <= t < keys[n-1].frame.
template <class T>
std::size_t spanOf(const std::vector<SplineKey<T>>& keys, double t) {
    // Linear scan from the start. For frames 0, 10, 20 and t = 15, key 1 at frame 10 is not after
    // t, so i becomes 2, which is the last index, and 2 is returned.
    std::size_t i = 1;
    while (i + 1 < keys.size() && keys[i].frame <= t) ++i;
    return i;
}

template <class T, class Hermite>
T splineOf(const std::vector<SplineKey<T>>& keys, double t, const T& zero, Hermite hermite) {
    // Before the first key or after the last, the curve holds the end value.
    if (keys.empty()) return zero;
    if (keys.size() == 1 || t <= keys.front().frame) return keys.front().value;
    if (t >= keys.back().frame) return keys.back().value;
    const std::size_t i = spanOf(keys, t);
    const auto& k1 = keys[i - 1];
    const auto& k2 = keys[i];
    const double span = k2.frame - k1.frame;
    // Duplicate or unordered frames give a non-positive span; a NaN span also fails the test. The
    // later key is returned in these cases.
    if (!(span > 0)) return k2.value;
    const double u = (t - k1.frame) / span;
    // Tangents: Catmull-Rom over the neighbouring keys, scaled to this span; flat at the ends.
    double s1 = 0, s2 = 0;
    const T* p0 = nullptr;
    const T* p3 = nullptr;
    // The tangent (p2 − p0)/(frame2 − frame0) is multiplied by span to express it per unit of u.
    // For frames 0, 10, 30 on span 10–30, s1 = 20/30. Without a neighbour the tangent stays zero.
    if (i - 1 > 0) {
        const auto& k0 = keys[i - 2];
        const double w = k2.frame - k0.frame;
        if (w > 0) s1 = span / w, p0 = &k0.value;
    }
    if (i + 1 < keys.size()) {
        const auto& k3 = keys[i + 1];
        const double w = k3.frame - k1.frame;
        if (w > 0) s2 = span / w, p3 = &k3.value;
    }
    const double u2 = u * u, u3 = u2 * u;
    // Standard cubic Hermite basis; at u = 0 only h00 is 1, and at u = 1 only h01 is 1.
    const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return hermite(k1.value, k2.value, p0, p3, s1, s2, h00, h10, h01, h11);
}

}  // namespace

// Names follow the order of bodyVectors.
const std::array<const char*, kBodyVectors> kBodyVectorNames = {
    "pel", "up", "fw", "a0w", "a0h", "a0d", "a0p", "a1w", "a1h", "a1d",
    "a1p", "l0a", "l0p", "l0t", "l1a", "l1p", "l1t", "hyhp", "spare"};

std::array<Vec3*, kBodyVectors> bodyVectors(BodyDesc& p) {
    static Vec3 unused;
    // The last two slots point at one shared static placeholder, so writes through them never
    // reach the description. The head angles hy and hp are scalars handled separately.
    return {&p.pel, &p.up,  &p.fw,  &p.a0w, &p.a0h, &p.a0d, &p.a0p, &p.a1w, &p.a1h, &p.a1d,
            &p.a1p, &p.l0a, &p.l0p, &p.l0t, &p.l1a, &p.l1p, &p.l1t, &unused, &unused};
}

std::array<const Vec3*, kBodyVectors> bodyVectors(const BodyDesc& p) {
    // Reuses the mutable overload; the pointers are handed back only as const.
    auto v = bodyVectors(const_cast<BodyDesc&>(p));
    std::array<const Vec3*, kBodyVectors> out{};
    for (int k = 0; k < kBodyVectors; ++k) out[k] = v[k];
    return out;
}

double spline(const std::vector<SplineKey<double>>& keys, double t) {
    return splineOf(keys, t, 0.0,
                    [](double p1, double p2, const double* p0, const double* p3, double s1, double s2, double h00,
                       double h10, double h01, double h11) {
                        const double m1 = p0 ? (p2 - *p0) * s1 : 0;
                        const double m2 = p3 ? (*p3 - p1) * s2 : 0;
                        return h00 * p1 + h10 * m1 + h01 * p2 + h11 * m2;
                    });
}

Vec3 spline(const std::vector<SplineKey<Vec3>>& keys, double t) {
    return splineOf(keys, t, Vec3{},
                    [](const Vec3& p1, const Vec3& p2, const Vec3* p0, const Vec3* p3, double s1, double s2,
                       double h00, double h10, double h01, double h11) {
                        const Vec3 m1 = p0 ? V::mul(V::sub(p2, *p0), s1) : Vec3{};
                        const Vec3 m2 = p3 ? V::mul(V::sub(*p3, p1), s2) : Vec3{};
                        return V::add(V::add(V::mul(p1, h00), V::mul(m1, h10)), V::add(V::mul(p2, h01), V::mul(m2, h11)));
                    });
}

// Same clamping and tangent rules as splineOf, applied to every field of the description at once.
BodyDesc track(const std::vector<SplineKey<BodyDesc>>& keys, double t) {
    if (keys.empty()) return BodyDesc{};
    if (keys.size() == 1 || t <= keys.front().frame) return keys.front().value;
    if (t >= keys.back().frame) return keys.back().value;
    // One span and one set of weights for every field.
    const std::size_t i = spanOf(keys, t);
    const auto& k1 = keys[i - 1];
    const auto& k2 = keys[i];
    const double span = k2.frame - k1.frame;
    if (!(span > 0)) return k2.value;
    const double u = (t - k1.frame) / span;
    const BodyDesc* p0 = nullptr;
    const BodyDesc* p3 = nullptr;
    double s1 = 0, s2 = 0;
    if (i - 1 > 0 && k2.frame - keys[i - 2].frame > 0) s1 = span / (k2.frame - keys[i - 2].frame), p0 = &keys[i - 2].value;
    if (i + 1 < keys.size() && keys[i + 1].frame - k1.frame > 0) s2 = span / (keys[i + 1].frame - k1.frame), p3 = &keys[i + 1].value;
    const double u2 = u * u, u3 = u2 * u;
    const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    auto hermite = [&](double a, double b, const double* before, const double* after) {
        const double m1 = before ? (b - *before) * s1 : 0;
        const double m2 = after ? (*after - a) * s2 : 0;
        return h00 * a + h10 * m1 + h01 * b + h11 * m2;
    };
    BodyDesc out;
    auto outV = bodyVectors(out);
    const auto v1 = bodyVectors(k1.value), v2 = bodyVectors(k2.value);
    // Missing neighbours are replaced by the span's own keys only so the pointer arrays are valid;
    // b0 and a3 stay null, so those tangents are zero.
    const auto v0 = bodyVectors(p0 ? *p0 : k1.value), v3 = bodyVectors(p3 ? *p3 : k2.value);
    // Only the first 17 vectors are interpolated; the placeholder slots are skipped.
    for (int f = 0; f < 17; ++f) {
        const Vec3* b0 = p0 ? v0[f] : nullptr;
        const Vec3* a3 = p3 ? v3[f] : nullptr;
        const Vec3& a = *v1[f];
        const Vec3& b = *v2[f];
        *outV[f] = {hermite(a.x, b.x, b0 ? &b0->x : nullptr, a3 ? &a3->x : nullptr),
                    hermite(a.y, b.y, b0 ? &b0->y : nullptr, a3 ? &a3->y : nullptr),
                    hermite(a.z, b.z, b0 ? &b0->z : nullptr, a3 ? &a3->z : nullptr)};
    }
    out.hy = hermite(k1.value.hy, k2.value.hy, p0 ? &p0->hy : nullptr, p3 ? &p3->hy : nullptr);
    out.hp = hermite(k1.value.hp, k2.value.hp, p0 ? &p0->hp : nullptr, p3 ? &p3->hp : nullptr);
    return out;
}

// Carries the rest segment's +Z through the shortest rotation from rest to posed direction,
// flattens it and the wanted direction onto the plane across the bone, and returns the signed
// angle about the bone between them. Any degenerate vector gives 0.
double twistTowards(int segment, const Vec3& a, const Vec3& b, const Vec3& wanted) {
    const Vec3 posed = V::sub(b, a);
    if (V::len(posed) < 1e-9) return 0;
    const Vec3 axis = V::norm(posed);
    const Vec3 rest = V::sub(REST[segment].end, REST[segment].start);
    const Vec3 carried = perpendicular(M::vector(M::fromTo(rest, posed), {0, 0, 1}), axis);
    const Vec3 want = perpendicular(wanted, axis);
    if (V::len(carried) < 1e-6 || V::len(want) < 1e-6) return 0;
    return dm::atan2(V::dot(V::cross(carried, want), axis), V::dot(carried, want));
}

BuiltBody build(const BodyDesc& P, double yaw, const Vec3& pivot, const Vec3& look) {
    BuiltBody out;
    PoseTargets& t = out.targets;
    const Vec3 Y{0, 1, 0};
    // 1. Torso and pelvis axes.
    const Vec3 up = V::norm(P.up);
    const Vec3 right = V::norm(V::cross(up, P.fw));
    const Vec3 fw = V::norm(V::cross(right, up));
    // The pelvis stands 30% closer to world vertical than the torso.
    const Vec3 pUp = V::norm(V::lerp(up, Y, 0.30));
    const Vec3 pRight = V::norm(V::cross(pUp, fw));
    const Vec3 pFw = V::norm(V::cross(pRight, pUp));
    // 2. Spine.
    const Vec3 pel = P.pel;
    const Vec3 spine = V::add(pel, V::mul(pUp, 0.22));
    // The chest rises along a direction three quarters of the way from pelvis up to torso up; the
    // spine lengths are 0.22, 0.30, 0.255 and 0.138.
    const Vec3 chest = V::add(spine, V::mul(V::norm(V::lerp(pUp, up, 0.75)), 0.30));
    const Vec3 neck = V::add(chest, V::mul(up, 0.255));
    const Vec3 head = V::add(neck, V::mul(up, 0.138));
    // 3. Head: part of the way towards the look direction, then the description's own turn.
    Vec3 hUp = V::norm(V::lerp(up, Y, 0.22));
    Vec3 hFw = perpendicular(fw, hUp);
    // If torso forward is parallel to the head's up, world +Z flattened onto the head plane is
    // used instead.
    hFw = V::len(hFw) > 1e-6 ? V::norm(hFw) : V::norm(perpendicular({0, 0, 1}, hUp));
    {
        const Vec3 lookFlat = perpendicular(look, hUp);
        if (V::len(lookFlat) > 1e-9) {
            // Signed angle about the head's up from head forward to the flattened look direction.
            const double ang = dm::atan2(V::dot(V::cross(hFw, lookFlat), hUp), V::dot(hFw, lookFlat));
            const double c = dm::cos(ang);
            // Full reach while cos > −0.2, that is within about 101° of forward. Beyond that the
            // reach fades towards a look straight behind.
            const double reach = c > -0.2 ? 1 : smooth((c + 1) / 0.8);
            const double horizontal = std::sqrt(look.x * look.x + look.z * look.z);
            // Turns half the sine of the angle, so at most 0.5 rad at 90°, and less for looks with
            // little horizontal length (below 0.7).
            const double turn = 0.5 * dm::sin(ang) * reach * smooth(horizontal / 0.7);
            hFw = rotateAbout(hFw, hUp, turn);
        }
    }
    // Applies the description's yaw about the head's up, then its pitch, which rotates up and
    // forward together.
    hFw = rotateAbout(hFw, hUp, P.hy);
    {
        const Vec3 u2 = V::add(V::mul(hUp, dm::cos(P.hp)), V::mul(hFw, dm::sin(P.hp)));
        const Vec3 f2 = V::sub(V::mul(hFw, dm::cos(P.hp)), V::mul(hUp, dm::sin(P.hp)));
        hUp = V::norm(u2);
        hFw = V::norm(f2);
    }
    // 4. Segments 0-4.
    t.seg[0] = {pel, spine};
    t.seg[1] = {spine, chest};
    t.seg[2] = {chest, neck};
    t.seg[3] = {neck, head};
    t.seg[4] = {head, V::add(head, V::mul(hUp, 0.31))};
    // 5. Arms.
    const Vec3* arm[2][4] = {{&P.a0w, &P.a0h, &P.a0d, &P.a0p}, {&P.a1w, &P.a1h, &P.a1d, &P.a1p}};
    Vec3 palm[2];
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? 1 : -1;
        const int idx = side == 0 ? 5 : 8;
        // Shoulder 0.175 above the chest, 0.23 out to the side (+right for side 0) and 0.018 back.
        const Vec3 shoulder = V::add(V::add(chest, V::mul(up, 0.175)), V::sub(V::mul(right, 0.23 * s), V::mul(fw, 0.018)));
        // The description's wrist is the ik target and its elbow hint the pole; segments idx,
        // idx+1 and idx+2 are the upper arm, forearm and a 0.110 hand.
        const IkResult r = ik(shoulder, *arm[side][0], restLength(idx), restLength(idx + 1), *arm[side][1]);
        t.seg[idx] = {shoulder, r.joint};
        t.seg[idx + 1] = {r.joint, r.end};
        t.seg[idx + 2] = {r.end, V::add(r.end, V::mul(V::norm(*arm[side][2]), 0.110))};
        // Kept unturned here; the yaw spin is applied when the guides are set.
        palm[side] = V::norm(*arm[side][3]);
    }
    // 6. Legs.
    const Vec3* leg[2][3] = {{&P.l0a, &P.l0p, &P.l0t}, {&P.l1a, &P.l1p, &P.l1t}};
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? 1 : -1;
        const int idx = side == 0 ? 11 : 14;
        const Vec3 hip = V::add(pel, V::mul(pRight, 0.125 * s));
        const IkResult r = ik(hip, *leg[side][0], restLength(idx), restLength(idx + 1), *leg[side][1]);
        t.seg[idx] = {hip, r.joint};
        t.seg[idx + 1] = {r.joint, r.end};
        // The foot keeps its rest length along the description's toe direction.
        t.seg[idx + 2] = {r.end, V::add(r.end, V::mul(V::norm(*leg[side][2]), restLength(idx + 2)))};
    }
    // 7. The whole body turns about the pivot.
    const Mat4 turn = M::mul(M::translate(pivot), M::mul(M::ry(yaw), M::translate(V::mul(pivot, -1))));
    const Mat4 spin = M::ry(yaw);
    for (auto& sg : t.seg) sg = {M::point(turn, sg.start), M::point(turn, sg.end)};
    const Vec3 tFw = M::vector(spin, fw), tPelFw = M::vector(spin, pFw);
    // 8. Twists and guides.
    t.guide = {};
    t.twist = {};
    // Pelvis segment 0 twists towards the turned pelvis forward, and segments 1–3 towards the
    // torso forward.
    for (int k = 0; k <= 3; ++k) t.twist[k] = twistTowards(k, t.seg[k].start, t.seg[k].end, k == 0 ? tPelFw : tFw);
    for (int side = 0; side < 2; ++side) {
        const int idx = side == 0 ? 5 : 8;
        const Vec3 upper = V::norm(V::sub(t.seg[idx].end, t.seg[idx].start));
        // The upper arm twists towards the forearm's direction across it, which is the elbow's
        // bend plane. A nearly straight arm, where this projection is under 0.05, falls back to
        // torso forward.
        Vec3 front = perpendicular(V::norm(V::sub(t.seg[idx + 1].end, t.seg[idx + 1].start)), upper);
        if (V::len(front) < 0.05) front = tFw;
        t.twist[idx] = twistTowards(idx, t.seg[idx].start, t.seg[idx].end, front);
        const Vec3 g = M::vector(spin, palm[side]);
        // The turned palm direction guides both the forearm and the hand.
        t.guide[idx + 1] = g;
        t.guide[idx + 2] = g;
        out.guided[idx + 1] = out.guided[idx + 2] = true;
    }
    for (int side = 0; side < 2; ++side) {
        const int idx = side == 0 ? 11 : 14;
        const Vec3 hip = t.seg[idx].start, knee = t.seg[idx].end, ankle = t.seg[idx + 1].end;
        // The knee's offset from the hip–ankle midpoint gives the bend direction.
        Vec3 bend = V::sub(knee, V::mul(V::add(hip, ankle), 0.5));
        if (V::len(bend) < 0.02) {
            // Nearly straight: towards the pole, across the leg.
            const Vec3 along = V::norm(V::sub(ankle, hip));
            // The pole is turned with the body, then flattened across the hip–ankle line.
            bend = perpendicular(V::sub(M::point(turn, *leg[side][1]), hip), along);
        }
        t.twist[idx] = twistTowards(idx, hip, knee, bend);
        t.twist[idx + 1] = twistTowards(idx + 1, knee, ankle, bend);
        // The sole faces away from the shin, within the plane of the bend.
        const Vec3 toe = V::norm(V::sub(t.seg[idx + 2].end, t.seg[idx + 2].start));
        // The normal of the leg plane; for a straight leg it is built from the bend instead.
        Vec3 normal = V::cross(V::sub(knee, hip), V::sub(ankle, knee));
        if (V::len(normal) < 1e-6) normal = V::cross(bend, V::sub(ankle, hip));
        Vec3 sole = V::cross(normal, toe);
        if (V::len(sole) < 1e-9) sole = perpendicular({0, 1, 0}, toe);
        sole = V::norm(sole);
        // Flipped if needed so the sole faces away from the knee.
        if (V::dot(sole, V::sub(knee, ankle)) < 0) sole = V::mul(sole, -1);
        t.guide[idx + 2] = sole;
        out.guided[idx + 2] = true;
    }
    // The head guide points opposite the head's final forward.
    t.guide[4] = V::mul(M::vector(spin, hFw), -1);
    out.guided[4] = true;
    return out;
}

}  // namespace zorv::fighter
