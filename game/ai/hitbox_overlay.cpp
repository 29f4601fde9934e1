/*
 * Turns a game and the page's captured poses into overlay pieces. For each fighter whose capture
 * is present and fresh, it adds three kinds of piece in this order. First come the target
 * capsules, coloured by state. Next, while a geometric strike is in startup or active frames, come
 * the drawn segments of the striking limb or limbs. Last, for 24 frames after a blow, comes a
 * contact sphere. Pieces are emitted fighter by fighter.
 */
#include "ai/hitbox_overlay.h"

#include "sim/fight_game.h"
#include "sim/hit_geometry.h"

namespace zorv {

namespace {

// Drawn rig segments of each limb: left arm, right arm, left leg, right leg.
constexpr int kLeftArm = 5, kRightArm = 8, kLeftLeg = 11, kRightLeg = 14, kLimbSegments = 3;

// Reads three consecutive segments of the current pose starting at first. For example, first 11
// gives segments 11, 12 and 13 for the left leg.
void addLimb(std::vector<OverlayPiece>& out, int fighter, const LimbCapture& capture, int first,
             const char* color, double opacity) {
    for (int s = first; s < first + kLimbSegments; ++s) {
        const Segment& seg = capture.now[static_cast<std::size_t>(s)];
        out.push_back({fighter, OverlayKind::Limb, seg.a, seg.b, kLimbRadius, color, opacity});
    }
}

}  // namespace

const char* overlayKindName(OverlayKind kind) {
    switch (kind) {
        case OverlayKind::Capsule: return "capsule";
        case OverlayKind::Limb: return "limb";
        case OverlayKind::Contact: return "contact";
    }
    // Reached only for a value outside the three enumerators.
    return "capsule";
}

std::vector<OverlayPiece> hitboxOverlay(const FightGame& game, const PoseCaptures* poses) {
    std::vector<OverlayPiece> out;
    if (!poses) return out;
    for (int i = 0; i < 2; ++i) {
        const LimbCapture& capture = poses->limbs[static_cast<std::size_t>(i)];
        // A fighter without a capture, or with one whose stamp is not fresh for this frame, adds
        // no pieces at all.
        if (!capture.present || !captureFresh(game.frame, capture.stamp)) continue;
        const Fighter& f = game.fighters[static_cast<std::size_t>(i)];

        const char* color = "#0a8cff";
        double opacity = 0.2;
        // Invulnerability takes priority over step evasion, which takes priority over guarding.
        // Only invulnerability also lowers the opacity.
        if (f.invuln > 0) {
            color = "#9a9a9a";
            opacity = 0.08;
        } else if (f.stepEvade > 0) {
            color = "#8a3cff";
        } else if (f.state == "guard" || f.blocking) {
            color = "#2f6bff";
        }
        for (const Capsule& c : targetCapsules(f))
            out.push_back({i, OverlayKind::Capsule, c.a, c.b, c.r, color, opacity});

        if (f.attack) {
            const Move& a = *f.attack;
            // The limb shows only until the active frames end. It is orange in startup and red
            // while active.
            if (isGeometricStrike(a) && f.attackFrame < a.start + a.active) {
                const bool active = f.attackFrame >= a.start;
                const char* limbColor = active ? "#ff2a1a" : "#ff9d00";
                const double limbOpacity = active ? 0.5 : 0.22;
                // Kicks use the leg segments and every other strike the arm segments. Limb "B"
                // draws both sides.
                const bool leg = a.type == "kick";
                const bool left = a.limb == "L" || a.limb == "B";
                const bool right = a.limb == "R" || a.limb == "B";
                if (left) addLimb(out, i, capture, leg ? kLeftLeg : kLeftArm, limbColor, limbOpacity);
                if (right) addLimb(out, i, capture, leg ? kRightLeg : kRightArm, limbColor, limbOpacity);
            }
        }

        // The sphere stays while fewer than 24 frames have passed since contactFrame.
        if (f.contactPt && game.frame - f.contactFrame < kContactShown) {
            const Vec3 p{f.contactPt->x, f.contactPt->y, f.contactPt->z};
            out.push_back({i, OverlayKind::Contact, p, p, kContactRadius, "#ffffff", 0.9});
        }
    }
    return out;
}

}  // namespace zorv
