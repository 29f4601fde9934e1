/*
 * Checks what hitboxOverlay draws from a game and its pose captures. It covers each fighter's four
 * capsules coloured by state, a striking limb's three segments across startup and active frames, a
 * contact sphere that lasts 24 frames, and nothing for a stale or absent pose. Scene starts a
 * training game without cinematics and stamps every limb capture with the current frame, so both
 * poses count as fresh. pieces() filters the overlay by kind and fighter.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/hitbox_overlay.h"
#include "sim/fight_game.h"

namespace zorv {
namespace {

// A training game whose two drawn poses were captured on the current frame.
struct Scene {
    FightGame game{FightGame::EventSink{}, 1};
    PoseCaptures poses;
    Scene() {
        game.cinematics = false;
        game.start("training");
        for (LimbCapture& c : poses.limbs) {
            c.present = true;
            c.stamp = game.frame;
        }
    }
    std::vector<OverlayPiece> pieces(OverlayKind kind, int fighter) {
        std::vector<OverlayPiece> out;
        for (const OverlayPiece& p : hitboxOverlay(game, &poses))
            if (p.kind == kind && p.fighter == fighter) out.push_back(p);
        return out;
    }
};

TEST(HitboxOverlay, CapsulesTakeTheColourOfTheFightersState) {
    struct Case {
        const char* what;
        void (*set)(Fighter&);
        const char* color;
        double opacity;
    };
    const Case cases[] = {
        {"standing", [](Fighter&) {}, "#0a8cff", 0.2},
        {"guarding", [](Fighter& f) { f.state = "guard"; }, "#2f6bff", 0.2},
        {"evading", [](Fighter& f) { f.stepEvade = 3; }, "#8a3cff", 0.2},
        {"invincible", [](Fighter& f) { f.invuln = 5; f.state = "guard"; }, "#9a9a9a", 0.08},
    };
    for (const Case& c : cases) {
        Scene s;
        // A fresh Scene per case keeps one case's fighter state from reaching the next, and only
        // fighter 1 is changed. The invincible case also sets guard and still expects the grey,
        // fainter colour, so invulnerability outranks guarding.
        c.set(s.game.fighters[1]);
        const auto capsules = s.pieces(OverlayKind::Capsule, 1);
        ASSERT_EQ(capsules.size(), 4u) << c.what;
        EXPECT_EQ(std::string(capsules[0].color), c.color) << c.what;
        EXPECT_EQ(capsules[0].opacity, c.opacity) << c.what;
    }
}

TEST(HitboxOverlay, StrikingLimbInStartupThenActiveThenGone) {
    Scene s;
    Fighter& f = s.game.fighters[0];
    ASSERT_TRUE(s.game.beginAttack(f, "lk"));  // a kick: three leg segments
    // Copied so that start and active can be read while attackFrame is set by hand. Frame 1 is
    // startup (orange, 0.22), start is the first active frame (red, 0.5), and start + active is
    // already past the last one.
    const Move a = *f.attack;
    f.attackFrame = 1;
    auto limb = s.pieces(OverlayKind::Limb, 0);
    ASSERT_EQ(limb.size(), 3u);
    EXPECT_EQ(std::string(limb[0].color), "#ff9d00");
    EXPECT_EQ(limb[0].opacity, 0.22);
    f.attackFrame = a.start;
    limb = s.pieces(OverlayKind::Limb, 0);
    ASSERT_EQ(limb.size(), 3u);
    EXPECT_EQ(std::string(limb[0].color), "#ff2a1a");
    EXPECT_EQ(limb[0].opacity, 0.5);
    f.attackFrame = a.start + a.active;
    EXPECT_TRUE(s.pieces(OverlayKind::Limb, 0).empty());
}

TEST(HitboxOverlay, ContactSphereForTwentyFourFramesAndOnlyFreshPoses) {
    Scene s;
    Fighter& f = s.game.fighters[0];
    f.contactPt.set(Point3{0, 1.2, 0});
    // 23 frames after contact the sphere still shows, and at 24 it is gone, so it lives for frames
    // 0 to 23.
    f.contactFrame = s.game.frame - 23;
    auto contact = s.pieces(OverlayKind::Contact, 0);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].radius, 0.07);
    EXPECT_EQ(std::string(contact[0].color), "#ffffff");
    f.contactFrame = s.game.frame - 24;
    EXPECT_TRUE(s.pieces(OverlayKind::Contact, 0).empty());
    // A pose drawn three frames ago is stale: nothing of that fighter is shown.
    s.poses.limbs[1].stamp = s.game.frame - 3;
    EXPECT_TRUE(s.pieces(OverlayKind::Capsule, 1).empty());
    EXPECT_TRUE(hitboxOverlay(s.game, nullptr).empty());
}

}  // namespace
}  // namespace zorv
