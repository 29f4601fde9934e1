// detmath against the host C library: exact special values (C99 Annex F) and ulp error
// sweeps against long double references (the library itself never uses long double).
#include "sim/detmath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace dm = zorv::dm;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Smallest positive subnormal double. SpecialValues uses it to check that sin, tan, atan and asin
// return tiny arguments unchanged, and that exp underflows to it rather than to zero.
constexpr double kMinSub = 0x1p-1074;
// Expected results for atan, asin, acos and atan2 at exact points such as atan(1.0) and
// acos(-1.0). They are compared bit for bit, so each must be exactly the double the table expects.
constexpr double kPio2 = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPio4 = 0x1.921fb54442d18p-1;
constexpr double k3Pio4 = 0x1.2d97c7f3321d2p+1;

// Same bits, or both NaN.
bool same(double a, double b) {
    // Any NaN matches any NaN, whatever its sign or payload. Otherwise the bits must be identical,
    // so 0.0 and -0.0 differ, which the signed-zero cases rely on.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string show(double v) {
    char buf[64];
    // %a prints the exact bits as a hexadecimal float, so failure messages show values that
    // decimal output could round.
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// Error of `got` in units of the last place of the exact value (approximated by `ref`).
double ulp_error(double got, long double ref) {
    // A NaN on one side only scores 1e9, far above any bound, so a wrong NaN fails the sweep. Two
    // NaNs count as exact.
    if (std::isnan(got) || std::isnan(ref)) return std::isnan(got) && std::isnan(ref) ? 0 : 1e9;
    long double a = fabsl(ref);
    // For an infinite result, or a reference beyond DBL_MAX, the error is all or nothing. E.g. a
    // reference of 1e400L rounds to infinity, so got = inf scores 0 and got = DBL_MAX scores 1e9.
    if (std::isinf(got) || a > DBL_MAX) return same(got, double(ref)) ? 0 : 1e9;
    // Below 2^-1022 the reference is subnormal, where doubles are spaced a fixed 2^-1074 apart.
    long double ulp = 0x1p-1074L;
    if (a >= 0x1p-1022L) {
        int e = 0;
        // frexpl writes a = m·2^e with m in [0.5, 1), and a double with that exponent has its last
        // place at 2^(e-53). E.g. a = 1.5 gives e = 1 and ulp 2^-52.
        frexpl(a, &e);
        ulp = ldexpl(1.0L, e - 53);
    }
    // The difference is taken in long double, so the reference's extra bits, where the type has
    // any, are not rounded away before dividing.
    return double(fabsl((long double)got - ref) / ulp);
}

// Deterministic argument source (splitmix64).
class Rng {
public:
    // The seed fixes the whole sequence, so a test sweeps the same arguments on every run.
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    // Each call advances the state by a fixed increment and mixes it. Outputs depend only on the
    // seed and on how many calls came before.
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 53 bits scaled by 2^-53 give an exactly representable multiple of 2^-53 in [0, 1).
    // E.g. the largest, (2^53-1)·2^-53, lies just below 1.
    double unit() { return double(next() >> 11) * 0x1p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // |x| log-uniform in [2^lo, 2^hi), random sign unless positive.
    double log_uniform(double lo, double hi, bool positive = false) {
        // exp2 of a uniform exponent spreads magnitudes evenly over binades. The factor 1 +
        // 2^-30·unit() shifts the result by a relative 2^-30 at most, so the low mantissa bits do
        // not come from exp2 alone.
        double v = std::exp2(uniform(lo, hi)) * (1.0 + 0x1p-30 * unit());
        // When positive is set, next() is not called, so every later draw shifts compared with the
        // signed form.
        return positive || (next() & 1) ? v : -v;
    }

private:
    std::uint64_t s_;
};

// One exact special-value check: f(x) must equal expected as judged by same(). name is used only
// in failure messages.
struct UnaryCase {
    const char* name;
    double (*f)(double);
    double x;
    double expected;
};

// x and y are the first and second arguments in call order, so for atan2 the x field holds the
// ordinate. E.g. {0.0, -0.0} calls atan2(0.0, -0.0) and expects kPi.
struct BinaryCase {
    const char* name;
    double (*f)(double, double);
    double x;
    double y;
    double expected;
};

TEST(DetMath, SpecialValues) {
    // At the exp underflow edge, -745.2 must give 0.0 while -745.1 gives kMinSub, which pins down
    // rounding at the bottom of the subnormal range.
    const UnaryCase unary[] = {
        {"sin", dm::sin, 0.0, 0.0},          {"sin", dm::sin, -0.0, -0.0},
        {"sin", dm::sin, kInf, kNaN},        {"sin", dm::sin, -kInf, kNaN},
        {"sin", dm::sin, kNaN, kNaN},        {"sin", dm::sin, -kMinSub, -kMinSub},
        {"sin", dm::sin, 0x1p-30, 0x1p-30},  {"cos", dm::cos, 0.0, 1.0},
        {"cos", dm::cos, -0.0, 1.0},         {"cos", dm::cos, kInf, kNaN},
        {"cos", dm::cos, kNaN, kNaN},        {"cos", dm::cos, kMinSub, 1.0},
        {"tan", dm::tan, -0.0, -0.0},        {"tan", dm::tan, 0.0, 0.0},
        {"tan", dm::tan, -kInf, kNaN},       {"tan", dm::tan, kMinSub, kMinSub},
        {"atan", dm::atan, -0.0, -0.0},      {"atan", dm::atan, kInf, kPio2},
        {"atan", dm::atan, -kInf, -kPio2},   {"atan", dm::atan, 1.0, kPio4},
        {"atan", dm::atan, -1.0, -kPio4},    {"atan", dm::atan, kNaN, kNaN},
        {"atan", dm::atan, -kMinSub, -kMinSub}, {"atan", dm::atan, 0x1p80, kPio2},
        {"asin", dm::asin, -0.0, -0.0},      {"asin", dm::asin, 1.0, kPio2},
        {"asin", dm::asin, -1.0, -kPio2},    {"asin", dm::asin, 1.0000000000000002, kNaN},
        {"asin", dm::asin, -kInf, kNaN},     {"asin", dm::asin, kNaN, kNaN},
        {"asin", dm::asin, kMinSub, kMinSub}, {"acos", dm::acos, 1.0, 0.0},
        {"acos", dm::acos, -1.0, kPi},       {"acos", dm::acos, 0.0, kPio2},
        {"acos", dm::acos, -0.0, kPio2},     {"acos", dm::acos, -1.0000000000000002, kNaN},
        {"acos", dm::acos, kNaN, kNaN},      {"exp", dm::exp, 0.0, 1.0},
        {"exp", dm::exp, -0.0, 1.0},         {"exp", dm::exp, kInf, kInf},
        {"exp", dm::exp, -kInf, 0.0},        {"exp", dm::exp, kNaN, kNaN},
        {"exp", dm::exp, 709.8, kInf},       {"exp", dm::exp, -745.2, 0.0},
        {"exp", dm::exp, -745.1, kMinSub},   {"exp", dm::exp, kMinSub, 1.0},
        {"log", dm::log, 1.0, 0.0},          {"log", dm::log, 0.0, -kInf},
        {"log", dm::log, -0.0, -kInf},       {"log", dm::log, -kMinSub, kNaN},
        {"log", dm::log, -kInf, kNaN},       {"log", dm::log, kInf, kInf},
        {"log", dm::log, kNaN, kNaN},        {"log", dm::log, 2.0, 0x1.62e42fefa39efp-1},
    };
    // Every row runs even after a failure, since EXPECT_TRUE does not stop the test.
    for (const UnaryCase& c : unary) {
        double got = c.f(c.x);
        EXPECT_TRUE(same(got, c.expected)) << c.name << "(" << show(c.x) << ") = " << show(got)
                                           << ", expected " << show(c.expected);
    }

    // Rows that expect NaN accept any NaN, since same() ignores NaN sign and payload.
    const BinaryCase binary[] = {
        // atan2: zeros, infinities and quadrants.
        {"atan2", dm::atan2, 0.0, 0.0, 0.0},         {"atan2", dm::atan2, -0.0, 0.0, -0.0},
        {"atan2", dm::atan2, 0.0, -0.0, kPi},        {"atan2", dm::atan2, -0.0, -0.0, -kPi},
        {"atan2", dm::atan2, 0.0, -3.0, kPi},        {"atan2", dm::atan2, -0.0, -3.0, -kPi},
        {"atan2", dm::atan2, -0.0, 3.0, -0.0},       {"atan2", dm::atan2, 2.0, 0.0, kPio2},
        {"atan2", dm::atan2, -2.0, -0.0, -kPio2},    {"atan2", dm::atan2, 1.0, -kInf, kPi},
        {"atan2", dm::atan2, -1.0, -kInf, -kPi},     {"atan2", dm::atan2, -1.0, kInf, -0.0},
        {"atan2", dm::atan2, kInf, 5.0, kPio2},      {"atan2", dm::atan2, -kInf, -5.0, -kPio2},
        {"atan2", dm::atan2, kInf, -kInf, k3Pio4},   {"atan2", dm::atan2, -kInf, -kInf, -k3Pio4},
        {"atan2", dm::atan2, -kInf, kInf, -kPio4},   {"atan2", dm::atan2, kNaN, 1.0, kNaN},
        {"atan2", dm::atan2, 1.0, kNaN, kNaN},       {"atan2", dm::atan2, 1.0, 1.0, kPio4},
        {"atan2", dm::atan2, -1.0, -1.0, -k3Pio4},   {"atan2", dm::atan2, 1e-300, 1e300, 0.0},
        {"atan2", dm::atan2, -1e-300, -1e300, -kPi}, {"atan2", dm::atan2, kMinSub, 1.0, kMinSub},
        {"atan2", dm::atan2, 1e300, -1e-300, kPio2},
        // pow: every case of C99 Annex F, then exact results.
        {"pow", dm::pow, kNaN, 0.0, 1.0},            {"pow", dm::pow, kNaN, -0.0, 1.0},
        {"pow", dm::pow, 1.0, kNaN, 1.0},            {"pow", dm::pow, 1.0, -kInf, 1.0},
        {"pow", dm::pow, -1.0, kInf, 1.0},           {"pow", dm::pow, -1.0, -kInf, 1.0},
        {"pow", dm::pow, 2.0, kNaN, kNaN},           {"pow", dm::pow, kNaN, 1.0, kNaN},
        {"pow", dm::pow, 0.0, -3.0, kInf},           {"pow", dm::pow, -0.0, -3.0, -kInf},
        {"pow", dm::pow, -0.0, -2.0, kInf},          {"pow", dm::pow, -0.0, -0.5, kInf},
        {"pow", dm::pow, -0.0, -kInf, kInf},         {"pow", dm::pow, 0.0, 3.0, 0.0},
        {"pow", dm::pow, -0.0, 3.0, -0.0},           {"pow", dm::pow, -0.0, 2.0, 0.0},
        {"pow", dm::pow, -0.0, 0.5, 0.0},            {"pow", dm::pow, 0.5, -kInf, kInf},
        {"pow", dm::pow, -2.0, -kInf, 0.0},          {"pow", dm::pow, -0.5, kInf, 0.0},
        {"pow", dm::pow, 2.0, kInf, kInf},           {"pow", dm::pow, -kInf, -3.0, -0.0},
        {"pow", dm::pow, -kInf, -2.0, 0.0},          {"pow", dm::pow, -kInf, -0.5, 0.0},
        {"pow", dm::pow, -kInf, 3.0, -kInf},         {"pow", dm::pow, -kInf, 2.0, kInf},
        {"pow", dm::pow, -kInf, 0.5, kInf},          {"pow", dm::pow, kInf, -1.0, 0.0},
        {"pow", dm::pow, kInf, 0.5, kInf},           {"pow", dm::pow, -2.0, 0.5, kNaN},
        {"pow", dm::pow, -kMinSub, -1.5, kNaN},      {"pow", dm::pow, -2.0, 3.0, -8.0},
        {"pow", dm::pow, -2.0, -1.0, -0.5},          {"pow", dm::pow, -1.0, 1e300, 1.0},
        {"pow", dm::pow, -1.0, 3.0, -1.0},           {"pow", dm::pow, 2.0, 1024.0, kInf},
        {"pow", dm::pow, -2.0, 1025.0, -kInf},       {"pow", dm::pow, 2.0, -1074.0, kMinSub},
        {"pow", dm::pow, 2.0, -1075.0, 0.0},         {"pow", dm::pow, -2.0, -1075.0, -0.0},
        {"pow", dm::pow, 3.0, 2.0, 9.0},             {"pow", dm::pow, 10.0, 15.0, 1e15},
        {"pow", dm::pow, 0.1, 1.0, 0.1},             {"pow", dm::pow, 16.0, 0.25, 2.0},
        {"pow", dm::pow, 2.0, 0.5, 0x1.6a09e667f3bcdp+0},
        {"pow", dm::pow, 1.0000000000000002, 1e300, kInf},
        {"pow", dm::pow, -0.9999999999999999, 1e300, 0.0},
        {"pow", dm::pow, 1.0000000000000002, -0x1p62, 0.0},
        // hypot: infinities win over NaN, no spurious overflow or underflow.
        {"hypot", dm::hypot, kInf, kNaN, kInf},      {"hypot", dm::hypot, kNaN, -kInf, kInf},
        {"hypot", dm::hypot, kNaN, 1.0, kNaN},       {"hypot", dm::hypot, -0.0, -0.0, 0.0},
        {"hypot", dm::hypot, -3.0, 4.0, 5.0},        {"hypot", dm::hypot, 0x3p600, -0x4p600, 0x5p600},
        {"hypot", dm::hypot, 0x3p-1060, 0x4p-1060, 0x5p-1060},
        {"hypot", dm::hypot, kMinSub, kMinSub, kMinSub},
        {"hypot", dm::hypot, DBL_MAX, DBL_MAX, kInf},
        {"hypot", dm::hypot, DBL_MAX, 1.0, DBL_MAX}, {"hypot", dm::hypot, 1.0, 1e-20, 1.0},
    };
    for (const BinaryCase& c : binary) {
        double got = c.f(c.x, c.y);
        EXPECT_TRUE(same(got, c.expected))
            << c.name << "(" << show(c.x) << ", " << show(c.y) << ") = " << show(got)
            << ", expected " << show(c.expected);
    }
}

// Runs f over the arguments, reports the largest ulp error against the long double reference
// and how often the result equals the host libm's, and checks the bound.
struct SweepResult {
    // Largest ulp_error seen. A value of 1e9 means a NaN or infinity mismatch rather than a
    // rounding error.
    double max_ulp = 0;
    // Argument that produced max_ulp. check_unary leaves worst_y at 0.
    double worst_x = 0;
    double worst_y = 0;
    // Count of results bit-identical to the host libm. It is only printed, never checked; only
    // max_ulp is held to the bound.
    long same_as_libm = 0;
    long count = 0;
};

// With count 0 the percentage is 0/0, while the EXPECT passes because max_ulp stays 0.
void report(const char* name, const SweepResult& r, double bound) {
    std::printf("  %-6s max %.3f ulp at (%a, %a), equal to libm %.2f%% of %ld\n", name, r.max_ulp,
                r.worst_x, r.worst_y, 100.0 * double(r.same_as_libm) / double(r.count), r.count);
    EXPECT_LE(r.max_ulp, bound) << name << " at " << show(r.worst_x) << ", " << show(r.worst_y);
}

void check_unary(const char* name, double (*ours)(double), double (*libm)(double),
                 long double (*ref)(long double), const std::vector<double>& xs, double bound) {
    SweepResult r;
    for (double x : xs) {
        double got = ours(x);
        // x converts to long double exactly, so the reference sees the same argument detmath did.
        double err = ulp_error(got, ref(x));
        // The strict comparison keeps the first argument that reached the maximum when several
        // tie.
        if (err > r.max_ulp) {
            r.max_ulp = err;
            r.worst_x = x;
        }
        // same() returns bool, which adds as 0 or 1.
        r.same_as_libm += same(got, libm(x));
        ++r.count;
    }
    report(name, r, bound);
}

void check_binary(const char* name, double (*ours)(double, double),
                  double (*libm)(double, double), long double (*ref)(long double, long double),
                  const std::vector<std::pair<double, double>>& args, double bound) {
    SweepResult r;
    for (auto [x, y] : args) {
        double got = ours(x, y);
        double err = ulp_error(got, ref(x, y));
        if (err > r.max_ulp) {
            r.max_ulp = err;
            r.worst_x = x;
            r.worst_y = y;
        }
        r.same_as_libm += same(got, libm(x, y));
        ++r.count;
    }
    report(name, r, bound);
}

// Plain wrappers give each host function one exact signature to pass as a pointer. std::sin and
// the rest are overloaded, so a bare name would be ambiguous.
double libm_sin(double x) { return std::sin(x); }
double libm_cos(double x) { return std::cos(x); }
double libm_tan(double x) { return std::tan(x); }
double libm_atan(double x) { return std::atan(x); }
double libm_asin(double x) { return std::asin(x); }
double libm_acos(double x) { return std::acos(x); }
double libm_exp(double x) { return std::exp(x); }
double libm_log(double x) { return std::log(x); }
double libm_atan2(double y, double x) { return std::atan2(y, x); }
double libm_pow(double x, double y) { return std::pow(x, y); }
double libm_hypot(double x, double y) { return std::hypot(x, y); }
// References use the long double C functions. Their extra precision, where the host long double is
// wider than double, is what lets ulp_error judge detmath.
long double ref_sin(long double x) { return sinl(x); }
long double ref_cos(long double x) { return cosl(x); }
long double ref_tan(long double x) { return tanl(x); }
long double ref_atan(long double x) { return atanl(x); }
long double ref_asin(long double x) { return asinl(x); }
long double ref_acos(long double x) { return acosl(x); }
long double ref_exp(long double x) { return expl(x); }
long double ref_log(long double x) { return logl(x); }
long double ref_atan2(long double y, long double x) { return atan2l(y, x); }
long double ref_pow(long double x, long double y) { return powl(x, y); }
long double ref_hypot(long double x, long double y) { return hypotl(x, y); }

// Arguments drawn per range. Each sweep's total is a multiple of this plus any fixed extras.
constexpr int kPerRange = 20000;
// EXPECT_LE lets max_ulp reach exactly 1.0, measured against a rounded long double reference
// rather than the exact value.
constexpr double kBound = 1.0;  // faithful rounding

TEST(DetMath, TrigSweep) {
    // Each sweep test has its own seed, so adding draws to one test leaves the other tests'
    // arguments unchanged.
    Rng rng(1);
    std::vector<double> xs;
    // The bound is the same double as kPio4.
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.uniform(-0x1.921fb54442d18p-1, 0x1.921fb54442d18p-1));
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.uniform(-100.0, 100.0));
    // Magnitudes from 2^-30 to 2^20, both signs. The next range continues from 2^20 up to the
    // largest doubles.
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.log_uniform(-30, 20));
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.log_uniform(20, 1024));
    // Doubles next to multiples of pi/2, where the reduction cancels the most.
    const long double pio2 = 1.5707963267948966192313216916397514L;
    for (int i = 0; i < kPerRange; ++i) {
        // The shift is 63 minus s, with s in 0..39, so k is a random integer below 2^(s+1). E.g. s
        // = 0 keeps one bit (k is 0 or 1), and s = 39 keeps 40 bits.
        long double k = (long double)(rng.next() >> (64 - 1 - int(rng.next() % 40)));
        // k·pio2 is formed in long double and rounded once. k = 0 gives 0, whose pushed neighbour
        // is ±kMinSub.
        double x = double(k * pio2);
        // The neighbour one ulp up or down is pushed along with x itself, so this loop adds
        // 2·kPerRange arguments.
        xs.push_back(std::nextafter(x, (rng.next() & 1) ? kInf : -kInf));
        xs.push_back(x);
    }
    xs.push_back(0x1.6ac5b262ca1ffp+849);  // closest double to a multiple of pi/2: 2^-60.9 off
    // The extremes and the values on either side of 2^20, where the two log-uniform ranges meet.
    xs.push_back(DBL_MAX);
    xs.push_back(-DBL_MAX);
    xs.push_back(0x1p20);
    xs.push_back(std::nextafter(0x1p20, 0.0));
    // 4·20000 + 2·20000 + 5 = 120005 arguments.
    std::printf("trig, %zu arguments\n", xs.size());
    // All three functions share this one argument vector.
    check_unary("sin", dm::sin, libm_sin, ref_sin, xs, kBound);
    check_unary("cos", dm::cos, libm_cos, ref_cos, xs, kBound);
    check_unary("tan", dm::tan, libm_tan, ref_tan, xs, kBound);
}

TEST(DetMath, InverseTrigSweep) {
    Rng rng(2);
    std::vector<double> xs;
    // Magnitudes from subnormal to near overflow, both signs.
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.log_uniform(-1074, 1024));
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.uniform(-4.0, 4.0));
    std::printf("atan, %zu arguments\n", xs.size());
    check_unary("atan", dm::atan, libm_atan, ref_atan, xs, kBound);

    // asin and acos are only swept inside [-1, 1]. Inputs outside it are covered by the
    // SpecialValues rows.
    std::vector<double> unit;
    for (int i = 0; i < kPerRange; ++i) unit.push_back(rng.uniform(-1.0, 1.0));
    for (int i = 0; i < kPerRange; ++i) {  // near +-1 and near 0
        // d is in [2^-53, 2^-1), so 1 - d and d - 1 fall within half of ±1, reaching one ulp below
        // 1.0 in magnitude.
        double d = rng.log_uniform(-53, -1, true);
        unit.push_back((rng.next() & 1) ? 1.0 - d : d - 1.0);
        // Tiny arguments of either sign from 2^-60. Each iteration pushes two values, giving 60000
        // arguments in all.
        unit.push_back(rng.log_uniform(-60, -1));
    }
    std::printf("asin/acos, %zu arguments\n", unit.size());
    check_unary("asin", dm::asin, libm_asin, ref_asin, unit, kBound);
    check_unary("acos", dm::acos, libm_acos, ref_acos, unit, kBound);

    std::vector<std::pair<double, double>> pairs;
    // Independent magnitudes of random sign, so the ratio of the two goes far outside the double
    // range and all quadrants occur.
    for (int i = 0; i < kPerRange; ++i) pairs.emplace_back(rng.log_uniform(-1074, 1024), rng.log_uniform(-1074, 1024));
    for (int i = 0; i < kPerRange; ++i) {  // comparable magnitudes, all quadrants
        double y = rng.log_uniform(-8, 8);
        // The second argument is y times a signed factor between 2^-70 and 2^70, so the two stay
        // within 2^70 of each other.
        pairs.emplace_back(y, y * rng.log_uniform(-70, 70));
    }
    for (int i = 0; i < kPerRange; ++i) pairs.emplace_back(rng.uniform(-1, 1), rng.uniform(-1, 1));
    std::printf("atan2, %zu arguments\n", pairs.size());
    // 60000 pairs. The first element of each pair is passed as atan2's y.
    check_binary("atan2", dm::atan2, libm_atan2, ref_atan2, pairs, kBound);
}

TEST(DetMath, ExpLogPowSweep) {
    Rng rng(3);
    std::vector<double> xs;
    // The bounds are the SpecialValues points 709.8 (infinity) and -745.2 (0.0), so the sweep
    // crosses both edges.
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.uniform(-745.2, 709.8));
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.uniform(-2.0, 2.0));
    for (int i = 0; i < kPerRange; ++i) xs.push_back(rng.log_uniform(-60, 0));
    for (int i = 0; i < 1000; ++i) xs.push_back(rng.uniform(-745.2, -708.0));  // subnormal results
    // Neighbouring arguments at both ends of the range test results right at the edges.
    xs.push_back(709.782712893384);
    xs.push_back(std::nextafter(709.782712893384, kInf));
    xs.push_back(-745.1332191019411);
    xs.push_back(-745.1332191019412);
    std::printf("exp, %zu arguments\n", xs.size());
    check_unary("exp", dm::exp, libm_exp, ref_exp, xs, kBound);

    std::vector<double> pos;
    // The shift clears the sign bit and the mask keeps the exponent field below all ones. Every
    // value is therefore a non-negative finite double, zero and subnormals included.
    for (int i = 0; i < kPerRange; ++i) pos.push_back(std::bit_cast<double>(rng.next() >> 1 & 0x7fefffffffffffffull));
    // Just above 1, with results from about 2^-60 up to below ln 1.5.
    for (int i = 0; i < kPerRange; ++i) pos.push_back(1.0 + rng.log_uniform(-60, -1));
    for (int i = 0; i < kPerRange; ++i) pos.push_back(rng.uniform(0.5, 2.0));
    std::printf("log, %zu arguments\n", pos.size());
    check_unary("log", dm::log, libm_log, ref_log, pos, kBound);

    std::vector<std::pair<double, double>> pairs;
    for (int i = 0; i < kPerRange; ++i) {  // results over the whole range, subnormal included
        double x = rng.log_uniform(-1074, 1024, true);
        double t = rng.uniform(-1074.0, 1023.9);
        // y = t/log2(x) aims x^y at 2^t. E.g. x = 8 and t = -1074 give y = -358, and 8^-358 =
        // kMinSub. x == 1 is excluded because log2(1) is 0.
        pairs.emplace_back(x, x == 1.0 ? t : t / std::log2(x));
    }
    for (int i = 0; i < kPerRange; ++i) {  // x near 1 with large exponents
        double x = 1.0 + rng.log_uniform(-52, -4);
        // y = u/ln(x) keeps x^y near e^u with u in ±700, inside exp's range. E.g. x = 1 + 2^-52
        // gives y around u·2^52.
        pairs.emplace_back(x, rng.uniform(-700.0, 700.0) / std::log(x));
    }
    for (int i = 0; i < kPerRange; ++i) {  // negative bases with integer exponents
        double x = -rng.log_uniform(-10, 10, true);
        // floor gives integers from -60 to 59, so the result's sign follows the exponent's parity,
        // e.g. (-2)^3 = -8.
        pairs.emplace_back(x, std::floor(rng.uniform(-60.0, 60.0)));
    }
    for (int i = 0; i < kPerRange; ++i) pairs.emplace_back(rng.uniform(0.0, 10.0), rng.uniform(-10.0, 10.0));
    std::printf("pow, %zu arguments\n", pairs.size());
    // 80000 pairs.
    check_binary("pow", dm::pow, libm_pow, ref_pow, pairs, kBound);
}

TEST(DetMath, HypotSweep) {
    Rng rng(4);
    std::vector<std::pair<double, double>> pairs;
    // Independent magnitudes, where one side usually dwarfs the other.
    for (int i = 0; i < kPerRange; ++i) pairs.emplace_back(rng.log_uniform(-1074, 1024), rng.log_uniform(-1074, 1024));
    for (int i = 0; i < kPerRange; ++i) {
        double x = rng.log_uniform(-1074, 1024);
        // Magnitudes within 2^30 of each other across the whole exponent range. At the ends,
        // squaring either term in double would overflow or underflow.
        pairs.emplace_back(x, x * rng.log_uniform(-30, 30));
    }
    for (int i = 0; i < kPerRange; ++i) pairs.emplace_back(rng.uniform(-10, 10), rng.uniform(-10, 10));
    std::printf("hypot, %zu arguments\n", pairs.size());
    // 60000 pairs.
    check_binary("hypot", dm::hypot, libm_hypot, ref_hypot, pairs, kBound);
}

}  // namespace
