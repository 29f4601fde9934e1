#pragma once
// What the training hitbox display shows, as plain pieces: each fighter's hurt capsules in the
// colour of its state, the striking limb of a running punch, kick or rising strike, and the
// contact point of a blow for a short while. GL-free: the page draws these pieces, tests
// read them.
#include <vector>

#include "sim/hit_test.h"

namespace zorv {

class FightGame;

enum class OverlayKind { Capsule, Limb, Contact };

struct OverlayPiece {
    int fighter = 0;
    OverlayKind kind = OverlayKind::Capsule;
    Vec3 a, b;           // end points (equal for the contact sphere)
    double radius = 0;
    const char* color = "#ffffff";  // "#rrggbb"
    double opacity = 1;
};

inline constexpr double kContactShown = 24;      // frames the contact sphere stays
inline constexpr double kContactRadius = 0.07;
inline constexpr double kLimbRadius = 0.055;

// The pieces for every fighter whose drawn pose is fresh (`poses` null: none is).
std::vector<OverlayPiece> hitboxOverlay(const FightGame& game, const PoseCaptures* poses);

const char* overlayKindName(OverlayKind kind);

}  // namespace zorv
