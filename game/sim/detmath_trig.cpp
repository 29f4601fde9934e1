// sin, cos, tan: reduction to r = x - k*pi/2 with |r| <= pi/4 as a double-double, then
// minimax kernels for sin and cos on the reduced interval.
#include <cstdint>

#include "sim/detmath.h"
#include "sim/detmath_core.h"
#include "sim/detmath_tables.h"

namespace zorv::dm {
namespace {
using namespace detail;

// sin r = r + r^3 * S(r^2) on |r| <= pi/4; Remez fit of S with relative weight on sin,
// coefficients rounded to double one at a time with the rest refitted (error 2^-57.9).
constexpr double kS0 = -0x1.5555555555548p-3;
constexpr double kS1 = 0x1.111111110f730p-7;
constexpr double kS2 = -0x1.a01a019be9217p-13;
constexpr double kS3 = 0x1.71de35552b532p-19;
constexpr double kS4 = -0x1.ae5e4b83e5aaap-26;
constexpr double kS5 = 0x1.5d8b55957137dp-33;

// cos r = 1 - r^2/2 + r^4 * C(r^2) on |r| <= pi/4, fitted the same way (error 2^-63.9).
constexpr double kC0 = 0x1.555555555554bp-5;
constexpr double kC1 = -0x1.6c16c16c15015p-10;
constexpr double kC2 = 0x1.a01a019c8f254p-16;
constexpr double kC3 = -0x1.27e4f7f191489p-22;
constexpr double kC4 = 0x1.1ee9dbcefb986p-29;
constexpr double kC5 = -0x1.8fa68486f5d01p-37;

// |x| below these: sin x rounds to x; tan x rounds to x and cos x to 1.
constexpr double kTinySin = 0x1p-26;
constexpr double kTinyTanCos = 0x1p-27;
// Below this the Cody-Waite reduction is exact enough (k < 2^20, see kPio2_1..4).
constexpr double kMediumLimit = 0x1p20;

// x = (n + 4m) * pi/2 + (hi + lo), |hi + lo| <= pi/4 (plus rounding slack in n).
struct Reduced {
    double hi;
    double lo;
    int n;
};

Reduced reduce_medium(double x) {
    double k = round_to_integer(x * kTwoOverPi);
    double r = x - k * kPio2_1;  // exact: k * kPio2_1 is exact and close to x
    DD a = two_sum(r, -(k * kPio2_2));
    DD b = two_sum(a.hi, -(k * kPio2_3));
    double lo = (a.lo + b.lo) - k * kPio2_4;
    DD res = two_sum(b.hi, lo);
    return {res.hi, res.lo, int(std::int64_t(k) & 3)};
}

// Bits [pos, pos + 64) of a little-endian array of 32-bit limbs (zero beyond its end).
std::uint64_t bits_at(const std::uint32_t* limbs, int count, int pos) {
    int idx = pos >> 5;
    int sh = pos & 31;
    auto limb = [&](int i) -> std::uint64_t { return i < count ? limbs[i] : 0; };
    std::uint64_t low = limb(idx) | (limb(idx + 1) << 32);
    std::uint64_t high = limb(idx + 2);
    return sh == 0 ? low : (low >> sh) | (high << (64 - sh));
}

// acc[off..] += f * w[0..7], f < 2^32, carrying to the end of acc.
void multiply_add(std::uint32_t* acc, int count, const std::uint32_t* w, std::uint64_t f, int off) {
    std::uint64_t carry = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t t = f * w[i] + acc[off + i] + carry;  // < 2^64 for 32-bit operands
        acc[off + i] = std::uint32_t(t);
        carry = t >> 32;
    }
    for (int i = off + 8; carry != 0 && i < count; ++i) {
        std::uint64_t t = acc[i] + carry;
        acc[i] = std::uint32_t(t);
        carry = t >> 32;
    }
}

// Exact reduction for large |x| (Payne-Hanek): with x = m * 2^ex (m a 53-bit integer),
// x * 2/pi mod 4 only depends on the bits of 2/pi from weight 2^-(ex-1) on; a 256-bit
// window of them leaves at least 223 fraction bits, far more than the closest approach of a
// double to a multiple of pi/2 (about 2^-61) needs.
Reduced reduce_large(double x) {
    std::uint64_t b = bits_of(x);
    bool negative = (b >> 63) != 0;
    int ex = int((b >> 52) & 0x7ff) - 1075;
    std::uint64_t m = (b & kMantMask) | (std::uint64_t(1) << 52);

    int w0 = ex >= 2 ? (ex - 2) >> 5 : 0;  // earlier words only add multiples of 4
    std::uint32_t window[8];
    for (int i = 0; i < 8; ++i) window[i] = kTwoOverPiBits[w0 + 7 - i];

    constexpr int kLimbs = 10;
    std::uint32_t prod[kLimbs] = {};
    multiply_add(prod, kLimbs, window, m & 0xffffffffu, 0);
    multiply_add(prod, kLimbs, window, m >> 32, 1);

    int point = 32 * (w0 + 8) - ex;  // number of fraction bits of prod
    int n = int(bits_at(prod, kLimbs, point) & 3);
    std::uint64_t f2 = bits_at(prod, kLimbs, point - 64);
    std::uint64_t f1 = bits_at(prod, kLimbs, point - 128);
    std::uint64_t f0 = bits_at(prod, kLimbs, point - 192);

    // Fraction >= 1/2: take the next quadrant and the negative remainder 1 - f.
    bool flip = (f2 >> 63) != 0;
    if (flip) {
        f0 = ~f0 + 1;
        f1 = ~f1 + (f0 == 0 ? 1 : 0);
        f2 = ~f2 + ((f0 == 0 && f1 == 0) ? 1 : 0);
        n += 1;
    }
    // f2 != 0: no double comes within 2^-64 quarter turns of a multiple of pi/2.
    int shift = std::countl_zero(f2);
    if (shift != 0) {
        f2 = (f2 << shift) | (f1 >> (64 - shift));
        f1 = (f1 << shift) | (f0 >> (64 - shift));
    }
    // Top 106 bits of the normalised fraction as a double-double, times pi/2.
    double fh = double(f2 >> 11) * pow2(-53 - shift);
    double fl = double(((f2 & 0x7ff) << 42) | (f1 >> 22)) * pow2(-106 - shift);
    DD r = two_prod(fh, kPio2.hi);
    r.lo += fh * kPio2.lo + fl * kPio2.hi;
    r = fast_two_sum(r.hi, r.lo);
    if (flip != negative) r = dd_neg(r);
    if (negative) n = -n;
    return {r.hi, r.lo, n & 3};
}

Reduced reduce(double x) {
    double ax = abs_of(x);
    if (ax <= kPio4) return {x, 0.0, 0};
    if (ax < kMediumLimit) return reduce_medium(x);
    return reduce_large(x);
}

// sin(hi + lo) as a double-double, |hi + lo| <= pi/4 (+slack). The cubic term is formed
// exactly so that the result stays within a few 2^-60 relative before the final rounding.
DD sin_kernel(double hi, double lo) {
    DD z = two_prod(hi, hi);
    DD cube = two_prod(hi, z.hi);
    cube.lo += hi * z.lo;
    DD main = two_prod(cube.hi, kS0);
    double zh = z.hi;
    double rest = zh * (kS1 + zh * (kS2 + zh * (kS3 + zh * (kS4 + zh * kS5))));
    // lo * cos(hi) ~ lo * (1 - z/2 + z^2/24)
    double lo_term = lo * (1.0 - zh * (0.5 - zh * (1.0 / 24)));
    double tail = ((main.lo + cube.lo * kS0) + cube.hi * rest) + lo_term;
    DD head = fast_two_sum(hi, main.hi);
    return fast_two_sum(head.hi, head.lo + tail);
}

// cos(hi + lo) as a double-double; 1 - r^2/2 is formed exactly.
DD cos_kernel(double hi, double lo) {
    DD z = two_prod(hi, hi);
    double zh = z.hi;
    double half = 0.5 * zh;
    double w = 1.0 - half;
    double w_err = (1.0 - w) - half;
    double poly = (zh * zh) * (kC0 + zh * (kC1 + zh * (kC2 + zh * (kC3 + zh * (kC4 + zh * kC5)))));
    // lo * sin(hi) ~ lo * hi * (1 - z/6)
    double lo_term = (hi * lo) * (1.0 - zh * (1.0 / 6));
    double tail = poly + (w_err - (0.5 * z.lo + lo_term));
    return fast_two_sum(w, tail);
}

DD sin_or_cos(const Reduced& r, int quadrant) {
    DD v = (quadrant & 1) ? cos_kernel(r.hi, r.lo) : sin_kernel(r.hi, r.lo);
    return (quadrant & 2) ? dd_neg(v) : v;
}

bool is_finite(double x) { return (bits_of(x) & kAbsMask) < kInfBits; }

}  // namespace

double sin(double x) {
    if (!is_finite(x)) return kNaN;
    if (abs_of(x) < kTinySin) return x;
    Reduced r = reduce(x);
    DD v = sin_or_cos(r, r.n);
    return v.hi + v.lo;
}

double cos(double x) {
    if (!is_finite(x)) return kNaN;
    if (abs_of(x) < kTinyTanCos) return 1.0;
    Reduced r = reduce(x);
    DD v = sin_or_cos(r, r.n + 1);
    return v.hi + v.lo;
}

double tan(double x) {
    if (!is_finite(x)) return kNaN;
    if (abs_of(x) < kTinyTanCos) return x;
    Reduced r = reduce(x);
    DD s = sin_kernel(r.hi, r.lo);
    DD c = cos_kernel(r.hi, r.lo);
    // tan(r + n*pi/2) is tan r for even n and -cot r for odd n.
    DD q = (r.n & 1) ? dd_neg(dd_div(c, s)) : dd_div(s, c);
    return q.hi + q.lo;
}

}  // namespace zorv::dm
