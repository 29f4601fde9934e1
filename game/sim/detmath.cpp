// exp, log, pow, hypot. The trigonometric functions live in detmath_trig.cpp, the inverse
// ones in detmath_invtrig.cpp; shared arithmetic in detmath_core.h, tables in
// detmath_tables.h.
//
// exp: x = k ln2/128 + r (Cody-Waite, |r| <= ln2/256), exp x = 2^(k/128) (1 + p(r)) with
// 2^(j/128) tabulated as double-doubles.
// log: x = 2^e m, m = c (1 + r) with c = 1 + j/128 (folded to [0.70, 1.41)), evaluated as a
// double-double to ~2^-68 relative so that pow can use it.
// pow: exp of the double-double y * log|x|.
#include "sim/detmath.h"

#include <cstdint>

#include "sim/detmath_core.h"
#include "sim/detmath_tables.h"

namespace zorv::dm {
namespace {
using namespace detail;

// exp r = 1 + r + r^2 * E(r) on |r| <= ln2/256; Remez fit of E (absolute error 2^-46.6,
// i.e. below 2^-63 on exp).
constexpr double kE0 = 0x1.fffffffffff58p-2;
constexpr double kE1 = 0x1.5555555555495p-3;
constexpr double kE2 = 0x1.55555accc1d47p-5;
constexpr double kE3 = 0x1.111115c0d43b3p-7;

// log(1 + r) = r - r^2/2 + r^3 * Q(r) on |r| <= 2^-8; Remez fit of Q (absolute error
// 2^-54.6, i.e. below 2^-70 relative on log(1 + r)).
constexpr double kQ0 = 0x1.5555555555556p-2;
constexpr double kQ1 = -0x1.0000000000001p-2;
constexpr double kQ2 = 0x1.999999991998dp-3;
constexpr double kQ3 = -0x1.5555555462234p-3;
constexpr double kQ4 = 0x1.24939e7b5a01fp-3;
constexpr double kQ5 = -0x1.000199996574cp-3;

// exp overflows above ~709.7827 and underflows to zero below ~-745.1333; these margins
// leave the exact decision to the final scaling.
constexpr double kExpOverflow = 709.79;
constexpr double kExpUnderflow = -746.0;

// |y| from which y * log|x| is beyond +-2048 for every |x| != 1.
constexpr double kPowHugeExponent = 0x1p64;

// Exponent gap beyond which hypot(a, b) rounds to the larger.
constexpr int kHypotGap = 60;

// exp(hi + lo) with |lo| <= ulp(hi); the common core of exp and pow.
double exp_dd(double hi, double lo) {
    if (hi > kExpOverflow) return kInf;
    if (hi < kExpUnderflow) return 0.0;
    double k = round_to_integer(hi * k128ByLn2);
    double t = hi - k * kLn2By128Hi;  // exact: k has at most 18 bits, the head 35
    DD r = two_sum(t, -(k * kLn2By128Lo));
    r = two_sum(r.hi, r.lo + lo);
    double rh = r.hi;
    double p = rh + (r.lo + (rh * rh) * (kE0 + rh * (kE1 + rh * (kE2 + rh * kE3))));
    int ki = int(k);
    const DD& scale = kExp2Table[ki & 127];
    DD y = fast_two_sum(scale.hi, scale.lo + scale.hi * p);
    return scale_dd_by_pow2(y, ki >> 7);  // arithmetic shift: floor(k / 128)
}

// log x for finite x > 0 as a double-double.
DD log_dd(double x) {
    int e = 0;
    std::uint64_t b = bits_of(x);
    if (b < (std::uint64_t(1) << 52)) {  // subnormal
        b = bits_of(x * 0x1p54);
        e = -54;
    }
    e += int(b >> 52) - 1023;
    std::uint64_t frac = b & kMantMask;
    int j = int((frac + (std::uint64_t(1) << 44)) >> 45);  // nearest 1 + j/128
    double m = from_bits(frac | 0x3ff0000000000000ull);
    if (j >= 53) {  // m near or above sqrt 2: use m/2, so log x never cancels against e ln2
        m *= 0.5;
        e += 1;
    }
    const LogEntry& entry = kLogTable[j];
    DD r = two_prod(m, entry.inv);
    r = two_sum(r.hi - 1.0, r.lo);  // r.hi - 1 exact: r.hi is within 2^-8 of 1
    double rh = r.hi;
    double rl = r.lo;
    DD sq = two_prod(rh, rh);
    double half_hi = 0.5 * sq.hi;
    double half_lo = 0.5 * sq.lo + rh * rl;  // r^2/2 = half_hi + half_lo
    double cubic = (rh * sq.hi) *
                   (kQ0 + rh * (kQ1 + rh * (kQ2 + rh * (kQ3 + rh * (kQ4 + rh * kQ5)))));
    double ed = double(e);
    DD s1 = two_sum(ed * kLn2Hi, entry.neg_log_hi);  // e * kLn2Hi is exact
    DD s2 = two_sum(s1.hi, rh);
    DD s3 = two_sum(s2.hi, -half_hi);
    double lo = (((s1.lo + s2.lo) + s3.lo) + (ed * kLn2Lo + entry.neg_log_lo)) +
                ((rl - half_lo) + cubic);
    return fast_two_sum(s3.hi, lo);
}

enum class IntegerKind { kNotInteger, kOdd, kEven };

IntegerKind integer_kind(double y) {  // y finite
    std::uint64_t b = bits_of(y) & kAbsMask;
    if (b == 0) return IntegerKind::kEven;
    int e = int(b >> 52) - 1023;
    if (e < 0) return IntegerKind::kNotInteger;
    if (e > 52) return IntegerKind::kEven;
    int fraction_bits = 52 - e;
    std::uint64_t m = (b & kMantMask) | (std::uint64_t(1) << 52);
    if ((m & ((std::uint64_t(1) << fraction_bits) - 1)) != 0) return IntegerKind::kNotInteger;
    return ((m >> fraction_bits) & 1) != 0 ? IntegerKind::kOdd : IntegerKind::kEven;
}

bool is_nan(double x) { return (bits_of(x) & kAbsMask) > kInfBits; }

}  // namespace

double exp(double x) {
    if (is_nan(x)) return kNaN;
    return exp_dd(x, 0.0);
}

double log(double x) {
    if (is_nan(x)) return kNaN;
    if (x == 0.0) return -kInf;
    if (x < 0.0) return kNaN;
    if (x == kInf) return kInf;
    DD l = log_dd(x);
    return l.hi + l.lo;
}

double pow(double x, double y) {
    // Special cases in the order of C99 Annex F.
    if (y == 0.0) return 1.0;
    if (x == 1.0) return 1.0;
    if (is_nan(x) || is_nan(y)) return kNaN;
    double ax = abs_of(x);
    double ay = abs_of(y);
    bool y_neg = sign_of(y);
    if (ay == kInf) {
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == y_neg ? kInf : 0.0;
    }
    IntegerKind kind = integer_kind(y);
    bool odd = kind == IntegerKind::kOdd;
    bool x_neg = sign_of(x);
    if (ax == 0.0 || ax == kInf) {
        bool infinite = (ax == 0.0) == y_neg;  // 0^-y and inf^+y
        return with_sign(infinite ? kInf : 0.0, x_neg && odd);
    }
    if (x_neg && kind == IntegerKind::kNotInteger) return kNaN;
    bool negate = x_neg && odd;
    if (ax == 1.0) return negate ? -1.0 : 1.0;
    if (ay >= kPowHugeExponent) return (ax > 1.0) != y_neg ? kInf : 0.0;  // y even here

    DD l = log_dd(ax);
    DD z = two_prod(y, l.hi);
    z = fast_two_sum(z.hi, z.lo + y * l.lo);
    double r = exp_dd(z.hi, z.lo);
    return negate ? -r : r;
}

double hypot(double x, double y) {
    double ax = abs_of(x);
    double ay = abs_of(y);
    if (ax == kInf || ay == kInf) return kInf;  // even with a NaN partner
    if (is_nan(ax) || is_nan(ay)) return kNaN;
    double a = ax > ay ? ax : ay;
    double b = ax > ay ? ay : ax;
    if (b == 0.0) return a;
    int ea = exponent_of(a);
    if (ea - exponent_of(b) > kHypotGap) return a;
    // Scale the larger to [1, 2): exact, and the squares below neither overflow nor underflow.
    a = mul_pow2_exact(a, -ea);
    b = mul_pow2_exact(b, -ea);
    DD aa = two_prod(a, a);
    DD bb = two_prod(b, b);
    DD s = two_sum(aa.hi, bb.hi);
    s = fast_two_sum(s.hi, s.lo + (aa.lo + bb.lo));
    DD h = dd_sqrt(s);
    return scale_dd_by_pow2(h, ea);
}

}  // namespace zorv::dm
