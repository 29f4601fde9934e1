// The two-beat victory poses: the winner lands his first pose in about a third of a second,
// holds it, makes his second gesture after about 1.7 s, and breathes once settled.
#include <array>
#include <cmath>

#include "fighter/pose_layers.h"
#include "sim/detmath.h"

namespace zorv::fighter {

namespace {

struct VictoryRow {
    bool open;
    VictoryBeat beats[2];
};

// Per roster index: wrists and elbow hints as offsets from the pelvis (left, right), body
// {base, lean, twist, roll, pitch, yaw}, legs {width, depth}.
constexpr std::array<VictoryRow, kVictoryRows> VICTORY_POSES{{
    {true,  // 0
     {{{0.08, 0.30, 0.26}, {-0.30, 0.74, 0.38}, {0.38, 0.32, 0.06}, {-0.42, 0.50, 0.34}, 0, 0.02, 0.10, 0, -0.12, -0.04, 0.24, 0.11},
      {{0.04, 0.26, 0.28}, {-0.16, 0.92, 0.44}, {0.36, 0.32, 0.08}, {-0.32, 0.70, 0.46}, 0.01, -0.01, 0.14, 0, -0.04, -0.10, 0.24, 0.12}}},
    {false,  // 1
     {{{-0.14, 0.58, 0.30}, {0.14, 0.55, 0.27}, {0.48, 0.50, 0.12}, {-0.48, 0.47, 0.12}, -0.02, 0.02, 0, 0, -0.10, 0, 0.26, 0.04},
      {{-0.14, 0.58, 0.30}, {0.14, 0.55, 0.27}, {0.48, 0.50, 0.12}, {-0.48, 0.47, 0.12}, -0.02, 0, 0, 0, -0.20, 0, 0.26, 0.04}}},
    {true,  // 2
     {{{0.12, 0.60, 0.28}, {-0.12, 0.60, 0.28}, {0.38, 0.56, 0.16}, {-0.38, 0.56, 0.16}, 0.02, -0.03, 0, 0, -0.14, 0, 0.22, 0.08},
      {{0.18, 0.82, 0.36}, {-0.18, 0.82, 0.36}, {0.34, 0.66, 0.28}, {-0.34, 0.66, 0.28}, 0.01, -0.01, 0, 0, -0.06, 0, 0.22, 0.08}}},
    {true,  // 3
     {{{0.30, 0.86, 0.24}, {-0.28, 0.52, 0.20}, {0.48, 0.64, 0.08}, {-0.42, 0.40, 0.04}, 0.02, -0.06, 0.18, 0, -0.18, 0.05, 0.27, 0.12},
      {{0.18, 0.98, 0.18}, {-0.12, 0.60, 0.54}, {0.36, 0.76, 0.04}, {-0.36, 0.44, 0.22}, 0.02, 0.03, 0.32, 0.03, -0.02, 0.08, 0.26, 0.18}}},
    {true,  // 4
     {{{0.30, 0.20, 0.20}, {-0.12, 0.92, 0.26}, {0.48, 0.45, -0.05}, {-0.44, 0.52, 0.36}, 0.01, -0.02, 0.12, 0, -0.22, -0.10, 0.24, 0.12},
      {{0.30, 0.20, 0.20}, {-0.14, 0.92, 0.28}, {0.48, 0.45, -0.05}, {-0.42, 0.55, 0.35}, 0.01, 0, 0.12, 0, -0.10, -0.06, 0.24, 0.12}}},
    {true,  // 5
     {{{-0.14, 0.40, 0.30}, {-0.04, 0.74, 0.30}, {0.45, 0.35, 0.08}, {-0.44, 0.40, 0.15}, -0.01, 0.06, 0.15, 0.02, 0.12, 0.18, 0.20, 0.16},
      {{-0.14, 0.40, 0.30}, {-0.10, 0.85, 0.35}, {0.45, 0.35, 0.08}, {-0.42, 0.55, 0.20}, 0, 0.02, 0.10, 0.01, -0.05, 0.10, 0.20, 0.16}}},
    {true,  // 6
     {{{0.14, 0.60, 0.26}, {-0.16, 0.42, 0.62}, {0.48, 0.45, 0.05}, {-0.42, 0.40, 0.25}, 0, 0.04, 0.20, 0, -0.02, 0.06, 0.26, 0.18},
      {{0.42, 0.40, 0.30}, {-0.42, 0.40, 0.30}, {0.55, 0.55, -0.05}, {-0.55, 0.55, -0.05}, 0.01, -0.02, 0.05, 0, -0.10, 0, 0.28, 0.10}}},
    {true,  // 7
     {{{0.035, 0.56, 0.27}, {-0.035, 0.57, 0.27}, {0.30, 0.40, 0.12}, {-0.30, 0.40, 0.12}, -0.03, 0.07, 0, 0.02, 0.16, 0.10, 0.12, 0.03},
      {{0.16, 0.98, 0.18}, {-0.04, 0.56, 0.27}, {0.38, 0.62, 0.02}, {-0.30, 0.40, 0.12}, 0, -0.02, 0.06, -0.02, -0.06, -0.04, 0.12, 0.03}}},
    {true,  // 8
     {{{0.10, 0.52, 0.32}, {-0.10, 0.52, 0.32}, {0.45, 0.40, 0.10}, {-0.45, 0.40, 0.10}, 0, 0, 0, 0, 0.05, 0, 0.22, 0.05},
      {{0.30, 0.95, 0.22}, {-0.30, 0.95, 0.22}, {0.55, 0.60, 0.02}, {-0.55, 0.60, 0.02}, 0.02, -0.06, 0, 0, -0.26, 0, 0.22, 0.05}}},
    {false,  // 9
     {{{0.14, 0.62, 0.34}, {-0.24, 0.14, 0.16}, {0.48, 0.45, 0.08}, {-0.42, 0.35, -0.10}, -0.01, 0.06, 0.10, 0, 0.04, 0.04, 0.28, 0.14},
      {{0.12, 1.02, 0.14}, {-0.24, 0.14, 0.16}, {0.52, 0.62, 0}, {-0.42, 0.35, -0.10}, 0.02, -0.04, 0.06, -0.02, -0.18, 0, 0.28, 0.14}}},
    {false,  // 10
     {{{0.08, 0.12, -0.20}, {-0.08, 0.12, -0.20}, {0.40, 0.36, -0.12}, {-0.40, 0.36, -0.12}, 0, 0, 0, 0, -0.04, 0, 0.24, 0.04},
      {{0.08, 0.12, -0.20}, {-0.08, 0.12, -0.20}, {0.40, 0.36, -0.12}, {-0.40, 0.36, -0.12}, 0, 0.03, 0, 0, 0.14, 0, 0.24, 0.04}}},
    {true,  // 11
     {{{0.20, 0.40, 0.30}, {-0.18, 0.46, 0.34}, {0.48, 0.40, 0.05}, {-0.46, 0.42, 0.08}, 0, 0, 0.06, 0, -0.04, 0, 0.24, 0.10},
      {{0.22, 0.95, 0.20}, {-0.18, 0.46, 0.36}, {0.52, 0.62, 0}, {-0.46, 0.42, 0.08}, 0.01, -0.03, 0.04, 0, -0.20, 0, 0.24, 0.10}}},
}};

// Interpolates every field by the same `u`, so the wrists, elbow hints, body angles and leg
// spacing all move together from beat `a` (u = 0) to beat `b` (u = 1).
VictoryBeat blend(const VictoryBeat& a, const VictoryBeat& b, double u) {
    VictoryBeat r;
    r.wristL = V::lerp(a.wristL, b.wristL, u);
    r.wristR = V::lerp(a.wristR, b.wristR, u);
    r.hintL = V::lerp(a.hintL, b.hintL, u);
    r.hintR = V::lerp(a.hintR, b.hintR, u);
    r.base = lerp(a.base, b.base, u);
    r.lean = lerp(a.lean, b.lean, u);
    r.twist = lerp(a.twist, b.twist, u);
    r.roll = lerp(a.roll, b.roll, u);
    r.pitch = lerp(a.pitch, b.pitch, u);
    r.yaw = lerp(a.yaw, b.yaw, u);
    r.width = lerp(a.width, b.width, u);
    r.depth = lerp(a.depth, b.depth, u);
    return r;
}

}  // namespace

// Builds the pose weights from the fighter's time in the victory state: `w` fades the whole pose
// in, the beat blend moves from the first gesture to the second, and `settle` starts the breathing
// sway only after the pose has landed.
VictoryPose victoryPoseAt(const Fighter& f) {
    VictoryPose out;
    // Outside victory the default `VictoryPose` goes back unchanged, and every `victory*` function
    // below returns early unless `active` is set.
    if (f.state != "victory") return out;
    const int index = static_cast<int>(f.character);
    // A character index outside the table uses row 0 instead of reading past the array.
    const VictoryRow& row = VICTORY_POSES[index >= 0 && index < kVictoryRows ? index : 0];
    out.active = true;
    // `open` is copied from the row as it is; nothing in this file reads it.
    out.open = row.open;
    // The blend argument is 0 at stateTime 100 and 1 at stateTime 136; at stateTime 118 it is 0.5.
    out.pose = blend(row.beats[0], row.beats[1], smooth((f.stateTime - 100) / 36));
    // The argument reaches 1 at stateTime 22, so the first beat is fully weighted well before the
    // second gesture begins.
    out.w = smooth(f.stateTime / 22);
    // `settle` stays 0 up to stateTime 30, then rises towards 1; at stateTime 70 it is 1 - e^-1,
    // about 0.63.
    out.settle = 1 - dm::exp(-std::max(0.0, f.stateTime - 30) / 40);
    return out;
}

void victoryTorso(const PoseFrame& fr, Torso& t) {
    const VictoryPose& v = fr.victory;
    if (!v.active) return;
    const VictoryBeat& P = v.pose;
    // `base` and `roll` are added to the running torso as offsets, while `lean` and `twist` blend
    // towards absolute targets. The two breathing sines use different rates (2.1 and 1.7), so the
    // bob and the sway drift out of phase.
    t.base += P.base * v.w + 0.006 * dm::sin(2.1 * fr.time) * v.settle;
    t.lean = lerp(t.lean, P.lean, v.w) + 0.008 * dm::sin(1.7 * fr.time) * v.settle;
    // The twist is multiplied by `-facing`, so a fighter facing the other way turns by the
    // mirrored amount.
    t.twist = lerp(t.twist, -fr.facing * P.twist, v.w);
    t.roll += P.roll * v.w;
}

void victoryHead(const PoseFrame& fr, double& yaw, double& pitch) {
    const VictoryPose& v = fr.victory;
    if (!v.active) return;
    pitch += v.pose.pitch * v.w;
    // Only the yaw is mirrored by `facing`; the pitch nods the same way on either side.
    yaw += fr.facing * v.pose.yaw * v.w;
}

void victoryArm(const PoseFrame& fr, double s, ArmTarget& arm) {
    const VictoryPose& v = fr.victory;
    if (!v.active) return;
    // A positive side `s` takes the left-hand entries and any other value takes the right-hand
    // ones.
    const Vec3 wrist = s > 0 ? v.pose.wristL : v.pose.wristR;
    const Vec3 hint = s > 0 ? v.pose.hintL : v.pose.hintR;
    // The wrist target is a pelvis offset plus a small vertical bob. Its phase is shifted by `s`,
    // so the two arms do not rise together. It shares the 2.1 rate of the torso's breathing.
    const Vec3 target = V::add(fr.pelvis, {wrist.x, wrist.y + 0.012 * dm::sin(2.1 * fr.time + s) * v.settle, wrist.z});
    arm.wrist = V::lerp(arm.wrist, target, v.w);
    arm.hint = V::lerp(arm.hint, V::add(fr.pelvis, hint), v.w);
}

void victoryStance(const PoseFrame& fr, double s, LegTarget& leg) {
    const VictoryPose& v = fr.victory;
    if (!v.active) return;
    const bool lead = s == fr.leadSide;
    // The ankle moves sideways to `s * width`, so the feet spread symmetrically; with width 0.24
    // and w = 1, the `s = -1` ankle ends at x = -0.24.
    leg.ankle.x = lerp(leg.ankle.x, s * v.pose.width, v.w);
    // The lead leg steps forward by `depth` and the other leg steps back by the same amount.
    leg.ankle.z = lerp(leg.ankle.z, lead ? v.pose.depth : -v.pose.depth, v.w);
}

}  // namespace zorv::fighter
