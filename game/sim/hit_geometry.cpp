/*
 * Poses an attacker's striking hand or kicking leg on a given step of a move, builds the four
 * capsules of a defender's body, and measures squared distances between points and segments. Poses
 * are key-framed in the attacker's local frame, blended by keyedImpl and taken to the world by a
 * FightRoot, which also carries a spinning kick's whole-body turn about spinPivot. kickMotion
 * feeds kickHip and kickingLeg, which kickContact chains.
 */
#include "sim/hit_geometry.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sim/detmath.h"
#include "sim/geometry.h"
#include "sim/roster.h"

namespace zorv {

namespace {

constexpr double kThigh = 0.4716;  // rest lengths of the rig's leg bones
constexpr double kShin = 0.4524;

// The roster index is held as a double and truncated to pick the stance row.
const Stance& stanceOf(const Fighter& f) { return STANCES[static_cast<std::size_t>(f.character)]; }

// +1 for a left-limb strike, -1 otherwise: mirrors every lateral offset.
double limbSign(const Move& a) { return a.limb == "L" ? 1.0 : -1.0; }

Vec3 add(const Vec3& a, const Vec3& b) { return V::add(a, b); }

// Overloads for double and Vec3, so keyedImpl blends either key type through one name.
double blend(double a, double b, double t) { return lerp(a, b, t); }
Vec3 blend(const Vec3& a, const Vec3& b, double t) { return V::lerp(a, b, t); }

template <class T>
T keyedImpl(double frame, std::initializer_list<Key<T>> keys) {
    const Key<T>* k = keys.begin();
    const std::size_t n = keys.size();
    // The negated test also sends a NaN frame to the first value.
    if (!(frame > k[0].frame)) return k[0].value;
    for (std::size_t i = 1; i < n; ++i) {
        // frame > k[i-1].frame here, so two keys on the same frame never divide by zero.
        if (frame <= k[i].frame) {
            const double u = (frame - k[i - 1].frame) / (k[i].frame - k[i - 1].frame);
            return blend(k[i - 1].value, k[i].value, smooth(u));
        }
    }
    return k[n - 1].value;
}

}  // namespace

bool isKickAnim(const std::string& anim) {
    static constexpr std::string_view kKicks[] = {
        "frontkick", "roundhouse", "sidekick", "spin", "knee", "snap", "doublekick", "axe",
        "sweep", "taekwondoHigh", "karateHigh", "kungfuHigh", "bdSnap", "bdSweep", "bdWindmill"};
    for (std::string_view k : kKicks) if (anim == k) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Defender

TargetCapsules targetCapsules(const Fighter& o) {
    // fw is the facing direction (yaw 0 gives +z); rt is local +x taken to the world, that is
    // rotateY of (1, 0, 0) by yaw.
    const double sy = dm::sin(o.yaw);
    const double cy = dm::cos(o.yaw);
    const Vec3 fw{sy, 0, cy};
    const Vec3 rt{cy, 0, -sy};
    const bool crouching = o.crouch || o.state == "crouch";
    double pelvis = o.y + (crouching ? 0.48 : 0.78);
    double chest = o.y + (crouching ? 0.91 : 1.36);
    const double head = o.y + (crouching ? 1.18 : 1.78);
    double lean = 0;
    double side = 0;
    if (o.state == "stun") {
        // The body still reels from the last blow: forward for body blows, back for high ones.
        const double k = dm::exp(-o.stateTime / 12);
        const bool body = o.hitLevel == "mid" || o.hitLevel == "throw";
        const bool low = o.hitLevel == "low";
        lean += k * (body ? 0.18 : (low ? 0.08 : -0.13));
        side += k * o.facing * (low ? 0.03 : 0.07);
    }
    // Blocking pulls the body back slightly and, when crouching, lowers the pelvis further.
    if (o.blocking) {
        lean -= 0.035;
        if (crouching) pelvis -= 0.06;
    }
    if (o.y > 0.04) {
        pelvis += 0.05;
        chest += 0.03;
    }
    auto at = [&](double forward, double lateral, double height) {
        return Vec3{o.x + fw.x * forward + rt.x * lateral, height,
                    o.z + fw.z * forward + rt.z * lateral};
    };
    // Lean grows toward the top: the pelvis takes 0.18 of it, the chest all of it, the head 1.15
    // times it.
    const Vec3 P = at(0.18 * lean, side, pelvis);
    const Vec3 C = at(lean, 1.25 * side, chest);
    const Vec3 H = at(1.15 * lean, 1.35 * side, head);
    TargetCapsules out;
    // Pelvis and head are short capsules laid along the facing direction; the torso runs P to C
    // and the upper body C to H, so neighbouring capsules share endpoints.
    out[0] = {V::sub(P, V::mul(fw, 0.10)), add(P, V::mul(fw, 0.14)), crouching ? 0.27 : 0.29};
    out[1] = {P, C, crouching ? 0.30 : 0.33};
    out[2] = {C, H, 0.26};
    out[3] = {V::sub(H, V::mul(fw, 0.05)), add(H, V::mul(fw, 0.08)), 0.23};
    return out;
}

// ---------------------------------------------------------------------------------------------
// Root transform and keys

Vec3 rotateY(const Vec3& p, double theta) {
    const double c = dm::cos(theta);
    const double s = dm::sin(theta);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

Vec3 FightRoot::apply(const Vec3& local) const {
    Vec3 q = local;
    // The spin turn is applied about the pivot in the local frame first, then the fighter's yaw
    // and position; with turn 0 the pivot plays no part.
    if (turn != 0) q = add(pivot, rotateY(V::sub(q, pivot), turn));
    return add(origin, rotateY(q, yaw));
}

FightRoot fightRoot(const Fighter& f, double turn, const Vec3& pivot) {
    FightRoot root;
    root.origin = {f.x, f.y, f.z};
    root.yaw = f.yaw;
    root.pivot = pivot;
    root.turn = turn;
    return root;
}

FightRoot fightRoot(const Fighter& f, const Move& a, double frame) {
    const double turn = spinTurn(a, frame);
    return fightRoot(f, turn, turn != 0 ? spinPivot(f, a) : Vec3{});
}

double keyed(double frame, std::initializer_list<Key<double>> keys) {
    return keyedImpl(frame, keys);
}

Vec3 keyed(double frame, std::initializer_list<Key<Vec3>> keys) { return keyedImpl(frame, keys); }

// ---------------------------------------------------------------------------------------------
// Hands

Vec3 handContact(const Fighter& f, const Move& a, double frame) {
    const Stance& stance = stanceOf(f);
    const double s = limbSign(a);
    const double lower = stance.lower;
    // The lead guard is used when the striking limb's side equals facing, the rear one otherwise;
    // its x is forced onto the striking side.
    const auto& g = s == f.facing ? stance.lead : stance.rear;
    const Vec3 guard{s * std::fabs(g[0]), g[1], g[2]};
    Vec3 wind = add(guard, {0.015 * s, -0.035, -0.075});
    Vec3 strike{0.115 * s, 1.67 - lower, 0.73};
    const std::string& anim = a.anim;
    // Overrides run in order and later ones win: a rise-type move or uppercut replaces any earlier
    // anim pose, and a throw replaces everything.
    if (anim == "hook") {
        wind = add(guard, {0.19 * s, -0.07, -0.13});
        strike = {-0.09 * s, 1.69 - lower, 0.61};
    }
    if (anim == "backfist") {
        wind = {-0.08 * s, 1.73 - lower, 0.26};
        strike = {0.10 * s, 1.72 - lower, 0.70};
    }
    if (anim == "elbow") {
        wind = {0.08 * s, 1.68 - lower, 0.22};
        strike = {-0.09 * s, 1.65 - lower, 0.36};
    }
    if (anim == "shoulder") {
        wind = {0.11 * s, 1.67 - lower, 0.25};
        strike = {0.09 * s, 1.69 - lower, 0.37};
    }
    if (anim == "body") strike = {0.09 * s, 1.36 - lower, 0.67};
    if (a.type == "rise" || anim == "uppercut") {
        wind = {0.19 * s, 1.34 - lower, 0.18};
        strike = {0.12 * s, 2.10 - lower, 0.44};
    }
    if (a.type == "throw") {
        wind = {0.27 * s, 1.58 - lower, 0.21};
        strike = {0.18 * s, 1.51 - lower, 0.68};
    }
    const double st = a.start;
    const double act = a.active;
    const double rec = a.recovery;
    // settle, 14% of the way from guard to strike, is reached 52% into recovery.
    const Vec3 settle = add(guard, V::mul(V::sub(strike, guard), 0.14));
    // Example: start 10, active 2, recovery 20 put the keys at 0, 3.1, 10, 12, 22.4 and 32; the
    // strike pose holds from step 10 to 12.
    const Vec3 hand = keyed(frame, {{0, guard},
                                    {0.31 * st, wind},
                                    {st, strike},
                                    {st + act, strike},
                                    {st + act + 0.52 * rec, settle},
                                    {st + act + rec, guard}});
    return fightRoot(f, a, frame).apply(hand);
}

// ---------------------------------------------------------------------------------------------
// Kicks

KickMotion kickMotion(const Move& a, double frame) {
    std::string_view anim = a.anim;
    const double st = a.start;
    double act = a.active;
    double rec = a.recovery;
    // The second snap replays the first ten steps later: with start 12, step 22 maps back to 12,
    // and the shifted step never drops below 0.44 of start.
    if (anim == "doublekick") {
        // Two snaps ten steps apart.
        anim = "snap";
        act = 3;
        rec = 19;
        if (frame > st + 5) frame = std::max(0.44 * st, frame - 10);
    }
    // The high-kick families are a roundhouse or a side kick at level high, then adjusted.
    const std::string_view family = anim;
    // family keeps the move's own anim so the high families can be tuned after the base roundhouse
    // or side-kick pose; highFamily is true only when a name was remapped.
    if (anim == "taekwondoHigh" || anim == "kungfuHigh") anim = "roundhouse";
    else if (anim == "karateHigh") anim = "sidekick";
    const bool highFamily = family != anim;

    const double s = limbSign(a);
    const double end = st + act;
    const double total = end + rec;
    const bool low = !highFamily && a.level == "low";
    const bool high = highFamily || a.level == "high" || a.level == "overhead";
    const bool spin = anim == "spin";
    const bool roundhouse = anim == "roundhouse";
    const bool round = roundhouse || spin;
    const bool sidekick = anim == "sidekick";
    const bool knee = anim == "knee";

    // (flex, bend, plane)
    Vec3 chamber{low ? 0.76 : (high ? 1.55 : 1.36), low ? 1.42 : (high ? 2.18 : 1.98),
                 round ? 0.68 * s : (sidekick ? 0.20 * s : 0)};
    Vec3 strike;
    // Strike pose priority: knee, then low, side kick, roundhouse or spin, then a straight kick.
    if (knee) strike = {1.92, 2.08, 0.04 * s};
    else if (low) strike = {1.12, 0.12, anim == "sweep" ? -0.30 * s : 0.05 * s};
    else if (sidekick) strike = {high ? 2.28 : 2.00, 0.14, 0.12 * s};
    else if (round) strike = {high ? 2.48 : 2.18, 0.18, -0.16 * s};
    else strike = {high ? 2.20 : 1.83, 0.18, 0.035 * s};
    if (anim == "axe") {
        chamber.x = 2.55;
        chamber.y = 0.28;
        strike = {1.50, 0.14, 0.04 * s};
    } else if (anim == "snap") {
        chamber.x = high ? 1.82 : 1.64;
        chamber.y = 2.22;
        strike.x = high ? 2.22 : 1.96;
    } else if (spin) {
        chamber = {1.54, 2.10, 0.15 * s};
        strike = {high ? 2.42 : 2.18, 0.18, -0.08 * s};
    }
    Vec3 after = strike;
    if (spin) after.z -= 0.08 * s;
    else if (roundhouse) after.z -= 0.22 * s;
    const Vec3 rest{0.24, 0.58, 0};
    // Angles run rest, chamber at 48% of start, strike at start, follow-through at the end of
    // active, chamber again 40% into recovery, rest at the end.
    const Vec3 angles = keyed(frame, {{0, rest},
                                      {0.48 * st, chamber},
                                      {st, strike},
                                      {end, after},
                                      {end + 0.40 * rec, chamber},
                                      {total, rest}});
    KickMotion km;
    km.flex = angles.x;
    km.bend = clamp(angles.y, 0.20, 2.24);
    km.plane = angles.z;
    // Weight rises to 1 by 55% of start, holds until 40% into recovery, then falls to 0 at the
    // end. Example: start 10, active 2, recovery 20: step 20 gives 1 and step 26 gives 1 -
    // smooth(0.5) = 0.5.
    km.weight = frame < st ? smooth(frame / (0.55 * st))
                           : 1 - smooth((frame - end - 0.40 * rec) / (0.60 * rec));
    const double w = km.weight;
    km.hipShift = -s * (low ? 0.070 : 0.112) * w;
    km.drop = (low ? 0.105 : 0.030) * w;
    km.hipYaw = s * w * (spin ? -0.15 : (roundhouse ? -0.46 : (sidekick ? -0.50 : -0.09)));
    if (spin) km.foot = {0, 0.142, 0.078};
    else if (roundhouse) km.foot = {0.018 * s, 0.030, 0.168};
    else if (sidekick) km.foot = {0.045 * s, 0.140, 0.086};
    else if (knee) km.foot = {0, -0.142, 0.08};
    else km.foot = {0, 0.066, 0.154};

    if (family == "taekwondoHigh") {
        km.flex += 0.105 * w;
        km.plane -= 0.075 * s * w;
        km.hipYaw *= 1.14;
        km.foot = {0.016 * s, 0.038, 0.174};
    } else if (family == "karateHigh") {
        km.flex += 0.055 * w;
        km.plane -= 0.035 * s * w;
        km.hipYaw *= 1.04;
        km.foot = {0.050 * s, 0.136, 0.092};
    } else if (family == "kungfuHigh") {
        km.flex += 0.145 * w;
        km.plane -= 0.115 * s * w;
        km.hipYaw *= 1.20;
        km.foot = {0.022 * s, 0.028, 0.174};
    }
    return km;
}

Vec3 kickHip(const Fighter& f, const Move& a, const KickMotion& km) {
    const Stance& stance = stanceOf(f);
    const double s = limbSign(a);
    // The kick's own hip yaw enters both through twist and directly, in total 1.034 times for a
    // spin and 1.304 times otherwise.
    const double twist = -f.facing * stance.turn + 1.4 * km.hipYaw;
    const double hipYaw = 0.61 * twist + km.hipYaw * (a.anim == "spin" ? 0.18 : 0.45);
    // The hip starts 1.04 up and drops by the stance's lower, a fixed amount when crouching, and
    // 65% of the kick's drop.
    const double base = -stance.lower - (f.crouch ? 0.0405 : 0) - 0.65 * km.drop;
    return add({km.hipShift, 1.04 + base, -0.022 * km.weight}, rotateY({0.125 * s, 0, 0}, hipYaw));
}

Vec3 kickHip(const Fighter& f, const Move& a, double frame) {
    return kickHip(f, a, kickMotion(a, frame));
}

KickingLeg kickingLeg(const Vec3& hip, const KickMotion& km) {
    // Angles are measured from the leg hanging straight down: flex 0 puts the knee kThigh below
    // the hip, flex pi/2 puts it kThigh ahead along the kicking plane; the shin hangs at flex -
    // bend.
    const Vec3 forward{dm::sin(km.plane), 0, dm::cos(km.plane)};
    const double thighOut = kThigh * dm::sin(km.flex);
    const double shinOut = kShin * dm::sin(km.flex - km.bend);
    KickingLeg leg;
    leg.knee = V::sub(add(hip, V::mul(forward, thighOut)), {0, kThigh * dm::cos(km.flex), 0});
    leg.ankle = V::sub(add(leg.knee, V::mul(forward, shinOut)),
                       {0, kShin * dm::cos(km.flex - km.bend), 0});
    leg.toe = add(leg.ankle, rotateY(km.foot, km.plane));
    return leg;
}

KickingLeg kickingLeg(const Vec3& hip, const Move& a, double frame) {
    return kickingLeg(hip, kickMotion(a, frame));
}

KickContact kickContact(const Fighter& f, const Move& a, double frame) {
    const KickMotion km = kickMotion(a, frame);
    const KickingLeg leg = kickingLeg(kickHip(f, a, km), km);
    const FightRoot root = fightRoot(f, a, frame);
    KickContact c;
    c.from = root.apply(leg.knee);
    // A knee strike is a zero-length segment at the knee; the distance helpers accept that case.
    c.to = a.anim == "knee" ? c.from : root.apply(leg.toe);
    return c;
}

double spinTurn(const Move& a, double frame) {
    if (a.type != "kick" || a.anim != "spin") return 0;
    const double sign = a.limb == "L" ? 1.0 : -1.0;
    const double st = a.start;
    const double end = st + a.active;
    const double total = end + a.recovery;
    // The body completes a full turn by start, overshoots by 0.26 rad through the active steps and
    // settles back on 2 pi, which leaves the same orientation as no turn.
    const double turn = 2 * kPi;
    return keyed(frame, std::initializer_list<Key<double>>{{0, 0},
                         {0.27 * st, 0.57 * sign},
                         {0.65 * st, 3.78 * sign},
                         {st, turn * sign},
                         {end, (turn + 0.26) * sign},
                         {total, turn * sign}});
}

Vec3 spinPivot(const Fighter& f, const Move& a) {
    const Stance& stance = stanceOf(f);
    // w is opposite to limbSign, so the pivot is the supporting foot; it sits ahead by depth when
    // that side equals facing, behind otherwise.
    const double w = a.limb == "L" ? -1.0 : 1.0;
    return {w * stance.width, 0, w == f.facing ? stance.depth : -stance.depth};
}

// ---------------------------------------------------------------------------------------------
// Distances

double pointSegmentDistSq(const Vec3& p, const Vec3& a, const Vec3& b, Vec3* closest) {
    const Vec3 ab = V::sub(b, a);
    const double len2 = V::dot(ab, ab);
    double t = 0;
    // A zero-length segment leaves t at 0, so the closest point is a.
    if (len2 > 0) t = clamp(V::dot(V::sub(p, a), ab) / len2, 0, 1);
    const Vec3 c = add(a, V::mul(ab, t));
    if (closest) *closest = c;
    const Vec3 d = V::sub(p, c);
    return V::dot(d, d);
}

double segmentSegmentDistSq(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                            Vec3* onP, Vec3* onQ) {
    const Vec3 d1 = V::sub(p1, p0);
    const Vec3 d2 = V::sub(q1, q0);
    const Vec3 r = V::sub(p0, q0);
    const double a = V::dot(d1, d1);
    const double e = V::dot(d2, d2);
    const double f = V::dot(d2, r);
    double s = 0;
    double t = 0;
    if (a <= 0 && e <= 0) {
        // Two points.
    } else if (a <= 0) {
        t = clamp(f / e, 0, 1);
    } else {
        const double c = V::dot(d1, r);
        if (e <= 0) {
            s = clamp(-c / a, 0, 1);
        } else {
            const double b = V::dot(d1, d2);
            // The line solution for s is clamped first, t follows from s, and if t leaves 0..1 it
            // is clamped and s solved again. Example: (0,0,0)-(1,0,0) against (0.5,1,0)-(0.5,2,0)
            // gives s 0.5, t -1 clamped to 0, distance squared 1.
            const double denom = a * e - b * b;
            // Parallel segments: any s will do; start from p0.
            s = denom > 0 ? clamp((b * f - c * e) / denom, 0, 1) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = clamp(-c / a, 0, 1);
            } else if (t > 1) {
                t = 1;
                s = clamp((b - c) / a, 0, 1);
            }
        }
    }
    const Vec3 cp = add(p0, V::mul(d1, s));
    const Vec3 cq = add(q0, V::mul(d2, t));
    if (onP) *onP = cp;
    if (onQ) *onQ = cq;
    const Vec3 d = V::sub(cp, cq);
    return V::dot(d, d);
}

}  // namespace zorv
