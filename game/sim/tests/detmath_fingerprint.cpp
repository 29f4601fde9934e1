// Cross-target check of detmath: hashes the exact result bits of all functions over a fixed
// argument set. Built into the native test binary as a test, and on its own (with
// -DZORV_DETMATH_FINGERPRINT_MAIN) into a program that prints the hash, e.g. for Node:
// (one command line, from the repository root)
//   emcc -std=c++20 -O2 -ffp-contract=off -sSINGLE_FILE=1 -sENVIRONMENT=node
//        -DZORV_DETMATH_FINGERPRINT_MAIN -Igame game/sim/detmath*.cpp
//        game/sim/tests/detmath_fingerprint.cpp -o detmath_fingerprint.js
//   node detmath_fingerprint.js
#include "sim/tests/detmath_fingerprint.h"

#include <cstdint>
#include <cstdio>

#include "sim/detmath.h"

// The argument generator must not be contracted either (the build sets -ffp-contract=off).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace zorv::dm {
namespace {

class Fnv1a {
public:
    void add(double v) {
        std::uint64_t b = __builtin_bit_cast(std::uint64_t, v);
        for (int i = 0; i < 8; ++i) {  // little-endian byte order on every host
            h_ ^= (b >> (8 * i)) & 0xff;
            h_ *= 0x100000001b3ull;
        }
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

class SplitMix {
public:
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi), built from integer bits and exact scaling only.
    double uniform(double lo, double hi) { return lo + (hi - lo) * (double(next() >> 11) * 0x1p-53); }

    // One argument from a mix of the ranges the functions care about.
    double argument() {
        switch (next() % 8) {
            case 0: return __builtin_bit_cast(double, next());  // any bits: NaNs, infinities, subnormals
            case 1: return uniform(-4.0, 4.0);
            case 2: return uniform(-1000.0, 1000.0);
            case 3: {  // |x| spread over 2^-64 .. 2^64, both signs
                double v = uniform(1.0, 2.0);
                int e = int(next() % 129) - 64;
                for (; e > 0; --e) v *= 2.0;
                for (; e < 0; ++e) v *= 0.5;
                return (next() & 1) ? v : -v;
            }
            case 4: return uniform(-1.0, 1.0);
            case 5: return 1.0 + uniform(-0x1p-20, 0x1p-20);
            case 6: return uniform(-745.5, 710.0);
            default: return double(std::int64_t(next() % 41) - 20);  // small integers
        }
    }

private:
    std::uint64_t s_ = 0x5eed0f2ca1c0ffeeull;
};

}  // namespace

std::uint64_t detmath_fingerprint() {
    constexpr int kArguments = 100000;
    SplitMix rng;
    Fnv1a hash;
    for (int i = 0; i < kArguments; ++i) {
        double x = rng.argument();
        double y = rng.argument();
        hash.add(sin(x));
        hash.add(cos(x));
        hash.add(tan(x));
        hash.add(atan(x));
        hash.add(atan2(y, x));
        hash.add(asin(x));
        hash.add(acos(x));
        hash.add(exp(x));
        hash.add(log(x));
        hash.add(pow(x, y));
        hash.add(hypot(x, y));
    }
    return hash.value();
}

}  // namespace zorv::dm

#ifdef ZORV_DETMATH_FINGERPRINT_MAIN
int main() {
    std::uint64_t h = zorv::dm::detmath_fingerprint();
    std::printf("detmath fingerprint %016llx\n", static_cast<unsigned long long>(h));
    return h == zorv::dm::kDetmathFingerprint ? 0 : 1;
}
#else
#include <gtest/gtest.h>

TEST(DetMath, Fingerprint) {
    std::uint64_t h = zorv::dm::detmath_fingerprint();
    std::printf("detmath fingerprint %016llx\n", static_cast<unsigned long long>(h));
    EXPECT_EQ(h, zorv::dm::kDetmathFingerprint)
        << "detmath results changed: if intended, check that the WebAssembly build prints the "
           "same value and record it in kDetmathFingerprint";
}
#endif
