#pragma once
// What a drawn fighter remembers of the blows it took: where the last one landed (for the
// reaction by body part) and the jolt it started (the hit shudder).
#include <optional>

namespace zorv::fighter {

struct HitPart {
    enum Part { Head, Body, LegL, LegR } part = Head;
    double side = 1;   // +1 when the blow landed on the fighter's +X side
    double power = 1;
    double frame = 0;  // simulation frame of the blow
};

struct Shudder {
    double start = -1e9;  // wall clock, seconds
    double amplitude = 0;
};

struct ModifierState {
    std::optional<HitPart> hitPart;
    Shudder shudder;
    double headYawOffset = 0, headPitchOffset = 0;  // last frame's reaction head offsets
};

}  // namespace zorv::fighter
