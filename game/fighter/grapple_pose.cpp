// Throws for both fighters: the thrower loads, turns and drives by the style's family, his hands
// hold anchors on the thrown body, his feet step in; the thrown fighter braces, panics, is
// lifted and falls about his hips. Also the struggle of a broken throw and the two throws
// whose whole body shape differs (the rear suplex's arch, the low takedown's shoot).
#include <cmath>
#include <numbers>

#include "fighter/pose_layers.h"
#include "sim/detmath.h"

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;

// A throw style's name, its family, and the thrower's lean and twist amounts for that style.
struct StyleRow {
    const char* style;
    ThrowFamily family;
    double lean, twist;
};

// Searched linearly by name in throwFlavour. Pivot throws carry the largest twists (0.72 to 1.36),
// which also set how far the thrown body turns away.
constexpr StyleRow THROW_STYLES[] = {
    {"rearSuplex", ThrowFamily::Lift, 0.06, 0.12},       {"sideTrip", ThrowFamily::Reap, 0.12, 0.5},
    {"lowTakedown", ThrowFamily::Hip, 0.32, 0.25},       {"undertowReap", ThrowFamily::Reap, 0.15, 0.66},
    {"returningCurrent", ThrowFamily::Pivot, 0.12, 1.02}, {"eleaticLift", ThrowFamily::Lift, 0.28, 0.30},
    {"immutableTurn", ThrowFamily::Pivot, 0.20, 0.72},   {"goldenTriangle", ThrowFamily::Reap, 0.10, 0.76},
    {"harmonicReversal", ThrowFamily::Pivot, 0.08, 1.28}, {"emberClinch", ThrowFamily::Clinch, 0.22, 0.54},
    {"flameTurn", ThrowFamily::Pivot, 0.24, 1.36},       {"academyHip", ThrowFamily::Hip, 0.27, 0.92},
    {"dialecticReversal", ThrowFamily::Pivot, 0.18, 1.12}, {"socraticClinch", ThrowFamily::Clinch, 0.16, 0.46},
    {"argumentReversed", ThrowFamily::Pivot, 0.20, 1.04}, {"leverTrip", ThrowFamily::Hip, 0.21, 0.70},
    {"reversedPremise", ThrowFamily::Pivot, 0.14, 0.88},
};

// The grapple's shared curves at grapple frame t.
struct ThrowCurves {
    // Weights shared by torso and legs. lift ramps up over frames 8 to 21 and down over 43 to 51.
    // turn ramps over 14 to 38. impact rises over 47 to 50 and falls over 57 to 64.
    double lift, turn, impact;
    explicit ThrowCurves(double t)
        : lift(smooth((t - 8) / 13) * (1 - smooth((t - 43) / 8))),
          turn(smooth((t - 14) / 24)),
          impact(smooth((t - 47) / 3) * (1 - smooth((t - 57) / 7))) {}
};

}  // namespace

// Matches the name exactly and returns the first row that fits. Any other style gets a default
// ThrowFlavour.
ThrowFlavour throwFlavour(std::string_view style) {
    for (const StyleRow& r : THROW_STYLES) {
        if (style == r.style) return {r.family, r.lean, r.twist};
    }
    return {};
}

// Stays inactive unless grappling with a non-empty role. The fighter is the thrower only when the
// role is exactly "attacker"; every other role is treated as the thrown fighter.
GrappleState grappleState(const Fighter& f, bool grappling) {
    GrappleState g;
    if (!grappling || f.grappleRole.empty()) return g;
    g.active = true;
    g.thrower = f.grappleRole == "attacker";
    g.t = f.grappleFrame;
    g.style = f.grappleStyle;
    g.flavour = throwFlavour(f.grappleStyle);
    return g;
}

void grappleTorso(const PoseFrame& fr, Torso& t) {
    const GrappleState& g = fr.grapple;
    if (!g.active) return;
    const ThrowCurves c(g.t);
    const ThrowFamily fam = g.flavour.family;
    const double facing = fr.facing;
    // The thrower sinks more for a Lift (0.19) than for other families (0.11). His lean is fixed
    // for Hip (0.27) and Clinch (0.15) and otherwise comes from the style, and his twist is signed
    // by facing. Example, sideTrip at full lift: base -0.11, lean +0.12, roll +0.035 times facing.
    if (g.thrower) {
        t.base -= (fam == ThrowFamily::Lift ? 0.19 : 0.11) * c.lift;
        t.lean += (fam == ThrowFamily::Hip ? 0.27 : (fam == ThrowFamily::Clinch ? 0.15 : g.flavour.lean)) * c.lift;
        t.twist += g.flavour.twist * facing * c.turn;
        t.roll += (fam == ThrowFamily::Hip ? -0.075 * facing : (fam == ThrowFamily::Reap ? 0.035 * facing : 0)) * c.lift;
        return;
    }
    // The thrown fighter braces over frames 3 to 11 and lets go over 22 to 30. He falls over
    // frames 12 to 39, rises 0.035 while lifted and drops 0.085 on impact.
    const double brace = smooth((g.t - 3) / 8) * (1 - smooth((g.t - 22) / 8));
    t.fall = smooth((g.t - 12) / 27);
    t.base += 0.035 * c.lift - 0.085 * c.impact;
    // He turns away against the thrower. A Pivot uses the style's own twist negated, and the other
    // families use fixed amounts.
    const double away = fam == ThrowFamily::Pivot ? -g.flavour.twist
                        : fam == ThrowFamily::Hip ? -1.25
                        : fam == ThrowFamily::Reap ? -0.70
                                                   : -0.40;
    t.twist += away * facing * c.turn;
    // He leans back while lifted and bracing, then gains up to 0.30 of forward lean on impact.
    t.lean -= 0.12 * c.lift + 0.11 * brace - 0.30 * c.impact;
    t.roll += 0.10 * facing * c.impact;
}

void grappleArm(const PoseFrame& fr, double s, const Vec3& shoulder, ArmTarget& arm) {
    const GrappleState& g = fr.grapple;
    if (!g.active) return;
    const double base = fr.torso.base, t = g.t;
    // The thrown fighter's wrist passes through waypoints in order: bracing, then panicking high
    // (held back while impact rises), then flung down to hip height on impact.
    if (!g.thrower) {
        const double brace = smooth((t - 2) / 9) * (1 - smooth((t - 27) / 9));
        const double panic = smooth((t - 25) / 13);
        const double impact = smooth((t - 48) / 3) * (1 - smooth((t - 58) / 7));
        Vec3 w{0.16 * s, 1.57 + base, 0.28};
        w = V::lerp(w, {0.25 * s, 1.69 + base, 0.10}, brace);
        w = V::lerp(w, {0.34 * s, 1.83 + base, -0.12}, panic * (1 - impact));
        w = V::lerp(w, {0.43 * s, 0.98 + base, 0.16}, impact);
        arm.wrist = w;
        arm.hint = {0.39 * s, 1.31 + base, 0.24};
        return;
    }
    // The thrown body's place in the thrower's own frame.
    double lx = 0.6, lz = 0.55, dy = 0;
    if (fr.opponent) {
        const Vec3 local = rotateY({fr.opponent->x - fr.f.x, 0, fr.opponent->z - fr.f.z}, -fr.rootYaw);
        lx = local.x;
        lz = local.z;
        dy = fr.opponent->y - fr.f.y;
    }
    const double shoulderY = 1.66 + dy, torsoY = 1.43 + dy;
    const bool left = s > 0;
    Vec3 anchor;
    // s > 0 is the left hand. For Hip, Reap and the default family, the left hand grips near the
    // shoulder and the right hand near the torso. Clinch and Lift mirror the grip by s.
    switch (g.flavour.family) {
        case ThrowFamily::Clinch: anchor = {lx + 0.13 * s, shoulderY - (left ? 0.05 : 0.14), lz - 0.03}; break;
        case ThrowFamily::Hip:
            anchor = left ? Vec3{lx + 0.16, shoulderY - 0.12, lz} : Vec3{lx - 0.08, torsoY - 0.10, lz + 0.02};
            break;
        case ThrowFamily::Reap:
            anchor = left ? Vec3{lx + 0.14, shoulderY - 0.10, lz} : Vec3{lx - 0.12, torsoY - 0.02, lz + 0.01};
            break;
        case ThrowFamily::Lift: anchor = {lx + 0.12 * s, torsoY - 0.08, lz + 0.015}; break;
        default:
            anchor = left ? Vec3{lx + 0.15, shoulderY - 0.08, lz} : Vec3{lx - 0.11, torsoY - 0.04, lz};
            break;
    }
    // The grip takes hold over frames 2 to 10 and loosens from 48. From frame 49 the wrist instead
    // runs from the anchor to a release point in front of the thrower.
    const double secure = smooth((t - 2) / 8) * (1 - smooth((t - 48) / 7));
    Vec3 w = V::lerp({0.19 * s, 1.52 + base, 0.48}, anchor, secure);
    if (t >= 49) w = V::lerp(anchor, {0.27 * s, 1.24 + base, 0.61}, smooth((t - 49) / 9));
    // However far the thrown body flies, the hand stays within the arm's reach.
    const Vec3 reach = V::sub(w, shoulder);
    const double n = V::len(reach);
    // For example, a wrist 1.47 from the shoulder is scaled by 0.735/1.47 = 0.5, back onto the
    // 0.735 reach.
    if (n > 0.735) w = V::add(shoulder, V::mul(reach, 0.735 / n));
    arm.wrist = w;
    // The elbow hint lies 72 percent of the way from a fixed point beside the body to a point
    // offset from the wrist, so it follows the hand.
    arm.hint = V::lerp({0.36 * s, 1.27 + base, 0.34}, V::add(w, {0.24 * s, -0.17, -0.18}), 0.72);
}

void grappleLeg(const PoseFrame& fr, double s, LegTarget& leg) {
    const GrappleState& g = fr.grapple;
    if (!g.active) return;
    const double t = g.t;
    // The thrown fighter's ankles rise in a half sine over frames 13 to 44, peaking at +0.24 near
    // frame 28.5. They draw in to 42 percent of their reach, and on impact they splay out and
    // their poles drop.
    if (!g.thrower) {
        const ThrowCurves c(t);
        const double liftAir = dm::sin(kPi * clamp((t - 13) / 31, 0.0, 1.0));
        leg.ankle.y += 0.24 * liftAir;
        leg.ankle.z *= lerp(1, 0.42, smooth((t - 10) / 25));
        leg.ankle.x += 0.06 * s * c.impact;
        leg.pole.y -= 0.20 * c.impact;
        return;
    }
    const double plant = smooth((t - 3) / 10), drive = smooth((t - 15) / 22);
    // The lead leg is the one on the fighter's leadSide. toward moves only the ankle's x and z,
    // leaving its height alone.
    const bool lead = s == fr.leadSide;
    auto toward = [&](double x, double z, double by) {
        leg.ankle.x = lerp(leg.ankle.x, x, by);
        leg.ankle.z = lerp(leg.ankle.z, z, by);
    };
    switch (g.flavour.family) {
        case ThrowFamily::Hip:
            // The hips step across the centre line.
            if (lead) toward(0.07 * s, 0.25, plant);
            else toward(-0.20 * s, -0.18, drive);
            leg.pole.z += 0.10 * plant;
            break;
        case ThrowFamily::Reap:
            if (lead) {
                toward(0.22 * s, 0.13, plant);
            } else {
                toward(-0.09 * s, 0.48, drive);  // the hooking leg
                // The hooking foot lifts in one sine arc, at most 0.055, as the drive runs from 0
                // to 1.
                leg.ankle.y += 0.055 * dm::sin(kPi * drive);
            }
            leg.pole.z += 0.16 * drive;
            break;
        case ThrowFamily::Lift:
            toward(0.25 * s, lead ? 0.05 : -0.08, plant);
            leg.pole.y -= 0.12 * plant;
            break;
        case ThrowFamily::Clinch: toward(0.19 * s, lead ? 0.16 : -0.13, plant); break;
        // Pivot and any other family also turn the feet with the drive, signed by facing.
        default:
            toward(0.20 * s, lead ? 0.11 : -0.11, plant);
            leg.footYaw += 0.16 * fr.facing * drive;
            break;
    }
}

void throwModifiers(const PoseFrame& fr, PoseTargets& p) {
    const Fighter& f = fr.f;
    // The struggle of a broken throw: the grabber's hands are flung open, the breaker's drive up.
    if (f.brk && !fr.grappling) {
        const double t = f.brk->t;
        const double w = smooth(t / 3) * (1 - smooth((t - 16) / 10));
        if (w >= 0.01) {
            const Vec3 spine = p.seg[1].start;
            const bool grabber = f.brk->role == "grabber";
            // The grabber first tips forward by 0.2 w, then, as the fling ramps up over frames 9
            // to 14, tips back to -0.22 w. His two arms, segments 5 and 8, swing open to the
            // sides.
            if (grabber) {
                const double fling = smooth((t - 9) / 5);
                tipSegments(p, 1, 10, spine, (0.2 * (1 - fling) - 0.22 * fling) * w);
                for (double s : {1.0, -1.0}) {
                    const Vec3 off = V::lerp({0.17 * s, 0.56, 0.5}, {0.5 * s, 0.42, 0.2}, fling);
                    const Vec3 pelvis = p.seg[0].start;
                    reArm(p, s > 0 ? 5 : 8, V::add(pelvis, off), V::add(pelvis, {0.42 * s, 0.2, 0.1}),
                          V::norm({-0.2 * s, -0.4, 0.9}), w);
                }
            } else {
                // The breaker's upper body turns in a half sine over frames 7 to 17, peaking at
                // 0.55 times facing. His hands drive from chest height up towards his head.
                const double drive = smooth((t - 3) / 6), free = smooth((t - 9) / 4);
                turnSegmentsY(p, 1, 10, spine, 0.55 * fr.facing * dm::sin(kPi * clamp((t - 7) / 10, 0.0, 1.0)) * w);
                for (double s : {1.0, -1.0}) {
                    const Vec3 off = V::lerp({0.13 * s, 0.42, 0.36}, {0.3 * s, 0.86, 0.3}, 0.6 * drive + 0.4 * free);
                    const Vec3 pelvis = p.seg[0].start;
                    reArm(p, s > 0 ? 5 : 8, V::add(pelvis, off), V::add(pelvis, {0.4 * s, 0.3, -0.05}),
                          V::norm({-s, 0, 0.2}), w);
                }
            }
        }
    }
    const GrappleState& g = fr.grapple;
    // The style-specific overrides below apply only to the thrower.
    if (!g.active || !g.thrower) return;
    const double t = g.t;
    if (g.style == "rearSuplex") {
        // He arches back over his heels.
        const double arch = smooth((t - 14) / 16) * (1 - smooth((t - 46) / 8));
        tipSegments(p, 1, 10, p.seg[1].start, -0.95 * arch);
        moveSegments(p, 0, 10, {0, -0.12 * arch, -0.06 * arch});
    } else if (g.style == "lowTakedown") {
        // He shoots low through the legs.
        const double shoot = smooth(t / 10) * (1 - smooth((t - 40) / 10));
        const Vec3 drop{0, -0.22 * shoot, 0.05 * shoot};
        moveSegments(p, 0, 10, drop);
        tipSegments(p, 1, 10, p.seg[1].start, 0.45 * shoot);
        // Legs 11 and 14 are re-aimed from their starts, lowered by the same drop, to ends pushed
        // 0.4 forward.
        for (int leg : {11, 14}) reLeg(p, leg, V::add(p.seg[leg].start, drop), V::add(p.seg[leg].end, {0, 0, 0.4}));
    }
}

}  // namespace zorv::fighter
