// atan, atan2, asin, acos: everything is reduced to atan(y/x) for double-doubles 0 <= y <= x,
// which is atan(c) from a table plus a short odd polynomial in t = (y - c x) / (x + c y).
#include "sim/detmath.h"
#include "sim/detmath_core.h"
#include "sim/detmath_tables.h"

namespace zorv::dm {
namespace {
using namespace detail;

// atan t = t + t^3 * P(t^2) on |t| <= 1/64; Remez fit with relative weight on atan,
// coefficients rounded to double one at a time with the rest refitted (error 2^-72.1).
constexpr double kA0 = -0x1.5555555555555p-2;
constexpr double kA1 = 0x1.9999999992711p-3;
constexpr double kA2 = -0x1.249247b951ed7p-3;
constexpr double kA3 = 0x1.c6e4cf778d8bap-4;

// Below this atan x, asin x round to x.
constexpr double kTinyAtan = 0x1p-27;
constexpr double kTinyAsin = 0x1p-26;
// Exponent gap beyond which atan(small/large) = small/large to far below an ulp.
constexpr int kNegligibleGap = 60;

// atan(y / x) for double-doubles 0 <= y <= x, x > 0 (y slightly above x after rounding is
// fine). With c = j/32 nearest to y/x, atan(y/x) = atan c + atan t, t = (y - c x) / (x + c y),
// |t| <= 1/64; numerator and denominator are formed exactly enough that t is good to ~2^-104.
DD atan_fraction(DD y, DD x) {
    int j = (int((y.hi / x.hi) * 64.0) + 1) >> 1;
    DD t = y;
    if (j != 0) {
        double c = j * (1.0 / 32);
        DD cx = two_prod(c, x.hi);
        DD num = two_sum(y.hi, -cx.hi);
        num = two_sum(num.hi, num.lo + ((y.lo - cx.lo) - c * x.lo));  // may cancel: renormalise
        DD cy = two_prod(c, y.hi);
        DD den = two_sum(x.hi, cy.hi);
        den.lo += (x.lo + cy.lo) + c * y.lo;
        t = dd_div(num, fast_two_sum(den.hi, den.lo));
    } else if (x.hi != 1.0 || x.lo != 0.0) {
        t = dd_div(y, x);
    }
    double z = t.hi * t.hi;
    double tail = (t.hi * z) * (kA0 + z * (kA1 + z * (kA2 + z * kA3)));
    const DD& base = kAtanTable[j];
    DD s = two_sum(base.hi, t.hi);
    return fast_two_sum(s.hi, s.lo + ((base.lo + t.lo) + tail));
}

// atan(y / x) in [0, pi/2] for double-doubles y, x >= 0, not both zero.
DD atan_ratio(DD y, DD x) {
    if (y.hi <= x.hi) return atan_fraction(y, x);
    return dd_sub(kPio2, atan_fraction(x, y));
}

// 1 - a^2 exactly as a double-double, 0 <= a <= 1.
DD one_minus_square(double a) {
    DD sq = two_prod(a, a);
    DD d = two_sum(1.0, -sq.hi);
    return two_sum(d.hi, d.lo - sq.lo);
}

bool is_nan(double x) { return (bits_of(x) & kAbsMask) > kInfBits; }

}  // namespace

double atan(double x) {
    double ax = abs_of(x);
    if (is_nan(x)) return kNaN;
    if (ax < kTinyAtan) return x;
    // pi/2 - 1/x rounds to pi/2 beyond 2^66 (infinity included).
    DD r = ax < 0x1p66 ? atan_ratio({ax, 0.0}, {1.0, 0.0}) : kPio2;
    return with_sign(r.hi + r.lo, sign_of(x));
}

double atan2(double y, double x) {
    if (is_nan(x) || is_nan(y)) return kNaN;
    bool y_neg = sign_of(y);
    bool x_neg = sign_of(x);
    double ay = abs_of(y);
    double ax = abs_of(x);
    // Signed zeros and infinities, as C99 Annex F has them.
    if (ay == 0.0) return x_neg ? with_sign(kPi.hi, y_neg) : y;
    if (ax == 0.0) return with_sign(kPio2.hi, y_neg);
    if (ay == kInf) return with_sign(ax == kInf ? (x_neg ? k3Pio4 : kPio4) : kPio2.hi, y_neg);
    if (ax == kInf) return x_neg ? with_sign(kPi.hi, y_neg) : with_sign(0.0, y_neg);

    int ey = exponent_of(ay);
    int ex = exponent_of(ax);
    DD angle;  // atan(ay / ax) in [0, pi/2]
    if (ey - ex > kNegligibleGap) {
        angle = fast_two_sum(kPio2.hi, kPio2.lo - ax / ay);
    } else if (ex - ey > kNegligibleGap) {
        double q = ay / ax;  // may be subnormal or zero: the only rounding
        if (!x_neg) return with_sign(q, y_neg);
        angle = {q, 0.0};
    } else {
        // Bring the larger to [1, 2); the smaller stays normal, so both scalings are exact
        // and the double-double products below cannot underflow.
        int e = ey > ex ? ey : ex;
        angle = atan_ratio({mul_pow2_exact(ay, -e), 0.0}, {mul_pow2_exact(ax, -e), 0.0});
    }
    if (x_neg) angle = dd_sub(kPi, angle);
    return with_sign(angle.hi + angle.lo, y_neg);
}

double asin(double x) {
    double ax = abs_of(x);
    if (!(ax <= 1.0)) return kNaN;  // NaN or |x| > 1
    if (ax < kTinyAsin) return x;
    DD angle = atan_ratio({ax, 0.0}, dd_sqrt(one_minus_square(ax)));
    return with_sign(angle.hi + angle.lo, sign_of(x));
}

double acos(double x) {
    double ax = abs_of(x);
    if (!(ax <= 1.0)) return kNaN;
    DD angle = atan_ratio(dd_sqrt(one_minus_square(ax)), {ax, 0.0});
    if (sign_of(x)) angle = dd_sub(kPi, angle);
    return angle.hi + angle.lo;
}

}  // namespace zorv::dm
