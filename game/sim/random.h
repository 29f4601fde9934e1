#pragma once
// The game's only random source: Mulberry32, a small seedable generator whose whole state is
// one 32-bit word, so two machines seeded alike draw the same sequence.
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

// A seed from the platform's entropy source (used when the caller gives none).
std::uint32_t platformSeed();

}  // namespace zorv
