/*
 * Drives IdleMotion frame by frame at 60 Hz against hand-built fighters and checks when idle
 * actions may run. An action is the non-empty name in idle.action, and idle.clock tells how long
 * it has run. update takes the fighter, opponent, time, step and a menu flag, and returns offsets:
 * a base bounce and per-arm data. The tests pin four things: actions stop as soon as the fighter
 * is busy; a calm countdown runs before they resume; beckoning depends on distance or the menu;
 * and on the menu the bounce is shallower and actions come sooner.
 */
#include "fighter/idle_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace zorv::fighter {
namespace {

constexpr double kDt = 1.0 / 60;

// Places the fighter on the side given by x, facing the origin (x < 0 faces +1), with player index
// 0 on the left.
Fighter calmFighter(int character, double x) {
    Fighter f;
    f.character = character;
    f.x = x;
    f.facing = x < 0 ? 1 : -1;
    f.index = x < 0 ? 0 : 1;
    f.state = "idle";
    return f;
}

TEST(IdleMotion, ActionsNeverRunWhileTheFighterIsNotCalm) {
    // Each way of not being calm, applied to a fighter in the middle of an idle action.
    const std::pair<const char*, std::function<void(Fighter&)>> disturbances[] = {
        {"walks", [](Fighter& f) { f.state = "walk", f.vx = 1.2; }},
        {"guards", [](Fighter& f) { f.blocking = true; }},
        {"crouches", [](Fighter& f) { f.crouch = true; }},
        {"attacks", [](Fighter& f) { f.state = "attack", f.attack.set(Move{}); }},
        {"is hit", [](Fighter& f) { f.state = "stun"; }},
        {"jumps", [](Fighter& f) { f.state = "jump", f.y = 0.4; }},
        {"dashes", [](Fighter& f) { f.dash = 6; }},
        {"sidesteps", [](Fighter& f) { f.stepBurst = 5; }},
    };
    for (const auto& [name, disturb] : disturbances) {
        const Fighter opponent = calmFighter(1, 1.5);
        Fighter f = calmFighter(7, -1.5);
        IdleMotion idle(1234);
        double time = 0;
        auto step = [&](const Fighter& who) {
            time += kDt;
            // Each step advances time by one 60 Hz frame before updating, so time keeps rising
            // through the calm and busy phases.
            return idle.update({&who, &opponent, time, kDt, false, false, false});
        };
        // Calm until an action has run for half a second.
        int n = 0;
        while ((idle.action.empty() || idle.clock < 0.5) && n++ < 60 * 30) step(f);
        ASSERT_FALSE(idle.action.empty()) << name << ": no action within 30 s of calm";
        // Disturbs a copy so the calm fighter f stays available for the recovery phase below.
        Fighter busy = f;
        disturb(busy);
        ASSERT_FALSE(IdleMotion::isCalm({&busy, &opponent, time, kDt, false, false, false})) << name;
        // Broken off within 0.12 s, and nothing new starts however long the fighter stays busy.
        for (int k = 0; k < 8; ++k) step(busy);
        // Eight frames are about 0.133 s, just past the 0.12 s allowed for breaking off.
        EXPECT_TRUE(idle.action.empty()) << name;
        // For twelve busy seconds, no action may start and no frame may report an arm offset.
        for (int k = 0; k < 60 * 12; ++k) {
            const IdleOffsets o = step(busy);
            ASSERT_TRUE(idle.action.empty()) << name << " at " << k;
            for (const IdleArm& a : o.arms) ASSERT_FALSE(a.present) << name;
        }
        // Calm again: the countdown of at least 1.8 s runs before the next action.
        for (int k = 0; k < 60 * 1.75; ++k) {
            // 60 * 1.75 = 105 calm frames stay action-free, just under the 1.8 s minimum
            // countdown.
            step(f);
            ASSERT_TRUE(idle.action.empty()) << name << " restarted after " << k << " calm frames";
        }
    }
}

TEST(IdleMotion, BeckonNeedsDistanceInAFightButNotOnTheMenu) {
    // Heraclitus beckons often (weight 2 of 7): over many actions it must show up only when
    // allowed.
    struct Case {
        double gap;
        bool menu;
        bool expectBeckon;
    };
    // The fighters stand symmetric about x = 0 at the given gap. Beckoning is expected only at 3.0
    // m in a fight, or on the menu even at 1.0 m.
    for (const Case& c : {Case{2.4, false, false}, Case{1.0, false, false}, Case{3.0, false, true}, Case{1.0, true, true}}) {
        const Fighter f = calmFighter(3, -c.gap / 2), opponent = calmFighter(1, c.gap / 2);
        IdleMotion idle(99);
        bool beckoned = false;
        int actions = 0;
        std::string_view last;
        // Ten simulated minutes. Time comes from the frame index rather than being summed, so it
        // cannot drift.
        for (int k = 0; k < 60 * 600; ++k) {
            idle.update({&f, &opponent, k * kDt, kDt, c.menu, false, false});
            // A new action counts whenever a non-empty name differs from the previous frame's, so
            // the same action repeated after an empty gap counts again.
            if (!idle.action.empty() && idle.action != last) ++actions;
            beckoned |= idle.action == "beckon";
            last = idle.action;
        }
        EXPECT_GT(actions, 30);
        EXPECT_EQ(beckoned, c.expectBeckon) << "gap " << c.gap << " menu " << c.menu;
    }
}

TEST(IdleMotion, TheSelectScreenBouncesShallowerAndSlowerAndActsSooner) {
    const Fighter f = calmFighter(4, -1.5), opponent = calmFighter(1, 1.5);  // Plato: the deepest bounce
    auto deepestBounce = [&](bool menu, double& firstAction, double& longestGap) {
        IdleMotion idle(7);
        // Zeroing phase makes the fight and menu runs start alike except for the menu flag.
        idle.phase = 0;
        double deepest = 0, lastEnd = -1;
        firstAction = -1;
        longestGap = 0;
        for (int k = 0; k < 60 * 120; ++k) {
            const double time = k * kDt;
            const bool was = !idle.action.empty();
            const IdleOffsets o = idle.update({&f, &opponent, time, kDt, menu, false, false});
            const bool now = !idle.action.empty();
            if (now && !was) {
                if (firstAction < 0) firstAction = time;
                if (lastEnd >= 0) longestGap = std::max(longestGap, time - lastEnd);
            }
            if (was && !now) lastEnd = time;
            // Only frames without an action count, so the depth is the idle bounce alone, with
            // o.base at its most negative.
            if (idle.action.empty()) deepest = std::min(deepest, o.base);
        }
        return -deepest;
    };
    double fightFirst, fightGap, menuFirst, menuGap;
    const double fight = deepestBounce(false, fightFirst, fightGap);
    const double menu = deepestBounce(true, menuFirst, menuGap);
    // The menu depth is 0.35 of 0.018, about 0.0063. The gap bounds below allow two frames of
    // slack for 60 Hz sampling.
    EXPECT_NEAR(fight, 0.018, 0.001);
    EXPECT_NEAR(menu, 0.35 * 0.018, 0.001);
    EXPECT_GE(fightFirst, 1.2);
    EXPECT_GE(menuFirst, 0.4);
    EXPECT_LE(menuGap, 3.8 + 2 * kDt);
    EXPECT_GT(fightGap, 3.0 - 2 * kDt);
}

}  // namespace
}  // namespace zorv::fighter
