/*
 * Tests the fighter face model. faceTargets maps a fighter's state to five expression weights.
 * FaceState::update eases those weights, the blinks, the gaze and the saccades from seeded random
 * numbers, one call per frame. composeFace turns weights, blink and gaze into a FaceFrame, and
 * faceEyePoints places the eyes from the root and bone matrices. The helpers build a rig, moves
 * and fighters, and run drives update at 60 frames a second, so each expected value can be traced
 * through exponential easing: rate 10 for most weights and for falling pain, rate 30 for rising
 * pain.
 */
#include "fighter/face_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

namespace zorv::fighter {
namespace {

// Character number given to fighter() for the roster member whose targets differ in the table
// below; it is used only as that index.
constexpr double kEpicurus = 7;
// One frame at 60 frames a second; it is also the step the first update counts, whatever its time
// says.
constexpr double kFrame = 1.0 / 60;

// A rig of scale s with eyes at (-/+0.042 s, 1.99) and the mouth at (0, 1.90), in front at z 0.1.
FaceRig testRig(double s = 1) {
    // The same rig serves every test; only the scale s changes, so gaze limits and offsets can be
    // checked as multiples of s.
    FaceRig rig;
    rig.key = "test";
    rig.geometry.s = s;
    rig.geometry.eyes = {Vec3{-0.042 * s, 1.99, 0.1}, Vec3{0.042 * s, 1.99, 0.1}};
    rig.geometry.mouth = {0, 1.90, 0.09};
    // Read as corner plus size, the cap spans 0.16 s by 0.08 s centred on the eye line;
    // composeFace passes its width through unscaled by anything else.
    rig.capRect = {-0.08 * s, 1.99 - 0.04 * s, 0.16 * s, 0.08 * s};
    return rig;
}

// Every move gets the same timing: start 8, active 3, recovery 14. The active window therefore
// ends at frame 11, which is why the table's frame 16 is five frames past it and frame 17 is in
// late recovery.
Move move(const char* type, double rank) {
    Move m;
    m.type = type;
    m.rank = rank;
    m.start = 8;
    m.active = 3;
    m.recovery = 14;
    return m;
}

// Neither blocking, rage, lastDamage nor stateTime is set here; cases that need them set them
// afterwards.
Fighter fighter(const char* state, double character = 0) {
    Fighter f;
    f.state = state;
    f.character = character;
    return f;
}

// The move is stored through attack.set, and attackFrame places the fighter at that frame of the
// move's timeline.
Fighter attacking(const Move& m, double frame, double character = 0) {
    Fighter f = fighter("attack", character);
    f.attack.set(m);
    f.attackFrame = frame;
    return f;
}

// Runs the face for `seconds` at 60 frames a second from t = 0 (the first frame counts 1/60).
void run(FaceState& face, const FaceRig& rig, FaceInput in, double seconds) {
    // Rounding avoids truncation: 0.25 s gives exactly 15 frames, the 15 steps of 1/60 that make
    // e^-2.5 at rate 10.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int k = 0; k < frames; ++k) {
        // The input is taken by value, so only this copy's time advances and the caller can reuse
        // its FaceInput.
        in.time = k * kFrame;
        face.update(in, rig);
    }
}

TEST(FaceState, ExpressionsEaseTowardsTheTargetsOfEachSituation) {
    Fighter guard = fighter("guard"), blocking = fighter("idle"), raging = fighter("walk");
    blocking.blocking = true;
    raging.rage = true;
    Fighter stunFresh = fighter("stun"), stunLate = fighter("stun");
    stunLate.stateTime = 56;  // e^-2 is below the floor
    // The same damage on both keeps the two stun cases apart only by stateTime, so the fade of
    // pain over the stun is what is tested.
    stunFresh.lastDamage = stunLate.lastDamage = 40;
    // Unlike the plain raging fighter, which gets focus 0.8, Epicurus in rage shows pain 0.3 and
    // no focus.
    Fighter epicurusFight = fighter("walk", kEpicurus);
    epicurusFight.rage = true;
    // Targets are listed as effort, pain, smile, ko, focus, the order the checks below read them
    // in.
    struct Case {
        const char* what;
        Fighter f;
        bool menu, intro;
        FaceExpressions target;
    } cases[] = {
        {"menu", fighter("idle"), true, false, {0, 0, 0, 0, 0.35}},
        {"Epicurus on the menu", fighter("idle", kEpicurus), true, false, {0, 0.34, 0, 0, 0}},
        {"Epicurus in a fight", epicurusFight, false, false, {0, 0.3, 0, 0, 0}},
        {"Epicurus striking", attacking(move("punch", 1), 15, kEpicurus), false, false, {0.1625, 0.95, 0, 0, 0}},
        {"Epicurus after his strike", attacking(move("punch", 1), 16, kEpicurus), false, false, {0.1625, 0.3, 0, 0, 0}},
        {"Epicurus winning", fighter("victory", kEpicurus), false, false, {0, 0, 1, 0, 0}},
        {"Epicurus knocked out", fighter("ko", kEpicurus), false, false, {0, 0, 0, 1, 0}},
        {"jab", attacking(move("punch", 1), 9), false, false, {0.65, 0, 0, 0, 0}},
        {"jab 5 frames after its active window", attacking(move("punch", 1), 16), false, false, {0.65, 0, 0, 0, 0}},
        {"jab in late recovery", attacking(move("punch", 1), 17), false, false, {0, 0, 0, 0, 0}},
        {"kick", attacking(move("kick", 1), 9), false, false, {1, 0, 0, 0, 0}},
        {"rank 3 punch", attacking(move("punch", 3), 9), false, false, {1, 0, 0, 0, 0}},
        {"guard", guard, false, false, {0.55, 0, 0, 0, 0}},
        {"blocking", blocking, false, false, {0.55, 0, 0, 0, 0}},
        {"throwing", fighter("throwing"), false, false, {1, 0, 0, 0, 0}},
        {"fresh stun", stunFresh, false, false, {0, 1, 0, 0, 0}},
        {"late stun", stunLate, false, false, {0, 0.45, 0, 0, 0}},
        {"grabbed", fighter("grabbed"), false, false, {0, 0.85, 0, 0, 0}},
        {"down", fighter("down"), false, false, {0, 0.55, 0, 0, 0}},
        {"getup", fighter("getup"), false, false, {0, 0.55, 0, 0, 0}},
        {"ko", fighter("ko"), false, false, {0, 0, 0, 1, 0}},
        {"victory", fighter("victory"), false, false, {0, 0, 1, 0, 0}},
        {"intro", fighter("idle"), false, true, {0, 0, 0, 0, 0.8}},
        {"rage", raging, false, false, {0, 0, 0, 0, 0.8}},
        {"jumpsquat", fighter("jumpsquat"), false, false, {0.35, 0, 0, 0, 0}},
        {"landing", fighter("landing"), false, false, {0.35, 0, 0, 0, 0}},
    };
    // After 0.25 s from rest: 1 - e^-2.5 of the way at rate 10, 1 - e^-7.5 for rising pain.
    const double slow = 1 - std::exp(-2.5), fast = 1 - std::exp(-7.5);
    // The checks first test faceTargets directly, then run a fresh face from rest, so each weight
    // must end at its target times the eased fraction.
    const FaceRig rig = testRig();
    for (const Case& c : cases) {
        // Targets are pure functions of the fighter and the menu and intro flags, so they are
        // compared at 1e-12.
        const FaceExpressions t = faceTargets(c.f, c.menu, c.intro);
        EXPECT_NEAR(t.effort, c.target.effort, 1e-12) << c.what;
        EXPECT_NEAR(t.pain, c.target.pain, 1e-12) << c.what;
        EXPECT_NEAR(t.smile, c.target.smile, 1e-12) << c.what;
        EXPECT_NEAR(t.ko, c.target.ko, 1e-12) << c.what;
        EXPECT_NEAR(t.focus, c.target.focus, 1e-12) << c.what;
        // Each case gets a new face with all weights at zero; otherwise one case's leftovers would
        // shift the next case's eased values.
        FaceState face(1);
        FaceInput in;
        in.fighter = &c.f;
        in.menu = c.menu;
        in.intro = c.intro;
        run(face, rig, in, 0.25);
        const FaceExpressions& e = face.expressions;
        // Only pain uses the fast fraction. Every other weight, including Epicurus's effort of
        // 0.1625 (a quarter of a jab's 0.65), eases at rate 10.
        EXPECT_NEAR(e.effort, c.target.effort * slow, 1e-9) << c.what;
        EXPECT_NEAR(e.pain, c.target.pain * fast, 1e-9) << c.what;
        EXPECT_NEAR(e.smile, c.target.smile * slow, 1e-9) << c.what;
        EXPECT_NEAR(e.ko, c.target.ko * slow, 1e-9) << c.what;
        EXPECT_NEAR(e.focus, c.target.focus * slow, 1e-9) << c.what;
    }
}

// Starting at full pain with an idle target of zero, pain falls at rate 10: e^-2.5 after 0.25 s,
// against 1 - e^-7.5 for the same time rising.
TEST(FaceState, PainFadesSlowerThanItComes) {
    const FaceRig rig = testRig();
    FaceState face(1);
    face.expressions.pain = 1;
    const Fighter f = fighter("idle");
    FaceInput in;
    in.fighter = &f;
    run(face, rig, in, 0.25);
    EXPECT_NEAR(face.expressions.pain, std::exp(-2.5), 1e-9);
}

// The time step between updates is taken from the change in in.time. The first update counts one
// frame even at time 50, a 30 s jump counts 0.1 s, and a backwards jump counts zero.
TEST(FaceState, TimeStepIsClampedAndTheFirstIsOneFrame) {
    const FaceRig rig = testRig();
    const Fighter f = fighter("victory");
    FaceState face(1);
    FaceInput in;
    in.fighter = &f;
    in.time = 50;
    face.update(in, rig);
    EXPECT_NEAR(face.expressions.smile, 1 - std::exp(-10 * kFrame), 1e-12);
    in.time = 80;  // a long pause counts 0.1 s
    face.update(in, rig);
    // Exponential steps compose, so two steps of 1/60 and 0.1 s at rate 10 leave smile at 1 -
    // e^-(10 × (1/60 + 0.1)).
    EXPECT_NEAR(face.expressions.smile, 1 - std::exp(-10 * (kFrame + 0.1)), 1e-12);
    in.time = 10;  // time running backwards counts nothing
    face.update(in, rig);
    EXPECT_NEAR(face.expressions.smile, 1 - std::exp(-10 * (kFrame + 0.1)), 1e-12);
}

TEST(FaceState, BlinkAmountOverTheBlinksAge) {
    // The lid closes linearly to 1 over 0.055 s (half shut at 0.0275), holds shut to at least
    // 0.07, opens by 0.17, and reads 0 before a blink starts.
    const std::pair<double, double> ages[] = {{-1, 0},     {0, 0},      {0.0275, 0.5}, {0.055, 1}, {0.07, 1},
                                              {0.1225, 0.5}, {0.1605, 0.1}, {0.17, 0},   {0.3, 0}};
    for (const auto& [p, amount] : ages) EXPECT_NEAR(FaceState::blinkAmount(p), amount, 1e-9) << p;
}

// One closure of the lids as seen by a fine-stepped run.
struct Closure {
    // start is back-dated by the blink phase so it marks when the closure began. end is the first
    // sampled time the phase is negative again, and peak is the largest lid amount seen.
    double start, end, peak;
    bool isDouble;
    double countdown;  // the countdown right after it started
};

// Fine steps of dt keep the measured start and end within about one step of the face's own times.
std::vector<Closure> closures(std::uint32_t seed, double seconds, double dt) {
    const FaceRig rig = testRig();
    const Fighter f = fighter("idle");
    FaceState face(seed);
    FaceInput in;
    in.fighter = &f;
    std::vector<Closure> out;
    bool open = true;
    for (int k = 0; k * dt < seconds; ++k) {
        in.time = k * dt;
        // The flag is sampled before and after the update that starts a closure, so the closure
        // counts as part of a pair if either sample shows it.
        const bool wasDouble = face.doubleBlink;
        face.update(in, rig);
        if (face.blinkPhase >= 0 && open) {
            // The countdown is captured on the update that starts the closure, which is how a
            // pair's first closure is told apart below.
            out.push_back({in.time - face.blinkPhase, 0, 0, face.doubleBlink || wasDouble, face.blinkCountdown});
            open = false;
        }
        if (!open) {
            out.back().peak = std::max(out.back().peak, face.blink);
            if (face.blinkPhase < 0) {
                out.back().end = in.time;
                open = true;
            }
        }
    }
    return out;
}

// Twelve seeds over 120 s each give enough closures for the share of pairs to settle.
TEST(FaceState, BlinkTimelineWithItsOwnRandomNumbers) {
    const double dt = 0.001;
    int singles = 0, doubles = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        FaceState fresh(seed);
        // A fresh face's first countdown lies in 1 to 4 s, shorter than the 2.2 to 5.8 s drawn
        // between later single blinks.
        EXPECT_GE(fresh.blinkCountdown, 1.0);
        EXPECT_LE(fresh.blinkCountdown, 4.0);
        const std::vector<Closure> c = closures(seed, 120, dt);
        ASSERT_GE(c.size(), 15u) << seed;
        // The first update counts one frame, the others dt each.
        EXPECT_NEAR(c[0].start + kFrame, fresh.blinkCountdown, 2 * dt) << "the first blink waits out the first countdown";
        // The last closure is skipped because it may be cut off at 120 s and has no successor to
        // measure a gap to.
        for (std::size_t k = 0; k + 1 < c.size(); ++k) {
            EXPECT_NEAR(c[k].end - c[k].start, 0.17, 2 * dt);
            EXPECT_NEAR(c[k].peak, 1.0, 1e-9);
            const double gap = c[k + 1].start - c[k].start;
            // The first of a pair sets its countdown to exactly 0.22, a value no single blink
            // draws, so the exact compare picks pairs out. Second closures of pairs match neither
            // branch and are not counted.
            if (c[k].isDouble && c[k].countdown == 0.22) {
                // The first of two: the second closes 0.08 s after the first has opened,
                // and is itself never the first of another pair.
                ++doubles;
                EXPECT_NEAR(c[k + 1].start - c[k].end, 0.08, 2 * dt) << seed;
                EXPECT_FALSE(c[k + 1].countdown == 0.22) << seed;
                EXPECT_GE(c[k + 1].countdown, 2.2);
                EXPECT_LE(c[k + 1].countdown, 5.8);
            } else if (!c[k].isDouble) {
                ++singles;
                EXPECT_GE(c[k].countdown, 2.2);
                EXPECT_LE(c[k].countdown, 5.8);
                // For a single blink, the next closure starts when the countdown drawn at its own
                // start has run out.
                EXPECT_NEAR(gap, c[k].countdown, 2 * dt);
            }
        }
    }
    // About 18 % of the blinks come in pairs (deterministic for these seeds).
    const double share = double(doubles) / (doubles + singles);
    EXPECT_GT(share, 0.1);
    EXPECT_LT(share, 0.26);
}

// The blink timeline depends only on the seed: two runs with seed 7 match closure for closure, and
// seed 8 starts its first blink elsewhere.
TEST(FaceState, SameSeedSameFaceAndSeedsDiffer) {
    const std::vector<Closure> a = closures(7, 30, kFrame), b = closures(7, 30, kFrame), c = closures(8, 30, kFrame);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].start, b[k].start);
    EXPECT_NE(a.front().start, c.front().start);
}

// Seed 3 is checked to start with more than 0.5 s of countdown, so an immediate closure can only
// come from the hit.
TEST(FaceState, AFreshHitBlinksAtOnce) {
    const FaceRig rig = testRig();
    FaceState face(3);
    ASSERT_GT(face.blinkCountdown, 0.5);
    Fighter f = fighter("stun");
    f.lastDamage = 200;
    FaceInput in;
    in.fighter = &f;
    face.update(in, rig);
    EXPECT_NEAR(face.blinkPhase, kFrame, 1e-12);
    // After one frame the lid is on its closing ramp: (1/60) / 0.055 ≈ 0.303 shut.
    EXPECT_NEAR(face.blink, kFrame / 0.055, 1e-9);
    // The same hit seen again runs on; a second hit restarts the closure.
    in.time = kFrame;
    // Keeping lastDamage at 200 with stateTime 1 is the same hit seen again, so the phase just
    // advances to two frames.
    f.stateTime = 1;
    face.update(in, rig);
    EXPECT_NEAR(face.blinkPhase, 2 * kFrame, 1e-12);
    in.time = 2 * kFrame;
    f.stateTime = 0;
    // A new lastDamage with stateTime 0 counts as a new hit and sends the phase back to one frame.
    f.lastDamage = 202;
    face.update(in, rig);
    EXPECT_NEAR(face.blinkPhase, kFrame, 1e-12);
    // A hit no longer fresh (stun older than two frames) starts nothing.
    FaceState late(3);
    f.stateTime = 2;
    f.lastDamage = 300;
    late.update(in, rig);
    EXPECT_EQ(late.blinkPhase, -1);
}

// The head turned by `yaw` about +Y at the origin, the eyes between (0, 1.99, 0.1) in rest space.
FaceInput looking(const Fighter& f, double yaw, Vec3 target) {
    FaceInput in;
    in.fighter = &f;
    in.head = M::trs({}, {0, yaw, 0});
    in.target = target;
    return in;
}

// The gaze goal is clamped to ±0.0045 s sideways and ±0.0024 s up and down, both scaled by the
// rig. A turn of 0.35 rad gives half the sideways limit and 0.25 rad half the vertical limit. A
// target behind still lands on the clamp, and a head turned to +X sees a target on +X as straight
// ahead.
TEST(FaceState, GazeGoalIsClampedInTheHeadsOwnAxes) {
    const double s = 1.5;
    const FaceRig rig = testRig(s);
    const Fighter pained = fighter("grabbed");  // pain 0.85: no saccades
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        double yaw;
        Vec3 target;
        double gx, gy;
    } cases[] = {
        {"straight ahead", 0, {0, 1.99, 5}, 0, 0},
        {"a little to the +X side", 0, {5 * std::tan(0.35), 1.99, 5.1}, 0.5 * 0.0045 * s, 0},
        {"far to the -X side", 0, {-9, 1.99, 0.2}, -0.0045 * s, 0},
        {"behind (the forward share never below 0.05)", 0, {1, 1.99, -9}, 0.0045 * s, 0},
        {"a little up", 0, {0, 1.99 + 5 * std::tan(0.25), 5.1}, 0, 0.5 * 0.0024 * s},
        {"far down", 0, {0, -8, 2}, 0, -0.0024 * s},
        {"ahead of a head turned to +X", pi / 2, {5, 1.99, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        FaceState face(5);
        // Two seconds let the eased gaze settle on its goal within 1e-7.
        run(face, rig, looking(pained, c.yaw, c.target), 2);
        EXPECT_NEAR(face.gaze[0], c.gx, 1e-7) << c.what;
        EXPECT_NEAR(face.gaze[1], c.gy, 1e-7) << c.what;
        EXPECT_EQ(face.saccade[0], 0) << c.what;
        // The recorded gaze is the face's gaze scaled by 1 - ko, as a float.
        EXPECT_NEAR(face.record.gaze[0], float(face.gaze[0] * (1 - face.expressions.ko)), 1e-9) << c.what;
    }
}

TEST(FaceState, LookingDownLowersTheLids) {
    const FaceRig rig = testRig();
    const Fighter f = fighter("grabbed");
    FaceState face(5);
    // A target 1 below and 1 ahead of the eyes gives a pitch of -π/4.
    run(face, rig, looking(f, 0, {0, 1.99 - 1, 1.1}), 0.5);
    EXPECT_NEAR(face.pitch, -std::numbers::pi / 4, 1e-9);
    FaceState calm(5);
    const Fighter idle = fighter("idle");
    // The long countdown keeps blinks out, and idle has no expression weights, so the lid value
    // comes only from looking down: 0.18 × π/4.
    calm.blinkCountdown = 99;
    run(calm, rig, looking(idle, 0, {0, 1.99 - 1, 1.1}), 0.5);
    EXPECT_NEAR(calm.record.eye[2], 0.18 * std::numbers::pi / 4, 1e-6);
}

TEST(FaceState, SaccadesWanderWithinTheirBoxAndStopUnderPainOrKnockout) {
    const FaceRig rig = testRig();
    const Fighter idle = fighter("idle");
    FaceState face(9);
    FaceInput in = looking(idle, 0, {0, 1.99, 5});
    std::set<double> offsets;
    for (int k = 0; k < 6 * 60; ++k) {
        in.time = k * kFrame;
        const double before = face.saccadeCountdown;
        face.update(in, rig);
        if (face.saccadeCountdown > before) {
            EXPECT_GE(face.saccadeCountdown, 0.35);
            EXPECT_LE(face.saccadeCountdown, 1.65);
            offsets.insert(face.saccade[0]);
        }
        EXPECT_LE(std::abs(face.saccade[0]), 0.0007);
        EXPECT_LE(std::abs(face.saccade[1]), 0.0004);
        EXPECT_LE(std::abs(face.gaze[0]), 0.0007);
    }
    EXPECT_GE(offsets.size(), 4u);
    for (const char* state : {"stun", "ko"}) {
        const Fighter hurt = fighter(state);
        FaceState still(9);
        // Stun and ko fighters keep saccades at zero, and with the target straight ahead the gaze
        // stays at rest.
        run(still, rig, looking(hurt, 0, {0, 1.99, 5}), 2);
        EXPECT_EQ(still.saccade[0], 0) << state;
        EXPECT_EQ(still.saccade[1], 0) << state;
        EXPECT_NEAR(still.gaze[0], 0, 1e-9) << state;
    }
}

// In a fight the target is the rival's position raised by 1.86. On menus and in victory it is the
// camera. With no rival in a fight, or no camera on a menu, there is no target.
TEST(FaceState, GazeTargetIsTheCameraOnMenusAndInVictoryElseTheRivalsHead) {
    Fighter rival = fighter("idle");
    rival.x = 1;
    rival.y = 0.5;
    rival.z = -2;
    const Vec3 camera{0, 1.6, 6};
    const struct {
        const char* what;
        Fighter f;
        bool menu;
        const Fighter* opponent;
        std::optional<Vec3> camera, target;
    } cases[] = {
        {"fight", fighter("idle"), false, &rival, camera, Vec3{1, 0.5 + 1.86, -2}},
        {"menu", fighter("idle"), true, &rival, camera, camera},
        {"victory", fighter("victory"), false, &rival, camera, camera},
        {"no rival", fighter("idle"), false, nullptr, camera, std::nullopt},
        {"menu without a camera", fighter("idle"), true, &rival, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(faceGazeTarget(c.f, c.opponent, c.menu, c.camera), c.target) << c.what;
    // With no target the eyes come back to rest.
    const FaceRig rig = testRig();
    const Fighter pained = fighter("grabbed");
    FaceState face(2);
    // in.target is left unset, so the gaze must ease back from (0.003, -0.002) to zero within one
    // second.
    face.gaze = {0.003, -0.002};
    FaceInput in;
    in.fighter = &pained;
    run(face, rig, in, 1);
    EXPECT_NEAR(face.gaze[0], 0, 1e-9);
    EXPECT_NEAR(face.gaze[1], 0, 1e-9);
}

TEST(FaceState, CompositionSigns) {
    const double s = 2;
    const FaceRig rig = testRig(s);
    const std::array<double, 2> gaze{0.003, -0.001};
    // d holds three floats per slot in the order of the enum below.
    auto at = [](const FaceFrame& f, int slot) { return Vec3{f.d[slot * 3], f.d[slot * 3 + 1], f.d[slot * 3 + 2]}; };
    enum { Brow1, Brow2, Jaw, CornerNeg, CornerPos, Cheek1, Cheek2 };

    const FaceFrame neutral = composeFace(rig, {}, 0, gaze, 0);
    for (float d : neutral.d) EXPECT_EQ(d, 0);
    EXPECT_FLOAT_EQ(neutral.eye[0], float(-0.042 * s));
    // Even with every weight at zero the eye point is set 0.0088 s below the rig's eye height, and
    // the gaze passes through unchanged.
    EXPECT_FLOAT_EQ(neutral.eye[1], float(1.99 - 0.0088 * s));
    EXPECT_EQ(neutral.eye[2], 0);
    EXPECT_FLOAT_EQ(neutral.eye[4], float(0.042 * s));
    EXPECT_FLOAT_EQ(neutral.gaze[0], 0.003f);
    EXPECT_FLOAT_EQ(neutral.capRect[2], float(0.16 * s));

    const FaceFrame effort = composeFace(rig, {1, 0, 0, 0, 0}, 0, gaze, 0);
    EXPECT_GT(at(effort, Brow1).x, 0) << "brow 1 (-X) moves in, towards the nose";
    EXPECT_LT(at(effort, Brow2).x, 0);
    EXPECT_LT(at(effort, Brow1).y, 0) << "and down";
    // The inward brow shift is 0.0028 × 0.9 of the scale, so 0.00504 at s = 2.
    EXPECT_NEAR(at(effort, Brow1).x, s * 0.0028 * 0.9, 1e-7);
    EXPECT_NEAR(effort.eye[2], 0.22, 1e-7);

    const FaceFrame pain = composeFace(rig, {0, 1, 0, 0, 0}, 0, gaze, 0);
    EXPECT_GT(at(pain, Brow1).y, 0) << "inner brows up";
    EXPECT_LT(at(pain, CornerNeg).y, 0) << "corners drop";
    EXPECT_LT(at(pain, CornerPos).y, 0);
    EXPECT_LT(at(pain, Jaw).y, 0);

    const FaceFrame smile = composeFace(rig, {0, 0, 1, 0, 0}, 0, gaze, 0);
    EXPECT_GT(at(smile, CornerNeg).y, 0) << "corners lift";
    EXPECT_GT(at(smile, CornerPos).y, 0);
    EXPECT_LT(at(smile, CornerNeg).x, 0) << "and widen";
    EXPECT_GT(at(smile, CornerPos).x, 0);
    EXPECT_GT(at(smile, Cheek1).y, 0);
    EXPECT_GT(at(smile, Cheek2).y, 0);

    const FaceFrame ko = composeFace(rig, {0, 0, 0, 1, 0}, 0, gaze, 0);
    EXPECT_GE(ko.eye[2], 0.93f);
    EXPECT_GE(ko.eye[6], 0.93f);
    EXPECT_EQ(ko.gaze[0], 0);
    EXPECT_EQ(ko.gaze[1], 0);
    // A full knockout opens the jaw 0.009 × 0.55 of the scale down and 0.003 × 0.55 back, closes
    // both lids to at least 0.93, and zeroes the output gaze.
    EXPECT_NEAR(at(ko, Jaw).y, -0.009 * 0.55 * s, 1e-7) << "the jaw hangs open";
    EXPECT_NEAR(at(ko, Jaw).z, -0.003 * 0.55 * s, 1e-7);

    // Everything at once never closes the lids past shut; a blink wins over a lighter look.
    EXPECT_EQ(composeFace(rig, {1, 1, 1, 1, 1}, 0, gaze, 0).eye[2], 1.0f);
    // The lid value takes the larger of the blink and the expression's own lid, capped at 1, so a
    // 0.6 blink sets 0.6 over full focus.
    EXPECT_FLOAT_EQ(composeFace(rig, {0, 0, 0, 0, 1}, 0.6, gaze, 0).eye[2], 0.6f);
}

TEST(FaceState, EyePointsRideTheHeadBoneAndTheRoot) {
    BoneMatrices bones{};
    const Mat4 id = M::id();
    // Every bone starts as the identity so that only bone 4's lift and the root move the eyes.
    for (int b = 0; b < BONE_COUNT; ++b) std::copy(id.begin(), id.end(), bones.begin() + b * 16);
    const Mat4 lift = M::translate(0, 0.1, 0);
    std::copy(lift.begin(), lift.end(), bones.begin() + 4 * 16);
    const Mat4 root = M::mul(M::translate(2, 0, 0), M::trs({}, {0, std::numbers::pi / 2, 0}));
    const auto eyes = faceEyePoints(root, bones);
    ASSERT_TRUE(eyes);
    // Turned to face +X: the rest +Z offset goes to +X, the -X eye to +Z.
    EXPECT_NEAR((*eyes)[0].x, 2 + 0.098, 1e-6);
    EXPECT_NEAR((*eyes)[0].y, 2.085, 1e-6);
    EXPECT_NEAR((*eyes)[0].z, 0.045, 1e-6);
    EXPECT_NEAR((*eyes)[1].z, -0.045, 1e-6);
    // A NaN in bone 4's matrix makes faceEyePoints return no points instead of NaN positions.
    bones[4 * 16 + 13] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(faceEyePoints(root, bones));
}

}  // namespace
}  // namespace zorv::fighter
