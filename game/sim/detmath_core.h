#pragma once
// Building blocks of the elementary functions in detmath: bit access to binary64 values and
// double-double arithmetic (error-free sums and products). Everything here is plain IEEE
// binary64 arithmetic in round-to-nearest, so it gives the same bits on every target that is
// compiled without contraction (-ffp-contract=off) and without fast-math. Products are split
// the Dekker way instead of using fma, which WebAssembly lacks.
#include <bit>
#include <cstdint>

// The build turns contraction off for everything (-ffp-contract=off); clang also honours the
// standard pragma, which keeps these files safe where that flag is missing. GCC ignores it
// and contracts only in GNU dialect modes, which the build does not use.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace zorv::dm::detail {

// __builtin_bit_cast rather than std::bit_cast: the libc++ of the Emscripten toolchain in use
// predates the latter; both compilers provide the builtin.
constexpr std::uint64_t bits_of(double x) { return __builtin_bit_cast(std::uint64_t, x); }
constexpr double from_bits(std::uint64_t b) { return __builtin_bit_cast(double, b); }

constexpr std::uint64_t kSignMask = 0x8000000000000000ull;
constexpr std::uint64_t kAbsMask = 0x7fffffffffffffffull;
constexpr std::uint64_t kMantMask = 0x000fffffffffffffull;
constexpr std::uint64_t kInfBits = 0x7ff0000000000000ull;

// Every NaN result is this one quiet NaN: NaN sign and payload bits are not reproducible
// across targets once they pass through arithmetic.
inline constexpr double kNaN = from_bits(0x7ff8000000000000ull);
inline constexpr double kInf = from_bits(kInfBits);

inline double abs_of(double x) { return from_bits(bits_of(x) & kAbsMask); }
inline bool sign_of(double x) { return (bits_of(x) >> 63) != 0; }
inline double with_sign(double x, bool negative) {
    return from_bits((bits_of(x) & kAbsMask) | (negative ? kSignMask : 0));
}

// 2^n for the normal range -1022 <= n <= 1023.
inline double pow2(int n) { return from_bits(std::uint64_t(n + 1023) << 52); }

// Unbiased binary exponent of a finite nonzero x, subnormals included (x = m * 2^e, 1 <= m < 2).
inline int exponent_of(double x) {
    std::uint64_t b = bits_of(x) & kAbsMask;
    int e = int(b >> 52);
    if (e != 0) return e - 1023;
    return -1011 - std::countl_zero(b);  // subnormal: leading bit of the 52-bit field
}

// x * 2^n for 2^-8 <= |x| <= 2^8 and -1130 <= n <= 1100, rounding only once (overflow to
// infinity and gradual underflow included): the first product is always exact.
inline double scale_by_pow2(double x, int n) {
    if (n > 1023) return (x * pow2(n - 1023)) * pow2(1023);
    if (n < -1022) return (x * pow2(n + 200)) * pow2(-200);
    return x * pow2(n);
}

// x * 2^n where every intermediate and the result are exactly representable (|n| <= 2044).
inline double mul_pow2_exact(double x, int n) {
    int first = n / 2;
    return (x * pow2(first)) * pow2(n - first);
}

// Round-to-nearest-even of |x| < 2^51, as an exact double.
constexpr double kRoundMagic = 0x1.8p52;
inline double round_to_integer(double x) { return (x + kRoundMagic) - kRoundMagic; }

// Unevaluated sum hi + lo with |lo| <= ulp(hi)/2 (or hi + lo exact, as produced).
struct DD {
    double hi;
    double lo;
};

// a + b exactly as s + e; needs |a| >= |b| (or a == 0).
inline DD fast_two_sum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly as s + e, any order of magnitude.
inline DD two_sum(double a, double b) {
    double s = a + b;
    double bv = s - a;
    double av = s - bv;
    return {s, (a - av) + (b - bv)};
}

// Dekker split: a = hi + lo with both halves of at most 26 significant bits.
inline void split(double a, double& hi, double& lo) {
    double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

// a * b exactly as p + e (no overflow or underflow in the partial products assumed).
inline DD two_prod(double a, double b) {
    double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    double e = (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
    return {p, e};
}

inline DD dd_neg(DD a) { return {-a.hi, -a.lo}; }

// a - b for double-doubles, result renormalised; relative error ~2^-104 unless it cancels.
inline DD dd_sub(DD a, DD b) {
    DD s = two_sum(a.hi, -b.hi);
    double lo = s.lo + (a.lo - b.lo);
    return fast_two_sum(s.hi, lo);
}

// a / b for double-doubles (b.hi != 0): a first quotient from the reciprocal, then the exact
// residual; one division in all. Relative error ~2^-104.
inline DD dd_div(DD a, DD b) {
    double inv = 1.0 / b.hi;
    double q = a.hi * inv;
    DD p = two_prod(q, b.hi);
    double rem = (((a.hi - p.hi) - p.lo) + a.lo) - q * b.lo;  // a.hi - p.hi is exact
    return fast_two_sum(q, rem * inv);
}

// sqrt of a non-negative double-double, one Newton correction on the rounded root.
inline DD dd_sqrt(DD a) {
    if (a.hi <= 0.0) return {0.0, 0.0};
    double s = __builtin_sqrt(a.hi);
    DD sq = two_prod(s, s);
    double rem = ((a.hi - sq.hi) - sq.lo) + a.lo;
    return fast_two_sum(s, rem / (2.0 * s));
}

// (v.hi + v.lo) * 2^n rounded once, for a normalised positive v with 2^-8 <= v.hi <= 2^8 and
// -1130 <= n <= 1100. A subnormal result would otherwise be rounded twice (to 53 bits, then
// to the subnormal grid); there 1 is added in units of 2^-1022, which puts the one rounding of
// the sum on that grid (2^-52), and taken away again exactly.
inline double scale_dd_by_pow2(DD v, int n) {
    if (exponent_of(v.hi) + n >= -1022) return scale_by_pow2(v.hi + v.lo, n);
    double s = pow2(n + 1022);  // n + 1022 >= -108 here, and v.hi * s < 1
    DD a = fast_two_sum(1.0, v.hi * s);
    double b = a.hi + (a.lo + v.lo * s);
    return (b - 1.0) * pow2(-1022);
}

}  // namespace zorv::dm::detail
