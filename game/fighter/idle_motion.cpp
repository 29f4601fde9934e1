/*
 * Computes each fighter's idle offsets from a per-character style table. update first schedules
 * actions: calm time accumulates, and after a random countdown a weighted action is picked. A
 * running action breaks off by fading once calm is lost. update then adds the stance rhythm, and
 * finally the running action's shape scaled by an ease envelope. All randomness comes from the
 * object's own seeded generator, so gesture choices depend only on the seed and the call sequence.
 */
#include "fighter/idle_motion.h"

#include <cmath>
#include <numbers>

#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;

// Names map to run lengths in seconds; lookup is by string comparison.
struct Duration {
    const char* action;
    double seconds;
};
constexpr Duration DURATIONS[] = {{"beard", 2.2},  {"look", 2.4},   {"shoulder", 1.5}, {"wrist", 1.7},
                                  {"neck", 1.7},   {"ponder", 2.6}, {"shuffle", 1.3},  {"beckon", 1.6},
                                  {"cower", 2.3},  {"wring", 2.1},  {"peek", 2.3},     {"flinch", 1.0}};

// Returns 0 for 0, so a zero sine contributes no restless shift.
double sign(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Sets the arm on side `hand` (+1 left, -1 right) to offsets whose x is multiplied by the
// hand's sign unless given already signed.
void arm(IdleOffsets& o, double hand, Vec3 wrist, Vec3 hint, double weight, bool signedX = false) {
    // The hint's x is always mirrored by the hand; only the wrist can opt out through signedX.
    if (!signedX) wrist.x *= hand;
    hint.x *= hand;
    // A positive hand writes arms[0] (left, +X) and a negative hand writes arms[1].
    IdleArm& a = o.arms[hand > 0 ? 0 : 1];
    a = {true, wrist, hint, weight};
}

}  // namespace

// Indexed by fighter character. The fields are bounce, bounce frequency, sway, sway frequency,
// figure-eight, restless, then up to five weighted actions.
const std::array<IdleStyle, kIdleStyles> IDLE_STYLES{{
    {0.006, 0.9, 0.022, 0.23, true, 0, {{{"beard", 3}, {"look", 2}, {"shoulder", 1}, {"wrist", 1}, {}}}},
    {0.003, 0.55, 0.006, 0.12, false, 0, {{{"look", 3}, {"neck", 2}, {"ponder", 1}, {}, {}}}},
    {0.016, 1.75, 0.01, 0.4, false, 0, {{{"shuffle", 3}, {"wrist", 2}, {"beard", 1}, {"beckon", 1}, {}}}},
    {0.01, 1.3, 0.012, 0.5, false, 0.02, {{{"shoulder", 3}, {"beckon", 2}, {"neck", 1}, {"shuffle", 1}, {}}}},
    {0.018, 1.6, 0.012, 0.35, false, 0, {{{"shoulder", 3}, {"beckon", 2}, {"shuffle", 2}, {"neck", 1}, {}}}},
    {0.005, 0.8, 0.012, 0.2, false, 0, {{{"ponder", 3}, {"beard", 3}, {"look", 1}, {}, {}}}},
    {0.005, 0.75, 0.016, 0.17, false, 0, {{{"ponder", 2}, {"look", 2}, {"wrist", 2}, {"beard", 1}, {}}}},
    {0.011, 2.7, 0.018, 0.62, false, 0.018, {{{"cower", 3}, {"wring", 3}, {"peek", 2}, {"flinch", 2}, {"look", 1}}}},
    {0.003, 0.5, 0.014, 0.14, true, 0, {{{"ponder", 3}, {"look", 2}, {"neck", 1}, {}, {}}}},
    {0.014, 1.9, 0.012, 0.45, false, 0.01, {{{"shoulder", 3}, {"beckon", 2}, {"wrist", 2}, {"beard", 1}, {}}}},
    {0.004, 0.7, 0.008, 0.15, false, 0, {{{"ponder", 3}, {"beard", 2}, {"look", 2}, {}, {}}}},
    {0.004, 0.6, 0.010, 0.15, false, 0, {{{"look", 3}, {"neck", 2}, {"ponder", 1}, {}, {}}}},
}};

// An unknown name returns 0, which makes a running action end on its first update.
double idleDuration(std::string_view action) {
    for (const Duration& d : DURATIONS) {
        if (action == d.action) return d.seconds;
    }
    return 0;
}

// Takes two random draws: the first action waits 1.2–3.2 s, and the rhythm phase is offset by 0–10
// s.
IdleMotion::IdleMotion(std::uint32_t seed) : rng_(seed) {
    countdown = 1.2 + 2.0 * random();
    phase = 10 * random();
}

// Mulberry32: small, fast and good enough for choosing gestures.
double IdleMotion::random() {
    std::uint32_t t = (rng_ += 0x6D2B79F5u);
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return ((t ^ (t >> 14)) & 0xFFFFFFFFu) / 4294967296.0;
}

// Weighted choice that skips empty slots and, unless allowed, "beckon". With weights 3, 2, 1, 1
// (total 7) and r = 4.5: beard leaves 1.5, then look drops it to −0.5, so look is returned.
std::string_view IdleMotion::pick(const IdleStyle& style, bool beckonAllowed) {
    double total = 0;
    for (const auto& a : style.actions) {
        if (a.action && (beckonAllowed || std::string_view(a.action) != "beckon")) total += a.weight;
    }
    double r = random() * total;
    std::string_view last;
    for (const auto& a : style.actions) {
        if (!a.action || (!beckonAllowed && std::string_view(a.action) == "beckon")) continue;
        last = a.action;
        if ((r -= a.weight) < 0) return last;
    }
    // Reached only through rounding at the end of the total; if no slot qualifies, it returns
    // empty.
    return last;
}

bool IdleMotion::isCalm(const IdleInput& in) {
    // In the menu the fighter always counts as calm, without looking at its state.
    if (in.menu) return true;
    const Fighter& f = *in.fighter;
    const double speed = std::sqrt(f.vx * f.vx + f.vz * f.vz);
    return !f.attack && !in.grappling && f.state == "idle" && speed < 0.08 && !f.crouch && !f.blocking &&
           f.y <= 0.035 && !in.intro && f.dash <= 0 && f.stepBurst <= 0;
}

IdleOffsets IdleMotion::update(const IdleInput& in) {
    const Fighter& f = *in.fighter;
    // Characters outside the table use style 0.
    const int row = f.character >= 0 && f.character < kIdleStyles ? static_cast<int>(f.character) : 0;
    const IdleStyle& style = IDLE_STYLES[static_cast<std::size_t>(row)];
    const bool menu = in.menu;
    const double dt = in.dt;
    const bool calm = isCalm(in);

    // Scheduling.
    if (!calm) {
        // Losing calm restarts the calm timer, turns a running action into a fade-out and holds
        // off the next action for at least 1.4 s in the menu or 1.8 s otherwise.
        calmTime = 0;
        if (!action.empty()) fading = true;
        countdown = std::max(countdown, menu ? 1.4 : 1.8);
    } else {
        calmTime += dt;
    }
    if (!action.empty()) {
        clock += dt;
        // A fade takes 0.12 s from full weight.
        if (fading) weight -= dt / 0.12;
        if (weight <= 0 || clock >= idleDuration(action)) {
            // Only an action that ran its full length draws a new wait (1.6–3.8 s in the menu,
            // 3–7.5 s otherwise). A broken-off action leaves the countdown set while calm was
            // lost.
            const bool finished = !fading;
            action = {};
            clock = weight = 0;
            fading = false;
            if (finished) countdown = menu ? 1.6 + 2.2 * random() : 3 + 4.5 * random();
        }
    } else if (calm) {
        countdown -= dt;
        // Both the countdown and enough unbroken calm (0.4 s in the menu, 1.2 s otherwise) are
        // required.
        if (countdown <= 0 && calmTime > (menu ? 0.4 : 1.2)) {
            // Beckoning is allowed only in the menu or when the opponent is more than 2.4 apart on
            // the floor plane.
            const bool apart = in.opponent && distanceXZ(f, *in.opponent) > 2.4;
            action = pick(style, menu || apart);
            clock = 0;
            weight = 1;
        }
    }

    // Stance rhythm.
    IdleOffsets o;
    // Every rhythm term is scaled by calmTime / 0.25 passed through smooth, so the rhythm starts
    // again from calmTime = 0 whenever calm is lost.
    const double k = smooth(calmTime / 0.25);
    const double t = in.time + phase;
    const double b = style.bounce, a = style.sway, sf = style.swayFrequency;
    // |sin(π f t)| repeats f times a second and only lowers the base. The menu uses 35% depth at
    // 60% of the frequency.
    o.base -= b * (menu ? 0.35 : 1) * std::abs(dm::sin(kPi * style.bounceFrequency * (menu ? 0.6 : 1) * t)) * k;
    o.shift += a * dm::sin(2 * kPi * sf * t) * k;
    // Roll trails sway by a quarter cycle for figure-eight styles, otherwise by one radian.
    o.roll += 0.45 * a * dm::sin(2 * kPi * sf * t + (style.figureEight ? kPi / 2 : 1)) * k;
    // Figure-eight styles lean at twice the sway frequency, tracing the loop.
    if (style.figureEight) o.lean += 0.012 * dm::sin(4 * kPi * sf * t) * k;
    o.lean += 0.006 * dm::sin(2 * kPi * 0.28 * t) * k;
    if (style.restless > 0) {
        const double s = dm::sin(2 * kPi * 0.55 * t);
        // Raising |s| to 0.35 pushes the sine towards a square wave, so the weight shifts snap
        // side to side instead of gliding.
        o.shift += style.restless * sign(s) * dm::pow(std::abs(s), 0.35) * k;
        o.twist += 0.04 * dm::sin(2 * kPi * 0.9 * t) * k;
    }
    if (action.empty()) return o;

    // The action, eased in and out.
    const double u = clock / idleDuration(action);
    // Eases in over the first 18% of the action and out over the last 22%. While fading, it is
    // further scaled by the falling weight, clamped at 0.
    const double env = smooth(u / 0.18) * smooth((1 - u) / 0.22) * (fading ? std::max(0.0, weight) : 1);
    // rear is +1 (left hand) for fighter index 1 and −1 otherwise; lead follows the facing sign.
    const double rear = f.index == 1 ? 1 : -1, lead = f.facing < 0 ? -1 : 1;
    const std::string_view act = action;
    if (act == "beard") {
        arm(o, rear, {0.035, 0.84 - 0.1 * (0.5 + 0.5 * dm::sin(4.4 * kPi * u - 1.5)), 0.2}, {0.3, 0.52, 0.12}, env);
        o.headPitch -= 0.06 * env;
        o.headYaw += 0.08 * env * rear;
    } else if (act == "ponder") {
        arm(o, rear, {0.02, 0.83, 0.19}, {0.28, 0.5, 0.2}, env);
        arm(o, -rear, {0.06, 0.52, 0.2}, {0.26, 0.36, 0.08}, 0.8 * env);
        o.headPitch += 0.1 * env;
        o.headYaw += 0.14 * env * rear;
        o.lean += 0.02 * env;
    } else if (act == "look") {
        const double q = dm::sin(2 * kPi * u) * (0.55 + 0.1 * dm::sin(9 * u));
        o.headYaw += q * env;
        o.headPitch -= 0.05 * env;
        o.twist += 0.08 * q * env;
    } else if (act == "shoulder") {
        const double r = dm::sin(4 * kPi * u);
        o.roll += 0.035 * r * env;
        o.base -= 0.01 * std::abs(r) * env;
        o.lean += 0.02 * dm::cos(4 * kPi * u) * env;
        o.headYaw += 0.1 * r * env;
    } else if (act == "neck") {
        arm(o, rear, {0.1, 0.8, 0.08}, {0.3, 0.68, 0.02}, env);
        o.headYaw += 0.35 * dm::sin(2 * kPi * u) * env;
        o.headPitch += 0.12 * std::abs(dm::sin(2 * kPi * u)) * env;
    } else if (act == "wrist") {
        arm(o, lead, {0.06, 0.5 + 0.03 * dm::sin(6 * kPi * u), 0.34}, {0.3, 0.4, 0.2}, env);
        // Passing 0.02·lead as already signed keeps this wrist on the lead side instead of
        // mirroring it, reaching towards the other hand.
        arm(o, -lead, {0.02 * lead, 0.52, 0.32}, {0.3, 0.42, 0.18}, env, true);  // mirrored: towards the other hand
        o.headPitch += 0.18 * env;
        o.lean += 0.03 * env;
    } else if (act == "shuffle") {
        o.base -= 0.022 * std::abs(dm::sin(7 * kPi * u)) * env;
        o.shift += 0.03 * dm::sin(3.5 * kPi * u) * env;
        o.twist += 0.05 * dm::sin(7 * kPi * u) * env;
    } else if (act == "cower") {
        for (double hand : {1.0, -1.0}) arm(o, hand, {0.035, 0.80, 0.19}, {0.26, 0.52, 0.04}, env);
        o.headPitch += 0.32 * env;
        o.headYaw += 0.38 * env * rear;
        o.base -= 0.05 * env;
        o.lean -= 0.035 * env;
        o.shift += 0.01 * dm::sin(18 * kPi * u) * env;
    } else if (act == "wring") {
        const double r = dm::sin(8 * kPi * u), flutter = 0.01 * dm::sin(16 * kPi * u);
        // Both wrists are given signed x so they meet near the centre and swap side with r.
        arm(o, 1, {0.03 + 0.015 * r, 0.52 + flutter, 0.25}, {0.25, 0.36, 0.10}, env, true);
        arm(o, -1, {-0.03 + 0.015 * r, 0.52 - flutter, 0.25}, {0.25, 0.36, 0.10}, env, true);
        o.headPitch += 0.14 * env;
        o.headYaw += 0.2 * dm::sin(2.8 * kPi * u) * env;
        o.base -= 0.015 * env;
    } else if (act == "peek") {
        arm(o, lead, {0.02, 0.80, 0.19}, {0.26, 0.52, 0.04}, env);
        arm(o, -lead, {0.05, 0.50, 0.24}, {0.25, 0.36, 0.10}, 0.8 * env);
        o.headYaw += 0.28 * dm::sin(2.4 * kPi * u) * env;
        o.headPitch += 0.10 * env;
        o.lean -= 0.02 * env;
    } else if (act == "flinch") {
        // Rises linearly to 1 by 12% of the action, then decays as exp(−5(u − 0.12)), about 0.012
        // at the end.
        const double fk = u < 0.12 ? u / 0.12 : dm::exp(-5 * (u - 0.12));
        for (double hand : {1.0, -1.0}) arm(o, hand, {0.06, 0.83, 0.20}, {0.26, 0.55, 0.04}, fk * env);
        o.base -= 0.07 * fk * env;
        o.lean -= 0.06 * fk * env;
        o.headPitch += 0.3 * fk * env;
        o.headYaw += 0.3 * fk * env * rear;
    } else if (act == "beckon") {
        // Only the positive half of each sine cycle counts, so the hand pulls back about three
        // times and rests between pulls.
        const double fb = std::max(0.0, dm::sin(6.4 * kPi * u));
        arm(o, lead, {0.1, 0.58 + 0.035 * fb, 0.5 - 0.04 * fb}, {0.32, 0.44, 0.3}, env);
        o.headPitch -= 0.04 * env;
        o.lean -= 0.02 * env;
    }
    return o;
}

}  // namespace zorv::fighter
