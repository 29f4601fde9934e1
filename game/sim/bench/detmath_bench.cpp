// ns per call of the detmath functions next to the host C library's, on arguments typical for
// the simulation (angles of a few turns, moderate exponents) and on harder ranges.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/detmath.h"

namespace {

namespace dm = zorv::dm;

// Times each detmath function against the std function of the same name on fixed argument tables.
// Each table holds 4096 doubles from a 64-bit linear congruential generator with its own seed, and
// is built once on first use. The unary and binary loops walk their tables, wrapping the index,
// and pass every result to DoNotOptimize. The macros register one dm and one std benchmark per
// function.
constexpr std::size_t kCount = 4096;  // power of two: the index wraps with a mask

std::vector<double> uniform(double lo, double hi, std::uint64_t seed) {
    std::vector<double> v(kCount);
    std::uint64_t s = seed;
    for (double& x : v) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits of the state times 2^-53 give a value in [0, 1), which is then scaled
        // onto [lo, hi).
        x = lo + (hi - lo) * (double(s >> 11) * 0x1p-53);
    }
    return v;
}

const std::vector<double>& angles() { static auto v = uniform(-10.0, 10.0, 1); return v; }
// Magnitudes around 1e22, far past the few turns of the typical angles.
const std::vector<double>& huge_angles() { static auto v = uniform(1e22, 1e23, 2); return v; }
const std::vector<double>& slopes() { static auto v = uniform(-20.0, 20.0, 3); return v; }
const std::vector<double>& unit() { static auto v = uniform(-1.0, 1.0, 4); return v; }
const std::vector<double>& exponents() { static auto v = uniform(-50.0, 50.0, 5); return v; }
const std::vector<double>& positives() { static auto v = uniform(1e-3, 1e3, 6); return v; }
const std::vector<double>& small_powers() { static auto v = uniform(-3.0, 3.0, 7); return v; }

template <class F>
void unary(benchmark::State& state, F f, const std::vector<double>& (*args)()) {
    const std::vector<double>& xs = args();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(xs[i]));
        // With kCount 4096 the mask is 4095, so after index 4095 the walk starts again at 0.
        i = (i + 1) & (kCount - 1);
    }
}

template <class F>
void binary(benchmark::State& state, F f, const std::vector<double>& (*xa)(),
            const std::vector<double>& (*ya)()) {
    const std::vector<double>& xs = xa();
    const std::vector<double>& ys = ya();
    std::size_t i = 0;
    for (auto _ : state) {
        // Both tables share one index, so each run sees the same pairs, for example xs[5] with
        // ys[5].
        benchmark::DoNotOptimize(f(xs[i], ys[i]));
        i = (i + 1) & (kCount - 1);
    }
}

#define DETMATH_UNARY(name, args)                                                              \
    BENCHMARK_CAPTURE(unary, name##_dm_##args, [](double x) { return dm::name(x); }, args);    \
    BENCHMARK_CAPTURE(unary, name##_std_##args, [](double x) { return std::name(x); }, args)

// These names omit the tables, so each binary function can be registered only once.
#define DETMATH_BINARY(name, xa, ya)                                                           \
    BENCHMARK_CAPTURE(binary, name##_dm, [](double x, double y) { return dm::name(x, y); },    \
                      xa, ya);                                                                 \
    BENCHMARK_CAPTURE(binary, name##_std, [](double x, double y) { return std::name(x, y); },  \
                      xa, ya)

DETMATH_UNARY(sin, angles);
DETMATH_UNARY(cos, angles);
DETMATH_UNARY(tan, angles);
DETMATH_UNARY(sin, huge_angles);
DETMATH_UNARY(atan, slopes);
DETMATH_UNARY(asin, unit);
DETMATH_UNARY(acos, unit);
DETMATH_UNARY(exp, exponents);
DETMATH_UNARY(log, positives);
DETMATH_BINARY(atan2, slopes, angles);
DETMATH_BINARY(pow, positives, small_powers);
DETMATH_BINARY(hypot, slopes, angles);

}  // namespace
