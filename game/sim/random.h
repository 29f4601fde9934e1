#pragma once
// The game's random sources. Mulberry32 is a small seedable generator whose whole state is one
// 32-bit word, so two machines seeded alike draw the same sequence.
#include <cstdint>

namespace zorv {

class Mulberry32 {
public:
    explicit Mulberry32(std::uint32_t seed = 0) : state_(seed) {}

    // Next number in [0, 1).
    double operator()() {
        state_ += 0x6D2B79F5u;
        std::uint32_t t = state_;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
    }

    std::uint32_t state() const { return state_; }
    void setState(std::uint32_t s) { state_ = s; }

private:
    std::uint32_t state_;
};

// The 32-bit linear congruential generator s = s * 1664525 + 1013904223 (mod 2^32), value
// s / 2^32: the fixed random source of the frame-data sandboxes.
class Lcg32 {
public:
    explicit Lcg32(std::uint32_t seed = 0) : state_(seed) {}
    double operator()() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_) / 4294967296.0;
    }
    std::uint32_t state() const { return state_; }
    void setState(std::uint32_t s) { state_ = s; }

private:
    std::uint32_t state_;
};

// The game's random source: Mulberry32 for real matches, the LCG for measurement sandboxes.
// A value type (one word of state and the generator's kind), so a copy continues identically.
class GameRandom {
public:
    enum class Kind : std::uint8_t { Mulberry32, Lcg32 };

    static GameRandom mulberry32(std::uint32_t seed) { return GameRandom(Kind::Mulberry32, seed); }
    static GameRandom lcg32(std::uint32_t seed) { return GameRandom(Kind::Lcg32, seed); }

    double operator()() {
        if (kind_ == Kind::Lcg32) {
            Lcg32 g(state_);
            const double v = g();
            state_ = g.state();
            return v;
        }
        Mulberry32 g(state_);
        const double v = g();
        state_ = g.state();
        return v;
    }
    Kind kind() const { return kind_; }
    std::uint32_t state() const { return state_; }
    void setState(std::uint32_t s) { state_ = s; }

private:
    GameRandom(Kind kind, std::uint32_t seed) : kind_(kind), state_(seed) {}
    Kind kind_;
    std::uint32_t state_;
};

// A seed from the platform's entropy source (used when the caller gives none).
std::uint32_t platformSeed();

}  // namespace zorv
