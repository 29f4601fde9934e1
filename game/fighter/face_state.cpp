/*
 * Drives one fighter's animated face. faceTargets picks expression goals from the fighter's state.
 * FaceState::update eases its stored expressions toward those goals, runs the blink timer and
 * random saccades, and turns a world gaze target into an eased iris offset. composeFace packs
 * expressions, blink, gaze and pitch into the FaceFrame the renderer reads. Callers build
 * FaceInput from faceHeadMatrix and faceGazeTarget for the same frame's pose before calling
 * update. Timing comes only from differences of FaceInput::time, and randomness only from the
 * face's own seeded generator.
 */
#include "fighter/face_state.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sim/detmath.h"
#include "sim/geometry.h"
#include "sim/roster.h"

namespace zorv::fighter {

namespace {

// Fraction of the remaining gap closed over dt, so easing does not depend on frame rate: rate 10
// at dt 1/60 gives 1 - exp(-0.167) ≈ 0.154 per frame.
double ease(double rate, double dt) { return 1 - dm::exp(-rate * dt); }

bool isEpicurus(const Fighter& f) {
    const double c = f.character;
    // The character is stored as a double; this range test also rejects NaN before it is used as a
    // roster index.
    if (!(c >= 0 && c < double(kRosterSize))) return false;
    return std::string_view(ROSTER[static_cast<std::size_t>(c)].id) == "epicurus";
}

// Whether a move runs, up to `after` frames past its active window.
bool moveRunning(const Fighter& f, double after) {
    // False when no move is set. Otherwise true from the move's first frame until `after` frames
    // past start + active.
    return f.attack && f.attackFrame <= f.attack->start + f.attack->active + after;
}

bool finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Later assignments override earlier ones, so the order below decides precedence. For example,
// throwing forces effort to 1 even if guarding set 0.55.
FaceExpressions faceTargets(const Fighter& f, bool menu, bool intro) {
    FaceExpressions t;
    const bool epicurus = isEpicurus(f);
    if (menu) {
        // Menus return before any fight state is read, so menu faces never show effort, smile or
        // ko.
        t.focus = epicurus ? 0 : 0.35;
        t.pain = epicurus ? 0.34 : 0;
        return t;
    }
    const std::string& s = f.state;
    // `||` binds tighter than `?:`, so heavy moves (rank 3 or more) and kicks get full effort and
    // every other move gets 0.65.
    if (moveRunning(f, 5)) t.effort = f.attack->rank >= 3 || f.attack->type == "kick" ? 1 : 0.65;
    if (s == "guard" || f.blocking) t.effort = std::max(t.effort, 0.55);
    if (s == "throwing") t.effort = 1;
    // Pain starts at 1 when stun begins and decays with stateTime. At stateTime 28 it is exp(-1) ≈
    // 0.37, so the 0.45 floor holds from then on.
    if (s == "stun") t.pain = std::max(0.45, dm::exp(-f.stateTime / 28));
    if (s == "grabbed") t.pain = 0.85;
    if (s == "down" || s == "getup") t.pain = 0.55;
    if (s == "ko") t.ko = 1;
    if (s == "victory") t.smile = 1;
    // Raises focus but never lowers it; for Epicurus the block below zeroes it again.
    if (intro || f.rage) t.focus = std::max(t.focus, 0.8);
    if (s == "jumpsquat" || s == "landing") t.effort = std::max(t.effort, 0.35);
    // Epicurus fights worried: inner brows always up, eyes screwed shut when he has to hit.
    if (epicurus && s != "victory" && s != "ko") {
        // Uses a 4-frame tail rather than the 5 used for effort, so his squint ends a frame before
        // the effort target drops.
        t.pain = std::max(t.pain, moveRunning(f, 4) ? 0.95 : 0.3);
        t.effort *= 0.25;
        t.focus = 0;
    }
    return t;
}

std::optional<Vec3> faceGazeTarget(const Fighter& f, const Fighter* opponent, bool menu,
                                   const std::optional<Vec3>& camera) {
    // Menus and victory return the camera as given, even when it is empty; the rival is not
    // consulted then.
    if (menu || f.state == "victory") return camera;
    // 1.86 above the rival's position stands for the head height.
    if (opponent) return Vec3{opponent->x, opponent->y + 1.86, opponent->z};
    return std::nullopt;
}

Mat4 faceHeadMatrix(const Mat4& root, const BoneMatrices& bones) {
    Mat4 head;
    // BoneMatrices is a flat float array with 16 floats per bone, so bone 4 starts at float 64.
    std::copy_n(bones.begin() + 4 * 16, 16, head.begin());
    return M::mul(root, head);
}

std::optional<std::array<Vec3, 2>> faceEyePoints(const Mat4& root, const BoneMatrices& bones) {
    const Mat4 head = faceHeadMatrix(root, bones);
    // Rest points mirrored in x; both are carried by the same head matrix.
    const std::array<Vec3, 2> eyes{M::point(head, {-0.045, 1.985, 0.098}), M::point(head, {0.045, 1.985, 0.098})};
    if (!finite(eyes[0]) || !finite(eyes[1])) return std::nullopt;
    return eyes;
}

// Each output is a weighted sum of the expression values, then scaled by the rig's size s inside
// put.
FaceFrame composeFace(const FaceRig& rig, const FaceExpressions& e, double blink, const std::array<double, 2>& gaze,
                      double pitch) {
    const FaceGeometry& g = rig.geometry;
    const double s = g.s;
    FaceFrame out;
    // Closure takes the strongest of several causes, not their sum. With blink 0, pain 1 and
    // effort 1, the squint term is 0.84. Looking down at pitch -0.5 alone gives 0.09, and full ko
    // gives 0.93.
    const double closure = clamp(std::max({blink, 0.22 * e.effort + 0.62 * e.pain + 0.34 * e.smile + 0.08 * e.focus,
                                           0.93 * e.ko, 0.18 * std::max(0.0, -pitch)}),
                                 0.0, 1.0);
    const double furrow = 0.9 * e.effort + 0.55 * e.focus;
    const double inner = 0.85 * e.pain;
    const double raise = 0.3 * e.smile;
    const double open = 0.22 * e.effort + 0.85 * e.pain + 0.22 * e.smile + 0.55 * e.ko;
    // Slot n fills d[3n..3n+2]. Slots 0 and 1 are the brows, 2 the jaw, 3 and 4 the mouth corners,
    // and 5 and 6 the cheeks, as the FaceFrame layout lists.
    auto put = [&](int slot, double x, double y, double z) {
        out.d[static_cast<std::size_t>(slot * 3)] = static_cast<float>(s * x);
        out.d[static_cast<std::size_t>(slot * 3 + 1)] = static_cast<float>(s * y);
        out.d[static_cast<std::size_t>(slot * 3 + 2)] = static_cast<float>(s * z);
    };
    for (int i = 0; i < 2; ++i) {
        const Vec3& eye = g.eyes[static_cast<std::size_t>(i)];
        out.eye[static_cast<std::size_t>(i * 4)] = static_cast<float>(eye.x);
        // Eye x is copied unscaled, while the lid line is lowered by 0.0088 in rig units (times
        // s).
        out.eye[static_cast<std::size_t>(i * 4 + 1)] = static_cast<float>(eye.y - 0.0088 * s);
        out.eye[static_cast<std::size_t>(i * 4 + 2)] = static_cast<float>(closure);
        out.eye[static_cast<std::size_t>(i * 4 + 3)] = 0;
        // An eye on +x gets -1, so brow offsets point toward x = 0 for both eyes.
        const double toward = eye.x > 0 ? -1 : 1;  // towards the nose
        const double away = -toward;
        put(i, toward * (0.0028 * furrow + 0.0015 * inner), -0.0032 * furrow + 0.0036 * inner + 0.002 * raise,
            0.0008 * furrow);
        put(3 + i, away * (0.0045 * e.smile + 0.0025 * e.effort + 0.0015 * e.pain),
            0.0042 * e.smile - 0.0006 * e.effort - 0.003 * e.pain, -0.0025 * e.smile - 0.0012 * e.effort);
        put(5 + i, 0, 0.0032 * e.smile + 0.0018 * e.pain + 0.001 * e.effort, 0.0012 * e.smile + 0.0006 * e.pain);
    }
    put(2, 0, -0.009 * open, -0.003 * open);
    // Gaze fades out in proportion to ko, so a fully knocked-out face has centred irises.
    out.gaze = {static_cast<float>(gaze[0] * (1 - e.ko)), static_cast<float>(gaze[1] * (1 - e.ko))};
    for (std::size_t k = 0; k < 4; ++k) out.capRect[k] = static_cast<float>(rig.capRect[k]);
    return out;
}

// random() lies in [0,1), so the first blink comes 1 to 4 seconds in.
FaceState::FaceState(std::uint32_t seed) : rng_(seed) { blinkCountdown = 1 + 3 * random(); }

// A different seed for every face, on a sequence of its own so that the idle layer's seeds
// stay as they were.
std::uint32_t nextFaceSeed() {
    static std::uint32_t counter = 0x85EBCA6Bu;
    // A linear congruential step that wraps modulo 2^32; each call yields the next seed of one
    // shared sequence.
    counter = counter * 1664525u + 1013904223u;
    return counter;
}

FaceState::FaceState() : FaceState(nextFaceSeed()) {}

// Mulberry32, as the idle layer draws its gestures.
double FaceState::random() {
    std::uint32_t t = (rng_ += 0x6D2B79F5u);
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    // Dividing the 32-bit result by 2^32 keeps the value in [0,1).
    return (t ^ (t >> 14)) / 4294967296.0;
}

// The lids close linearly over 0..kBlinkClose, stay shut until kBlinkHeld, then reopen linearly
// until kBlinkEnd. At p = 0.1225, the result is 1 - 0.0475/0.095 = 0.5. The idle phase -1 returns
// 0.
double FaceState::blinkAmount(double p) {
    if (p < 0 || p >= kBlinkEnd) return 0;
    if (p < kBlinkClose) return p / kBlinkClose;
    if (p < kBlinkHeld) return 1;
    return 1 - (p - kBlinkHeld) / (kBlinkEnd - kBlinkHeld);
}

void FaceState::startBlink() {
    blinkPhase = 0;
    // The first closure set doubleBlink; this second one clears it and schedules an ordinary 2.2
    // to 5.8 s gap.
    if (doubleBlink) {  // the second closure of a double blink
        doubleBlink = false;
        blinkCountdown = 2.2 + 3.6 * random();
        return;
    }
    doubleBlink = random() < kDoubleBlinkChance;
    // The 0.22 s countdown is overwritten with kDoubleBlinkGap when the first closure ends, so the
    // gap actually runs from the end of that closure.
    blinkCountdown = doubleBlink ? 0.22 : 2.2 + 3.6 * random();
}

const FaceFrame& FaceState::update(const FaceInput& in, const FaceRig& rig) {
    if (!in.fighter) return record;
    const Fighter& f = *in.fighter;
    // On the first call lastTime is empty, so one 60 Hz frame is assumed. Time that jumps
    // backwards gives dt 0, and long stalls are capped at 0.1 s.
    double dt = lastTime ? clamp(in.time - *lastTime, 0.0, 0.1) : 1.0 / 60;
    if (!std::isfinite(dt)) dt = 0;
    // A non-finite time neither advances the face nor replaces the last good time.
    if (std::isfinite(in.time)) lastTime = in.time;

    // 1. Expressions ease towards their targets; pain comes on fast.
    const FaceExpressions target = faceTargets(f, in.menu, in.intro);
    auto approach = [&](double& value, double goal, double rate) { value += (goal - value) * ease(rate, dt); };
    approach(expressions.effort, target.effort, 10);
    // Rising pain uses rate 30 (≈0.39 per 60 Hz frame) against 10 (≈0.15) when it fades, so a hit
    // registers almost at once.
    approach(expressions.pain, target.pain, target.pain > expressions.pain ? 30 : 10);
    approach(expressions.smile, target.smile, 10);
    approach(expressions.ko, target.ko, 10);
    approach(expressions.focus, target.focus, 10);

    // 2. Blinks: a fresh hit shuts the eyes at once; otherwise the countdown runs.
    const bool newHit = f.state == "stun" && f.stateTime < 2 && (!lastHit || *lastHit != f.lastDamage);
    if (newHit) {
        lastHit = f.lastDamage;
        // Restarts the closure even mid-blink. The countdown is not decremented on that frame.
        blinkPhase = 0;
    } else {
        blinkCountdown -= dt;
        // A countdown that reaches zero during a running blink waits until that blink ends.
        if (blinkCountdown <= 0 && blinkPhase < 0) startBlink();
    }
    if (blinkPhase >= 0) {
        blinkPhase += dt;
        if (blinkPhase >= kBlinkEnd) {
            // -1 marks no blink running, which blinkAmount maps to 0.
            blinkPhase = -1;
            // The second closure of a double blink follows the first after a short gap.
            if (doubleBlink) blinkCountdown = kDoubleBlinkGap;
        }
    }
    blink = blinkAmount(blinkPhase);

    // 3. Gaze: the target seen from between the eyes, in the head's own axes.
    const double s = rig.geometry.s;
    double goalX = 0, goalY = 0;
    pitch = 0;
    if (in.target) {
        // The direction from the midpoint between the eyes is projected onto the head matrix's x,
        // y and z axes, giving its components in head space.
        const Vec3 mid = M::point(in.head, rig.geometry.eyeMid());
        const Vec3 dir = V::sub(*in.target, mid);
        const double lx = V::dot(dir, M::vector(in.head, {1, 0, 0}));
        const double ly = V::dot(dir, M::vector(in.head, {0, 1, 0}));
        const double lz = V::dot(dir, M::vector(in.head, {0, 0, 1}));
        // Forward depth is floored at 0.05, so a target behind the head gives a yaw near ±90°
        // instead of flipping sign.
        const double yaw = dm::atan2(lx, std::max(0.05, lz));
        const double p = dm::atan2(ly, dm::hypot(lx, lz));
        if (std::isfinite(yaw) && std::isfinite(p)) {
            pitch = p;
            // Yaw saturates at 0.7 rad and pitch at 0.5 rad. Yaw 0.35, for instance, gives half of
            // the 0.0045·s maximum iris shift.
            goalX = clamp(yaw / 0.7, -1.0, 1.0) * 0.0045 * s;
            goalY = clamp(p / 0.5, -1.0, 1.0) * 0.0024 * s;
        }
    }
    saccadeCountdown -= dt;
    // A new random jitter of up to ±0.0007·s by ±0.0004·s is drawn every 0.35 to 1.65 s.
    if (saccadeCountdown <= 0) {
        saccadeCountdown = 0.35 + 1.3 * random();
        const double sx = 2 * random() - 1, sy = 2 * random() - 1;
        saccade = {sx * 0.0007 * s, sy * 0.0004 * s};
    }
    // Cleared every frame while pain or ko is high, so the eyes stay fixed on the target.
    if (expressions.pain > 0.4 || expressions.ko > 0.3) saccade = {0, 0};
    // Gaze eases fast (rate 28, ≈0.37 per 60 Hz frame), so saccades read as quick jumps.
    const double k = ease(28, dt);
    gaze[0] += (goalX + saccade[0] - gaze[0]) * k;
    gaze[1] += (goalY + saccade[1] - gaze[1]) * k;

    // 4. The record the renderer reads.
    record = composeFace(rig, expressions, blink, gaze, pitch);
    return record;
}

}  // namespace zorv::fighter
