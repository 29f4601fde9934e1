/*
 * Builds and samples keyed move plans. planMove picks a builder by the move's animation name, and
 * the builder lays out BodyDesc keys and optional whole-body yaw keys across the startup, active
 * and recovery frame counts; sortKeys then puts both lists in frame order for the splines.
 * PlanCache::get rebuilds a plan only when the move's identity changes. Each frame, applyKeyedMove
 * splines the keys, turns the body by keyedYaw, builds the segment targets and blends them into
 * the caller's pose by keyedWeight. epicurusOverlay stands apart: it solves the arms with ik
 * towards the face and turns the head, with a weight of its own.
 */
#include "fighter/keyed_moves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fighter/rig_math.h"
#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2 * std::numbers::pi;

Vec3 nrm(double x, double y, double z) { return V::norm({x, y, z}); }
Vec3 xs(const Vec3& v, double s) { return {v.x * s, v.y, v.z}; }

// std::fmod keeps the sign of a, so negative remainders are shifted up by m into [0, m). For
// example, positiveMod(-1, kTau) gives about 5.28.
double positiveMod(double a, double m) {
    const double r = std::fmod(a, m);
    return r < 0 ? r + m : r;
}

// The four arm vectors in the order of BodyDesc's aNw, aNh, aNd, aNp, and the three leg vectors in
// the order of lNa, lNp, lNt.
struct Arm {
    Vec3 w, h, d, p;
};
struct Leg {
    Vec3 a, p, t;
};

// Arm or leg of side s (+1 left, -1 right).
void setArm(BodyDesc& b, double s, const Arm& a) {
    if (s > 0) b.a0w = a.w, b.a0h = a.h, b.a0d = a.d, b.a0p = a.p;
    else b.a1w = a.w, b.a1h = a.h, b.a1d = a.d, b.a1p = a.p;
}
void setLeg(BodyDesc& b, double s, const Leg& l) {
    if (s > 0) b.l0a = l.a, b.l0p = l.p, b.l0t = l.t;
    else b.l1a = l.a, b.l1p = l.p, b.l1t = l.t;
}
// These return references, so a builder can overwrite one leg vector of a copied key and keep the
// rest.
Vec3& ankle(BodyDesc& b, double s) { return s > 0 ? b.l0a : b.l1a; }
Vec3& pole(BodyDesc& b, double s) { return s > 0 ? b.l0p : b.l1p; }
Vec3& toe(BodyDesc& b, double s) { return s > 0 ? b.l0t : b.l1t; }

void guardArms(BodyDesc& b) {
    // With s = -1 these equal BodyDesc's default arms mirrored in x, so on a fresh description the
    // call only restates the defaults.
    for (double s : {1.0, -1.0}) setArm(b, s, {{0.15 * s, 1.30, 0.30}, {0.33 * s, 1.05, 0.10}, {0, 0.2, 1}, {-1 * s, 0.1, 0}});
}
void stanceLegs(BodyDesc& b, double lead) {
    // The lead foot sits 0.20 forward and the other 0.16 back; lead > 0 puts the left (+X) foot
    // forward.
    setLeg(b, 1, {{0.22, 0.12, lead > 0 ? 0.20 : -0.16}, {0.25, 0.6, 0.8}, {0, -0.35, 0.94}});
    setLeg(b, -1, {{-0.22, 0.12, lead > 0 ? -0.16 : 0.20}, {-0.25, 0.6, 0.8}, {0, -0.35, 0.94}});
}
// The shared first key of the ground kicks: pelvis lowered to 0.70 with the torso pitched forward,
// guard arms and stance legs.
BodyDesc crouchKey(double lead) {
    BodyDesc b;
    b.pel = {0, 0.70, -0.02};
    b.up = {0, 1, 0.18};
    b.fw = {0, -0.1, 1};
    guardArms(b);
    stanceLegs(b, lead);
    return b;
}
// The held end pose of the ground kicks. Only the pelvis depth and the torso axes differ per move.
BodyDesc riseKey(double lead, double z, const Vec3& up, const Vec3& fw) {
    BodyDesc b;
    b.pel = {0, 0.62, z};
    b.up = up;
    b.fw = fw;
    guardArms(b);
    stanceLegs(b, lead);
    return b;
}

// The splines need keys sorted by frame, and some key frames can cross for short timings. In
// parryPlan with st = 8, the keys at 0, 4, 2, 8 become 0, 2, 4, 8. stable_sort keeps keys with
// equal frames in insertion order.
void sortKeys(MovePlan& plan) {
    std::stable_sort(plan.keys.begin(), plan.keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    std::stable_sort(plan.spin.begin(), plan.spin.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
}

// ---- ground kicks --------------------------------------------------------------------------

MovePlan snapPlan(double st, double act, double rec, double sK, double lead) {
    // sP is the planted side, opposite the kicking side sK. With st = 10, act = 4, rec = 20, the
    // keys fall at 0, 5.5, 10, 14, 22, 29.6 and 34, and the blend-out starts at 26.4.
    const double sP = -sK, total = st + act + rec;
    BodyDesc sit;
    sit.pel = {0, 0.30, -0.20};
    // The up and fw pairs of sit and strike are perpendicular: 0.64 * 0.77 - 0.77 * 0.64 = 0. They
    // lean the torso back over the hands.
    sit.up = nrm(0, 0.64, -0.77);
    sit.fw = nrm(0, 0.77, 0.64);
    for (double s : {1.0, -1.0}) {
        // Both hands are planted behind the hips near the floor; the kicking side's hand is 0.02
        // further back.
        setArm(sit, s, {{0.27 * s, 0.07, s == sK ? -0.74 : -0.72}, {0.48 * s, 0.45, -0.35}, {0.25 * s, 0, -1}, {0, -1, 0}});
    }
    setLeg(sit, sK, {{0.15 * sK, 0.44, 0.24}, {0.22 * sK, 0.95, 0.75}, {0, -0.2, 1}});
    setLeg(sit, sP, {{0.26 * sP, 0.10, 0.16}, {0.40 * sP, 0.80, 0.70}, {0.2 * sP, -0.25, 0.95}});
    BodyDesc strike = sit;
    // The strike drives the kicking ankle forward to z 0.98 just above the floor, with the pelvis
    // and torso leaning further back.
    setLeg(strike, sK, {{0.09 * sK, 0.11, 0.98}, {0.12 * sK, 0.95, 0.55}, {0, 0.88, 0.42}});
    strike.pel = {0, 0.27, -0.24};
    strike.up = nrm(0, 0.58, -0.81);
    strike.fw = nrm(0, 0.81, 0.58);
    BodyDesc retract = sit;
    // retract is sit with only the kicking ankle drawn up and in.
    ankle(retract, sK) = {0.16 * sK, 0.30, 0.30};
    const BodyDesc rise = riseKey(lead, -0.05, {0, 1, 0.22}, {0, -0.2, 1});
    MovePlan plan;
    // strike is keyed at both ends of the active window, and rise at 0.78 of recovery and at the
    // end, where the spline holds the last value.
    plan.keys = {{0, crouchKey(lead)}, {0.55 * st, sit},  {st, strike},  {st + act, strike},
                 {st + act + 0.4 * rec, retract}, {st + act + 0.78 * rec, rise}, {total, rise}};
    // A single zero key makes the spline return 0 at every frame, so this move never turns.
    plan.spin = {{0, 0}};
    plan.blendIn = 3;
    plan.blendOutFrom = st + act + 0.62 * rec;
    plan.blendOutTo = total;
    return plan;
}

MovePlan sweepPlan(double st, double act, double rec, double sK, double lead) {
    const double sP = -sK, total = st + act + rec;
    // d is the swept leg's direction, out to the kicking side and back. The ankle e sits 0.9 along
    // d from the hip, then is pinned to height 0.10.
    const Vec3 hipK{0.18 * sK, 0.28, -0.02};
    const Vec3 d = nrm(0.72 * sK, -0.14, -0.68);
    Vec3 e = V::add(hipK, V::mul(d, 0.9));
    e.y = 0.10;
    BodyDesc low;
    low.pel = {0.05 * sP, 0.30, -0.02};
    low.up = nrm(0.10 * sP, 0.46, 0.88);
    low.fw = nrm(0, -0.88, 0.46);
    setArm(low, sP, {{0.26 * sP, 0.07, 0.60}, {0.55 * sP, 0.40, 0.40}, {0.2 * sP, 0, 1}, {0, -1, 0}});
    setLeg(low, sP, {{0.32 * sP, 0.10, 0.12}, {0.55 * sP, 0.60, 0.55}, nrm(0.35 * sP, -0.3, 0.9)});
    setArm(low, sK, {{0.04 * sK, 0.07, 0.66}, {0.40 * sK, 0.45, 0.45}, {0.1 * sK, 0, 1}, {0, -1, 0}});
    setLeg(low, sK, {e, V::add(V::add(hipK, V::mul(d, 0.45)), {0, 0.55, 0}), nrm(0.3 * sK, 0.85, -0.3)});
    BodyDesc drop = low;
    ankle(drop, sK) = {0.45 * sK, 0.12, -0.40};
    pole(drop, sK) = {0.6 * sK, 0.6, -0.1};
    drop.pel = {0.04 * sP, 0.40, -0.04};
    drop.up = nrm(0.08 * sP, 0.62, 0.78);
    BodyDesc reach = low;
    // reach lowers the swept ankle by 0.015 during the active window so the foot skims the floor.
    ankle(reach, sK) = V::sub(e, {0, 0.015, 0});
    BodyDesc tuck = low;
    ankle(tuck, sK) = {0.34 * sK, 0.11, -0.10};
    pole(tuck, sK) = {0.5 * sK, 0.7, 0.3};
    toe(tuck, sK) = {0, -0.3, 0.95};
    tuck.pel = {0, 0.36, -0.02};
    tuck.up = nrm(0, 0.62, 0.78);
    const BodyDesc rise = riseKey(lead, -0.03, {0, 1, 0.24}, {0, -0.22, 1});
    MovePlan plan;
    plan.keys = {{0, crouchKey(lead)}, {0.45 * st, drop}, {0.8 * st, low}, {st, low}, {st + act, reach},
                 {st + act + 0.38 * rec, tuck}, {st + act + 0.78 * rec, rise}, {total, rise}};
    // One full turn, its direction and phase chosen so that the extended leg points at the
    // opponent in the middle of the active window.
    const double target = -dm::atan2(d.x, d.z);
    // Each direction g yields the fraction of a turn at which the yaw is congruent to target; the
    // larger is kept. For sK = 1, target is about -2.33: g = 1 gives about 0.63 of a turn and g =
    // -1 about 0.37, so g = 1 and c ≈ 0.63.
    double g = 1, c = -1;
    for (double gg : {1.0, -1.0}) {
        const double cc = positiveMod(gg * target, kTau) / kTau;
        if (cc > c) c = cc, g = gg;
    }
    // The yaw stays 0 until half the startup, reaches c turns mid-active, completes the turn by
    // the tuck key and then holds.
    plan.spin = {{0, 0}, {0.5 * st, 0}, {st + 0.5 * act, g * c * kTau}, {st + act + 0.38 * rec, kTau * g}, {total, kTau * g}};
    plan.pivot = {0.04 * sP, 0, 0.16};
    plan.blendIn = 3;
    plan.blendOutFrom = st + act + 0.6 * rec;
    plan.blendOutTo = total;
    return plan;
}

BodyDesc flare(double phi) {
    BodyDesc b;
    b.pel = {0, 0.58 + 0.05 * dm::sin(2 * phi), -0.12};
    b.up = nrm(0, -0.06, 1);
    b.fw = {0, -1, -0.06};
    for (double s : {1.0, -1.0}) setArm(b, s, {{0.29 * s, 0.07, 0.56}, {0.6 * s, 0.45, 0.45}, {0.2 * s, 0, 1}, {0, -1, 0}});
    for (double s : {1.0, -1.0}) {
        const double lift = 0.18 + 0.40 * dm::sin(phi + (s > 0 ? 0 : kPi));
        const Vec3 d = nrm(0.82 * s, lift, -0.52);
        const Vec3 hip{0.13 * s, b.pel.y, b.pel.z};
        Vec3 a = V::add(hip, V::mul(d, 0.9));
        // The ankle is kept at least 0.12 high so a dipping leg never goes below the floor; the
        // toe direction equals the leg direction d.
        a.y = std::max(a.y, 0.12);
        setLeg(b, s, {a, V::add(V::add(hip, V::mul(d, 0.45)), {0, 0.5, 0.1}), d});
    }
    return b;
}

MovePlan windmillPlan(double st, double act, double rec, double lead) {
    const double total = st + act + rec;
    // The spin direction follows the lead, which planMove has already made ±1.
    const double g = lead > 0 ? 1 : -1;
    BodyDesc down = flare(0);
    down.pel = {0, 0.46, -0.06};
    down.up = nrm(0, 0.35, 0.94);
    down.fw = nrm(0, -0.94, 0.35);
    for (double s : {1.0, -1.0}) setLeg(down, s, {{0.30 * s, 0.12, -0.25}, {0.4 * s, 0.6, 0.4}, {0, -0.3, 0.95}});
    BodyDesc land = down;
    land.pel = {0, 0.42, -0.04};
    const BodyDesc rise = riseKey(lead, -0.03, {0, 1, 0.24}, {0, -0.22, 1});
    MovePlan plan;
    plan.keys = {{0, crouchKey(lead)}, {0.5 * st, down}};
    // Thirteen flare keys span the active window with phi from 0 to 4π, two leg cycles against two
    // body turns. i = 3, for instance, lands at st + act / 4 with phi = π.
    for (int i = 0; i <= 12; ++i) plan.keys.push_back({st + act * i / 12.0, flare(4 * kPi * i / 12.0)});
    plan.keys.push_back({st + act + 0.35 * rec, land});
    plan.keys.push_back({st + act + 0.78 * rec, rise});
    plan.keys.push_back({total, rise});
    plan.spin = {{0, 0}, {0.7 * st, 0}, {st + act, 4 * kPi * g}, {total, 4 * kPi * g}};
    // Inside [st, st + act], keyedYaw replaces the spline with a constant-speed turn. At st + act
    // both give 4πg, so the handover has no jump in value.
    plan.linearSpin = true;
    plan.spinFrom = st;
    plan.spinTo = st + act;
    plan.spinTotal = 4 * kPi * g;
    plan.pivot = {0, 0, 0.12};
    plan.blendIn = 3;
    plan.blendOutFrom = st + act + 0.62 * rec;
    plan.blendOutTo = total;
    return plan;
}

// ---- upper body ----------------------------------------------------------------------------

BodyDesc slapGuard() {
    // The pelvis and hand positions are offsets, because applyKeyedMove adds the standing pelvis
    // to them in upper-body plans.
    BodyDesc b;
    b.pel = {0, 0, 0};
    b.up = nrm(0, 1, -0.06);
    b.fw = {0, 0.06, 1};
    b.hp = 0.06;
    setArm(b, 1, {{0.09, 0.74, 0.24}, {0.27, 0.42, 0.04}, {0, 0.8, 0.5}, {-1, 0.1, 0.2}});
    setArm(b, -1, {{-0.10, 0.77, 0.19}, {-0.28, 0.44, 0.02}, {0, 0.8, 0.5}, {1, 0.1, 0.2}});
    return b;
}

// A slap key: torso, head, the slapping hand (x by sK), the other hand over the eyes.
BodyDesc slapKey(double sK, bool covered, const Vec3& up, const Vec3& fw, double yaw, double pitch, const Arm& hand) {
    // The torso axes, head yaw and slapping arm are given for a left-side slap, and xs mirrors
    // their x by sK. The covering arm is already written in o-signed coordinates.
    BodyDesc b = slapGuard();
    const double o = -sK;
    b.up = xs(up, sK);
    b.fw = xs(fw, sK);
    b.hy = yaw * sK;
    b.hp = pitch;
    setArm(b, sK, {xs(hand.w, sK), xs(hand.h, sK), xs(hand.d, sK), xs(hand.p, sK)});
    if (covered) setArm(b, o, {{0.03 * o, 0.80, 0.20}, {0.25 * o, 0.52, 0.04}, {-0.25 * o, 1, 0.12}, {0, 0.05, -1}});
    return b;
}

MovePlan slapPlan(double st, double act, double rec, double sK) {
    const double total = st + act + rec;
    MovePlan plan;
    plan.upperBody = true;
    BodyDesc back = slapGuard();
    // The recovery key keeps the guard but turns the head towards the slapping side and lifts it.
    back.hy = 0.15 * sK;
    back.hp = 0.12;
    setArm(back, sK, {xs({0.06, 0.70, 0.31}, sK), xs({0.30, 0.44, 0.08}, sK), {0, 0.8, 0.5}, xs({-1, 0.1, 0.2}, sK)});
    // The wind-up is keyed at 0.45 and 0.8 of startup, contact at st, follow-through at the end of
    // the active window, then a return to guard.
    plan.keys = {
        {0, slapGuard()},
        {0.45 * st, slapKey(sK, true, {-0.05, 1, -0.16}, {0.38, 0, 1}, 0.55, 0.30,
                            {{0.37, 0.87, -0.05}, {0.54, 0.62, -0.14}, {0.15, 1, -0.35}, {0, 0, 1}})},
        {0.8 * st, slapKey(sK, true, {-0.05, 1, -0.17}, {0.44, 0, 1}, 0.62, 0.33,
                           {{0.40, 0.90, -0.08}, {0.56, 0.66, -0.16}, {0.1, 1, -0.4}, {0.2, 0, 1}})},
        {st, slapKey(sK, true, {-0.03, 1, -0.10}, {-0.22, 0, 1}, 0.45, 0.26,
                     {{-0.03, 0.72, 0.63}, {0.30, 0.63, 0.32}, {-0.9, 0.12, 0.45}, {-1, 0, 0.35}})},
        {st + act, slapKey(sK, true, {-0.02, 1, -0.09}, {-0.34, 0, 1}, 0.40, 0.24,
                           {{-0.25, 0.64, 0.48}, {0.22, 0.52, 0.36}, {-1, -0.1, 0.1}, {-0.6, -0.3, 0.4}})},
        {st + act + 0.5 * rec, back},
        {total, slapGuard()},
    };
    plan.blendIn = 2;
    plan.blendOutFrom = st + act + 0.45 * rec;
    plan.blendOutTo = total;
    return plan;
}

MovePlan slapUpPlan(double st, double act, double rec, double sK) {
    const double total = st + act + rec;
    MovePlan plan;
    plan.upperBody = true;
    BodyDesc settle = slapGuard();
    settle.hp = 0.1;
    plan.keys = {
        {0, slapGuard()},
        {0.6 * st, slapKey(sK, true, {0, 1, 0.10}, {0.30, -0.1, 1}, 0.5, 0.34,
                           {{0.24, 0.22, 0.18}, {0.40, 0.20, -0.05}, {0.1, -0.3, 1}, {0, 1, 0.3}})},
        {st, slapKey(sK, true, {0, 1, -0.14}, {-0.12, 0.1, 1}, 0.45, 0.18,
                     {{0.06, 1.06, 0.42}, {0.32, 0.62, 0.30}, {0, 1, 0.2}, {0, 0.2, 1}})},
        {st + act, slapKey(sK, true, {0, 1, -0.16}, {-0.16, 0.1, 1}, 0.4, 0.12,
                           {{-0.02, 1.12, 0.30}, {0.30, 0.72, 0.22}, {0, 1, -0.1}, {0, 0, 1}})},
        {st + act + 0.55 * rec, settle},
        {total, slapGuard()},
    };
    plan.blendIn = 2;
    plan.blendOutFrom = st + act + 0.45 * rec;
    plan.blendOutTo = total;
    return plan;
}

MovePlan flurryPlan(const Move& m, double st, double act, double rec, double lead) {
    const double total = st + act + rec;
    // The first two entries of m.multi set the spacing of the hands; with fewer than two, 0 and 6
    // are used. Period is twice the spacing, at least 8 frames. Example: multi {3, 8} gives
    // spacing 5 and period 10, and the arms, half a cycle apart, alternate every 5 frames.
    const double m0 = m.multi.size() >= 2 ? m.multi[0] : 0, m1 = m.multi.size() >= 2 ? m.multi[1] : 6;
    const double period = 2 * std::max(4.0, m1 - m0);
    const double away = lead > 0 ? 0.55 : -0.55;
    auto leaned = [&] {
        BodyDesc b = slapGuard();
        b.up = nrm(0, 1, -0.24);
        b.fw = {0, 0.12, 1};
        b.hy = away;
        b.hp = 0.36;
        return b;
    };
    BodyDesc raise = leaned();
    for (double s : {1.0, -1.0}) setArm(raise, s, {{0.28 * s, 0.95, 0.10}, {0.46 * s, 0.60, -0.06}, {0.1 * s, 1, 0.2}, {0, 0, 1}});
    MovePlan plan;
    plan.upperBody = true;
    plan.keys = {{0, slapGuard()}, {0.7 * st, raise}};
    // One key per frame through the active window. The 1e-9 tolerance keeps the last frame despite
    // rounding in the sum.
    for (double t = st; t <= st + act + 1e-9; t += 1) {
        BodyDesc b = leaned();
        b.hy = away + 0.06 * dm::sin(1.3 * t);
        // The pelvis dips with |sin|, so it bobs twice per arm cycle, once for each hand.
        b.pel = {0, -0.015 * std::abs(dm::sin(kTau * (t - st) / period)), 0};
        for (double s : {1.0, -1.0}) {
            // The phase is shifted back one frame, and the right arm runs half a cycle behind the
            // left.
            const double phi = kTau * (t - st - 1) / period + (s < 0 ? kPi : 0);
            const double sp = dm::sin(phi), cp = dm::cos(phi);
            setArm(b, s, {{s * (0.15 - 0.06 * cp), 0.73 + 0.21 * sp, 0.40 + 0.19 * cp},
                          {0.40 * s, 0.52 + 0.08 * sp, 0.12},
                          {0.1 * s, 0.55 + 0.4 * sp, 0.8},
                          {0, -0.3 * cp, 1}});
        }
        plan.keys.push_back({t, b});
    }
    BodyDesc after = slapGuard();
    after.hy = away > 0 ? 0.4 : -0.4;
    after.hp = 0.18;
    plan.keys.push_back({st + act + 0.45 * rec, after});
    plan.keys.push_back({total, slapGuard()});
    plan.blendIn = 2;
    plan.blendOutFrom = st + act + 0.4 * rec;
    plan.blendOutTo = total;
    return plan;
}

BodyDesc hemlockGuard() {
    BodyDesc b;
    b.pel = {0, 0, 0};
    b.up = nrm(0, 1, 0.04);
    b.fw = {0, -0.04, 1};
    setArm(b, 1, {{0.14, 0.64, 0.40}, {0.30, 0.38, 0.12}, {0, 0.7, 0.7}, {-1, 0.1, 0.2}});
    setArm(b, -1, {{-0.15, 0.70, 0.28}, {-0.31, 0.40, 0.08}, {0, 0.7, 0.7}, {1, 0.1, 0.2}});
    return b;
}

MovePlan hemlockPlan(double st, double act, double rec, double sK) {
    const double total = st + act + rec, o = -sK;
    // The free hand rests on its hip, already written in o-signed coordinates.
    const Arm hip{{0.25 * o, 0.12, 0.04}, {0.38 * o, 0.30, -0.08}, {0, -1, 0.2}, {-o, 0, 0}};
    auto cup = [&](bool onHip, const Vec3& w, const Vec3& h, const Vec3& d) {
        BodyDesc b = hemlockGuard();
        // Only the cup hand's position and direction vectors are mirrored by sK; its pole is fixed
        // at {-sK, 0, 0}.
        setArm(b, sK, {xs(w, sK), xs(h, sK), xs(d, sK), {-sK, 0, 0}});
        if (onHip) setArm(b, o, hip);
        return b;
    };
    BodyDesc raise = cup(true, {0.12, 0.52, 0.30}, {0.32, 0.34, 0.10}, {-0.2, 0.3, 1});
    BodyDesc lips = cup(true, {0.05, 0.80, 0.22}, {0.30, 0.52, 0.18}, {-0.2, 0.7, 0.5});
    lips.hp = -0.12;
    BodyDesc drink = cup(true, {0.03, 0.90, 0.15}, {0.30, 0.62, 0.16}, {-0.1, 0.9, -0.3});
    drink.up = nrm(0, 1, -0.13);
    drink.fw = nrm(0, 0.13, 1);
    drink.hp = -0.5;
    BodyDesc inhale = cup(true, {0.30, 0.42, 0.08}, {0.42, 0.30, -0.06}, {0.1, 0.8, 0.4});
    inhale.up = nrm(0, 1, -0.2);
    inhale.fw = nrm(0, 0.2, 1);
    inhale.hp = 0.02;
    BodyDesc spit = cup(false, {0.34, 0.36, 0.02}, {0.46, 0.26, -0.10}, {0.1, 0.8, 0.4});
    spit.up = nrm(0, 1, 0.3);
    spit.fw = nrm(0, -0.3, 1);
    spit.hp = -0.05;
    setArm(spit, o, {{0.18 * o, 0.52, 0.34}, {0.34 * o, 0.34, 0.10}, {0, 0.6, 0.8}, {sK, 0, 0.2}});
    BodyDesc after = cup(false, {0.28, 0.38, 0.10}, {0.42, 0.28, -0.06}, {0.1, 0.8, 0.4});
    after.up = nrm(0, 1, 0.18);
    after.fw = nrm(0, -0.18, 1);
    MovePlan plan;
    plan.upperBody = true;
    // drink is keyed at 0.46 and 0.72 of startup, so the sip lasts about a quarter of the startup.
    plan.keys = {{0, hemlockGuard()}, {0.2 * st, raise}, {0.36 * st, lips}, {0.46 * st, drink}, {0.72 * st, drink},
                 {0.88 * st, inhale}, {st, spit}, {st + act, spit}, {st + act + 0.45 * rec, after}, {total, hemlockGuard()}};
    plan.blendIn = 3;
    plan.blendOutFrom = st + act + 0.45 * rec;
    plan.blendOutTo = total;
    return plan;
}

MovePlan parryPlan(double st, double act, double rec, double sK) {
    const double total = st + act + rec, o = -sK;
    // Both forearms cross in front. Each arm's values are mirrored by its own side sign, so one
    // set of numbers serves either kicking side.
    auto crossed = [&](const Vec3& up, const Vec3& fw, double pitch, const Vec3& pw, const Vec3& ph, const Vec3& ow,
                       const Vec3& oh) {
        BodyDesc b = hemlockGuard();
        b.up = up;
        b.fw = fw;
        b.hp = pitch;
        setArm(b, sK, {xs(pw, sK), xs(ph, sK), xs({-0.45, 1, 0.15}, sK), {0, 0, 1}});
        setArm(b, o, {xs(ow, o), xs(oh, o), xs({-0.45, 1, 0.15}, o), {0, 0, 1}});
        return b;
    };
    const BodyDesc brace = crossed(nrm(0, 1, -0.06), nrm(0, 0.06, 1), 0.16, {-0.07, 0.95, 0.45}, {0.21, 0.60, 0.33},
                                   {-0.07, 0.90, 0.47}, {0.23, 0.57, 0.31});
    const BodyDesc hold = crossed(nrm(0, 1, -0.04), nrm(0, 0.04, 1), 0.18, {-0.06, 0.94, 0.47}, {0.20, 0.60, 0.35},
                                  {-0.06, 0.89, 0.49}, {0.22, 0.57, 0.33});
    BodyDesc palm = hemlockGuard();
    palm.up = nrm(0, 1, 0.2);
    palm.fw = nrm(0, -0.2, 1);
    setArm(palm, sK, {xs({0.05, 0.66, 0.66}, sK), xs({0.18, 0.50, 0.36}, sK), {0, 1, 0.25}, {0, 0, 1}});
    setArm(palm, o, {{0.16 * o, 0.56, 0.26}, {0.32 * o, 0.36, 0.06}, {0, 0.6, 0.8}, {sK, 0, 0.2}});
    MovePlan plan;
    plan.upperBody = true;
    // brace is set at frame 4 and hold 6 frames before st, whatever the timing. For st under 10
    // these cross and sortKeys reorders them.
    plan.keys = {{0, hemlockGuard()}, {4, brace}, {st - 6, hold}, {st, palm}, {st + act, palm}, {total, hemlockGuard()}};
    plan.blendIn = 2;
    // The blend-out spans the whole recovery, from the end of the active window.
    plan.blendOutFrom = st + act;
    plan.blendOutTo = total;
    return plan;
}

}  // namespace

// The order here need not match planMove's chain, whose final else sends every listed name not
// matched earlier to parryPlan.
const std::array<const char*, 8> kKeyedAnims = {"bdSnap", "bdSweep", "bdWindmill", "slap",
                                                "slapUp", "slapFlurry", "hemlock", "parry"};

bool hasKeyedPlan(std::string_view anim) {
    return std::find(kKeyedAnims.begin(), kKeyedAnims.end(), anim) != kKeyedAnims.end();
}

std::optional<MovePlan> planMove(const Move& m, double lead) {
    if (!hasKeyedPlan(m.anim)) return std::nullopt;
    // Timings that are not positive become 1, so no span collapses to zero length. A limb of "R"
    // selects the right side; any other value selects the left.
    const double st = m.start > 0 ? m.start : 1, act = m.active > 0 ? m.active : 1, rec = m.recovery > 0 ? m.recovery : 1;
    const double sK = m.limb == "R" ? -1 : 1;
    // Any negative lead becomes -1 and anything else +1, including 0.
    lead = lead < 0 ? -1 : 1;
    MovePlan plan;
    if (m.anim == "bdSnap") plan = snapPlan(st, act, rec, sK, lead);
    else if (m.anim == "bdSweep") plan = sweepPlan(st, act, rec, sK, lead);
    else if (m.anim == "bdWindmill") plan = windmillPlan(st, act, rec, lead);
    else if (m.anim == "slap") plan = slapPlan(st, act, rec, sK);
    else if (m.anim == "slapUp") plan = slapUpPlan(st, act, rec, sK);
    else if (m.anim == "slapFlurry") plan = flurryPlan(m, st, act, rec, lead);
    else if (m.anim == "hemlock") plan = hemlockPlan(st, act, rec, sK);
    else plan = parryPlan(st, act, rec, sK);
    sortKeys(plan);
    return plan;
}

// angle is the direction of each leg of the V in flare, ignoring its lift. Linear spin covers 4π
// over `active` frames, so a yaw maps to a frame by yaw / 4π * active. Example, active = 24: the
// legs give 4.08 and 7.92, then 16.08 and 19.92; rounding plus one gives 5, 9, 17, 21, and the
// first three kept are 5, 9, 17.
std::vector<double> windmillHits(double active, double lead) {
    const double g = lead < 0 ? -1 : 1;
    std::vector<double> frames;
    for (double s : {1.0, -1.0}) {
        const double angle = dm::atan2(0.82 * s, -0.52);
        for (int k = 0; k < 3; ++k) {
            const double frame = (positiveMod(-angle * g, kTau) + kTau * k) / (4 * kPi) * active;
            // Frames within 3 of the window's end are dropped. The +1 makes the frames count from
            // 1.
            if (frame < active - 3) frames.push_back(std::round(frame) + 1);
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (frames.size() > 3) frames.resize(3);
    return frames;
}

double keyedWeight(const MovePlan& plan, double t) {
    // blendIn is floored at 1e-9 so a zero blendIn cannot divide by zero.
    const double in = smooth(t / std::max(plan.blendIn, 1e-9));
    const double span = plan.blendOutTo - plan.blendOutFrom;
    // When blendOutTo does not exceed blendOutFrom, the fade-out becomes a step at blendOutFrom.
    // The weight is the smaller of the fade-in and fade-out values.
    const double out = 1 - (span > 0 ? smooth((t - plan.blendOutFrom) / span) : (t >= plan.blendOutFrom ? 1.0 : 0.0));
    return std::min(in, out);
}

double keyedYaw(const MovePlan& plan, double t) {
    // The linear branch applies only to a real interval. Before spinFrom the yaw is 0; after
    // spinTo the spin keys take over.
    if (plan.linearSpin && plan.spinTo > plan.spinFrom) {
        if (t < plan.spinFrom) return 0;
        if (t <= plan.spinTo) return plan.spinTotal * (t - plan.spinFrom) / (plan.spinTo - plan.spinFrom);
    }
    return plan.spin.empty() ? 0 : spline(plan.spin, t);
}

// A single-entry cache. Lead is reduced to ±1 as planMove does, so every negative lead shares one
// plan. The returned plan is replaced by the next call with a different identity.
const MovePlan* PlanCache::get(const Move& m, double lead) {
    if (!hasKeyedPlan(m.anim)) return nullptr;
    Identity id{m.anim, m.limb, m.start, m.active, m.recovery, lead < 0 ? -1.0 : 1.0, {}};
    for (double v : m.multi) id.multi.push_back(v);
    // The cache is empty on the first call, so the first call always plans.
    if (!identity_ || !(*identity_ == id)) {
        identity_ = id;
        plan_ = planMove(m, lead);
    }
    return plan_ ? &*plan_ : nullptr;
}

double applyKeyedMove(const MovePlan& plan, double t, const Vec3& pelvis, double headYaw, double headPitch,
                      PoseTargets& p) {
    BodyDesc P = track(plan.keys, t);
    const double yaw = keyedYaw(plan, t);
    if (plan.upperBody) {
        // Upper-body plans add the standing pelvis to the pelvis, wrists and hand points. The
        // direction vectors and legs are left as keyed.
        P.pel = V::add(P.pel, pelvis);
        P.a0w = V::add(P.a0w, pelvis);
        P.a0h = V::add(P.a0h, pelvis);
        P.a1w = V::add(P.a1w, pelvis);
        P.a1h = V::add(P.a1h, pelvis);
    }
    // The look direction is a horizontal unit vector at angle -yaw from +Z in the unturned frame,
    // set against the body's turn.
    const BuiltBody built = build(P, yaw, plan.pivot, {-dm::sin(yaw), 0, dm::cos(yaw)});
    const double w = keyedWeight(plan, t);
    // Upper-body plans write segments 0 to 10, which include both arm chains (5–7 and 8–10). The
    // leg segments keep the standing pose.
    const int last = plan.upperBody ? 10 : 16;
    for (int k = 0; k <= last; ++k) {
        const Segment& b = built.targets.seg[k];
        // Near full weight the built segment is copied; otherwise its endpoints are interpolated
        // from the current pose.
        if (w >= 0.999) p.seg[k] = b;
        else p.seg[k] = {V::lerp(p.seg[k].start, b.start, w), V::lerp(p.seg[k].end, b.end, w)};
        if (k == 4) {
            // From the head's own tracking into the move and back, without a jump.
            const double yawC = clamp(std::isfinite(headYaw) ? headYaw : 0, -0.82, 0.82);
            const double pitchC = clamp(std::isfinite(headPitch) ? headPitch : 0, -0.42, 0.46);
            const Vec3 own = M::vector(M::mul(M::ry(yawC), M::rx(pitchC)), {0, 0, -1});
            const Vec3 blended = V::lerp(own, *built.targets.guide[4], w);
            // If the two directions nearly cancel at a mid weight, the blend can shrink to almost
            // zero, so the built guide is used instead.
            p.guide[4] = V::len(blended) > 1e-6 ? V::norm(blended) : *built.targets.guide[4];
        } else if (built.guided[k]) {
            // Guides switch only once the weight passes 0.35 and are not interpolated. Unguided
            // segments blend their twist by w instead.
            if (w > 0.35) p.guide[k] = built.targets.guide[k];
        } else {
            if (w > 0.35) p.guide[k].reset();
            p.twist[k] = lerp(p.twist[k], built.targets.twist[k], w);
        }
    }
    return w;
}

double epicurusOverlay(const OverlayInput& in, PoseTargets& p) {
    if (!in.move) return 0;
    const Move& m = *in.move;
    const double st = m.start > 0 ? m.start : 1, act = m.active > 0 ? m.active : 1, rec = m.recovery > 0 ? m.recovery : 1;
    // The weight rises over the first half of startup, then falls over 0.8 of recovery from the
    // end of the active window. For st = 10, frame 2.5 gives smooth(0.5).
    const double w = in.frame < st ? smooth(in.frame / (0.5 * st)) : 1 - smooth((in.frame - st - act) / (0.8 * rec));
    // Below 0.01 the pose is left untouched and 0 is returned.
    if (w < 0.01) return 0;
    const Vec3 head = p.seg[4].start;
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? 1 : -1;
        // For a kick both hands go to the face; otherwise the striking hand is skipped.
        if (!in.kick && s == in.strikingSide) continue;
        const int idx = side == 0 ? 5 : 8;
        Vec3 wrist;
        if (in.kick) {
            // Each wrist flutters with its own sine, offset by side, so the two hands do not move
            // in step.
            const double flap = dm::sin(27 * in.time + 1.7 * s);
            wrist = V::add(head, {s * (0.12 + 0.03 * flap), -0.03 + 0.05 * dm::sin(31 * in.time + s), 0.15});
        } else {
            wrist = V::add(head, {0.03 * s, -0.045, 0.17});
        }
        const Vec3 shoulder = p.seg[idx].start;
        const Vec3 hint = V::add(shoulder, {0.22 * s, -0.26, 0.06});
        // The ik uses the rest lengths of the upper arm and forearm, and the hint bends the elbow
        // out and down from the shoulder.
        const double la = V::len(V::sub(REST[idx].end, REST[idx].start));
        const double lb = V::len(V::sub(REST[idx + 1].end, REST[idx + 1].start));
        const IkResult r = ik(shoulder, wrist, la, lb, hint);
        const Vec3 dir = nrm(-0.2 * s, 1, 0.15);
        const Vec3 tip = V::add(r.end, V::mul(dir, 0.110));
        // Each segment starts at the blended end of the one before, so the shoulder, elbow, wrist
        // and hand chain stays joined.
        p.seg[idx].end = V::lerp(p.seg[idx].end, r.joint, w);
        p.seg[idx + 1] = {p.seg[idx].end, V::lerp(p.seg[idx + 1].end, r.end, w)};
        p.seg[idx + 2] = {p.seg[idx + 1].end, V::lerp(p.seg[idx + 2].end, tip, w)};
        if (w > 0.35) p.guide[idx + 1] = p.guide[idx + 2] = Vec3{0, 0.05, -1};
    }
    // The head turns away from facing and tips by pitch. Its guide is the negated forward
    // direction, the same -Z convention used for the head in applyKeyedMove.
    if (w > 0.25) {
        const double yaw = -0.62 * in.facing * w, pitch = 0.3 * w;
        p.seg[4].end = V::add(p.seg[4].start, V::mul(Vec3{0, dm::cos(pitch), dm::sin(pitch)}, 0.31));
        const Vec3 forward{dm::sin(yaw) * dm::cos(pitch), -dm::sin(pitch), dm::cos(yaw) * dm::cos(pitch)};
        p.guide[4] = V::mul(forward, -1);
    }
    return w;
}

}  // namespace zorv::fighter
