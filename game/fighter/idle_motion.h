#pragma once
// Idle behaviour: each fighter's stance rhythm (bounce, sway, figure-eight, restless weight
// shifts) and, after a moment of calm, an idle action (stroking the beard, looking around,
// beckoning...). Actions ease in and out and break off the moment the fighter is no longer
// calm. The layer only returns offsets to the standing pose; its clock and random numbers are
// the drawing's own, never the simulation's.
#include <array>
#include <cstdint>
#include <string_view>

#include "render/math/math.h"
#include "sim/fighter.h"

namespace zorv::fighter {

struct IdleStyle {
    double bounce, bounceFrequency, sway, swayFrequency;
    bool figureEight;
    double restless;
    struct Weighted {
        const char* action;
        double weight;
    };
    std::array<Weighted, 5> actions;  // unused slots have a null action
};
inline constexpr int kIdleStyles = 12;
extern const std::array<IdleStyle, kIdleStyles> IDLE_STYLES;

// Seconds an idle action runs; 0 for an unknown name.
double idleDuration(std::string_view action);

struct IdleArm {
    bool present = false;
    Vec3 wrist, hint;  // offsets from the pelvis
    double weight = 0;
};

struct IdleOffsets {
    double base = 0, lean = 0, twist = 0, roll = 0, shift = 0;
    double headYaw = 0, headPitch = 0;
    std::array<IdleArm, 2> arms;  // left (+X), right
};

struct IdleInput {
    const Fighter* fighter = nullptr;
    const Fighter* opponent = nullptr;
    double time = 0, dt = 0;
    bool menu = false;
    bool intro = false;
    bool grappling = false;
};

class IdleMotion {
public:
    explicit IdleMotion(std::uint32_t seed);

    // Advances the clocks by dt and returns this frame's offsets.
    IdleOffsets update(const IdleInput& in);

    // Whether the fighter counts as calm (standing still, free, on the floor).
    static bool isCalm(const IdleInput& in);

    // --- state ---
    double calmTime = 0;
    std::string_view action;  // empty when none runs
    double clock = 0;
    double weight = 0;        // 1 while running calmly, falling while breaking off
    bool fading = false;
    double countdown = 0;
    double phase = 0;

private:
    double random();
    std::string_view pick(const IdleStyle& style, bool beckonAllowed);
    std::uint32_t rng_;
};

}  // namespace zorv::fighter
