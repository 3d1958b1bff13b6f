// exp, ln, sin and cos of the Real, correctly rounded: a fast path in double
// arithmetic with a rounding test, and the careful Wide evaluation for the few
// arguments the test cannot settle (about one in 10^4 or fewer).
//
// Every bound below counts the rounding error of each double operation (at most 2^-53
// of its result) and the truncation of each series; the bounds given to the rounding
// test are about four times the sums worked out here.

#include <bit>
#include <cmath>
#include <limits>

#include "services/real/fault.hpp"
#include "services/real/real_functions_fast.hpp"
#include "services/real/real_rounding.hpp"
#include "services/real/real_tables.hpp"
#include "services/real/real_wide.hpp"

namespace numlab {
namespace real_detail {

namespace {

// a + b = s + e exactly.
struct Sum {
  double s;
  double e;
};
Sum two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The tables of the fast paths (services/real/real_tables.hpp), made at compile time.
constexpr const Tables& tables() {
  return kTables;
}

// Adding and taking away 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer.
constexpr double kShifter = 0x1.8p52;

// The paths themselves, inline in the functions; the tests call them through the
// declarations of real_functions_fast.hpp.

// The Real bits of magnitude bits r (a double's exponent and top 39 fraction bits).
[[gnu::always_inline]] inline std::uint64_t packed(std::uint64_t r, bool negative, int scale) {
  const int exponent = static_cast<int>(r >> 39) - 1023 + 129 + scale;
  if (!is_real_exponent(exponent)) [[unlikely]]
    return exponent < 1 ? 0 : kOverflow;
  return (static_cast<std::uint64_t>(negative) << 47) | ((r & kFractionMask) << 8) |
         static_cast<std::uint64_t>(exponent);
}

// s = hi + lo keeps 13 bits below a Real's last place; they say how far s lies from
// the midpoint between the two Reals around it (at 1000...0), in s's last places.
// Where they are far enough, s rounded is the Real, returned as the double that holds
// it (the scale added to its exponent); otherwise NaN, and NaN too, with check_range,
// where the result leaves the Real's range. With check_range false the result is known
// to lie within it.
template <bool check_range>
[[gnu::always_inline]] inline double round_quick_held(const FastValue& v) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const std::uint64_t s_bits = std::bit_cast<std::uint64_t>(v.hi + v.lo);
  if ((s_bits & 0x1FFF) - (0x1000 - v.slack) <= 2 * v.slack) [[unlikely]]
    return kNone;
  const std::uint64_t rounded = rounded_held(s_bits);  // no tie can reach here
  if (check_range && !is_real_exponent(held_exponent_byte(rounded) + v.scale)) [[unlikely]]
    return kNone;
  return std::bit_cast<double>(rounded +
                               (static_cast<std::uint64_t>(static_cast<std::int64_t>(v.scale)) << 52));
}

// The distance of the value from that midpoint m, against the error. hi - m is exact:
// both are doubles within a factor 2 of the value, or (sin) multiples of 2^-57 less
// than 2^-4 apart.
std::uint64_t round_careful(const FastValue& v) {
  const std::uint64_t s_bits = std::bit_cast<std::uint64_t>(v.hi + v.lo);
  const std::uint64_t m_bits = (s_bits & ~0x1FFFull) | 0x1000;
  const double distance = (v.hi - std::bit_cast<double>(m_bits)) + v.lo;
  if (!(std::fabs(distance) > v.error)) return kUndecided;
  const bool negative = (s_bits >> 63) != 0;
  // The Real on the far side of m from 0, or the near one; a carry runs into the
  // exponent by itself.
  return packed(((m_bits << 1) >> 14) + static_cast<std::uint64_t>((distance > 0) != negative), negative,
                v.scale);
}

// e^x = 2^(n/256) e^r, r = x - n ln2/256, |r| <= 2^-9.5; 2^(n/256) = 2^m T[j].
// x - n C1 is exact (C1 has 37 bits, |n| <= 2^15), and r + re is within 2^-80 of r
// (re is exact where |x - n C1| >= |n C2|, and where not, r < 2^-30).
// e^r - 1 = r + r^2/2 + ... + r^5/120 within 2^-66. The value T e^r in [0.99, 2.02)
// has its largest errors in T r and the sum of the low part, 2^-61.5 each: within
// 2^-60.3 in all.
[[gnu::always_inline]] inline FastValue exp_path(double x, const Tables& t) {
  const double n = (x * 369.32982238160644 + kShifter) - kShifter;  // 256 / ln 2
  const auto ni = static_cast<std::int64_t>(n);
  const int j = static_cast<int>(ni & 255);
  const double r_hi = x - n * t.ln2_by_256_hi;
  const double r_lo = -n * t.ln2_by_256_lo;
  const double r = r_hi + r_lo;
  const double re = (r_hi - r) + r_lo;
  const double r2 = r * r;
  const double q = r2 * ((0.5 + r * (1.0 / 6)) + r2 * (1.0 / 24 + r * (1.0 / 120)));
  const double hi = t.exp_hi[j];
  const double lo = hi * r + (hi * (q + re) + t.exp_lo[j] * (1 + r));
  // s is in [0.99, 2.02), so the error is below 2^-5 of its last place: slack 1.
  return {hi, lo, 0x1p-58, static_cast<int>(ni >> 8), 1};
}

// The quick value of e^x for |x| < kExpQuickLimit, as exp_path without the low parts
// of the table and of r and with the series to r^4/24: T is within 2^-53 of 2^(j/256),
// the series within 2^-54.4, r and the three roundings of the low part within 2^-62.4
// each; the value, below 2.0002, within 2^-51.5 in all.
[[gnu::always_inline]] inline FastValue exp_quick_path(double x, const Tables& t) {
  const double n = (x * 369.32982238160644 + kShifter) - kShifter;  // 256 / ln 2
  const auto ni = static_cast<std::int64_t>(n);
  const double r = (x - n * t.ln2_by_256_hi) - n * t.ln2_by_256_lo;
  const double r2 = r * r;
  const double q = r2 * ((0.5 + r * (1.0 / 6)) + r2 * (1.0 / 24));
  const double hi = t.exp_hi[ni & 255];
  // s in [0.99, 2.0002): 2^-50 is below 8 of its last places.
  return {hi, hi * (r + q), 0x1p-50, static_cast<int>(ni >> 8), 8};
}

// The quick test and rounding for a value whose scaled result is known to lie within
// the Real's range: u = s + half a Real's place rounds by truncation, and s is more
// than slack places from the midpoint unless u's 13 low bits lie within slack of 0.
// No tie can pass. The Real's double, with the scale in its exponent.
[[gnu::always_inline]] inline bool rounded_quickly(const FastValue& v, double& result) {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(v.hi + v.lo) + 0x1000;
  if (((u + v.slack) & 0x1FFF) <= 2 * v.slack) [[unlikely]]
    return false;
  result = std::bit_cast<double>((u & ~0x1FFFull) +
                                 (static_cast<std::uint64_t>(static_cast<std::int64_t>(v.scale)) << 52));
  return true;
}

// x = 2^e m; r = m c - 1 is exact (m has 40 bits, c 13) and |r| < 2^-8. log1p(r) to
// r^7/7 is within |r| 2^-59; its evaluation within |r| 2^-60; the table and ln 2 parts
// within 2^-89, the sums of the low part within 2^-69. Near x = 1 (c = 1 or 1/2, no
// table part) every error is relative to r.
[[gnu::always_inline]] inline FastValue ln_path(Real x, const Tables& t) {
  // The double holding x > 0: no sign bit, its top 39 fraction bits the Real's, the rest 0.
  const auto held = std::bit_cast<std::uint64_t>(x.to_double());
  const int j = static_cast<int>((held >> 44) & 255);
  const int k = static_cast<int>(held >> 52) - 1023 + (j >= kLnAdjustFrom ? 1 : 0);
  const double m = std::bit_cast<double>((held & ((1ull << 52) - 1)) | (1023ull << 52));
  const double r = m * t.ln_inverse[j] - 1;
  const double r2 = r * r;
  const double q = r2 * ((-0.5 + r * (1.0 / 3)) + r2 * ((-0.25 + r * 0.2) + r2 * (-1.0 / 6 + r * (1.0 / 7))));
  const double a = k * t.ln2_hi + t.ln_hi[j];  // exact: both multiples of 2^-44
  // a + r exactly; |a| >= |r| where a != 0 (|a| >= 2.9 |r| over the tables).
  const Sum s{a + r, 0};
  const double lo = ((a - s.s) + r) + (q + (t.ln_lo[j] + k * t.ln2_lo));
  // Where a != 0, |ln x| >= 2^-9, so the error is below 0.63 of its last place, and
  // near 1 below 2^-3 of it: slack 1.
  return {s.s, lo, std::fabs(r) * 0x1p-56 + (a != 0 ? 0x1p-62 : 0.0), 0, 1};
}

// x = n pi/32 + r with |r| <= pi/64 (up to rounding), r = r.s + r.e; `reduced` when r
// is within 2^-98 of the true x - n pi/32 but no closer (n != 0), exact otherwise.
struct Reduced {
  std::int64_t n;
  Sum r;
  bool reduced;
};

// |x| < 2^16: r = r1 + r2 within 2^-100 (x - n P1 and n P2 exact, |n| < 2^20).
[[gnu::always_inline]] inline Reduced reduce_near(double x, const Tables& t) {
  const double n = (x * 10.185916357881302 + kShifter) - kShifter;  // 32 / pi
  const auto ni = static_cast<std::int64_t>(n);
  const Sum r1 = two_sum(x - n * t.pi_by_32[0], -n * t.pi_by_32[1]);
  return {ni, two_sum(r1.s, r1.e - n * t.pi_by_32[2]), ni != 0};
}

// 2^16 <= |x| < 2^20: the same with pi/32 in four parts (|n| < 2^23.4). The first three
// have 29 bits, so n P1, n P2 and n P3 are exact; x - n P1 is exact too (both multiples
// of 2^-32, the difference below 2^-4), and so are both sums of two. The low parts' sum
// (below 2^-55) and n P4 (below 2^-72) are within 2^-106, the last sum of two exact:
// r within 2^-105 of x - n pi/32.
[[gnu::always_inline]] inline Reduced reduce_middle(double x, const Tables& t) {
  const double n = (x * 10.185916357881302 + kShifter) - kShifter;  // 32 / pi
  const auto ni = static_cast<std::int64_t>(n);
  const double(&p)[4] = t.pi_by_32_in_four;
  const Sum r1 = two_sum(x - n * p[0], -n * p[1]);
  const Sum r2 = two_sum(r1.s, -n * p[2]);
  return {ni, two_sum(r2.s, (r1.e + r2.e) - n * p[3]), true};
}

// 64 bits of the Wide constant c (services/real/real_tables.hpp) from bit `position` of its
// limbs up; bits beyond the top limb are 0.
[[gnu::always_inline]] inline std::uint64_t constant_bits(const std::uint64_t (&c)[kWideConstantLimbs],
                                                          int position) {
  const int index = position / 64;
  const int shift = position % 64;
  const std::uint64_t low = index < kWideConstantLimbs ? c[index] >> shift : 0;
  const std::uint64_t high = shift != 0 && index + 1 < kWideConstantLimbs ? c[index + 1] << (64 - shift) : 0;
  return low | high;
}

// 2^k as a double, for k in the normal range.
double power_of_two(int k) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + k) << 52);
}

// Any |x| >= 2^16, by the bits of 2/pi (Payne and Hanek's reduction, in integers).
// x = M 2^e for the 40-bit significand M; y = x 32/pi = M 2^(e+4) (2/pi). With T the
// 1280 fraction bits of 2/pi as an integer, y 2^186 = M T 2^-s, s = 1280 - e - 190
// (1003 to 1113 for e from 87 down to -23). Only y mod 64 matters (the table index), so
// v = M (T >> s) mod 2^192 is y 2^186 mod 2^192, short of it by less than M < 2^40
// units (the bits of T below s), and T itself is within 2 units of 2^-1280: y mod 64
// within 2^-146. n = y rounded, f = y - n in [-1/2, 1/2), r = f pi/32 by integer
// products of 128 bits (each truncation below 2^-126 of r), its double-double within
// 2^-104 of r: in all r within |r| 2^-103 + 2^-148 of x - n pi/32, well inside 2^-98
// for |r| <= pi/64.
[[gnu::always_inline]] inline Reduced reduce_far(Real x) {
  const std::uint64_t m = x.significand();
  const int e = x.exponent_byte() - 168;
  const int s = 1280 - e - 190;
  const std::uint64_t(&two_over_pi)[kWideConstantLimbs] = kWideConstants.two_over_pi;
  Uint128 p = static_cast<Uint128>(m) * constant_bits(two_over_pi, s);
  const auto v0 = static_cast<std::uint64_t>(p);
  p = static_cast<Uint128>(m) * constant_bits(two_over_pi, s + 64) + static_cast<std::uint64_t>(p >> 64);
  const auto v1 = static_cast<std::uint64_t>(p);
  const std::uint64_t v2 = m * constant_bits(two_over_pi, s + 128) + static_cast<std::uint64_t>(p >> 64);
  // n = the top 6 bits of v + 2^185; f = v - n 2^186 as a signed number of 192 bits.
  const std::uint64_t n = (v2 + (1ull << 57)) >> 58;
  std::uint64_t f2 = v2 - (n << 58);
  std::uint64_t f1 = v1;
  std::uint64_t f0 = v0;
  const bool f_negative = (f2 >> 63) != 0;
  if (f_negative) {  // the magnitude
    f0 = ~f0 + 1;
    f1 = ~f1 + (f0 == 0 ? 1 : 0);
    f2 = ~f2 + (f0 == 0 && f1 == 0 ? 1 : 0);
  }
  // |f| 2^186 = F; its top 128 bits (all of it when shorter) as G, F = G 2^shift.
  Uint128 g = 0;
  int shift = 0;
  if (f2 != 0) {
    const int z = std::countl_zero(f2);
    g = (static_cast<Uint128>(f2) << (64 + z)) | (static_cast<Uint128>(f1) << z);
    if (z != 0) g |= f0 >> (64 - z);
    shift = 64 - z;
  } else {
    g = (static_cast<Uint128>(f1) << 64) | f0;
    const int z = f1 != 0 ? std::countl_zero(f1) : 64 + std::countl_zero(f0 | 1);
    g <<= z;
    shift = -z;
  }
  // P = pi/32 2^131 in [2^127, 2^128): the half_pi bits from 2^-127 up.
  const std::uint64_t(&half_pi)[kWideConstantLimbs] = kWideConstants.half_pi;
  const std::uint64_t p_low = constant_bits(half_pi, 1280 - 127);
  const std::uint64_t p_high = constant_bits(half_pi, 1280 - 127 + 64);
  const auto g_low = static_cast<std::uint64_t>(g);
  const auto g_high = static_cast<std::uint64_t>(g >> 64);
  // The top 128 bits of G P (the lowest partial product dropped, less than 2 units).
  const Uint128 middle =
      (static_cast<Uint128>(g_high) * p_low >> 64) + (static_cast<Uint128>(g_low) * p_high >> 64);
  const Uint128 product = static_cast<Uint128>(g_high) * p_high + middle;
  // |r| = product 2^(shift - 189 + 128 - 128) ... = product 2^(shift - 189); product >= 2^126.
  const auto top = static_cast<std::uint64_t>(product >> 64);
  const int cut = std::countl_zero(top) == 0 ? 11 : 10;  // keeps 53 significant bits
  const std::uint64_t hi_bits = top & ~((1ull << cut) - 1);
  const double unit = power_of_two(shift - 189 + 64);
  const double hi = static_cast<double>(hi_bits) * unit;
  const double lo = (static_cast<double>(top - hi_bits) +
                     static_cast<double>(static_cast<std::uint64_t>(product)) * 0x1p-64) *
                    unit;
  const double sum = hi + lo;
  Sum r{sum, lo - (sum - hi)};
  std::int64_t ni = static_cast<std::int64_t>(n);
  if (f_negative != x.is_negative()) r = {-r.s, -r.e};
  if (x.is_negative()) ni = -ni;
  return {ni, r, true};
}

// sin x = S cos r + C sin r with S, C = sin, cos(n pi/32) from the table. Where S = 0,
// sin x = +-sin r, within |r| 2^-61 (+ 2^-98 from the reduction); elsewhere within
// 2^-52 |r| + 2^-59.5, mostly from the products and sums of doubles.
[[gnu::always_inline]] inline FastValue sin_of_reduced(const Reduced& reduced, int quarter, const Tables& t) {
  const Sum& r = reduced.r;
  const int j = static_cast<int>((reduced.n + quarter) & 63);
  const double w = r.s * r.s;
  const double w2 = w * w;
  const double sin_tail = r.s * w * ((-1.0 / 6 + w * (1.0 / 120)) + w2 * (-1.0 / 5040 + w * (1.0 / 362880)));
  const double s = t.sin_hi[j];
  const double c = t.sin_hi[(j + 16) & 63];
  const double reduction = reduced.reduced ? 0x1p-98 : 0.0;
  if (s == 0) {
    // The error is below 2^-4 of the last place of sin x ~ r, unless the reduction's
    // 2^-98 is not small beside r: then only the careful test decides.
    const std::uint64_t slack = !reduced.reduced || std::fabs(r.s) >= 0x1p-40 ? 1 : 0x1000;
    return {c * r.s, c * (r.e + sin_tail), std::fabs(r.s) * 0x1p-58 + reduction, 0, slack};
  }
  const double cos_minus_1 =
      w * ((-0.5 + w * (1.0 / 24)) + w2 * ((-1.0 / 720 + w * (1.0 / 40320)) + w2 * (-1.0 / 3628800))) -
      r.s * r.e;
  const double lo =
      c * r.s + (s * cos_minus_1 + (c * (r.e + sin_tail) + (t.sin_lo[j] + t.sin_lo[(j + 16) & 63] * r.s)));
  // |sin x| >= sin(pi/64) here, whose last place is 2^-57: the error is below 7.3 of
  // them, slack 8.
  return {s, lo, std::fabs(r.s) * 0x1p-50 + 0x1p-57, 0, 8};
}

// sin x (quarter 0) or cos x = sin(x + pi/2) (quarter 16) for |x| < 2^16.
[[gnu::always_inline]] inline FastValue sin_path(double x, int quarter, const Tables& t) {
  return sin_of_reduced(reduce_near(x, t), quarter, t);
}

// The same for |x| >= 2^16: by four parts of pi/32 below 2^20, by the bits of 2/pi beyond.
[[gnu::always_inline]] inline FastValue sin_far_path(Real x, int quarter) {
  const double v = x.to_double();
  return sin_of_reduced(std::fabs(v) < kSinMiddleLimit ? reduce_middle(v, kTables) : reduce_far(x), quarter,
                        kTables);
}

}  // namespace

std::uint64_t rounded_quickly_or_undecided(const FastValue& v) {
  const double held = round_quick_held<true>(v);
  return held == held ? held_real(held).bits() : kUndecided;
}
std::uint64_t rounded_or_undecided(const FastValue& v) {
  return round_careful(v);
}
FastValue exp_fast(double x) {
  return exp_path(x, tables());
}
FastValue exp_quick(double x) {
  return exp_quick_path(x, tables());
}
FastValue ln_fast(Real x) {
  return ln_path(x, tables());
}
FastValue sin_fast(Real x, int quarter) {
  const double v = x.to_double();
  return std::fabs(v) < kSinFastLimit ? sin_path(v, quarter, tables()) : sin_far_path(x, quarter);
}

}  // namespace real_detail

using real_detail::kOverflow;
using real_detail::kUndecided;

namespace {

// The rare ends, out of line: faults, and the careful test and evaluation.
[[gnu::noinline]] Real exp_rest(Real x) {
  std::uint64_t bits =
      real_detail::round_careful(real_detail::exp_path(x.to_double(), real_detail::tables()));
  if (bits == kUndecided) bits = real_detail::exp_wide(x);
  if (bits == kOverflow) raise_fault(fault_code::kOverflow, fault_site::kExp);
  return Real::from_bits(bits);
}

// |x| from kExpQuickLimit on: the careful fast path with its range test, or the fault.
[[gnu::noinline]] Real exp_edge(Real x) {
  // 128 ln 2, the argument bound on both sides: no Real lies between it and this double.
  constexpr double kLimit = 88.722839111672999628;
  const double v = x.to_double();
  if (!(std::fabs(v) < kLimit)) raise_fault(fault_code::kOverflow, fault_site::kExp);
  const double held = real_detail::round_quick_held<true>(real_detail::exp_path(v, real_detail::kTables));
  if (held == held) return real_detail::held_real(held);
  // Near a midpoint, or beyond the range either way: the careful test says which.
  return exp_rest(x);
}

[[gnu::noinline]] Real ln_rest(Real x) {
  if (x.is_zero() || x.is_negative()) raise_fault(fault_code::kInvalidOperation, fault_site::kLn);
  if (x == Real::from_int(1)) return Real();
  std::uint64_t bits = real_detail::round_careful(real_detail::ln_path(x, real_detail::tables()));
  if (bits == kUndecided) bits = real_detail::ln_wide(x);
  return Real::from_bits(bits);
}

[[gnu::noinline]] Real sin_or_cos_rest(Real x, int quarter) {
  std::uint64_t bits = kUndecided;
  const double v = x.to_double();
  bits = real_detail::round_careful(std::fabs(v) < real_detail::kSinFastLimit
                                        ? real_detail::sin_path(v, quarter, real_detail::tables())
                                        : real_detail::sin_far_path(x, quarter));
  if (bits == kUndecided) bits = quarter == 0 ? real_detail::sin_wide(x) : real_detail::cos_wide(x);
  return Real::from_bits(bits);
}

// |x| >= 2^16: pi/32 in four parts or the bits of 2/pi, then the same rounding tests.
[[gnu::noinline]] Real sin_or_cos_far(Real x, int quarter) {
  const real_detail::FastValue value = real_detail::sin_far_path(x, quarter);
  double held = 0;
  if (real_detail::rounded_quickly(value, held)) return real_detail::held_real(held);
  std::uint64_t bits = real_detail::round_careful(value);
  if (bits == kUndecided) bits = quarter == 0 ? real_detail::sin_wide(x) : real_detail::cos_wide(x);
  return Real::from_bits(bits);
}

[[gnu::always_inline]] inline Real sin_or_cos(Real x, int quarter) {
  const double v = x.to_double();
  if (!(std::fabs(v) < real_detail::kSinFastLimit)) [[unlikely]]
    return sin_or_cos_far(x, quarter);
  double held = 0;
  if (!real_detail::rounded_quickly(real_detail::sin_path(v, quarter, real_detail::kTables), held))
      [[unlikely]]
    return sin_or_cos_rest(x, quarter);
  return real_detail::held_real(held);
}

}  // namespace

Real exp(Real x) {
  const double v = x.to_double();
  if (!(std::fabs(v) < real_detail::kExpQuickLimit)) [[unlikely]]
    return exp_edge(x);
  double held = 0;
  if (!real_detail::rounded_quickly(real_detail::exp_quick_path(v, real_detail::kTables), held)) [[unlikely]]
    return exp_rest(x);  // near a midpoint: the careful test says on which side
  return real_detail::held_real(held);
}

Real ln(Real x) {
  if (!(x.to_double() > 0)) [[unlikely]]
    return ln_rest(x);
  // ln 1: hi and lo are +0, far from any midpoint, and the Real is 0.
  double held = 0;
  if (!real_detail::rounded_quickly(real_detail::ln_path(x, real_detail::kTables), held)) [[unlikely]]
    return ln_rest(x);
  return real_detail::held_real(held);
}

Real sin(Real x) {
  return x.is_zero() ? x : sin_or_cos(x, 0);
}
Real cos(Real x) {
  return x.is_zero() ? Real::from_int(1) : sin_or_cos(x, 16);
}

}  // namespace numlab
