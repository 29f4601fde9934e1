// Strikes and kicks: how the torso turns into a blow, the striking hand's path with its
// accelerating snap, the arms balancing a kick, and the kicking and supporting legs. The kick's
// angles come from the strike geometry the analytic hit test uses, so the drawn foot and the
// tested foot are the same.
#include <cmath>
#include <numbers>

#include "fighter/pose_layers.h"
#include "fighter/rig_math.h"
#include "sim/detmath.h"

namespace zorv::fighter {

namespace {

constexpr double kPi = std::numbers::pi;

// Linear scan that compares the move's anim name against each listed name and stops at the first
// match.
bool animIs(const Move& a, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (a.anim == n) return true;
    }
    return false;
}

// The extension curve's punch family (its startup is a late, accelerating push).
bool extensionPunch(const Move& a) {
    // This list drives only the extension curve's startup shape, so it differs from isPunchLike:
    // rise, rush and shoulder moves take the smooth startup instead.
    return a.type == "punch" || animIs(a, {"jab", "cross", "hook", "body", "uppercut", "backfist", "palm", "elbow"});
}

// Two-handed casting moves. The signature types (water sphere, fire combo, astral punch) cast
// the same way as a projectile.
bool castType(const Move& a) {
    return a.type == "projectile" || a.type == "super" || a.type == "eruption" || a.type == "watersphere" ||
           a.type == "firecombo" || a.type == "astral";
}

using Ease = double (*)(double);
// Wraps smooth() in a plain function so that it fits the Ease function-pointer type used by
// EasedKey.
double easeSmooth(double x) { return smooth(x); }
// Accelerates into the target: slow out of the windup, fastest at the end.
double easeSnap(double x) {
    x = clamp(x, 0.0, 1.0);
    // Maps 0 to 0 and 1 to 1 (1.35 - 0.35 = 1); at 0.5 it gives 0.25 * 1.175 ≈ 0.294, and its
    // slope at 1 is 2 * 1 - 0.35 = 1.65, so the motion is fastest on arrival.
    return x * x * (1.35 - 0.35 * x);
}
double easeSettle(double x) {
    x = clamp(x, 0.0, 1.0);
    // Quadratic ease-out: at 0.5 it is already 0.75, and its slope at 1 is zero, so the value
    // comes to rest on the key.
    return 1 - (1 - x) * (1 - x);
}

struct EasedKey {
    double frame;
    Vec3 value;
    Ease ease;  // easing of the span that ends at this key
};

// Like keyed(), with an easing per span; a later key on the same frame wins.
template <std::size_t N>
Vec3 easedKeys(double frame, const EasedKey (&keys)[N]) {
    // The negated comparison also sends a NaN frame to the first key.
    if (!(frame > keys[0].frame)) return keys[0].value;
    for (std::size_t i = 1; i < N; ++i) {
        // With keys in ascending frame order, the first key at or after the frame closes the span.
        // The span always has positive length because the frame exceeds the previous key's frame,
        // so the division is defined.
        if (frame <= keys[i].frame) {
            const double u = (frame - keys[i - 1].frame) / (keys[i].frame - keys[i - 1].frame);
            return V::lerp(keys[i - 1].value, keys[i].value, keys[i].ease(u));
        }
    }
    // Frames past the last key hold its value.
    return keys[N - 1].value;
}

}  // namespace

bool isPunchLike(const Move& a) {
    return a.type == "punch" || a.type == "rise" || a.type == "rush" ||
           animIs(a, {"jab", "cross", "hook", "backfist", "body", "uppercut", "palm", "elbow", "shoulder"});
}

bool armStrikes(const Move& a, double s, double side) {
    // Punches and rushes move only the arm on the move's side. Casts and throws move both arms. A
    // rising strike moves only the s == -1 arm.
    if ((a.type == "punch" || a.type == "rush") && s == side) return true;
    if (castType(a) || a.type == "throw") return true;
    return a.type == "rise" && s == -1;
}

KickBalance kickBalance(const Move& a, const KickMotion& km) {
    std::string_view anim = a.anim;
    const std::string_view family = anim;
    // The three high families borrow a base kick's shape: taekwondoHigh and kungfuHigh use
    // roundhouse, and karateHigh uses sidekick. The family name is kept for the extra tuning
    // further down.
    if (anim == "taekwondoHigh" || anim == "kungfuHigh") anim = "roundhouse";
    else if (anim == "karateHigh") anim = "sidekick";
    if (family == "doublekick") anim = "snap";
    // family differs from anim only for the remapped families, so highFamily is true just for the
    // three high families and not for doublekick.
    const bool highFamily = family != anim && family != "doublekick";
    const bool low = !highFamily && a.level == "low";
    const bool high = highFamily || a.level == "high" || a.level == "overhead";
    const bool round = anim == "roundhouse" || anim == "spin";
    const bool sidekick = anim == "sidekick";
    const double s = a.limb == "L" ? 1.0 : -1.0;
    const double w = km.weight;
    KickBalance b;
    // Every term is scaled by the kick's weight, so the balance grows and fades with the kick, and
    // the -s factor mirrors it for the right leg. For example, a left kungfuHigh at weight 1 gets
    // a pivot of -1.12 * 1.18 ≈ -1.32 and a torso lean of 0.235 + 0.045 + 0.075 = 0.355.
    b.pivot = -s * (round ? 1.12 : (sidekick ? 1.30 : 0.25)) * w;
    b.torsoLean = ((high ? 0.235 : (low ? 0.055 : 0.135)) + (round ? 0.045 : 0) + (sidekick ? 0.035 : 0)) * w;
    b.torsoRoll = -s * (round ? 0.040 : (sidekick ? 0.055 : 0.018)) * w;
    b.counterTwist = -s * (round ? 0.12 : (sidekick ? 0.08 : 0)) * w;
    b.supportBend = (high ? 0.14 : (low ? 0.08 : 0.105)) * w;
    b.comShift = -s * (high ? 0.035 : 0.020) * w;
    if (family == "taekwondoHigh") {
        b.pivot *= 1.12;
        b.torsoLean += 0.035 * w;
        b.supportBend += 0.025 * w;
    } else if (family == "karateHigh") {
        b.pivot *= 0.96;
        b.torsoLean += 0.020 * w;
        b.torsoRoll -= 0.016 * s * w;
    } else if (family == "kungfuHigh") {
        b.pivot *= 1.18;
        b.torsoLean += 0.075 * w;
        b.torsoRoll -= 0.040 * s * w;
        b.counterTwist -= 0.050 * s * w;
    }
    return b;
}

StrikeState strikeState(const Fighter& f) {
    StrikeState out;
    if (!f.attack) return out;
    const Move& a = *f.attack;
    out.move = &a;
    out.frame = f.attackFrame;
    // Zero or negative phase lengths become 1, so the divisions by st and rec below never divide
    // by zero.
    out.st = a.start > 0 ? a.start : 1;
    out.act = a.active > 0 ? a.active : 1;
    out.rec = a.recovery > 0 ? a.recovery : 1;
    out.total = out.st + out.act + out.rec;
    // A move without a limb counts as a left-limb move, except a rising strike.
    out.side = a.limb == "L" ? 1 : ((a.limb == "R" || a.limb == "B" || a.type == "rise") ? -1 : 1);
    const double frame = out.frame;
    if (frame < out.st) {
        const double u = frame / out.st;
        // For the punch family the extension stays 0 through the first 30% of startup and then
        // accelerates. For example, with st = 10 at frame 5, u = 0.5 gives (0.5 - 0.3) / 0.7 ≈
        // 0.286, and 0.286^1.8 ≈ 0.105.
        out.ext = extensionPunch(a) ? dm::pow(clamp((u - 0.30) / 0.70, 0.0, 1.0), 1.8) : smooth((u - 0.22) / 0.78);
    } else if (frame <= out.st + out.act) {
        out.ext = 1;
    } else {
        // The retraction curve's input reaches 1 at 0.85 of the recovery, before the move's last
        // frame.
        out.ext = 1 - smooth((frame - out.st - out.act) / (0.85 * out.rec));
    }
    out.kick = a.type == "kick";
    // Kick motion, balance and spin are computed only for kicks. spinPivot is queried only when
    // the move actually turns.
    if (out.kick) {
        out.km = kickMotion(a, frame);
        out.kb = kickBalance(a, out.km);
        out.spin = spinTurn(a, frame);
        if (out.spin != 0) out.spinPivot = spinPivot(f, a);
    }
    return out;
}

void strikeTorso(const PoseFrame& fr, Torso& t) {
    const StrikeState& k = fr.strike;
    if (!k.move) return;
    const Move& a = *k.move;
    const double ext = k.ext, side = k.side;
    if (a.type == "punch" || a.type == "rush") {
        const double aim = a.anim == "hook" ? -0.27 * side : (a.anim == "backfist" ? 0.30 * side : 0.20 * side);
        // Each layer adds to the torso it receives. The twist is pulled toward the punch's aim by
        // up to 82% at full extension, and a hook aims to the opposite side from other punches.
        t.twist = lerp(t.twist, aim, 0.82 * ext);
        t.lean += (a.anim == "shoulder" ? 0.23 : 0.12) * ext;
        t.shift += 0.035 * ext;
    }
    if (k.kick) {
        // A kick leans the torso back by the balance amount, and it amplifies the hip yaw by 1.2
        // before adding the counter-twist.
        t.lean -= k.kb.torsoLean;
        t.twist += 1.20 * k.km.hipYaw + k.kb.counterTwist;
        t.roll += k.kb.torsoRoll;
        t.shift += k.kb.comShift;
        t.base -= 0.035 * k.kb.supportBend;
    }
    if (castType(a)) {
        t.lean += 0.07 * ext;
        // Casting squares the shoulders by drawing the twist toward zero.
        t.twist = lerp(t.twist, 0, 0.80 * ext);
        if (a.type == "eruption") t.base -= 0.13 * ext;
    }
    if (a.type == "rise") {
        t.lean -= 0.035 * ext;
        t.twist -= 0.28 * ext;
    } else if (a.type == "throw") {
        t.lean += 0.14 * ext;
        t.twist += 0.18 * side * ext;
    }
}

bool strikeArm(const PoseFrame& fr, double s, ArmTarget& arm) {
    const StrikeState& k = fr.strike;
    if (!k.move) return false;
    const Move& a = *k.move;
    const double base = fr.torso.base, lean = fr.torso.lean, shift = fr.torso.shift;
    // The incoming wrist is the guard position: the strike starts from it and returns to it.
    const Vec3 guard = arm.wrist;
    bool striking = false;
    if (armStrikes(a, s, k.side)) {
        striking = true;
        Vec3 wind = V::add(guard, {0.015 * s, -0.035, -0.075});
        Vec3 strike{0.115 * s, 1.67 + base, 0.73 + shift + lean};
        const std::string& anim = a.anim;
        if (anim == "hook") {
            wind = V::add(guard, {0.19 * s, -0.07, -0.13});
            strike = {-0.09 * s, 1.69 + base, 0.61 + lean};
            arm.hint.x += 0.12 * s;
            arm.hint.y += 0.13;
        }
        if (anim == "backfist") {
            wind = {-0.08 * s, 1.73 + base, 0.26};
            strike = {0.10 * s, 1.72 + base, 0.70 + lean};
        }
        if (anim == "elbow") {
            wind = {0.08 * s, 1.68 + base, 0.22};
            strike = {-0.09 * s, 1.65 + base, 0.36 + lean};
            arm.hint = {0.28 * s, 1.48 + base, 0.73};
        }
        if (anim == "shoulder") {
            wind = {0.11 * s, 1.67 + base, 0.25};
            strike = {0.09 * s, 1.69 + base, 0.37 + lean};
            arm.hint = {0.36 * s, 1.41 + base, 0.48 + lean};
        }
        if (anim == "palm" && a.type == "punch") {
            strike.x = 0.12 * s;
            strike.y -= 0.045;
        }
        // These checks run in sequence, so later assignments win. A low or crouched strike drops
        // to 1.34 + base, but body, rise, uppercut, cast, eruption and throw moves then overwrite
        // that target.
        if (a.level == "low" || fr.crouch > 0.6) strike.y = 1.34 + base;
        if (anim == "body") strike = {0.09 * s, 1.36 + base, 0.67 + lean};
        if (a.type == "rise" || anim == "uppercut") {
            wind = {0.19 * s, 1.34 + base, 0.18};
            strike = {0.12 * s, 2.10 + base, 0.44};
        }
        if (castType(a)) {
            wind = {0.10 * s, 1.40 + base, 0.16};
            strike = {0.11 * s, 1.55 + base, 0.69 + lean};
        }
        if (a.type == "eruption") {
            wind = {0.19 * s, 1.78 + base, 0.19};
            strike = {0.24 * s, 1.23 + base, 0.45};
        }
        if (a.type == "throw") {
            wind = {0.27 * s, 1.58 + base, 0.21};
            strike = {0.18 * s, 1.51 + base, 0.68 + lean};
        }
        const double st = k.st, act = k.act, rec = k.rec, total = k.total;
        const bool handStrike = a.type == "punch" || a.type == "rise" || a.type == "rush" ||
                                animIs(a, {"jab", "cross", "hook", "backfist", "body", "uppercut", "palm", "elbow"});
        if (handStrike) {
            // The hand overshoots the target along the windup-to-strike direction, by 0.035 for a
            // jab and 0.05 otherwise, and then settles back. For example, st = 6, act = 3 and rec
            // = 10 place keys at 0, 2.52, 6, 8, 9, 13 and 19.
            const Vec3 over = V::add(strike, V::mul(V::norm(V::sub(strike, wind)), anim == "jab" ? 0.035 : 0.05));
            const EasedKey keys[] = {{0, guard, easeSmooth},
                                     {0.42 * st, wind, easeSmooth},
                                     {st, over, easeSnap},
                                     {st + std::min(2.0, act), strike, easeSettle},
                                     {st + act, strike, easeSmooth},
                                     {st + act + 0.40 * rec, V::lerp(guard, strike, 0.18), easeSettle},
                                     {total, guard, easeSmooth}};
            arm.wrist = easedKeys(k.frame, keys);
        } else {
            const EasedKey keys[] = {{0, guard, easeSmooth},
                                     {0.31 * st, wind, easeSmooth},
                                     {st, strike, easeSmooth},
                                     {st + act, strike, easeSmooth},
                                     {st + act + 0.52 * rec, V::lerp(guard, strike, 0.14), easeSmooth},
                                     {total, guard, easeSmooth}};
            arm.wrist = easedKeys(k.frame, keys);
        }
        // Moves the arm's hint forward with the extension, which swings the elbow out ahead.
        arm.hint.z += 0.14 * k.ext;
    }
    if (k.kick) {
        // The arms swing against the kick for balance.
        const double w = k.km.weight;
        const bool kickingSide = s == k.side;
        // For balance on the kicking side, the wrist drops back by 0.075 * w. The opposite wrist
        // comes forward by 0.115 * w and is drawn in by a further 0.025 * s * w.
        arm.wrist = V::add(arm.wrist, {0.040 * s * w, (kickingSide ? 0.018 : 0.006) * w, kickingSide ? -0.075 * w : 0.115 * w});
        if (!kickingSide) arm.wrist.x -= 0.025 * s * w;
    }
    // The result reports only whether armStrikes chose this arm; the kick's balance offsets do not
    // count as striking.
    return striking;
}

Vec3 handPalm(const PoseFrame& fr, double s, bool striking, Vec3& direction) {
    // The neutral palm faces inward across the body. While grappling, or with no move, it is
    // returned unrotated.
    Vec3 palm = V::norm({-s, 0.10, 0.03});
    const StrikeState& k = fr.strike;
    if (!k.move || fr.grappling) return palm;
    const Move& a = *k.move;
    // A striking arm turns up to 0.49π at full extension. Rise and uppercut turn the other way by
    // 0.40π, while hook and backfist use fixed angles in radians. These overrides hold whether or
    // not this arm strikes.
    double pronation = striking ? s * k.ext * 0.49 * kPi : 0;
    if (a.type == "rise" || a.anim == "uppercut") pronation = -0.40 * kPi * s * k.ext;
    else if (a.anim == "hook") pronation = 0.65 * s * k.ext;
    else if (a.anim == "backfist") pronation = -0.48 * s * k.ext;
    // Rotates the palm about the forearm direction, so the turn keeps the palm perpendicular to
    // the arm.
    if (pronation != 0) palm = M::vector(axisRotation(V::norm(direction), pronation), palm);
    if (striking && a.anim == "palm") {
        // For a palm strike this also bends the caller's direction upward through the reference,
        // and it faces the palm forward.
        direction = V::norm(V::lerp(direction, {0, 0.96, 0.20}, 0.78 * k.ext));
        palm = V::norm(V::lerp(palm, {0, -0.12, 1}, k.ext));
    }
    return palm;
}

void kickLeg(const PoseFrame& fr, double s, const Vec3& hip, LegTarget& leg) {
    const StrikeState& k = fr.strike;
    if (!k.kick) return;
    const double w = k.km.weight;
    if (s == k.side) {
        const KickingLeg kl = kickingLeg(hip, k.km);
        leg.ankle = V::lerp(leg.ankle, kl.ankle, w);
        // Places the knee pole 2.3 times the hip-to-knee distance out from the hip, which keeps
        // the IK knee bending toward the kick's knee.
        leg.pole = V::add(hip, V::mul(V::sub(kl.knee, hip), 2.3));
        leg.footYaw = k.km.plane;
        leg.toe = V::sub(kl.toe, kl.ankle);
        leg.toeBlend = w;
        const bool round = k.move->anim == "roundhouse" || k.move->anim == "spin" ||
                           k.move->anim == "taekwondoHigh" || k.move->anim == "kungfuHigh";
        if (round) leg.sole = V::norm(V::lerp({0, 1, 0}, {0.75 * s, 0.50, -0.15}, w));
        return;
    }
    // An airborne supporting leg keeps its pose, with no planting or pivot.
    if (fr.airborne) return;
    // The supporting foot stays where the move began while the body travels over it.
    const double travelled = clamp(fr.travelled, -0.25, 0.25);
    // Pulls the ankle back by the distance the body has travelled, so the foot looks planted. The
    // shift is capped at ±0.25, so a travel of 0.4 is compensated by only 0.25.
    leg.ankle.z -= travelled;
    leg.ankle.y -= 0.025 * k.kb.supportBend;
    leg.pole.y -= 0.22 * k.kb.supportBend;
    leg.pole.z += 0.06 * w;
    leg.footYaw += k.kb.pivot;
}

}  // namespace zorv::fighter

namespace zorv::fighter {

void actionTorso(const PoseFrame& fr, Torso& t) {
    // Torso layers run in this order and each modifies the torso left by the one before, so stun
    // and victory apply on top of strike and grapple.
    strikeTorso(fr, t);
    grappleTorso(fr, t);
    stunTorso(fr, t);
    victoryTorso(fr, t);
}

void actionHead(const PoseFrame& fr, double& yaw, double& pitch) {
    stunHead(fr, yaw, pitch);
    victoryHead(fr, yaw, pitch);
}

bool actionArm(const PoseFrame& fr, double s, const Vec3& shoulder, ArmTarget& arm) {
    // grappleArm runs after strikeArm, so it can replace the strike's wrist target. The returned
    // flag comes from strikeArm alone.
    const bool striking = strikeArm(fr, s, arm);
    grappleArm(fr, s, shoulder, arm);
    return striking;
}

void actionLeg(const PoseFrame& fr, double s, const Vec3& hip, LegTarget& leg) {
    // The grapple pose is laid down first. kickLeg then overrides it, and only during a kick.
    grappleLeg(fr, s, leg);
    kickLeg(fr, s, hip, leg);
}

}  // namespace zorv::fighter
