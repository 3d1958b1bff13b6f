// exp, ln, sin and cos of the Real, correctly rounded: a fast path in double
// arithmetic with a rounding test, and the careful Wide evaluation for the few
// arguments the test cannot settle (about one in 10^4 or fewer).
//
// Every bound below counts the rounding error of each double operation (at most 2^-53
// of its result) and the truncation of each series; the bounds given to the rounding
// test are about four times the sums worked out here.

#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

#include "services/real/fault.hpp"
#include "services/real/real_functions_fast.hpp"
#include "services/real/real_rounding.hpp"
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

// Tables and split constants, worked out once from the Wide functions (exact to far
// beyond a double), each value as a double and the double nearest the rest.
struct Tables {
  double exp_hi[256], exp_lo[256];      // 2^(j/256)
  double ln_inverse[256];               // about 2^-a / (1 + (j + 1/2)/256), 13 bits
  double ln_hi[256], ln_lo[256];        // -ln(2^a inverse), hi a multiple of 2^-44
  double sin_hi[64], sin_lo[64];        // sin(j pi/32)
  double ln2_hi, ln2_lo;                // ln 2, hi a multiple of 2^-44
  double ln2_by_256_hi, ln2_by_256_lo;  // ln 2 / 256, hi of 37 bits
  double pi_by_32[3];                   // pi / 32, the first two of 33 bits
};

// ln x = (e + a) ln 2 + ln_hi + ln_lo + log1p(m inverse - 1) for x = 2^e m, m in [1, 2).
constexpr int kLnAdjustFrom = 106;  // a = 1 from m = 1 + 106/256, just below sqrt 2

// v rounded to a multiple of 2^-bits (or to `bits` significant bits when significant).
double rounded_double(const Wide& v, int bits, bool significant) {
  const double d = to_double(v);
  if (d == 0) return 0;
  int e = 0;
  std::frexp(d, &e);
  const int unit = significant ? e - bits : -bits;
  return std::ldexp(std::nearbyint(std::ldexp(d, -unit)), unit);
}

void split(const Wide& v, double& hi, double& lo, int bits = 53, bool significant = true) {
  hi = rounded_double(v, bits, significant);
  lo = to_double(v - wide_from_double(v.n, hi));
}

Tables make_tables() {
  constexpr int n = 3;  // 128 fraction bits
  Tables t{};
  const Wide ln2 = ln2_wide(n);
  for (int j = 0; j < 256; ++j)
    split(exp_series(over_small(times_small(ln2, static_cast<std::uint64_t>(j)), 256)), t.exp_hi[j],
          t.exp_lo[j]);
  for (int j = 0; j < 256; ++j) {
    const int a = j >= kLnAdjustFrom ? 1 : 0;
    const double center = 1 + (j + 0.5) / 256;
    double inverse = std::nearbyint(8192 / center) / 8192;
    if (j == 0) inverse = 1;
    if (j == 255) inverse = 0.5;
    t.ln_inverse[j] = inverse;
    // ln c = 2 atanh(u) for the 13-bit c = 2^a inverse = k / 2^13, with
    // u = (c - 1) / (c + 1) = (k - 2^13) / (k + 2^13), |u| < 0.18.
    const auto k = static_cast<std::int64_t>(std::ldexp(inverse, a + 13));
    const Wide u = over_small(wide_int(n, k - 8192), static_cast<std::uint64_t>(k + 8192));
    const Wide one = wide_int(n, 1);
    const Wide w = u * u;
    Wide power = one;
    Wide s = one;
    for (std::uint64_t i = 1;; ++i) {
      power = power * w;
      if (is_zero(power)) break;
      s = s + over_small(power, 2 * i + 1);
    }
    const Wide ln_c = times_small(u * s, 2);
    split(negated(ln_c), t.ln_hi[j], t.ln_lo[j], 44, false);
  }
  const Wide half_pi = half_pi_wide(n);
  Wide quarter_sines[17];  // sin(j pi/32) for j up to 16
  for (int j = 0; j <= 16; ++j) {
    const int i = j <= 8 ? j : 16 - j;
    const Wide r = over_small(times_small(half_pi, static_cast<std::uint64_t>(i)), 16);
    quarter_sines[j] = j <= 8 ? r * sin_over_x_series(r * r) : cos_series(r * r);
  }
  for (int j = 0; j < 64; ++j) {
    const int i = j % 32;
    const Wide s = quarter_sines[i <= 16 ? i : 32 - i];
    split(j < 32 ? s : negated(s), t.sin_hi[j], t.sin_lo[j]);
  }
  split(ln2, t.ln2_hi, t.ln2_lo, 44, false);
  split(over_small(ln2, 256), t.ln2_by_256_hi, t.ln2_by_256_lo, 37);
  const Wide pi_by_32 = over_small(half_pi, 16);
  t.pi_by_32[0] = rounded_double(pi_by_32, 33, true);
  const Wide rest = pi_by_32 - wide_from_double(n, t.pi_by_32[0]);
  split(rest, t.pi_by_32[1], t.pi_by_32[2], 33);
  return t;
}

// Set once the tables are made; the functions read them through it, and until then
// go the out-of-line way, which makes them.
std::atomic<const Tables*> g_tables{nullptr};

const Tables& tables() {
  static const Tables t = make_tables();
  g_tables.store(&t, std::memory_order_release);
  return t;
}

[[gnu::always_inline]] inline const Tables* tables_if_made() {
  return g_tables.load(std::memory_order_acquire);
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

// x = 2^e m; r = m c - 1 is exact (m has 40 bits, c 13) and |r| < 2^-8. log1p(r) to
// r^7/7 is within |r| 2^-59; its evaluation within |r| 2^-60; the table and ln 2 parts
// within 2^-89, the sums of the low part within 2^-69. Near x = 1 (c = 1 or 1/2, no
// table part) every error is relative to r.
[[gnu::always_inline]] inline FastValue ln_path(Real x, const Tables& t) {
  // The double holding x: its top 39 fraction bits are the Real's, the rest are 0.
  const auto held = std::bit_cast<std::uint64_t>(x.to_double());
  const std::uint64_t fraction = (held >> 13) & kFractionMask;
  const int j = static_cast<int>(fraction >> 31);
  const int k = static_cast<int>((held >> 52) & 0x7FF) - 1023 + (j >= kLnAdjustFrom ? 1 : 0);
  const double m = std::bit_cast<double>((1023ull << 52) | (fraction << 13));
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

// x = n pi/32 + r, |r| <= pi/64, r = r1 + r2 within 2^-100 (x - n P1 and n P2 exact,
// |n| < 2^20). sin x = S cos r + C sin r with S, C = sin, cos(n pi/32) from the table.
// Where S = 0, sin x = +-sin r, within |r| 2^-61 (+ 2^-100 from the reduction);
// elsewhere within 2^-52 |r| + 2^-59.5, mostly from the products and sums of doubles.
[[gnu::always_inline]] inline FastValue sin_path(double x, int quarter, const Tables& t) {
  const double n = (x * 10.185916357881302 + kShifter) - kShifter;  // 32 / pi
  const auto ni = static_cast<std::int64_t>(n);
  const Sum r1 = two_sum(x - n * t.pi_by_32[0], -n * t.pi_by_32[1]);
  const Sum r = two_sum(r1.s, r1.e - n * t.pi_by_32[2]);
  const int j = static_cast<int>((ni + quarter) & 63);
  const double w = r.s * r.s;
  const double w2 = w * w;
  const double sin_tail = r.s * w * ((-1.0 / 6 + w * (1.0 / 120)) + w2 * (-1.0 / 5040 + w * (1.0 / 362880)));
  const double s = t.sin_hi[j];
  const double c = t.sin_hi[(j + 16) & 63];
  const double reduction = ni != 0 ? 0x1p-98 : 0.0;
  if (s == 0) {
    // The error is below 2^-4 of the last place of sin x ~ r, unless the reduction's
    // 2^-98 is not small beside r: then only the careful test decides.
    const std::uint64_t slack = ni == 0 || std::fabs(r.s) >= 0x1p-40 ? 1 : 0x1000;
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
FastValue ln_fast(Real x) {
  return ln_path(x, tables());
}
FastValue sin_fast(double x, int quarter) {
  return sin_path(x, quarter, tables());
}

}  // namespace real_detail

using real_detail::kOverflow;
using real_detail::kUndecided;

namespace {

// The rare ends, out of line: faults, and the careful test and evaluation.
[[gnu::noinline]] Real exp_rest(Real x, std::uint64_t bits) {
  if (bits == kUndecided)
    bits = real_detail::round_careful(real_detail::exp_path(x.to_double(), real_detail::tables()));
  if (bits == kUndecided) bits = real_detail::exp_wide(x);
  if (bits == kOverflow) raise_fault(fault_code::kOverflow, fault_site::kExp);
  return Real::from_bits(bits);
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
  if (std::fabs(v) < real_detail::kSinFastLimit)
    bits = real_detail::round_careful(real_detail::sin_path(v, quarter, real_detail::tables()));
  if (bits == kUndecided) bits = quarter == 0 ? real_detail::sin_wide(x) : real_detail::cos_wide(x);
  return Real::from_bits(bits);
}

[[gnu::always_inline]] inline Real sin_or_cos(Real x, int quarter) {
  const double v = x.to_double();
  const real_detail::Tables* t = real_detail::tables_if_made();
  if (!(std::fabs(v) < real_detail::kSinFastLimit) || t == nullptr) [[unlikely]]
    return sin_or_cos_rest(x, quarter);
  const double held = real_detail::round_quick_held<false>(real_detail::sin_path(v, quarter, *t));
  if (held != held) [[unlikely]]
    return sin_or_cos_rest(x, quarter);
  return real_detail::held_real(held);
}

}  // namespace

Real exp(Real x) {
  // 128 ln 2, the argument bound on both sides: no Real lies between it and this double.
  constexpr double kLimit = 88.722839111672999628;
  const double v = x.to_double();
  if (!(std::fabs(v) < kLimit)) [[unlikely]]
    raise_fault(fault_code::kOverflow, fault_site::kExp);
  const real_detail::Tables* t = real_detail::tables_if_made();
  if (t == nullptr) [[unlikely]]
    return exp_rest(x, kUndecided);
  const double held = real_detail::round_quick_held<true>(real_detail::exp_path(v, *t));
  if (held == held) [[likely]]
    return real_detail::held_real(held);
  // Near a midpoint, or beyond the range either way: the careful test says which.
  return exp_rest(x, kUndecided);
}

Real ln(Real x) {
  const real_detail::Tables* t = real_detail::tables_if_made();
  if (!(x.to_double() > 0) || t == nullptr) [[unlikely]]
    return ln_rest(x);
  if (x.to_double() == 1) return Real();  // the one argument whose ln is 0
  const double held = real_detail::round_quick_held<false>(real_detail::ln_path(x, *t));
  if (held != held) [[unlikely]]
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
