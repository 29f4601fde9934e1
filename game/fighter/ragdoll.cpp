/*
 * Builds a Verlet ragdoll from a posed skeleton and runs it until it settles. The constructor
 * places each particle at one end of a posed segment in world space. It measures every link's rest
 * length from those starting positions, picks a fall kind from the fighter's state, and stores a
 * starting velocity implicitly in prev_. step() turns frame time into fixed substeps; each substep
 * integrates, relaxes links, minimum distances, a knee hinge and the floor over several passes,
 * then decides whether to sleep. localTargets() reads the particles back as segments in another
 * frame.
 */
#include "fighter/ragdoll.h"

#include <algorithm>
#include <cmath>

#include "sim/detmath.h"
#include "sim/geometry.h"

namespace zorv::fighter {

namespace {

// step() only spends accumulated time in whole multiples of this length.
constexpr double kSubstep = 1.0 / 120;
// Beyond this many substeps in one call, the remaining time is thrown away.
constexpr int kMaxSubsteps = 6;
// Applied as a Verlet displacement of kGravity * h * h per substep, scaled per particle by 1 +
// weight.
constexpr double kGravity = 13.5;
// Fraction of displacement kept per substep: at 120 substeps a second, 0.985^120 ≈ 0.16 of a
// velocity survives one second.
constexpr double kDamping = 0.985;
// Relaxation passes per substep; each pass runs every constraint once, so more passes make the
// links stiffer.
constexpr int kIterations = 7;

struct ParticleSpec {
    double radius, weight;
};
// Indexed in Particle enum order; for example entries 8 and 9 (wrist and tip) carry weight 0.9.
constexpr std::array<ParticleSpec, kParticleCount> kSpecs{{
    {0.14, 0},    {0.14, 0},    {0.14, 0},    {0.055, 0},   {0.105, 0.25}, {0.105, 0.25},
    {0.09, 0},    {0.055, 0.35}, {0.055, 0.9}, {0.055, 0.9},
    {0.09, 0},    {0.055, 0.35}, {0.055, 0.9}, {0.055, 0.9},
    {0.11, 0},    {0.055, 0},   {0.055, 0},   {0.055, 0},
    {0.11, 0},    {0.055, 0},   {0.055, 0},   {0.055, 0},
}};

// a and b are particle indices; k is the fraction of the length error corrected per pass, where 1
// fully solves the link on its own.
struct LinkSpec {
    int a, b;
    double k;
};
// The first 21 entries follow the skeleton and the next 20 brace it, 41 in all, within the 48
// slots of links_. Rest lengths are not listed because the constructor measures them from the
// starting pose.
constexpr LinkSpec kLinks[] = {
    // Bones.
    {kPelvis, kSpine, 1}, {kSpine, kChest, 1}, {kChest, kNeck, 1}, {kNeck, kHead, 1}, {kHead, kCrown, 1},
    {kChest, kShoulderL, 1}, {kChest, kShoulderR, 1},
    {kShoulderL, kElbowL, 1}, {kElbowL, kWristL, 1}, {kWristL, kTipL, 1},
    {kShoulderR, kElbowR, 1}, {kElbowR, kWristR, 1}, {kWristR, kTipR, 1},
    {kPelvis, kHipL, 1}, {kPelvis, kHipR, 1},
    {kHipL, kKneeL, 1}, {kKneeL, kAnkleL, 1}, {kAnkleL, kToeL, 1},
    {kHipR, kKneeR, 1}, {kKneeR, kAnkleR, 1}, {kAnkleR, kToeR, 1},
    // Bracing.
    {kPelvis, kChest, 0.95}, {kSpine, kNeck, 0.9}, {kChest, kHead, 0.55}, {kNeck, kCrown, 0.8},
    {kShoulderL, kShoulderR, 0.95}, {kShoulderL, kNeck, 0.85}, {kShoulderR, kNeck, 0.85},
    {kShoulderL, kPelvis, 0.6}, {kShoulderR, kPelvis, 0.6},
    {kHipL, kHipR, 1}, {kHipL, kSpine, 0.9}, {kHipR, kSpine, 0.9}, {kHipL, kChest, 0.5}, {kHipR, kChest, 0.5},
    {kShoulderL, kHipR, 0.35}, {kShoulderR, kHipL, 0.35},
    {kElbowL, kTipL, 0.3}, {kElbowR, kTipR, 0.3},
    {kKneeL, kToeL, 0.3}, {kKneeR, kToeR, 0.3},
};

// One-sided constraints that only push a pair apart when they are closer than min, for example hip
// to ankle at 0.60.
constexpr Ragdoll::MinDistance kMinDistances[] = {
    {kHipL, kAnkleL, 0.60}, {kHipR, kAnkleR, 0.60}, {kShoulderL, kWristL, 0.30}, {kShoulderR, kWristR, 0.30},
    {kKneeL, kKneeR, 0.15}, {kAnkleL, kAnkleR, 0.12}, {kElbowL, kElbowR, 0.22},
    {kHead, kShoulderL, 0.19}, {kHead, kShoulderR, 0.19}, {kWristL, kHipL, 0.12}, {kWristR, kHipR, 0.12},
};

// Where each particle is taken from: segment and end (0 start, 1 end).
constexpr int kSource[kParticleCount][2] = {
    {0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1},
    {5, 0}, {5, 1}, {6, 1}, {7, 1},
    {8, 0}, {8, 1}, {9, 1}, {10, 1},
    {11, 0}, {11, 1}, {12, 1}, {13, 1},
    {14, 0}, {14, 1}, {15, 1}, {16, 1},
};

}  // namespace

// Xorshift32 would stay at zero forever, so a zero state is replaced by the default seed. The top
// 24 bits are scaled by 2^-24, which gives a value in [0, 1).
double DrawRandom::next() {
    std::uint32_t x = state ? state : 0x2545F491u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return (x >> 8) * (1.0 / 16777216.0);
}

// Static lookup into kSpecs by Particle index.
double Ragdoll::radius(int particle) { return kSpecs[static_cast<std::size_t>(particle)].radius; }

Ragdoll::Ragdoll(const PoseTargets& targets, const Mat4& root, const Fighter& f, const FallStart& start,
                 DrawRandom& rng) {
    // kSource gives each particle its segment and end; the local point is carried into world space
    // by root.
    for (int k = 0; k < kParticleCount; ++k) {
        const Segment& s = targets.seg[kSource[k][0]];
        Vec3 p = M::point(root, kSource[k][1] ? s.end : s.start);
        // A non-finite posed point falls back to the same end of the REST segment under the same
        // root, so the body starts finite.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            const Segment& r = REST[kSource[k][0]];
            p = M::point(root, kSource[k][1] ? r.end : r.start);
        }
        pos_[k] = p;
    }
    // Because rest lengths come from the starting positions, the body keeps the proportions it was
    // drawn with rather than those of REST.
    for (const LinkSpec& l : kLinks) {
        links_[static_cast<std::size_t>(linkCount_++)] = {l.a, l.b, V::len(V::sub(pos_[l.b], pos_[l.a])), l.k};
    }
    // 1. The kind of fall.
    const double height = f.y;
    // The order decides ties: landed beats launch, launch beats height, and only a grounded
    // fighter (y ≤ 0.35) can be a sweep or a topple.
    if (start.landed) kind_ = "landed";
    else if (start.launch) kind_ = "launch";
    else if (height > 0.35) kind_ = "air";
    else if (f.hitLevel == "low") kind_ = "sweep";
    else kind_ = "topple";
    // 2. The shove: along his own motion, else backwards from his yaw.
    const double horizontal = std::sqrt(f.vx * f.vx + f.vz * f.vz);
    // Below 0.05 horizontal speed, the direction is backwards from yaw: yaw 0 gives d = (0, 0,
    // -1).
    const Vec3 d = horizontal > 0.05 ? Vec3{f.vx / horizontal, 0, f.vz / horizontal}
                                     : Vec3{-dm::sin(f.yaw), 0, -dm::cos(f.yaw)};
    // 3. Initial velocities (m/s, stored as previous = position - v/60).
    const double lift = clamp((height - 0.15) / 1.6, 0.0, 1.0);
    // A landed fall leaves v at zero, so it starts with no shove. lift runs from 0 at height 0.15
    // to 1 at 1.75.
    Vec3 v{};
    if (kind_ == "sweep") {
        // With lift 0, a sweep sends the body 1.9 against d, 0.7 sideways and 1.8 upward.
        const double k = -1.9 * (1 - lift) + 0.75 * lift, side = 0.7 * (1 - lift);
        v = {d.x * k - d.z * side, 1.7 * (1 - lift) + 0.1, d.z * k + d.x * side};
    } else if (kind_ == "topple") {
        // With lift 0, a topple is a gentle 0.35 along d and 0.35 up; a higher fall pushes much
        // harder forward.
        const double k = 0.35 + 2.5 * lift;
        v = {d.x * k, 0.35 + 0.45 * lift, d.z * k};
    } else if (kind_ == "air" || kind_ == "launch") {
        // Air falls keep the fighter's own velocity plus any launch, with horizontal scaled from
        // 0.45 to 1.4 as lift rises.
        Vec3 w{f.vx, f.vy, f.vz};
        if (start.launch) w = V::add(w, *start.launch);
        v = {w.x * (0.45 + 0.95 * lift), 0.55 * w.y + 0.55 * lift, w.z * (0.45 + 0.95 * lift)};
    }
    // Velocity is held only as pos - prev, the displacement each substep carries forward; v enters
    // as v/60 of displacement.
    for (int k = 0; k < kParticleCount; ++k) prev_[k] = V::sub(pos_[k], V::mul(v, 1.0 / 60));
    // 4. The hands start with a small wobble.
    for (int k : {kWristL, kTipL, kWristR, kTipR}) {
        // Each hand particle gets up to ±0.006 of horizontal offset in prev, which is a small
        // starting velocity. This advances the caller's rng eight times.
        prev_[k].x += (rng.next() * 2 - 1) * 0.006;
        prev_[k].z += (rng.next() * 2 - 1) * 0.006;
    }
}

void Ragdoll::step(double dt) {
    // A sleeping body is frozen; step() no longer changes any state.
    if (asleep_) return;
    // A non-finite dt counts as zero, and any single call adds at most 0.05 s.
    carry_ += clamp(std::isfinite(dt) ? dt : 0.0, 0.0, 0.05);
    // The 1e-9 keeps an exact multiple such as 2/120, computed a hair short, from flooring to one
    // substep fewer.
    int n = static_cast<int>(std::floor(carry_ / kSubstep + 1e-9));
    if (n < 1) return;
    carry_ -= n * kSubstep;
    if (n > kMaxSubsteps) n = kMaxSubsteps, carry_ = 0;
    // Guards against a tiny negative remainder from rounding.
    if (carry_ < 0) carry_ = 0;
    // Stops early if a substep puts the body to sleep.
    for (int i = 0; i < n && !asleep_; ++i) substep();
}

void Ragdoll::substep() {
    const double h = kSubstep;
    // Simulated time only; the sleep timeouts below read it.
    age_ += h;
    // 1. Verlet with damping; the arms, hands and head are heavier than the frame.
    for (int k = 0; k < kParticleCount; ++k) {
        const Vec3 velocity = V::mul(V::sub(pos_[k], prev_[k]), kDamping);
        prev_[k] = pos_[k];
        pos_[k] = V::add(pos_[k], velocity);
        // For a wrist (weight 0.9) this subtracts 13.5 * 1.9 / 14400 ≈ 0.0018 from y each substep.
        pos_[k].y -= kGravity * (1 + kSpecs[k].weight) * h * h;
    }
    // 2. Constraints.
    for (int it = 0; it < kIterations; ++it) {
        // Links are solved in array order, each one seeing the corrections of those before it.
        // Both ends move equally: with rest 0.3, length 0.4 and k 1, each end moves 0.05 inward.
        for (int l = 0; l < linkCount_; ++l) {
            const Link& link = links_[static_cast<std::size_t>(l)];
            const Vec3 diff = V::sub(pos_[link.b], pos_[link.a]);
            const double length = V::len(diff);
            // Coincident particles are skipped to avoid dividing by zero.
            if (length < 1e-9) continue;
            const Vec3 move = V::mul(diff, 0.5 * (length - link.rest) / length * link.k);
            pos_[link.a] = V::add(pos_[link.a], move);
            pos_[link.b] = V::sub(pos_[link.b], move);
        }
        for (const MinDistance& m : kMinDistances) {
            const Vec3 diff = V::sub(pos_[m.b], pos_[m.a]);
            const double length = V::len(diff);
            // Example: ankles 0.08 apart against a minimum of 0.12 are each pushed 0.02 outward.
            if (length >= m.min || length < 1e-9) continue;
            const Vec3 push = V::mul(diff, 0.5 * (m.min - length) / length);
            pos_[m.a] = V::sub(pos_[m.a], push);
            pos_[m.b] = V::add(pos_[m.b], push);
        }
        // Knees do not double over: the knee's offset from the hip-ankle line may not point
        // against the foot.
        for (int leg = 0; leg < 2; ++leg) {
            // Relies on the enum listing hip, knee, ankle and toe consecutively, so hip + 1 to hip
            // + 3 name that leg's particles.
            const int hip = leg ? kHipR : kHipL;
            const Vec3 h0 = pos_[hip], knee = pos_[hip + 1], ankle = pos_[hip + 2], toe = pos_[hip + 3];
            const Vec3 line = V::sub(ankle, h0);
            const double ll = V::len(line);
            const Vec3 footV = V::sub(toe, ankle);
            if (ll < 1e-9 || V::len(footV) < 1e-9) continue;
            const Vec3 u = V::mul(line, 1 / ll);
            // The foot's direction across the leg: a foot pointed along the leg says nothing
            // about which way the knee may bend.
            const Vec3 across = V::sub(footV, V::mul(u, V::dot(footV, u)));
            // If the foot's sideways part is under 20 % of its length, no bend direction is
            // trusted and the hinge is skipped.
            if (V::len(across) < 0.2 * V::len(footV)) continue;
            const Vec3 foot = V::norm(across);
            const Vec3 rel = V::sub(knee, h0);
            const Vec3 offset = V::sub(rel, V::mul(u, V::dot(rel, u)));
            const double against = V::dot(offset, foot);
            // The correction carries the knee's previous position along: a hinge that only
            // pushed would turn every fold into speed, and the foot, tied to the knee, would
            // swing it back and forth ever faster.
            if (against < 0) {
                // Removes 90 % of the knee's offset against the foot, not all of it, in each pass.
                const Vec3 by = V::mul(foot, -against * 0.9);
                pos_[hip + 1] = V::add(knee, by);
                prev_[hip + 1] = V::add(prev_[hip + 1], by);
            }
        }
        // The floor, with friction and a quarter bounce.
        for (int k = 0; k < kParticleCount; ++k) {
            // The floor is at y = radius, so each particle's sphere rests on y = 0.
            const double r = kSpecs[k].radius;
            if (pos_[k].y >= r) continue;
            const double vy = pos_[k].y - prev_[k].y;
            pos_[k].y = r;
            // Friction: prev moves 55 % of the way to pos, leaving 45 % of the horizontal
            // displacement.
            prev_[k].x += (pos_[k].x - prev_[k].x) * 0.55;
            prev_[k].z += (pos_[k].z - prev_[k].z) * 0.55;
            // vy is negative on impact, so prev.y lies below r and the next substep moves up by a
            // quarter of the incoming speed.
            prev_[k].y = r + vy * 0.25;
        }
    }
    // 3. Sleep once settled, or after 3.8 s in any case.
    double fastest = 0;
    // Speed is each particle's displacement over the last substep divided by h.
    for (int k = 0; k < kParticleCount; ++k) fastest = std::max(fastest, V::len(V::sub(pos_[k], prev_[k])) / h);
    moving_ = fastest;
    if ((age_ > 1.5 && fastest < 0.08) || age_ > 3.8) {
        asleep_ = true;
        // Setting prev to pos zeroes all remaining velocity.
        prev_ = pos_;
        moving_ = 0;
    }
}

// Guides and twists are cleared; each segment is read from two particles carried through
// inverseRoot.
PoseTargets Ragdoll::localTargets(const Mat4& inverseRoot) const {
    PoseTargets out;
    out.guide = {};
    out.twist = {};
    auto at = [&](int k) { return M::point(inverseRoot, pos_[k]); };
    // Limb segments start at the shoulder and hip particles, matching kSource rather than a chest
    // or pelvis particle.
    const int chain[kSegmentCount][2] = {
        {kPelvis, kSpine}, {kSpine, kChest}, {kChest, kNeck}, {kNeck, kHead}, {kHead, kCrown},
        {kShoulderL, kElbowL}, {kElbowL, kWristL}, {kWristL, kTipL},
        {kShoulderR, kElbowR}, {kElbowR, kWristR}, {kWristR, kTipR},
        {kHipL, kKneeL}, {kKneeL, kAnkleL}, {kAnkleL, kToeL},
        {kHipR, kKneeR}, {kKneeR, kAnkleR}, {kAnkleR, kToeR},
    };
    for (int k = 0; k < kSegmentCount; ++k) out.seg[k] = {at(chain[k][0]), at(chain[k][1])};
    return out;
}

}  // namespace zorv::fighter
