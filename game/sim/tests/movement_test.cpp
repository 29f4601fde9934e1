// Walking, dashing, sidestepping and jumping trajectories, the arena clamp and keeping the two
// bodies apart.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/geometry.h"
#include "sim/roster.h"
#include "sim_test_support.h"

namespace zorv {
namespace {

using testing::LoggedGame;
using testing::stick;

// A local match in its fight phase: fighter 0 at x = -1.75 facing +x, fighter 1 at +1.75.
void startFight(FightGame& g, double char0 = 0, double char1 = 1) {
    g.cinematics = false;
    g.start("local", MatchSelection{{{char0, 0}, {char1, 1}}});
}

double speedOf(const Fighter& f) { return std::sqrt(f.vx * f.vx + f.vz * f.vz); }

int countEvents(const LoggedGame& lg, const char* type) {
    int n = 0;
    for (const auto& e : lg.events) n += e.type == type;
    return n;
}

TEST(Movement, BasisIsRelativeToTheOpponentAndFacing) {
    struct Case {
        const char* name;
        double ox, oz, facing, x, z;
        double mx, mz;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {"toward along +x", 3, 0, 1, 1, 0, 1, 0},
        {"screen right when facing left walks away", 3, 0, -1, 1, 0, -1, 0},
        {"toward an opponent on the diagonal", 2, 2, 1, 1, 0, h, h},
        {"z circles toward the camera", 3, 0, 1, 0, 1, 0, 1},
        {"half stick is half speed", 0, -4, 1, 0.5, 0, 0, -0.5},
        {"diagonal input is cut to length 1", 3, 0, 1, 1, 1, h, h},
    };
    for (const Case& c : cases) {
        FightGame g(nullptr, 1);
        Fighter& f = g.fighters[0];
        f.x = f.z = 0;
        f.facing = c.facing;
        g.fighters[1].x = c.ox;
        g.fighters[1].z = c.oz;
        const PlanarVec m = g.movement(f, c.x, c.z);
        EXPECT_NEAR(m.x, c.mx, 1e-12) << c.name;
        EXPECT_NEAR(m.z, c.mz, 1e-12) << c.name;
    }
}

TEST(Movement, WalkingEasesIntoTheWalkSpeed) {
    LoggedGame lg;
    startFight(lg.game, 1, 0);  // Parmenides walks at 2.72 m/s
    const Fighter& f = lg.game.fighters[0];
    const double speed = 2.72;
    // From rest each step blends 46 % of the way to the target: 46 %, 71 %, 84 %, ...
    double fraction = 0;
    for (int i = 0; i < 8; ++i) {
        const double x0 = f.x;
        lg.steps(1, stick(1));
        fraction += (1 - fraction) * 0.46;
        EXPECT_NEAR(f.vx, speed * fraction, 1e-12) << "step " << i;
        EXPECT_NEAR(f.x - x0, speed * fraction / 60, 1e-12) << "step " << i;
    }
    EXPECT_NEAR(fraction, 0.9927, 1e-4);
}

TEST(Movement, WalkSpeedByDirectionGuardAndCrouch) {
    struct Case {
        const char* name;
        InputRecord input;
        double factor;  // of the walk speed, once the smoothing has settled
        bool blocking;
    };
    InputRecord guardBack = stick(-1);
    guardBack.guard = true;
    const Case cases[] = {
        {"forward", stick(1), 1, false},
        {"back walks and guards", stick(-1), 0.74, true},
        {"back with the guard button stands", guardBack, 0, true},
        {"crouching stands", stick(1, -1), 0, false},
        {"circling after the sidestep burst", stick(0, 0, 1), 0.85, false},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        startFight(lg.game);  // Thales walks at 2.9 m/s
        const Fighter& f = lg.game.fighters[0];
        lg.steps(60, c.input);
        EXPECT_NEAR(speedOf(f), 2.9 * c.factor, 2e-3) << c.name;
        EXPECT_EQ(f.blocking, c.blocking) << c.name;
    }
}

TEST(Movement, SidestepBurstCirclesFasterAndUnsmoothed) {
    LoggedGame lg;
    startFight(lg.game);
    const Fighter& f = lg.game.fighters[0];
    lg.steps(1, stick(0, 0, 1));  // the rising edge starts the burst
    EXPECT_EQ(lg.game.stats.sidesteps, 1);
    EXPECT_EQ(f.stepBurst, 8);
    EXPECT_EQ(f.stepEvade, 4);
    EXPECT_EQ(f.feedback, "SIDESTEP");
    // Perpendicular to the line between the two, toward the camera (+z here), at 1.10 x speed.
    EXPECT_NEAR(f.vz, 2.9 * 1.10, 1e-9);
    EXPECT_NEAR(f.vx, 0, 1e-9);
    ASSERT_EQ(countEvents(lg, "sidestep"), 1);
    lg.steps(8, stick(0, 0, 1));
    EXPECT_EQ(f.stepBurst, 0);
    EXPECT_LT(speedOf(f), 2.9 * 1.10);  // easing down toward 0.85 x speed
}

TEST(Movement, DashCoversPoint84MetresInNineSteps) {
    struct Case {
        const char* name;
        double x;  // raw direction of the double tap
        double dashDir, distance;
    };
    const Case cases[] = {{"forward", 1, 1, 0.84}, {"back", -1, -1, -0.84}};
    for (const Case& c : cases) {
        LoggedGame lg;
        startFight(lg.game);
        Fighter& f = lg.game.fighters[0];
        const double x0 = f.x;
        lg.game.startDash(f, c.x);
        EXPECT_EQ(f.dashDir, c.dashDir) << c.name;
        lg.steps(9);
        EXPECT_NEAR(f.x - x0, c.distance, 1e-12) << c.name;
        EXPECT_EQ(f.dash, 0) << c.name;
        lg.steps(1);  // then the smoothing brakes it
        EXPECT_NEAR(std::fabs(f.vx), 5.6 * 0.34, 1e-9) << c.name;
        EXPECT_EQ(countEvents(lg, "dash"), 1) << c.name;
    }
}

TEST(Movement, AttackDuringADashKeeps12PercentOfItsSpeed) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[0];
    lg.game.startDash(f, 1);
    lg.steps(2);
    f.buffer.set(Command{"lp", lg.game.frame + 5, 1, lg.game.frame});
    const double x0 = f.x;
    lg.steps(1);
    EXPECT_EQ(f.state, "attack");
    EXPECT_EQ(f.dash, 0);
    EXPECT_NEAR(f.x - x0, 5.6 * 0.12 / 60, 1e-12);
}

TEST(Movement, JumpSquatFlightAndLanding) {
    struct Case {
        double character;
        int airSteps;  // take-off to touch-down: 7.05 m/s (Parmenides 6.65) under 17 m/s^2
    };
    for (const Case c : {Case{0, 49}, Case{1, 46}}) {
        LoggedGame lg;
        startFight(lg.game, c.character, 2);
        Fighter& f = lg.game.fighters[0];
        InputRecord jump = stick(1);
        jump.jump = true;
        lg.steps(1, jump);
        EXPECT_EQ(f.state, "jumpsquat");
        EXPECT_NEAR(f.jumpVX, 3.55, 1e-12);
        int squat = 1;
        while (!(f.y > 0)) {
            lg.steps(1);
            ++squat;
        }
        EXPECT_EQ(squat, 6) << "leaves the floor on the fifth step after the squat";
        EXPECT_EQ(f.state, "jump");
        EXPECT_EQ(countEvents(lg, "jump"), 1);
        int air = 1;
        while (f.y > 0) {
            lg.steps(1);
            ++air;
        }
        EXPECT_EQ(air, c.airSteps) << "character " << c.character;
        EXPECT_EQ(f.state, "landing");
        EXPECT_EQ(f.duration, 6);
        ASSERT_EQ(countEvents(lg, "land"), 1);
        EXPECT_GT(lg.events.back().fields["strength"].get<double>(), 6);
        lg.steps(6);
        EXPECT_EQ(f.state, "idle");
    }
}

TEST(Movement, JumpRequestIsHonouredForTwelveFrames) {
    // A jump pressed as a block stun begins: the stun ends after `stun` steps, and the request
    // (pressed on the first of them) is still open the step after when stun <= 12.
    for (const double stun : {11.0, 12.0, 13.0}) {
        LoggedGame lg;
        startFight(lg.game);
        Fighter& f = lg.game.fighters[0];
        f.state = "guard";
        f.duration = stun;
        f.jumpUntil = lg.game.frame + 1 + 12;  // what a press on the next step records
        lg.steps(static_cast<int>(stun) + 1);
        EXPECT_EQ(f.state == "jumpsquat", stun <= 12) << "stun " << stun;
    }
}

TEST(Movement, AirNormalEndsOnLanding) {
    LoggedGame lg;
    startFight(lg.game);
    Fighter& f = lg.game.fighters[0];
    f.y = 1.0;
    f.vy = 0;
    ASSERT_TRUE(lg.game.beginAttack(f, "lk"));
    EXPECT_TRUE(f.airUsed);
    EXPECT_EQ(f.attack->level, "overhead");
    EXPECT_FALSE(lg.game.beginAttack(f, "lp"));  // one air attack per jump
    while (f.y > 0) lg.steps(1);
    EXPECT_FALSE(f.attack);
    EXPECT_EQ(f.state, "landing");
    EXPECT_EQ(f.duration, 6);
    EXPECT_FALSE(f.airUsed);
}

TEST(Movement, FootstepsEveryPoint53MetresWalked) {
    LoggedGame lg;
    startFight(lg.game);
    const Fighter& f = lg.game.fighters[0];
    double last = f.x;
    lg.steps(40, stick(1));
    int steps = 0;
    for (const auto& e : lg.events) {
        if (e.type != "step") continue;
        const double x = e.fields["x"].get<double>();
        // Past 0.53 m, by less than one step's walk (2.9 / 60 m).
        EXPECT_GT(x - last, 0.53);
        EXPECT_LT(x - last, 0.53 + 2.9 / 60);
        last = x;
        ++steps;
    }
    EXPECT_EQ(steps, 3);
}

TEST(Spacing, SeparationAndPushBox) {
    struct Case {
        const char* name;
        double x0, x1, y1;
        bool hitstop;  // only the push box runs on hit-stop steps
        double after0, after1;
    };
    const Case cases[] = {
        // Separation to 0.56 m, then the push box adds (0.66 - 0.56) x 0.52 each.
        {"overlapping", -0.15, 0.15, 0, false, -0.332, 0.332},
        {"stacked: separation along +x from fighter 0", 0, 0, 0, false, -0.332, 0.332},
        {"stacked on a hit-stop step: fighter 0 to +x", 0, 0, 0, true, 0.1768, -0.1768},
        {"push box alone", -0.3, 0.3, 0, true, -0.3312, 0.3312},
        {"far apart in height", -0.1, 0.1, 1.2, true, -0.1, 0.1},
    };
    for (const Case& c : cases) {
        LoggedGame lg;
        startFight(lg.game);
        Fighter& a = lg.game.fighters[0];
        Fighter& b = lg.game.fighters[1];
        a.x = c.x0;
        b.x = c.x1;
        b.y = c.y1;
        b.vy = 5;  // keeps a raised fighter up through the step
        if (c.hitstop) lg.game.hitstop = 2;
        lg.steps(1);
        EXPECT_NEAR(a.x, c.after0, 1e-12) << c.name;
        EXPECT_NEAR(b.x, c.after1, 1e-12) << c.name;
    }
}

TEST(Spacing, OpenArenaClampKeepsTheTangentialVelocity) {
    FightGame g(nullptr, 1);
    Fighter& f = g.fighters[0];
    f.x = 9;
    f.z = 5;
    f.vx = 2;
    f.vz = -1;
    g.arenaClamp(f);
    const double q = std::hypot(f.x / 9.6, f.z / 7.3);
    EXPECT_NEAR(q, 1, 1e-12);
    // The outward normal of the ellipse at the clamped point.
    double nx = f.x / (9.6 * 9.6), nz = f.z / (7.3 * 7.3);
    const double len = std::hypot(nx, nz);
    nx /= len;
    nz /= len;
    EXPECT_NEAR(f.vx * nx + f.vz * nz, 0, 1e-12);
    EXPECT_NEAR(f.vx * -nz + f.vz * nx, 2 * -nz + -1 * nx, 1e-12);
}

}  // namespace
}  // namespace zorv
