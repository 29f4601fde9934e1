/*
 * Builds the fight's visual effects as a flat list of draw records each frame: sparks and bursts
 * from game events, debris kicked up from the stage floor, elemental and contact trails, guard
 * auras and per-fighter signature effects. Events enter through event(), which calls burst() and
 * kick() to add particles to two pools, items_ for sparks and surface_ for floor debris. update()
 * then runs the frame in a fixed order: it decays shake and flash, adds the trails, projectiles
 * and sparks, then motes, auras, signatures and surface debris, and filters ring records last.
 * Every draw goes through record(), which stops at kRecords and counts the rest as dropped; the
 * pools and the frame counter lastFrame_ carry over between frames, while the records are rebuilt
 * on each update.
 */
#include "stages/effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/events.h"
#include "sim/fight_game.h"
#include "sim/hit_test.h"
#include "sim/roster.h"

namespace zorv::fx {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fighters the effects know by roster index.
constexpr int kPlato = 4, kSocrates = 5, kPlotinus = 8, kJulian = 9, kMarcus = 10, kThoth = 11;

Vec3 rgb(const char* text) { return hex(text); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// A cubic ease with its input clamped to 0 to 1: 0.5 maps to 0.5, 0.25 to 0.15625, and anything
// past 1 stays 1.
double smoothstep(double t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}

// Yaw 0 faces +z, and left is forward turned a quarter turn, e.g. yaw 0 gives forward (0, 0, 1)
// and left (1, 0, 0).
Vec3 forwardOf(double yaw) { return {std::sin(yaw), 0, std::cos(yaw)}; }
Vec3 leftOf(double yaw) { return {std::cos(yaw), 0, -std::sin(yaw)}; }

// Matches record colours against palette entries; every channel must differ by less than 1e-3.
bool same(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3 && std::fabs(a.z - b.z) < 1e-3;
}

// Joints of a drawn fighter, or a standing estimate from its record when nothing was drawn.
enum class Joint { LeftHand, RightHand, LeftFoot, RightFoot, Head, LeftForearm, RightForearm };

// With a present capture the joint is the midpoint of a captured segment chosen by index: 4 the
// head, 6 and 7 the left forearm and hand, 9 and 10 the right, 13 and 16 the feet. Otherwise it is
// placed on a standing pose from the fighter's position and yaw, e.g. the left hand 0.22 to its
// left, 1.25 up and 0.35 ahead.
Vec3 jointOf(const Fighter& f, const LimbCapture* limbs, Joint j) {
    if (limbs && limbs->present) {
        const auto& s = limbs->now;
        switch (j) {
            case Joint::LeftHand: return V::lerp(s[7].a, s[7].b, 0.5);
            case Joint::RightHand: return V::lerp(s[10].a, s[10].b, 0.5);
            case Joint::LeftFoot: return V::lerp(s[13].a, s[13].b, 0.5);
            case Joint::RightFoot: return V::lerp(s[16].a, s[16].b, 0.5);
            case Joint::Head: return V::lerp(s[4].a, s[4].b, 0.5);
            case Joint::LeftForearm: return V::lerp(s[6].a, s[6].b, 0.5);
            case Joint::RightForearm: return V::lerp(s[9].a, s[9].b, 0.5);
        }
    }
    const Vec3 base{f.x, f.y, f.z}, fw = forwardOf(f.yaw), left = leftOf(f.yaw);
    auto at = [&](double side, double up, double ahead) {
        return V::add(V::add(base, V::mul(left, side)), V::add(Vec3{0, up, 0}, V::mul(fw, ahead)));
    };
    switch (j) {
        case Joint::LeftHand: return at(0.22, 1.25, 0.35);
        case Joint::RightHand: return at(-0.22, 1.25, 0.35);
        case Joint::LeftFoot: return at(0.14, 0.06, 0.05);
        case Joint::RightFoot: return at(-0.14, 0.06, 0.05);
        case Joint::Head: return at(0, 1.62, 0.02);
        case Joint::LeftForearm: return at(0.24, 1.15, 0.2);
        case Joint::RightForearm: return at(-0.24, 1.15, 0.2);
    }
    // Reached by no listed joint; it keeps every path returning a value.
    return base;
}

// A kick by its type, or by kick appearing anywhere in its animation name.
bool isKick(const Move& m) { return m.type == "kick" || m.anim.find("kick") != std::string::npos; }

// The joint an attack strikes with: hands for arm moves, feet for kicks, by limb.
Joint strikingJoint(const Move& m) {
    // Any limb but "L", an empty one included, picks the right side.
    const bool right = m.limb != "L";
    if (isKick(m)) return right ? Joint::RightFoot : Joint::LeftFoot;
    return right ? Joint::RightHand : Joint::LeftHand;
}

// A character outside the roster or without an element gives an empty text, which matches none of
// the element tests.
const char* elementOf(const Fighter& f) {
    const auto c = static_cast<std::size_t>(f.character);
    return c < ROSTER.size() && ROSTER[c].element ? ROSTER[c].element : "";
}

// Characters outside the roster or without a glow get a warm default.
Vec3 glowOf(const Fighter& f) {
    const auto c = static_cast<std::size_t>(f.character);
    return c < ROSTER.size() && ROSTER[c].glow ? hex(ROSTER[c].glow) : Vec3{1, 0.85, 0.5};
}

bool grappling(const FightGame& game, const Fighter& f) { return game.grapple && !f.grappleRole.empty(); }

// Colours named by the tables.
struct Palette {
    Vec3 blocked1 = rgb("#a0daff"), blocked2 = rgb("#7abdeb");
    Vec3 fire1 = rgb("#ff8a2a"), fire2 = rgb("#ff9a4a");
    Vec3 water1 = rgb("#7fd2ff"), water2 = rgb("#8fdcff");
    Vec3 harmony1 = rgb("#ffd76e"), harmony2 = rgb("#fff0c0");
    Vec3 plain1 = rgb("#ffe0a0"), plain2 = rgb("#f8c371");
    Vec3 floorDust = rgb("#b7a689"), stepDust = rgb("#c7b99a");
    Vec3 counter = rgb("#ffd36a"), fwd1 = rgb("#fff4d8"), fwd2 = rgb("#ffc978");
    Vec3 parry1 = rgb("#ffe7a3"), white = rgb("#ffffff");
    Vec3 auraPerfect = rgb("#dff8ff"), aura = rgb("#73cfff");
    Vec3 lowHp1 = rgb("#ff8e74"), lowHp2 = rgb("#8edbff");
};
const Palette& pal() {
    static const Palette p;
    return p;
}

}  // namespace

// Picks a style by stage id; any id not listed, the empty id included, gets the meadow, and the
// styles are function statics, so the returned reference stays valid. The count after the bit
// colours tells kick how many of them to pick from.
const SurfaceStyle& surfaceOf(std::string_view stage) {
    static const SurfaceStyle giza{SurfaceType::Sand,
                                   {rgb("#d9bf8e"), rgb("#cfb07a"), rgb("#e3cda2")},
                                   {rgb("#c9a66c"), rgb("#b8945c"), rgb("#dcc08c")}, 3, {}, {}};
    static const SurfaceStyle cave{SurfaceType::Sand,
                                   {rgb("#8d7c66"), rgb("#7a6b58"), rgb("#9a8a72")},
                                   {rgb("#5f5244"), rgb("#6e6050"), rgb("#4f4438")}, 3, {}, {}};
    static const SurfaceStyle ephesus{SurfaceType::Marble,
                                      {rgb("#e4ddce"), rgb("#d6cfbe"), rgb("#ece6d8")},
                                      {rgb("#f1ece2"), rgb("#cfc7b6"), rgb("#b9b09e"), rgb("#e9e3d6")}, 4, {}, {}};
    static const SurfaceStyle meadow{SurfaceType::Grass,
                                     {rgb("#b9ad86"), rgb("#a99c74"), rgb("#b9ad86")},
                                     {rgb("#6f8a3c"), rgb("#7d9a45"), rgb("#5d7a31"), rgb("#8fa653"), rgb("#9aa85b")}, 5,
                                     {rgb("#5b4632"), rgb("#6a523a"), rgb("#4d3b2a")},
                                     {rgb("#f3e7a8"), rgb("#fff4c8")}};
    // The harbour's quay throws pale limestone dust and grit; the amphitheatre's floor is sand.
    static const SurfaceStyle harbour{SurfaceType::Sand,
                                      {rgb("#d8d0bd"), rgb("#c9c0aa"), rgb("#e3dccb")},
                                      {rgb("#bdb39c"), rgb("#a99f88"), rgb("#cfc6b0")}, 3, {}, {}};
    static const SurfaceStyle arena{SurfaceType::Sand,
                                    {rgb("#d6b98c"), rgb("#c8a97a"), rgb("#e0c8a0")},
                                    {rgb("#b8955f"), rgb("#a8854f"), rgb("#caa873")}, 3, {}, {}};
    if (stage == "giza") return giza;
    if (stage == "cave") return cave;
    if (stage == "ephesus") return ephesus;
    if (stage == "alexandria") return harbour;
    if (stage == "colosseum") return arena;
    return meadow;
}

// Column-major, with the translation in elements 12 to 14; the rotation is Ry times Rx times Rz
// with each column scaled, e.g. no rotation and scale (2, 3, 4) gives a diagonal of 2, 3 and 4.
Mat4 modelOf(const Vec3& p, const Vec3& r, const Vec3& s) {
    const double cx = std::cos(r.x), sx = std::sin(r.x), cy = std::cos(r.y), sy = std::sin(r.y);
    const double cz = std::cos(r.z), sz = std::sin(r.z);
    const double a[3][3] = {{cy, sy * sx, sy * cx}, {0, cx, -sx}, {-sy, cy * sx, cy * cx}};  // ry * rx
    Mat4 m{};
    for (int i = 0; i < 3; ++i) {
        m[0 + i] = static_cast<float>((a[i][0] * cz + a[i][1] * sz) * s.x);
        m[4 + i] = static_cast<float>((a[i][1] * cz - a[i][0] * sz) * s.y);
        m[8 + i] = static_cast<float>(a[i][2] * s.z);
    }
    m[12] = static_cast<float>(p.x), m[13] = static_cast<float>(p.y), m[14] = static_cast<float>(p.z);
    m[15] = 1;
    return m;
}

// The eye height is taken 0.42 of the way along segment 4 from its first end; out[0] is on the
// fighter's left.
void eyePointsFromHead(const LimbCapture& limbs, double yaw, Vec3 out[2]) {
    // Rest eye points of the head: 3.2 cm either side, 9 cm forward, a little below the
    // segment's middle.
    const Vec3 mid = V::lerp(limbs.now[4].a, limbs.now[4].b, 0.42);
    const Vec3 fw = forwardOf(yaw), left = leftOf(yaw);
    for (int k = 0; k < 2; ++k)
        out[k] = V::add(V::add(mid, V::mul(fw, 0.09)), V::mul(left, k == 0 ? 0.032 : -0.032));
}

// Reserving kRecords lets record() append up to its limit without reallocating; the motes are
// placed once, x from -6 to 6, y from 0.2 to 4.2 and z from -4 to -1, each with a random phase,
// and clear() leaves them alone.
Effects::Effects(std::uint32_t seed) : rnd_(seed) {
    records_.reserve(kRecords);
    for (Mote& m : motes_) {
        m.p = {rnd_.range(-6, 6), rnd_.range(0.2, 4.2), rnd_.range(-4, -1)};
        m.phase = rnd_.range(0, 2 * kPi);
    }
}

// Setting lastFrame_ to -1 makes the next update count no steps and take its frame as the new
// start.
void Effects::clear() {
    items_.clear();
    surface_.clear();
    for (Trail& t : trails_) t = Trail{};
    records_.clear();
    shake = 0;
    flash = 0;
    nunAlpha = 0;
    guarding = false;
    lastFrame_ = -1;
}

// Every new particle goes through here, so peakParticles tracks the largest spark pool seen.
Particle& Effects::spawn() {
    Particle& p = items_.push();
    peakParticles = std::max(peakParticles, items_.size());
    return p;
}

// Offsets each particle's start by up to spread on every axis, draws velocity, life and size
// uniformly from their ranges, and picks c1 with probability odds1, e.g. 0.5 gives an even mix and
// 1 gives c1 only; max is fixed, so the drawn alpha follows life over max.
void Effects::emit(int n, const Vec3& at, double spread, const Vec3& vlo, const Vec3& vhi, double lifeLo, double lifeHi,
                   double max, double sizeLo, double sizeHi, const Vec3& c1, const Vec3& c2, double odds1, bool flame) {
    for (int i = 0; i < n; ++i) {
        Particle& p = spawn();
        p.x = at.x + rnd_.signedUnit() * spread;
        p.y = at.y + rnd_.signedUnit() * spread;
        p.z = at.z + rnd_.signedUnit() * spread;
        p.vx = rnd_.range(vlo.x, vhi.x);
        p.vy = rnd_.range(vlo.y, vhi.y);
        p.vz = rnd_.range(vlo.z, vhi.z);
        p.life = rnd_.range(lifeLo, lifeHi);
        p.max = max;
        p.size = rnd_.range(sizeLo, sizeHi);
        p.color = rnd_.next() < odds1 ? c1 : c2;
        p.flame = flame;
    }
}

// Sparks fly at a random angle in the x, y plane from (x, y), just in front of depth. Count is 9
// when blocked, otherwise 12 + 2 times rank truncated, e.g. 18 at rank 3.
void Effects::burst(double x, double y, bool blocked, double rank, double depth, std::string_view element) {
    const Palette& c = pal();
    Vec3 c1 = c.plain1, c2 = c.plain2;
    // A block takes the blocked colours whatever the element.
    if (blocked) c1 = c.blocked1, c2 = c.blocked2;
    else if (element == "fire") c1 = c.fire1, c2 = c.fire2;
    else if (element == "water") c1 = c.water1, c2 = c.water2;
    else if (element == "harmony") c1 = c.harmony1, c2 = c.harmony2;
    const int count = blocked ? 9 : static_cast<int>(12 + 2 * rank);
    for (int i = 0; i < count; ++i) {
        Particle& p = spawn();
        const double a = rnd_.range(0, 2 * kPi);
        const double speed = blocked ? 1.3 : 1.6 + 2 * rnd_.next();
        p.x = x;
        p.y = y;
        p.z = depth + 0.05;
        p.vx = std::cos(a) * speed;
        p.vy = std::sin(a) * speed;
        p.vz = rnd_.next() - 0.5;
        p.life = blocked ? 0.20 : 0.28 + 0.18 * rnd_.next();
        p.max = 0.46;
        p.size = blocked ? 0.022 : 0.027 + 0.016 * rnd_.next();
        p.color = rnd_.next() < 0.6 ? c1 : c2;
        // Only unblocked fire sparks are flames, which rise instead of falling in particles().
        p.flame = !blocked && element == "fire";
    }
    // max keeps a stronger shake already running; an unblocked rank 3 burst raises it to at least
    // 0.055.
    shake = std::max(shake, blocked ? 0.023 : 0.025 + 0.010 * rank);
}

// Reads the position with defaults x 0, y 1.1 and z 0. First the event's own sparks, dust or
// screen values are chosen by type; then, for a game outside the menu, the stage surface is
// kicked. Types listed in neither part do nothing.
void Effects::event(const GameEvent& e, const FightGame* game) {
    const Palette& c = pal();
    const double x = e.numberOr("x", 0), y = e.numberOr("y", 1.1), z = e.numberOr("z", 0);
    // An empty view when the field is missing, not text, or null, so callers compare without
    // further checks.
    auto textOf = [&](std::string_view key) -> std::string_view {
        const EventField* f = e.find(key);
        return f && f->kind == EventValueKind::Text && f->text ? std::string_view(f->text) : std::string_view();
    };
    const std::string_view type = e.type();
    if (type == "land" || type == "throwImpact") {
        // Spread 0 puts all nine at one point; the loop below scatters them.
        emit(9, {x, 0.035, z}, 0, {-0.85, 0.2, -0.25}, {0.85, 0.6, 0.25}, 0.24, 0.37, 0.4, 0.018, 0.018, c.floorDust,
             c.floorDust, 1, false);
        // Spread on the floor differs per axis: re-place the nine just made.
        for (std::size_t i = items_.size() - 9; i < items_.size(); ++i) {
            items_[i].x = x + rnd_.signedUnit() * 0.12;
            items_[i].z = z + rnd_.signedUnit() * 0.10;
        }
    } else if (type == "dash" || type == "sidestep" || type == "step") {
        // A step raises 2 puffs, a dash or sidestep 5; the loop below relies on these being the
        // last n in items_.
        const int n = type == "step" ? 2 : 5;
        emit(n, {x, 0.025, z}, 0, {-0.4, 0.16, -0.4}, {0.4, 0.38, 0.4}, 0.18, 0.30, 0.3, 0.012, 0.021, c.stepDust,
             c.stepDust, 1, false);
        for (std::size_t i = items_.size() - n; i < items_.size(); ++i) {
            items_[i].x = x + rnd_.signedUnit() * 0.08;
            items_[i].z = z + rnd_.signedUnit() * 0.07;
        }
    } else if (type == "hit") {
        // A hit without a rank is treated as rank 2.
        const double rank = e.numberOr("rank", 2);
        burst(x, y, false, rank, z, textOf("element"));
        // Forward sparks need both dx and dz, and a direction that is not zero length; it is
        // normalised so speed lies along the hit.
        if (e.has("dx") && e.has("dz")) {
            const double dx = e.numberOr("dx", 0), dz = e.numberOr("dz", 0);
            const double len = std::hypot(dx, dz);
            if (len > 1e-9) {
                const Vec3 d{dx / len, 0, dz / len}, side{-d.z, 0, d.x};
                // Punches throw 6 + 2 times rank forward sparks, e.g. 10 at rank 2; other kinds
                // throw 4.
                const int n = textOf("kind") == "punch" ? static_cast<int>(6 + 2 * rank) : 4;
                const bool counter = e.numberOr("counter", 0) != 0;
                for (int i = 0; i < n; ++i) {
                    Particle& p = spawn();
                    const double speed = rnd_.range(4.2, 7.4) + 0.5 * rank;
                    const double up = (rnd_.next() - 0.35) * 1.6, across = (rnd_.next() - 0.5) * 1.4;
                    p.x = x, p.y = y, p.z = z;
                    p.vx = d.x * speed + side.x * across;
                    p.vy = up;
                    p.vz = d.z * speed + side.z * across;
                    p.life = rnd_.range(0.10, 0.18);
                    p.max = 0.18;
                    p.size = rnd_.range(0.012, 0.022);
                    p.color = counter ? c.counter : (rnd_.next() < 0.5 ? c.fwd1 : c.fwd2);
                }
            }
        }
        // Rank 5 or more raises flash to 0.30, rank 4 to 0.16, lower ranks to 0.06; shake rises to
        // 0.018 + 0.009 times rank, e.g. 0.036 at rank 2.
        flash = std::max(flash, rank >= 5 ? 0.30 : rank >= 4 ? 0.16 : 0.06);
        shake = std::max(shake, 0.018 + 0.009 * rank);
    } else if (type == "projectileHit") {
        // A projectile hit bursts as rank 3 in its element; a block bursts blocked at rank 1, and
        // a clash as a plain rank 3.
        burst(x, y, false, 3, z, textOf("element"));
    } else if (type == "block") {
        burst(x, y, true, 1, z, "");
    } else if (type == "clash") {
        burst(x, y, false, 3, z, "");
    } else if (type == "super") {
        // A super sets flash and shake outright, so it can lower a stronger value already running.
        flash = 0.45;
        shake = 0.035;
    } else if (type == "ko") {
        // A ko leaves shake at 0.105 and flash at least 0.42.
        shake = 0.09;
        flash = std::max(flash, 0.42);
        shake = std::max(shake, 0.105);
    } else if (type == "parry") {
        // 26 sparks in a ring lifted upward; two in three take the first parry colour, the rest
        // white.
        for (int i = 0; i < 26; ++i) {
            Particle& p = spawn();
            const double a = rnd_.range(0, 2 * kPi), s = rnd_.range(1.5, 4);
            p.x = x, p.y = y, p.z = z;
            p.vx = std::cos(a) * s;
            p.vy = 0.7 * std::sin(a) * s + 0.4;
            p.vz = rnd_.signedUnit() * s / 2;
            p.life = rnd_.range(0.25, 0.45);
            p.max = 0.45;
            p.size = rnd_.range(0.014, 0.026);
            p.color = rnd_.next() < 2.0 / 3 ? c.parry1 : c.white;
        }
    }

    // The stage's surface kicked up at the fighters' feet.
    if (!game || game->phase == "menu") return;
    // who is 0 or 1 only when the fighter field equals that exactly; anything else, or a missing
    // field, gives -1 and no fighter record.
    const int who = e.numberOr("fighter", -1) == 1 ? 1 : (e.numberOr("fighter", -1) == 0 ? 0 : -1);
    const Fighter* f = who >= 0 ? &game->fighters[who] : nullptr;
    // The event's own x and z win; otherwise the fighter's position, or the origin when neither is
    // known.
    const double fx = e.has("x") ? x : (f ? f->x : 0), fz = e.has("z") ? z : (f ? f->z : 0);
    const std::string_view stage = game->stage;
    // Kick strengths rise with the weight of the action, from 0.32 for a step to 3 for a throw
    // impact.
    if (type == "step") kick(stage, fx, fz, 0.32);
    else if (type == "dash" || type == "sidestep") kick(stage, fx, fz, 0.6);
    else if (type == "jump") kick(stage, fx, fz, 0.5);
    else if (type == "land") {
        std::string_view state = textOf("state");
        if (state.empty() && f) state = f->state;
        double k;
        // A landing in a down, ko or stun state, from the event or else the fighter's state, kicks
        // 2.1; other landings map strength over 5 into 0.5 to 1.3, e.g. the default strength 3
        // gives 0.6.
        if (state == "down" || state == "ko" || state == "stun") k = 2.1;
        else k = std::clamp(e.numberOr("strength", 3) / 5, 0.5, 1.3);
        kick(stage, fx, fz, k);
    } else if (type == "getup") {
        // Only a rolled or teched get-up kicks.
        if (e.numberOr("roll", 0) != 0 || e.numberOr("tech", 0) != 0) kick(stage, fx, fz, 1.1);
    } else if (type == "throwImpact") kick(stage, fx, fz, 3);
    else if (type == "groundBounce") kick(stage, fx, fz, 2.4);
    else if (type == "ko") {
        // The fallen fighter's feet.
        const int winner = static_cast<int>(e.numberOr("winner", -1));
        const Fighter& loser = game->fighters[winner == 0 ? 1 : 0];
        kick(stage, loser.x, loser.z, 1.5);
    } else if ((type == "hit" && (e.numberOr("rank", 0) >= 3 || e.numberOr("down", 0) != 0)) || type == "block") {
        // Needs the struck fighter; without a fighter index nothing is kicked.
        if (!f) return;
        // 1 - who is the other fighter, the one that struck.
        const Fighter& from = game->fighters[1 - who];
        // The unit direction from the attacker to the struck fighter, or zero when they stand at
        // one point.
        double ax = f->x - from.x, az = f->z - from.z;
        const double d = std::hypot(ax, az);
        if (d > 1e-9) ax /= d, az /= d;
        else ax = az = 0;
        if (type == "block") {
            // A block kicks lightly at the defender's feet, biased 0.8 along the push; a hit kicks
            // 0.1 back toward the attacker, at 1.3 for a knockdown and 0.8 otherwise.
            kick(stage, f->x, f->z, 0.45, 0.8 * ax, 0.8 * az);
        } else {
            const bool down = e.numberOr("down", 0) != 0;
            kick(stage, f->x - 0.1 * ax, f->z - 0.1 * az, down ? 1.3 : 0.8, 0.9 * ax, 0.9 * az);
        }
    }
}

// k scales the debris: counts, speeds and sizes grow with it. Sand makes dust and grains; marble
// makes dust and, from k 0.6, chips; grass makes blades, clods from k 0.8, small puffs and glowing
// motes. dx and dz are added to horizontal velocity with a weight per kind.
void Effects::kick(std::string_view stage, double x, double z, double k, double dx, double dz) {
    const SurfaceStyle& s = surfaceOf(stage);
    // The modulo keeps the index below n even when the draw reaches 1.
    auto pick = [&](const auto& colours, int n) { return colours[static_cast<std::size_t>(rnd_.next() * n) % n]; };
    auto add = [&](SurfaceKind kind) -> SurfaceParticle& {
        SurfaceParticle& p = surface_.push();
        p.kind = kind;
        return p;
    };
    // Horizontal velocity: a random floor angle at `speed`, plus the bias.
    auto floorVelocity = [&](SurfaceParticle& p, double speed, double bias) {
        const double a = rnd_.range(0, 2 * kPi);
        p.vx = std::cos(a) * speed + bias * dx;
        p.vz = std::sin(a) * speed + bias * dz;
    };
    auto place = [&](SurfaceParticle& p, double sx, double ylo, double yhi, double sz) {
        p.x = x + rnd_.signedUnit() * sx;
        p.y = rnd_.range(ylo, yhi);
        p.z = z + rnd_.signedUnit() * sz;
    };
    auto spin = [&](SurfaceParticle& p, double r) {
        p.spin = {rnd_.signedUnit() * r, rnd_.signedUnit() * r, rnd_.signedUnit() * r};
    };
    // Each range is drawn uniformly and then multiplied by its factor; life and max start equal,
    // so the fade starts at 1. Grass picks from the first two dust colours, other surfaces from
    // three.
    auto dust = [&](int n, double speedLo, double speedHi, double speedK, double upLo, double upHi, double upK,
                    double lifeLo, double lifeHi, double lifeK, double sizeLo, double sizeHi, double sizeK, double growLo,
                    double growHi, double alphaLo, double alphaHi, double grav, double drag, double bias) {
        for (int i = 0; i < n; ++i) {
            SurfaceParticle& p = add(SurfaceKind::Dust);
            place(p, 0.18, 0.06, 0.14, 0.14);
            floorVelocity(p, rnd_.range(speedLo, speedHi) * speedK, bias);
            p.vy = rnd_.range(upLo, upHi) * upK;
            p.life = p.max = rnd_.range(lifeLo, lifeHi) * lifeK;
            p.size = rnd_.range(sizeLo, sizeHi) * sizeK;
            p.grow = rnd_.range(growLo, growHi);
            p.alpha = rnd_.range(alphaLo, alphaHi);
            p.grav = grav;
            p.drag = drag;
            p.color = pick(s.dust, s.type == SurfaceType::Grass ? 2 : 3);
        }
    };
    switch (s.type) {
        case SurfaceType::Sand: {
            // At k 1 this makes lround(7) = 7 puffs; at k 3, a throw impact, 17.
            dust(static_cast<int>(std::lround(2 + 5 * k)), 0.15, 0.55, 0.6 + 0.3 * k, 0.12, 0.42, 0.7 + 0.2 * k, 0.7, 1.3,
                 0.8 + 0.15 * k, 0.07, 0.13, 0.8 + 0.25 * k, 0.18, 0.34, 0.22, 0.34, -0.05, 1.8, 0.6);
            // Grains grow with k squared: lround(6.5) = 7 at k 1 and lround(34.5) = 35 at k 3.
            const int grains = static_cast<int>(std::lround(3 + 3.5 * k * k));
            for (int i = 0; i < grains; ++i) {
                SurfaceParticle& p = add(SurfaceKind::Grain);
                place(p, 0.12, 0.04, 0.04, 0.1);
                floorVelocity(p, rnd_.range(0.6, 1.9) * (0.6 + 0.35 * k), 1);
                p.vy = rnd_.range(0.9, 2.3) * (0.7 + 0.25 * k);
                p.life = p.max = rnd_.range(0.45, 0.8);
                p.size = rnd_.range(0.008, 0.016);
                p.alpha = 0.95;
                // Grains fall at full gravity with low drag, so they arc and land, while dust has
                // slightly negative gravity and drifts upward.
                p.grav = 9.8;
                p.drag = 0.4;
                p.color = pick(s.bits, s.bitCount);
            }
            break;
        }
        case SurfaceType::Marble: {
            // lround(1 + 3k) puffs, e.g. 2 for a step at 0.32.
            dust(static_cast<int>(std::lround(1 + 3 * k)), 0.1, 0.35, 1, 0.08, 0.28, 1, 0.5, 0.95, 1, 0.06, 0.1,
                 0.8 + 0.2 * k, 0.14, 0.24, 0.2, 0.3, -0.03, 2.2, 0.6);
            // A step (0.32) or a block (0.45) makes only dust; dashes at 0.6 and heavier actions
            // add chips.
            if (k >= 0.6) {
                const int chips = static_cast<int>(std::lround(2 + 5 * k));
                for (int i = 0; i < chips; ++i) {
                    SurfaceParticle& p = add(SurfaceKind::Chip);
                    place(p, 0.12, 0.04, 0.04, 0.1);
                    floorVelocity(p, rnd_.range(0.8, 2.4) * (0.5 + 0.3 * k), 1);
                    p.vy = rnd_.range(1.1, 2.8) * (0.6 + 0.25 * k);
                    p.life = p.max = rnd_.range(0.7, 1.2);
                    p.size = rnd_.range(0.016, 0.034);
                    p.grav = 9.8;
                    p.drag = 0.3;
                    // surfaceUpdate uses bounce to rebound a chip that lands fast enough.
                    p.bounce = 0.35;
                    spin(p, 14);
                    p.color = pick(s.bits, s.bitCount);
                }
            }
            break;
        }
        case SurfaceType::Grass: {
            // lround(2 + 6k) blades, e.g. 4 for a step at 0.32 and 8 at k 1.
            const int blades = static_cast<int>(std::lround(2 + 6 * k));
            for (int i = 0; i < blades; ++i) {
                SurfaceParticle& p = add(SurfaceKind::Blade);
                place(p, 0.12, 0.04, 0.04, 0.1);
                floorVelocity(p, rnd_.range(0.5, 1.6) * (0.6 + 0.3 * k), 0.8);
                p.vy = rnd_.range(0.9, 2.1) * (0.6 + 0.25 * k);
                p.life = p.max = rnd_.range(0.7, 1.3);
                p.size = rnd_.range(0.012, 0.02);
                // len stretches the blade's drawn height to this many times its size.
                p.len = rnd_.range(3.5, 6);
                p.grav = 5.5;
                p.drag = 1.6;
                // A positive flutter adds sideways wobble in surfaceUpdate.
                p.flutter = rnd_.range(4, 9);
                spin(p, 9);
                p.color = pick(s.bits, s.bitCount);
            }
            // Clods only from k 0.8, so a non-down hit (0.8) makes them but a dash (0.6) does not.
            if (k >= 0.8) {
                const int clods = static_cast<int>(std::lround(1 + 3 * k));
                for (int i = 0; i < clods; ++i) {
                    SurfaceParticle& p = add(SurfaceKind::Chip);
                    place(p, 0.12, 0.04, 0.04, 0.1);
                    floorVelocity(p, rnd_.range(0.7, 1.8), 1);
                    p.vy = rnd_.range(1, 2.2) * (0.6 + 0.25 * k);
                    p.life = p.max = rnd_.range(0.6, 1);
                    p.size = rnd_.range(0.016, 0.03);
                    p.grav = 9.8;
                    p.drag = 0.3;
                    p.bounce = 0.2;
                    spin(p, 10);
                    p.color = pick(s.clods, 3);
                }
            }
            // lround(2k) puffs, e.g. 1 for a step and 2 at k 1.
            const int puffs = static_cast<int>(std::lround(2 * k));
            dust(puffs, 0.15, 0.55, 0.6 + 0.3 * k, 0.12, 0.42, 0.7 + 0.2 * k, 0.7, 1.3, 0.8 + 0.15 * k, 0.07, 0.13,
                 0.8 + 0.25 * k, 0.15, 0.15, 0.14, 0.14, -0.05, 2, 0.6);
            // lround(3k) motes, e.g. 1 for a step at 0.32 and 3 at k 1.
            const int motes = static_cast<int>(std::lround(3 * k));
            for (int i = 0; i < motes; ++i) {
                SurfaceParticle& p = add(SurfaceKind::Mote);
                place(p, 0.2, 0.1, 0.5, 0.2);
                floorVelocity(p, rnd_.range(0.05, 0.3), 0.3);
                p.vy = rnd_.range(0.05, 0.25);
                p.life = p.max = rnd_.range(1.2, 2.2);
                p.size = rnd_.range(0.006, 0.01);
                p.alpha = 0.9;
                // Slightly negative gravity makes the motes rise slowly.
                p.grav = -0.04;
                p.drag = 0.6;
                p.glow = true;
                p.color = pick(s.motes, 2);
            }
            break;
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Drawing records

DrawRecord* Effects::record(Mesh mesh) {
    // Returns null once kRecords records exist this frame and counts the miss in droppedRecords;
    // every caller checks for null, so a full list only drops draws. Only mesh is set here;
    // callers fill in the rest over the new record's defaults.
    if (records_.size() >= kRecords) {
        ++droppedRecords;
        return nullptr;
    }
    DrawRecord& r = records_.emplace_back();
    r.mesh = mesh;
    return &r;
}

// turn spins about the vertical axis only.
void Effects::orb(const Vec3& p, const Vec3& s, const Vec3& color, double alpha, bool additive, double turn) {
    if (DrawRecord* r = record(Mesh::Orb)) {
        r->model = modelOf(p, {0, turn, 0}, s);
        r->color = color;
        r->alpha = static_cast<float>(alpha);
        r->additive = additive;
    }
}

// tiltX tips the ring before turnY turns it about the vertical.
void Effects::ring(const Vec3& p, double scale, double tiltX, double turnY, const Vec3& color, double alpha) {
    if (DrawRecord* r = record(Mesh::Ring)) {
        r->model = modelOf(p, {tiltX, turnY, 0}, {scale, scale, scale});
        r->color = color;
        r->alpha = static_cast<float>(alpha);
    }
}

void Effects::tri(const Mat4& model, const Vec3& color, double alpha, bool additive, float emissive) {
    if (DrawRecord* r = record(Mesh::Tri)) {
        r->model = model;
        r->color = color;
        r->alpha = static_cast<float>(alpha);
        r->additive = additive;
        r->emissive = emissive;
    }
}

// A Spark mesh stretched from a to b: the unit y axis is turned onto the direction, scaled to the
// length and thickness and centred at the midpoint. contactTrails skips gaps under 0.003, which
// keeps len away from zero.
void Effects::thinBox(const Vec3& a, const Vec3& b, double thick, const Vec3& color, double alpha) {
    const Vec3 d = V::sub(b, a);
    const double len = V::len(d);
    if (DrawRecord* r = record(Mesh::Spark)) {
        r->model = M::mul(M::mul(M::translate(V::lerp(a, b, 0.5)), M::fromTo({0, 1, 0}, V::mul(d, 1 / len))),
                          M::scale(thick, len, thick));
        r->color = color;
        r->alpha = static_cast<float>(alpha);
    }
}

// ----------------------------------------------------------------------------------------------
// The frame

const std::vector<DrawRecord>& Effects::update(double dt, const FightGame& game, double time, const FrameView& view) {
    // The records are rebuilt from nothing on each call; the returned reference stays valid until
    // the next update or clear.
    records_.clear();
    // Steps the simulation ran since the last drawn frame (counts given per step follow them).
    int steps = 0;
    // Only advancing frames count steps, clamped to 0 to 6, e.g. frame 120 after 117 gives 3 and a
    // jump of 40 frames gives 6; a paused frame leaves lastFrame_ alone, so steps are counted once
    // play resumes.
    if (dt > 0 && lastFrame_ >= 0) steps = static_cast<int>(std::clamp(game.frame - lastFrame_, 0.0, 6.0));
    if (dt > 0 || lastFrame_ < 0) lastFrame_ = game.frame;

    // 1. Screen values.
    shake *= std::pow(0.01, dt);
    // Flash falls linearly by 1 per second and stops at 0.
    flash = std::max(0.0, flash - dt);
    // 2. No ring-shaped particle is ever shown.
    items_.retain([](const Particle& p) { return !p.ring; });
    // In the menu the trails and surface debris are dropped at once rather than left to fade.
    if (game.phase == "menu") {
        for (Trail& t : trails_) t = Trail{};
        surface_.clear();
    }
    // Only emission is gated on dt; the later steps run on paused frames too, so the scene still
    // draws.
    if (dt > 0) elementalTrails(game, view, dt);  // 3
    projectiles(game, dt, time);                   // 4
    particles(dt, time);                           // 5
    contactTrails(game, view, dt);                 // 6
    motes(time);                                   // 7
    guardAura(game, time);                         // 8
    signatures(game, view, dt, time, steps);       // 9
    surfaceUpdate(dt, time);                       // 10
    // Runs last so it sees every ring the earlier steps recorded.
    ringFilter();                                  // 11
    peakRecords = std::max(peakRecords, records_.size());
    return records_;
}

void Effects::elementalTrails(const FightGame& game, const FrameView& view, double dt) {
    (void)dt;
    for (int i = 0; i < 2; ++i) {
        const Fighter& f = game.fighters[i];
        const std::string_view element = elementOf(f);
        // Only fire and water fighters, only while attacking outside a grapple.
        if ((element != "fire" && element != "water") || f.state != "attack" || !f.attack || grappling(game, f)) continue;
        const Move& a = *f.attack;
        const double fr = f.attackFrame;
        // The trail runs from 5 frames before the active window to 4 after it, e.g. start 10 and
        // active 3 cover frames 5 to 16.
        if (fr < a.start - 5 || fr > a.start + a.active - 1 + 4) continue;
        const bool active = fr >= a.start && fr < a.start + a.active;
        const Vec3 at = jointOf(f, view.limbs[i], strikingJoint(a));
        // Four particles per frame while active, two around it.
        const int n = active ? 4 : 2;
        if (element == "fire")
            emit(n, at, 0.08, {-0.3, 0.8, -0.3}, {0.3, 2.1, 0.3}, 0.20, 0.42, 0.42, 0.020, 0.042, hex("#ff8a2a"),
                 hex("#ffd36a"), 0.5, true);
        else
            emit(n, at, 0.06, {-0.8, 0.3, -0.8}, {0.8, 1.2, 0.8}, 0.28, 0.50, 0.5, 0.014, 0.026, hex("#6ecbff"),
                 hex("#dff6ff"), 0.5, false);
    }
}

void Effects::projectiles(const FightGame& game, double dt, double time) {
    static const Vec3 gold = hex("#ffd76e"), pale = hex("#fff4cc"), trail = hex("#ffe9a8");
    static const Vec3 t1 = hex("#ffe174"), t2 = hex("#fff6c9"), t3 = hex("#ffffff");
    for (std::size_t k = 0; k < game.projectiles.size(); ++k) {
        const Projectile& p = game.projectiles[k];
        // Emanation projectiles get no sprite or trail here; signatures draws them.
        if (p.signature == "emanation") continue;  // drawn by its own effect
        const Vec3 at{p.x, p.y, p.z};
        // Turned to face across its flight: the triangle's plane holds the flight direction.
        const double heading = std::atan2(p.vx, p.vz) + kPi / 2;
        auto sprite = [&](double scale, double spin) {
            return M::mul(M::mul(M::translate(at), M::ry(heading)), M::mul(M::rz(spin), M::scale(scale)));
        };
        if (p.signature == "tetractys") {
            // A tetractys without a positive scale draws at 3.05.
            const double s = p.scale > 0 ? p.scale : 3.05;
            // Three nested additive triangles, each smaller one spinning at a different rate and
            // direction.
            tri(sprite(s, p.spin), t1, 0.78, true);
            tri(sprite(0.64 * s, -0.7 * p.spin), t2, 0.58, true);
            tri(sprite(0.30 * s, 1.4 * p.spin), t3, 0.48, true);
        } else {
            tri(sprite(0.5, p.spin), gold, 0.96, false);
            tri(sprite(0.25, -1.4 * p.spin + 1), pale, 0.75, true);
        }
        (void)time;
        // One trailing spark per projectile per advancing frame, placed slightly behind it along
        // its velocity.
        if (dt > 0) {
            Particle& q = spawn();
            q.x = p.x - 0.04 * p.vx;
            q.y = p.y;
            q.z = p.z - 0.04 * p.vz;
            q.vx = -0.04 * p.vx;
            q.vy = 0.25;
            q.vz = -0.04 * p.vz;
            q.life = q.max = 0.26;
            q.size = 0.016;
            q.color = trail;
        }
    }
}

void Effects::particles(double dt, double time) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Particle& p = items_[i];
        // Flames rise at 1.2 per second squared and the rest fall at 4.
        p.life -= dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.z += p.vz * dt;
        if (p.flame) p.vy += 1.2 * dt;
        else p.vy -= 4 * dt;
    }
    // Dead sparks are removed before recording, so no record has a life at or below zero.
    items_.retain([](const Particle& p) { return p.life > 0; });
    // Every spark turns alike: one rotation per frame, scaled and placed per particle.
    const Mat4 turn = modelOf({0, 0, 0}, {8 * time, 3 * time, 5 * time}, {1, 1, 1});
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Particle& p = items_[i];
        if (DrawRecord* r = record(Mesh::Spark)) {
            // Each spark is a small box, 0.6 times its size on y and 2.8 times on z.
            const float sx = static_cast<float>(p.size), sy = 0.6f * sx, sz = 2.8f * sx;
            Mat4& m = r->model;
            // Scales each column of the shared rotation, the same as modelOf per particle without
            // computing the sines again.
            for (int k = 0; k < 3; ++k) m[k] = turn[k] * sx, m[4 + k] = turn[4 + k] * sy, m[8 + k] = turn[8 + k] * sz;
            m[3] = m[7] = m[11] = 0;
            m[12] = static_cast<float>(p.x), m[13] = static_cast<float>(p.y), m[14] = static_cast<float>(p.z);
            m[15] = 1;
            r->color = p.color;
            // Alpha is life over max, e.g. 0.23 left of 0.46 draws at 0.5.
            r->alpha = static_cast<float>(clamp01(p.life / p.max));
        }
    }
}

void Effects::contactTrails(const FightGame& game, const FrameView& view, double dt) {
    for (int i = 0; i < 2; ++i) {
        // Each fighter keeps up to kTrailPoints joint samples that live 0.10 seconds; dt 0 ages
        // nothing and adds nothing, so a paused trail stays drawn.
        Trail& t = trails_[i];
        // Age the samples and keep the live ones.
        int w = 0;
        // Compacts the live samples to the front in order, so the oldest stays first.
        for (int k = 0; k < t.count; ++k) {
            t.life[k] -= dt;
            if (t.life[k] > 0) {
                t.p[w] = t.p[k];
                t.life[w] = t.life[k];
                ++w;
            }
        }
        t.count = w;
        const Fighter& f = game.fighters[i];
        // Rank 2 and above, never throws, from 3 frames before the active window to 2 after it.
        if (dt > 0 && f.state == "attack" && f.attack && f.attack->rank >= 2 && f.attack->type != "throw") {
            const Move& a = *f.attack;
            const double fr = f.attackFrame;
            const double frame = std::floor(game.visualFrame);
            // At most one sample per whole visual frame, however often update runs.
            if (fr >= a.start - 3 && fr <= a.start + a.active - 1 + 2 && frame != t.lastFrame) {
                t.lastFrame = frame;
                // A full trail drops its oldest sample to make room.
                if (t.count == kTrailPoints) {
                    for (int k = 1; k < kTrailPoints; ++k) t.p[k - 1] = t.p[k], t.life[k - 1] = t.life[k];
                    --t.count;
                }
                t.p[t.count] = jointOf(f, view.limbs[i], strikingJoint(a));
                t.life[t.count] = 0.10;
                ++t.count;
            }
        }
        const Vec3 glow = glowOf(f);
        for (int k = 1; k < t.count; ++k) {
            const double d = V::len(V::sub(t.p[k], t.p[k - 1]));
            // Skips gaps under 0.003 or over 0.55, so thinBox never gets a zero length and
            // far-apart samples are not joined.
            if (d < 0.003 || d > 0.55) continue;
            // min(1, 3.3 times life): a fresh 0.10 sample draws at 0.33.
            thinBox(t.p[k - 1], t.p[k], 0.015, glow, std::min(1.0, 3.3 * t.life[k]));
        }
    }
}

void Effects::motes(double time) {
    static const Vec3 colour = hex("#efd7ab");
    // Each mote drifts on slow sines around its fixed spot and costs one record every frame, the
    // menu included.
    for (const Mote& m : motes_) {
        orb({m.p.x + 0.22 * std::sin(0.3 * time + m.phase), m.p.y + 0.15 * std::sin(0.2 * time + m.phase), m.p.z},
            {0.008, 0.008, 0.008}, colour, 0.25);
    }
}

void Effects::guardAura(const FightGame& game, double time) {
    guarding = false;
    bool struggle = false;
    // A struggle is any fighter with brk set; it hides every aura but still counts guarding.
    for (const Fighter& f : game.fighters) struggle = struggle || static_cast<bool>(f.brk);
    for (int i = 0; i < 2; ++i) {
        const Fighter& f = game.fighters[i];
        // Only a blocking fighter on the ground, at height 0.01 or below, shows an aura.
        if (!f.blocking || f.y > 0.01) continue;
        guarding = true;
        if (struggle) continue;
        // Pulses between 0.84 and 1.
        const double p = 0.92 + 0.08 * std::sin(8 * time + i);
        // A guard under 5 frames old draws brighter in the perfect colour.
        const bool perfect = game.frame - f.guardStart < 5;
        const Vec3 at = V::add(Vec3{f.x, 1.22, f.z}, V::mul(forwardOf(f.yaw), 0.20));
        orb(at, {0.62 * p, 0.94 * p, 0.34}, perfect ? pal().auraPerfect : pal().aura, perfect ? 0.17 : 0.095, true,
            f.yaw);
    }
}

void Effects::signatures(const FightGame& game, const FrameView& view, double dt, double time, int steps) {
    // Reset each call and raised only while a water sphere shows its nun; live gates particle
    // emission, so paused frames draw but spawn nothing.
    nunAlpha = 0;
    const bool live = dt > 0;
    for (int i = 0; i < 2; ++i) {
        const Fighter& f = game.fighters[i];
        const Fighter& rival = game.fighters[1 - i];
        const LimbCapture* limbs = view.limbs[i];
        const Vec3 fw = forwardOf(f.yaw), left = leftOf(f.yaw);
        const Vec3 base{f.x, f.y, f.z};
        const int who = static_cast<int>(f.character);
        const bool attacking = f.state == "attack" && f.attack;
        const Move* a = attacking ? &*f.attack : nullptr;
        const double fr = f.attackFrame;

        // Thales's water sphere around the rival.
        if (a && a->type == "watersphere" && fr >= a->start - 5 && fr <= a->start + a->active + 5) {
            // The sphere shrinks from 1.12 to 0.15 over the ten frames after start + 34; c is 0
            // before that and 1 after.
            const double collapse = a->start + 34;
            const double c = clamp01((fr - collapse) / 10);
            const double size = lerp(1.12, 0.15, smoothstep(c));
            const Vec3 at{rival.x, rival.y + 1.02, rival.z};
            orb(at, {size, size, size}, hex("#62cfff"), 0.12 * (1 - c) + 0.05, true, 0.25 * time);
            for (int r = 0; r < 4; ++r) {
                ring(at, size * (0.84 + 0.05 * r), 0.55 * r, (0.7 + 0.13 * r) * time,
                     r % 2 == 0 ? hex("#d8f7ff") : hex("#77dfff"), (0.30 + 0.07 * std::sin(5 * time + r)) * (1 - 0.7 * c));
            }
            if (live && fr < collapse)
                emit(3, V::add(at, {0, -0.4 * size, 0}), 0.5 * size, {-0.05, 0.4, -0.05}, {0.05, 0.9, 0.05}, 0.24, 0.24,
                     0.24, 0.012, 0.012, hex("#bcefff"), hex("#bcefff"), 1, true);
            // The nun shows once the rival is grabbed or stunned, or from the move's start, and
            // fades as the sphere collapses.
            if (rival.state == "grabbed" || rival.state == "stun" || fr >= a->start) {
                nunAt = V::add(at, {0, 0.25 + size * 0.6, 0});
                nunSize = 0.42;
                nunAlpha = 0.85 * (1 - smoothstep(c));
                if (DrawRecord* r = record(Mesh::Nun)) {
                    r->model = M::translate(nunAt);
                    r->alpha = static_cast<float>(nunAlpha);
                    r->additive = false;
                    r->emissive = 1;
                }
            }
        }
        // Victory effects.
        if (f.victoryFx == "water") {
            // The water victory orb sits at the right hand's height, 0.34 ahead and 0.18 to the
            // right.
            const Vec3 hand = V::add(V::add(base, V::mul(fw, 0.34)), V::add(V::mul(left, -0.18), Vec3{0, 1.56, 0}));
            const double s = 0.18 + 0.015 * std::sin(5 * time);
            orb(hand, {s, s, s}, hex("#7dd8ff"), 0.26, true, 1.8 * time);
            for (int r = 0; r < 3; ++r)
                ring(hand, 0.18 + 0.04 * r, 0.5 + 0.6 * r, (1.1 + 0.3 * r) * time, r % 2 == 0 ? hex("#d7f6ff") : hex("#6fd6ff"),
                     0.34 - 0.06 * r);
            if (live && rnd_.next() < 0.65)
                emit(1, hand, 0.12, {-0.03, 0.10, -0.03}, {0.03, 0.14, 0.03}, 0.28, 0.28, 0.28, 0.02, 0.03,
                     hex("#bff1ff"), hex("#bff1ff"), 1, true);
        } else if (f.victoryFx == "triangle") {
            const Vec3 lh = jointOf(f, limbs, Joint::LeftHand), rh = jointOf(f, limbs, Joint::RightHand);
            const double span = V::len(V::sub(lh, rh));
            const Vec3 at = V::add(V::add(V::lerp(lh, rh, 0.5), V::mul(fw, 0.04)), {0, 0.02, 0});
            // Sized at 0.75 times the hand span, clamped to 0.14 to 0.30, with a slight pulse.
            const double s = std::clamp(0.75 * span, 0.14, 0.30) * (1 + 0.03 * std::sin(4.2 * time));
            const double swing = f.yaw + 0.45 * std::sin(1.3 * time);
            tri(M::mul(M::translate(at), M::mul(M::ry(swing), M::scale(s))), hex("#ffe88a"), 0.80, true);
            tri(M::mul(M::translate(at), M::mul(M::ry(swing), M::mul(M::rz(kPi), M::scale(0.58 * s)))), hex("#fffad6"),
                0.52, true);
        }
        // Heraclitus's burning eyes: signature, fire combo, victory.
        const bool fireCombo = a && a->type == "firecombo";
        if (f.burningEyes > 0 || fireCombo || f.victoryFx == "fire") {
            Vec3 eyes[2];
            // Eye points come from the view when it has them, then from the captured head, then
            // from the standing estimate.
            if (view.hasEyes[i]) eyes[0] = view.eyes[i][0], eyes[1] = view.eyes[i][1];
            else if (limbs && limbs->present) eyePointsFromHead(*limbs, f.yaw, eyes);
            else {
                const Vec3 head = jointOf(f, nullptr, Joint::Head);
                eyes[0] = V::add(V::add(head, V::mul(fw, 0.09)), V::mul(left, 0.032));
                eyes[1] = V::add(V::add(head, V::mul(fw, 0.09)), V::mul(left, -0.032));
            }
            const bool victory = f.victoryFx == "fire";
            for (int e = 0; e < 2; ++e) {
                if (victory) {
                    const double pulse = 0.92 + 0.08 * std::sin(8 * time);
                    orb(eyes[e], V::mul({0.02, 0.02, 0.02}, pulse), hex("#fff0b0"), 0.98);
                    orb(eyes[e], V::mul({0.034, 0.034 * 0.87, 0.034}, pulse), hex("#ff4b1f"), 0.55);
                } else {
                    const double fl = 0.9 + 0.1 * std::sin(23 * time + 2 * e);
                    orb(eyes[e], V::mul({0.019, 0.019, 0.019}, fl), hex("#fff0b0"), 0.98);
                    orb(eyes[e], V::mul({0.031, 0.027, 0.031}, fl), hex("#ff3a16"), 0.5);
                }
            }
            // The fire combo adds an orb and, while live, two flames per frame at each hand.
            if (fireCombo) {
                for (Joint j : {Joint::LeftHand, Joint::RightHand}) {
                    const Vec3 hand = jointOf(f, limbs, j);
                    orb(hand, {0.13, 0.13, 0.13}, hex("#ff6b24"), 0.62);
                    if (live)
                        emit(2, hand, 0.05, {-0.2, 0.5, -0.2}, {0.2, 1.2, 0.2}, 0.22, 0.22, 0.22, 0.012, 0.02,
                             hex("#ff5422"), hex("#ffd05a"), 0.5, true);
                }
            }
        }
        // Plato's astral travel: three ghost copies and an orb ahead.
        if (who == kPlato && a && a->type == "astral" && fr >= a->start - 7 && fr <= a->start + a->active + 8) {
            // t runs from 0 at start - 7 to 1 at start + active + 8, a span of active + 15 frames;
            // travel goes from 0.18 to 2.73 and reaches it once 1.15 times t is 1.
            const double t = (fr - (a->start - 7)) / (a->active + 15);
            const double travel = 0.18 + 2.55 * smoothstep(std::min(1.0, 1.15 * t));
            const double fade = std::sin(kPi * clamp01(t));
            // Three ghosts at 45, 72 and 100 percent of the travel, the farthest the most opaque.
            for (double factor : {0.45, 0.72, 1.0}) {
                if (DrawRecord* r = record(Mesh::Ghost)) {
                    r->model = M::translate(V::mul(fw, travel * factor));
                    r->color = hex("#a9d8ff");
                    r->alpha = static_cast<float>((0.055 + 0.13 * factor) * fade);
                    r->fighter = static_cast<std::int8_t>(i);
                }
            }
            orb(V::add(V::add(base, V::mul(fw, travel + 1.02)), {0, 1.55 - f.y, 0}), {0.16, 0.16, 0.16}, hex("#e6f5ff"),
                0.72 * fade);
        }
        // Socrates's hemlock: droplets from his mouth per step while active.
        if (who == kSocrates && a && a->key == "special" && fr >= a->start && fr < a->start + a->active && steps > 0) {
            const Vec3 mouth = V::add(V::add(jointOf(f, limbs, Joint::Head), V::mul(fw, 0.13)), {0, 0.02, 0});
            for (int s = 0; s < 15 * steps; ++s) {
                Particle& p = spawn();
                const double speed = rnd_.range(2.4, 4.3), across = rnd_.signedUnit() * 0.45;
                p.x = mouth.x, p.y = mouth.y, p.z = mouth.z;
                p.vx = fw.x * speed + left.x * across;
                p.vy = rnd_.range(-0.25, 0.45);
                p.vz = fw.z * speed + left.z * across;
                p.life = rnd_.range(0.32, 0.52);
                p.max = 0.52;
                p.size = rnd_.range(0.022, 0.052);
                p.color = rnd_.next() < 2.0 / 3 ? hex("#7ee36e") : hex("#3fb04a");
            }
        }
        // A poisoned fighter sheds a green wisp every fifth step.
        if (f.poison && steps > 0) {
            // Counts steps across frames so the rate follows the simulation, e.g. 3 then 3 steps
            // give one wisp with 1 left over.
            wispClock_[i] += steps;
            while (wispClock_[i] >= 5) {
                wispClock_[i] -= 5;
                Particle& p = spawn();
                p.x = f.x + rnd_.signedUnit() * 0.15;
                p.y = f.y + rnd_.range(0.5, 1.7);
                p.z = f.z + rnd_.signedUnit() * 0.15;
                p.vx = rnd_.signedUnit() * 0.1;
                p.vy = rnd_.range(0.55, 0.95);
                p.vz = rnd_.signedUnit() * 0.1;
                p.life = p.max = 0.7;
                p.size = rnd_.range(0.02, 0.035);
                p.color = rnd_.next() < 0.5 ? hex("#6fe36b") : hex("#2f9e44");
                p.flame = true;
            }
        } else if (!f.poison) {
            wispClock_[i] = 0;
        }
        // Plotinus's super: light pouring from his right hand.
        if (who == kPlotinus && a && a->key == "super" && fr >= a->start - 8 && fr < a->start + a->active) {
            const Vec3 hand = jointOf(f, limbs, Joint::RightHand);
            orb(hand, {0.12, 0.12, 0.12}, hex("#ffffff"), 0.5);
            if (live)
                for (int s = 0; s < 7; ++s) {
                    Particle& p = spawn();
                    const double speed = rnd_.range(1.2, 2.6);
                    p.x = hand.x, p.y = hand.y, p.z = hand.z;
                    p.vx = fw.x * speed + rnd_.signedUnit() * 0.35;
                    p.vy = rnd_.range(0.0, 0.8);
                    p.vz = fw.z * speed + rnd_.signedUnit() * 0.35;
                    p.life = rnd_.range(0.35, 0.55);
                    p.max = 0.55;
                    p.size = rnd_.range(0.014, 0.026);
                    p.color = rnd_.next() < 0.5 ? hex("#f3eeff") : hex("#c7b8ff");
                    p.flame = true;
                }
        }
        // Julian's sun disc behind his head.
        if (who == kJulian && a && a->key == "special") {
            // k fades in from frame 2 over 0.6 times start frames and fades out over the 8 frames
            // ending at end.
            const double end = a->start + a->active + 0.6 * a->recovery;
            const double k = smoothstep((fr - 2) / (0.6 * a->start)) * (1 - smoothstep((fr - end + 8) / 8));
            if (k > 0.001) {
                const Vec3 head = jointOf(f, limbs, Joint::Head);
                const Vec3 at = V::add(head, V::mul(fw, -0.16));
                const Vec3 toEye = V::sub(view.eye, at);
                // The disc turns about the vertical to face the eye.
                const double yawToCamera = std::atan2(toEye.x, toEye.z);
                const double R = 0.42 * k * (1 + 0.05 * std::sin(9 * time));
                const Mat4 facing = M::mul(M::translate(at), M::ry(yawToCamera));
                orb(at, {R, R, 0.02}, hex("#ffd35c"), 0.55 * k, true, yawToCamera);
                if (DrawRecord* r = record(Mesh::Ring)) {
                    r->model = M::mul(facing, M::mul(M::rx(kPi / 2), M::scale(1.08 * R)));
                    r->color = hex("#fff0b0");
                    r->alpha = static_cast<float>(0.8 * k);
                }
                // Twelve rays, 30 degrees apart, alternating long (0.9 R) and short (0.55 R),
                // turning at 0.9 radians per second.
                for (int ray = 0; ray < 12; ++ray) {
                    const double len = (ray % 2 == 0 ? 0.9 : 0.55) * R;
                    const double ang = 0.9 * time + ray * kPi / 6;
                    const Mat4 m = M::mul(facing, M::mul(M::rz(ang), M::mul(M::translate(0, R + 0.5 * len, 0.01),
                                                                           M::scale(0.045 * R, len, 0.01))));
                    if (DrawRecord* r = record(Mesh::Spark)) {
                        r->model = m;
                        r->color = ray % 2 == 0 ? hex("#ffe38a") : hex("#ffb347");
                        r->alpha = static_cast<float>(0.7 * k);
                    }
                }
            }
            if (live && fr >= a->start - 2 && fr < a->start + a->active)
                emit(5, jointOf(f, limbs, strikingJoint(*a)), 0.05, {-0.4, 0.5, -0.4}, {0.4, 1.6, 0.4}, 0.2, 0.38, 0.38,
                     0.016, 0.03, hex("#ff8a2a"), hex("#ffd36a"), 0.5, true);
        }
        // Marcus's parry glow on both forearms while the window is open.
        if (who == kMarcus && a && a->parry.size() == 2 && fr >= a->parry[0] && fr <= a->parry[1] && !f.parried) {
            const double alpha = 0.34 + 0.1 * std::sin(20 * time);
            for (Joint j : {Joint::LeftForearm, Joint::RightForearm})
                orb(jointOf(f, limbs, j), {0.075, 0.075, 0.075}, hex("#ffe3a0"), alpha);
        }
        // Thoth's glyph (special and super).
        if (who == kThoth && a && a->glyph) {
            const double first = a->start, last = a->start + a->active - 1;
            if (fr >= first - 10 && fr <= last + 8) {
                // k fades in over the 8 frames from first - 10 and out over the 8 frames after
                // last.
                const double k = std::min(smoothstep((fr - (first - 10)) / 8), 1 - smoothstep((fr - last) / 8));
                const bool super = a->key == "super";
                const Vec3 at = V::add(V::add(Vec3{f.x, 1.3, f.z}, V::mul(fw, super ? 0.9 : 1.15)), {0, 0, 0});
                const Vec3 toEye = V::sub(view.eye, at);
                const double face = std::atan2(toEye.x, toEye.z);
                const double s = (super ? 2.0 : 1.6) * k * (1 + 0.04 * std::sin(12 * time));
                // The ankh: loop, upright and arms, as thin boxes and a ring in the glyph's plane.
                const Mat4 frame = M::mul(M::translate(at), M::ry(face));
                // Each bar is placed in the glyph's frame, then scaled by the glyph size, then
                // offset and sized as a flat box.
                auto bar = [&](double cx, double cy, double w, double h, double scale, const Vec3& col, double alpha,
                               bool additive, float emissive) {
                    if (DrawRecord* r = record(Mesh::Spark)) {
                        r->model = M::mul(frame, M::mul(M::scale(scale), M::mul(M::translate(cx, cy, 0), M::scale(w, h, 0.02))));
                        r->color = col;
                        r->alpha = static_cast<float>(alpha);
                        r->additive = additive;
                        r->emissive = emissive;
                    }
                };
                auto loop = [&](double scale, const Vec3& col, double alpha, bool additive, float emissive) {
                    if (DrawRecord* r = record(Mesh::Ring)) {
                        r->model = M::mul(frame, M::mul(M::scale(scale), M::mul(M::translate(0, 0.16, 0),
                                                                               M::mul(M::rx(kPi / 2), M::scale(0.09, 0.09, 0.13)))));
                        r->color = col;
                        r->alpha = static_cast<float>(alpha);
                        r->additive = additive;
                        r->emissive = emissive;
                    }
                };
                const Vec3 gold = hex("#f2b233"), halo = hex("#ffcf5a");
                // The gold parts draw with alpha capped at 0.999.
                const double ga = std::min(k, 0.999);
                loop(s, gold, ga, false, 0.55f);
                bar(0, -0.14, 0.035, 0.34, s, gold, ga, false, 0.55f);
                bar(0, 0.035, 0.24, 0.035, s, gold, ga, false, 0.55f);
                loop(1.18 * s, halo, 0.14 * k, true, 1);
                bar(0, -0.14, 0.035, 0.34, 1.18 * s, halo, 0.14 * k, true, 1);
                bar(0, 0.035, 0.24, 0.035, 1.18 * s, halo, 0.14 * k, true, 1);
                if (super) {
                    const double R = 0.34 * k;
                    orb({f.x, f.y + 2.55, f.z}, {R, R, 0.03}, hex("#e8efff"), 0.8 * k, true, face);
                }
                if (live)
                    emit(2, at, 0.25 * s, {-0.2, 0.2, -0.2}, {0.2, 0.7, 0.2}, 0.5, 0.5, 0.5, 0.012, 0.022, hex("#ffe08a"),
                         hex("#9cc7ff"), 0.5, true);
            }
        }
    }
    // Plotinus's emanation, per projectile.
    for (std::size_t k = 0; k < game.projectiles.size(); ++k) {
        const Projectile& p = game.projectiles[k];
        if (p.signature != "emanation") continue;
        // R grows from 0.16 to 0.32 over the first 60 of age; fade follows the last 14 of life.
        const double u = clamp01(p.age / 60), R = 0.16 + 0.16 * u, pulse = 1 + 0.07 * std::sin(14 * time);
        const double fade = clamp01(p.life / 14);
        const Vec3 at{p.x, p.y, p.z};
        orb(at, V::mul({1, 1, 1}, 0.45 * R), hex("#ffffff"), std::min(0.95 * fade, 0.999), false);
        orb(at, V::mul({1, 1, 1}, R * pulse), hex("#e7dcff"), 0.38 * fade);
        orb(at, V::mul({1, 1, 1}, 1.7 * R * pulse), hex("#b7a8ff"), 0.14 * fade);
        static const char* lights[3] = {"#fff6d8", "#dcd4ff", "#bfe6ff"};
        for (int l = 0; l < 3; ++l) {
            // Three small lights orbit 2.094 radians apart, a third of a turn each.
            const double ang = 4.2 * time + 2.094 * l;
            orb(V::add(at, {1.25 * R * std::cos(ang), 0.55 * R * std::sin(1.7 * ang), 1.25 * R * std::sin(ang)}),
                {0.028, 0.028, 0.028}, hex(lights[l]), 0.9 * fade);
        }
        if (live && rnd_.next() < 0.7)
            emit(1, at, 0.6 * R, {-0.2, -0.1, -0.2}, {0.2, 0.3, 0.2}, 0.45, 0.45, 0.45, 0.012, 0.02, hex("#efe8ff"),
                 hex("#efe8ff"), 1, true);
    }
}

void Effects::surfaceUpdate(double dt, double time) {
    // Integration runs only when dt is positive; recording runs on every call.
    if (dt > 0) {
        for (std::size_t i = 0; i < surface_.size(); ++i) {
            SurfaceParticle& p = surface_[i];
            p.life -= dt;
            p.vy -= p.grav * dt;
            // Drag decays horizontal speed by exp(-drag times dt), and vertical speed too for
            // particles with negative gravity.
            const double keep = std::exp(-p.drag * dt);
            p.vx *= keep;
            p.vz *= keep;
            if (p.grav < 0) p.vy *= keep;
            if (p.flutter > 0) {
                p.vx += 0.8 * std::sin(p.flutter * time + i) * dt;
                p.vz += 0.8 * std::cos(0.8 * p.flutter * time + i) * dt;
            }
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.z += p.vz * dt;
            // On reaching 0.01 while falling, a bouncy particle faster than 0.6 rebounds at bounce
            // times speed and keeps 60 percent of its sideways speed, e.g. a chip at speed 2 with
            // bounce 0.35 leaves upward at 0.7; otherwise it settles, keeping 80 percent of its
            // sideways speed and 70 percent of its spin.
            if (p.y < 0.01 && p.vy < 0) {
                const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy + p.vz * p.vz);
                if (p.bounce > 0 && speed > 0.6) {
                    p.vy = p.bounce * speed;
                    p.vx *= 0.6;
                    p.vz *= 0.6;
                } else {
                    p.vy = 0;
                    p.vx *= 0.8;
                    p.vz *= 0.8;
                    p.spin = V::mul(p.spin, 0.7);
                }
                p.y = 0.01;
            }
            p.rot = V::add(p.rot, V::mul(p.spin, dt));
            p.size += p.grow * dt;
        }
        // A spent particle goes (its fade would grow again below zero life).
        surface_.retain([](const SurfaceParticle& p) { return p.life > 0; });
    }
    for (std::size_t i = 0; i < surface_.size(); ++i) {
        const SurfaceParticle& p = surface_[i];
        // Dust fades as the square of remaining life, e.g. half its life gives 0.25; other kinds
        // stay full until the last third, then fall linearly.
        const double fade = p.kind == SurfaceKind::Dust ? (p.life / p.max) * (p.life / p.max)
                                                        : std::min(1.0, 3 * p.life / p.max);
        const double alpha = p.alpha * fade;
        // Nearly invisible particles are skipped so they use no record.
        if (alpha < 0.01) continue;
        DrawRecord* r = nullptr;
        const Vec3 at{p.x, p.y, p.z};
        switch (p.kind) {
            case SurfaceKind::Dust:
                if ((r = record(Mesh::Orb))) {
                    r->model = modelOf(at, p.rot, {p.size, 0.72 * p.size, p.size});
                    r->emissive = 0.25f;
                    r->additive = false;
                    r->lit = true;
                }
                break;
            case SurfaceKind::Mote:
                // Motes draw unrotated with the record's default flags.
                if ((r = record(Mesh::Orb))) r->model = modelOf(at, {}, {p.size, p.size, p.size});
                break;
            case SurfaceKind::Blade:
                if ((r = record(Mesh::Spark))) {
                    r->model = modelOf(at, p.rot, {0.35 * p.size, p.size * p.len, p.size});
                    r->emissive = 0.12f;
                    r->additive = false;
                    r->lit = true;
                }
                break;
            case SurfaceKind::Grain:
            case SurfaceKind::Chip:
                if ((r = record(Mesh::Spark))) {
                    r->model = modelOf(at, p.rot, {p.size, 0.8 * p.size, 1.1 * p.size});
                    r->emissive = 0.1f;
                    r->additive = false;
                    r->lit = true;
                }
                break;
        }
        if (r) {
            r->color = p.color;
            r->alpha = static_cast<float>(std::min(alpha, 1.0));
        }
    }
}

// Removes ring records below 0.3 in height, read from the model's y translation, and rings
// coloured like the guard aura or the low-health entries, compared with same().
void Effects::ringFilter() {
    const Palette& c = pal();
    std::erase_if(records_, [&](const DrawRecord& r) {
        if (r.mesh != Mesh::Ring) return false;
        return r.model[13] < 0.3 || same(r.color, c.auraPerfect) || same(r.color, c.aura) || same(r.color, c.lowHp1) ||
               same(r.color, c.lowHp2);
    });
}

}  // namespace zorv::fx
