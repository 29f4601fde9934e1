#pragma once
// The fallen body: 22 Verlet particles built from the drawn pose at the moment a fighter goes
// down, shoved according to how he fell, held together by bone and bracing links, kept from
// folding through itself, and settled on the floor. It runs in world space and is read back
// into the fighter's local frame. Drawing only; its small random wobble comes from a generator
// the visual owns, never from the game's. GL-free.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fighter/pose.h"

namespace zorv::fighter {

enum Particle {
    kPelvis, kSpine, kChest, kNeck, kHead, kCrown,
    kShoulderL, kElbowL, kWristL, kTipL,
    kShoulderR, kElbowR, kWristR, kTipR,
    kHipL, kKneeL, kAnkleL, kToeL,
    kHipR, kKneeR, kAnkleR, kToeR,
    kParticleCount
};

// A small generator for drawing's own jitter (xorshift32).
struct DrawRandom {
    std::uint32_t state = 0x2545F491u;
    double next();  // 0..1
};

// How the fighter went down.
struct FallStart {
    bool landed = false;               // thrown: already on the mat, no new shove
    std::optional<Vec3> launch;        // an extra velocity (a knockout not from a throw)
};

class Ragdoll {
public:
    // targets: the 17 segments in the local frame; root: the fight root they were drawn with.
    Ragdoll(const PoseTargets& targets, const Mat4& root, const Fighter& f, const FallStart& start, DrawRandom& rng);

    // Advances by a frame time: substeps of 1/120 s, at most six a frame, the unspent part of
    // dt carried to the next call (so the body falls in real time at any display rate).
    void step(double dt);
    // The 17 segments in the frame of `inverseRoot` (no guides, no twists).
    PoseTargets localTargets(const Mat4& inverseRoot) const;
    Vec3 pelvisWorld() const { return pos_[kPelvis]; }

    const std::string& kind() const { return kind_; }
    double age() const { return age_; }
    bool asleep() const { return asleep_; }
    // Largest particle speed (m/s) of the last substep.
    double moving() const { return moving_; }
    const std::array<Vec3, kParticleCount>& positions() const { return pos_; }
    static double radius(int particle);

    struct Link {
        int a, b;
        double rest, k;
    };
    struct MinDistance {
        int a, b;
        double min;
    };

private:
    void substep();

    std::array<Vec3, kParticleCount> pos_{}, prev_{};
    std::array<Link, 48> links_{};
    int linkCount_ = 0;
    std::string kind_;
    double age_ = 0, carry_ = 0, moving_ = 0;
    bool asleep_ = false;
};

}  // namespace zorv::fighter
