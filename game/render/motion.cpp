// In-between frames: the carry rules, the per-step snapshots and the shift and restore around
// each drawn frame.
#include "render/motion.h"

#include <cmath>

#include "sim/fight_game.h"
#include "sim/geometry.h"

namespace zorv::render {

namespace {

constexpr double kStep = 1.0 / 60;
constexpr double kMaxAlpha = 0.999;
// A frozen value is held where it was drawn when the drawn value is this close to it.
constexpr double kHoldReach = 1.001;
constexpr double kPositionLimit = 0.45;
constexpr double kGestureLimit = 0.2;
constexpr double kAngleLimit = 0.6;

// The fighter's fields, in MotionField order.
constexpr std::array<double Fighter::*, kMotionFieldCount> kFields = {
    &Fighter::stateTime, &Fighter::attackFrame, &Fighter::grappleFrame, &Fighter::landAge,
    &Fighter::dash,      &Fighter::stepBurst,   &Fighter::x,            &Fighter::y,
    &Fighter::z,         &Fighter::introGesture, &Fighter::introNeck,   &Fighter::yaw,
    &Fighter::attackYaw};

double fieldDelta(int field, double before, double after) {
    switch (field) {
        case kX: case kY: case kZ: return limitedDelta(before, after, kPositionLimit);
        case kIntroGesture: case kIntroNeck: return limitedDelta(before, after, kGestureLimit);
        case kYaw: case kAttackYaw: return angleDelta(before, after, kAngleLimit);
        default: return clockDelta(before, after);
    }
}

}  // namespace

const std::array<const char*, kMotionFieldCount> kMotionFieldNames = {
    "stateTime", "attackFrame", "grappleFrame", "landAge", "dash", "stepBurst", "x", "y", "z",
    "introGesture", "introNeck", "yaw", "attackYaw"};

double clockDelta(double before, double after) {
    const double d = after - before;
    return d == 1 || d == -1 ? d : 0;
}

double limitedDelta(double before, double after, double limit) {
    const double d = after - before;
    return std::abs(d) < limit ? d : 0;  // NaN and infinities fail the test
}

double angleDelta(double before, double after, double limit) {
    const double d = after - before;
    if (!std::isfinite(d)) return 0;
    const double w = wrapAngle(d);
    return std::abs(w) < limit ? w : 0;
}

void restoreDrawn(DrawnValue* values, std::size_t count) {
    for (std::size_t k = count; k-- > 0;) {
        DrawnValue& v = values[k];
        // Compared bit for bit: only the value this code wrote is taken back.
        if (*v.field == v.drawnValue) *v.field = v.simValue;
    }
}

void Motion::take(const FightGame& game, Snapshot& into) {
    into.visualFrame = game.visualFrame;
    into.phaseFrame = game.phaseFrame;
    into.viewYaw = game.viewYaw;
    into.phase = game.phase;  // short texts: kept in place, no allocation
    for (int i = 0; i < 2; ++i) {
        const Fighter& f = game.fighters[static_cast<std::size_t>(i)];
        for (int k = 0; k < kMotionFieldCount; ++k) {
            into.fighters[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = f.*kFields[static_cast<std::size_t>(k)];
        }
    }
}

void Motion::beforeStep(const FightGame& game) { take(game, before_); }

void Motion::afterStep(const FightGame& game) {
    take(game, after_);
    delta_.visualFrame = after_.visualFrame - before_.visualFrame == 1 ? 1 : 0;
    delta_.phaseFrame = after_.phase == before_.phase && after_.phaseFrame - before_.phaseFrame == 1 ? 1 : 0;
    const double view = after_.viewYaw - before_.viewYaw;
    delta_.viewYaw = std::isfinite(view) ? wrapAngle(view) : 0;
    for (std::size_t i = 0; i < 2; ++i) {
        for (int k = 0; k < kMotionFieldCount; ++k) {
            const auto K = static_cast<std::size_t>(k);
            delta_.fighters[i][K] = fieldDelta(k, before_.fighters[i][K], after_.fighters[i][K]);
        }
    }
    ++stepCount_;
    stepped_ = true;
}

void Motion::clearHeld() {
    for (Held& h : held_) h = Held{};
}

void Motion::reset() {
    delta_ = MotionDelta{};
    clearHeld();
    haveLastVisualFrame_ = false;
    lastVisualFrame_ = 0;
    accumulator_ = 0;
    stepCount_ = 0;
    stepped_ = false;
    alpha_ = 0;
}

bool Motion::running(const FightGame* game) const {
    return game && !game->paused && !standAside_ && game->phase != "menu" && game->phase != "match";
}

void Motion::write(double& field, double simValue, double drawnValue) {
    if (drawnValue == simValue) return;
    written_[writtenCount_++] = {&field, simValue, drawnValue};
    field = drawnValue;
}

void Motion::shiftField(double& field, double delta, Held& held, bool floorAtZero) {
    const double sim = field;
    if (!std::isfinite(sim)) return;
    double drawn = sim + delta * alpha_;
    if (floorAtZero && drawn < 0) drawn = 0;
    // A value the step left where it was (a hit-stop, a state change) stays where it was drawn
    // rather than snapping back to the step's value.
    if (drawn == sim && held.valid && held.simValue == sim && std::abs(held.drawnValue - sim) <= kHoldReach) {
        drawn = held.drawnValue;
    }
    held = {true, sim, drawn};
    write(field, sim, drawn);
}

double Motion::shift(FightGame* game, double dt, double slow) {
    if (writtenCount_ > 0) restore();
    if (!running(game) || !stepped_) {
        accumulator_ = 0;
        stepCount_ = 0;
        alpha_ = 0;
        clearHeld();
        return alpha_;
    }
    const double advance = std::isfinite(dt * slow) ? dt * slow : 0;
    accumulator_ = clamp(accumulator_ + advance - stepCount_ * kStep, 0, kStep);
    stepCount_ = 0;
    alpha_ = clamp(60 * accumulator_, 0, kMaxAlpha);

    // Drawn time never runs backwards: a visual frame less than one frame behind the last one
    // drawn is drawn at the last one.
    const double visual = game->visualFrame;
    if (std::isfinite(visual)) {
        double drawn = delta_.visualFrame == 1 ? visual + alpha_ : visual;
        if (haveLastVisualFrame_ && drawn < lastVisualFrame_ && lastVisualFrame_ - drawn < 1) drawn = lastVisualFrame_;
        haveLastVisualFrame_ = true;
        lastVisualFrame_ = drawn;
        write(game->visualFrame, visual, drawn);
    }
    shiftField(game->phaseFrame, delta_.phaseFrame, held_[0], false);
    shiftField(game->viewYaw, delta_.viewYaw, held_[1], false);
    for (std::size_t i = 0; i < 2; ++i) {
        Fighter& f = game->fighters[i];
        for (int k = 0; k < kMotionFieldCount; ++k) {
            const auto K = static_cast<std::size_t>(k);
            shiftField(f.*kFields[K], delta_.fighters[i][K], held_[2 + i * kMotionFieldCount + K], k == kY);
        }
    }
    return alpha_;
}

void Motion::restore() {
    restoreDrawn(written_.data(), writtenCount_);
    writtenCount_ = 0;
}

Motion& pageMotion() {
    static Motion motion;
    return motion;
}

}  // namespace zorv::render
