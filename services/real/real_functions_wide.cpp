// The careful evaluation of exp, ln, sin and cos: each value is worked out in Wide
// numbers with a bound on its error; when both ends of the interval it spans round
// to the same Real, that is the rounded true value. Otherwise the work is done again
// wider (Ziv's method). The fast paths come here only for the few arguments whose
// result lies within their error of a rounding boundary.

#include <bit>
#include <cmath>

#include "services/real/real_rounding.hpp"
#include "services/real/real_wide.hpp"

namespace numlab::real_detail {

namespace {

// A result: magnitude * 2^exponent, within 2^error_log2 units of the last place of
// the magnitude.
struct WideValue {
  Wide magnitude;
  int exponent = 0;
  bool negative = false;
  int error_log2 = 14;
};

// x as a Wide; truncated where x has bits below the fraction.
Wide wide_of(Real x, int n) {
  const std::uint64_t m = x.significand();
  const int position = x.exponent_byte() - 168 + 64 * (n - 1);
  Wide w;
  w.n = n;
  if (position < 0) {
    if (position > -64) w.limb[0] = m >> -position;
  } else {
    const int index = position / 64;
    const int shift = position % 64;
    w.limb[index] = m << shift;
    if (shift != 0) w.limb[index + 1] = m >> (64 - shift);
  }
  return x.is_negative() ? negated(w) : w;
}

// Bits [position, position + 64) of a nonnegative Wide, zeros below bit 0.
std::uint64_t bits_at(const Wide& a, int position) {
  auto limb_at = [&](int i) { return i >= 0 && i < a.n ? a.limb[i] : 0; };
  const int shift = static_cast<int>(static_cast<unsigned>(position) % 64u);  // position mod 64
  const int index = (position - shift) / 64;
  std::uint64_t v = limb_at(index) >> shift;
  if (shift != 0) v |= limb_at(index + 1) << (64 - shift);
  return v;
}

bool any_bit_below(const Wide& a, int position) {
  for (int i = 0; i < a.n && 64 * i < position; ++i) {
    const int span = position - 64 * i;
    const std::uint64_t mask = span >= 64 ? ~0ull : (1ull << span) - 1;
    if ((a.limb[i] & mask) != 0) return true;
  }
  return false;
}

// The Real bits (or kOverflow) of magnitude * 2^exponent, rounded once.
std::uint64_t rounded(const Wide& magnitude, int exponent, bool negative) {
  int top = magnitude.n - 1;
  while (top >= 0 && magnitude.limb[top] == 0) --top;
  if (top < 0) return 0;
  const int high_bit = 64 * top + 63 - std::countl_zero(magnitude.limb[top]);
  const int low = high_bit - 63;
  const std::uint64_t sig =
      bits_at(magnitude, low) | static_cast<std::uint64_t>(any_bit_below(magnitude, low));
  return round_pack(negative, high_bit + 129 + exponent - 64 * (magnitude.n - 1), sig);
}

template <typename Evaluate>
std::uint64_t rounded_surely(Evaluate evaluate) {
  // 128 bits suffice but for arguments within about 2^-80 of a boundary; the widest
  // level is the last word (no argument is expected anywhere near 2^-1000 of one).
  static constexpr int kLevels[] = {3, 5, 9, 17};
  std::uint64_t best = 0;
  for (const int n : kLevels) {
    const WideValue v = evaluate(n);
    Wide error;
    error.n = n;
    error.limb[v.error_log2 / 64] = 1ull << (v.error_log2 % 64);
    best = rounded(v.magnitude, v.exponent, v.negative);
    const Wide low = v.magnitude - error;
    if (is_negative(low) || is_zero(low)) continue;
    if (rounded(low, v.exponent, v.negative) == rounded(v.magnitude + error, v.exponent, v.negative))
      return best;
  }
  return best;
}

WideValue signed_value(const Wide& v, int exponent, int error_log2) {
  const bool negative = is_negative(v);
  return {negative ? negated(v) : v, exponent, negative, error_log2};
}

// e^x = 2^k e^r with r = x - k ln 2, |r| <= 0.35. Every error (k ln 2 at most 256
// units, the series a few units a term) stays below 2^11 units.
WideValue exp_value(Real x, int n) {
  const double v = static_cast<double>(x.to_long_double());
  const auto k = static_cast<std::int64_t>(std::nearbyint(v / 0.69314718055994531));
  const Wide k_ln2 = times_small(ln2_wide(n), static_cast<std::uint64_t>(k < 0 ? -k : k));
  const Wide r = wide_of(x, n) - (k < 0 ? negated(k_ln2) : k_ln2);
  return {exp_series(r), static_cast<int>(k), false};
}

// x = 2^e m with m in [1/sqrt 2, sqrt 2); ln m = 2 atanh(u), u = (m - 1) / (m + 1)
// = a / b for integers a and b below 2^42, and atanh(u) = u S(u^2) with
// S(w) = 1 + w/3 + w^2/5 + ...
WideValue ln_value(Real x, int n) {
  constexpr std::uint64_t kOne = 1ull << 39;
  constexpr std::uint64_t kSqrt2 = 777472127993ull;  // sqrt(2) 2^39, rounded down
  const std::uint64_t m = x.significand();
  int e = x.exponent_byte() - 129;
  const bool below_one = m > kSqrt2;  // then m / 2 is taken, and e + 1
  const std::uint64_t a = below_one ? 2 * kOne - m : m - kOne;
  const std::uint64_t b = below_one ? m + 2 * kOne : m + kOne;
  if (below_one) ++e;
  const Wide u = over_small(wide_int(n, static_cast<std::int64_t>(a)), b);
  const Wide w = u * u;
  Wide power = wide_int(n, 1);
  Wide s = power;
  for (std::uint64_t k = 1;; ++k) {
    power = power * w;
    if (is_zero(power)) break;
    s = s + over_small(power, 2 * k + 1);
  }
  if (e == 0) {
    // The result is small: keep it scaled by 2^g, near 1, so that its error stays
    // relative (S's error of a few units a term, times at most 4).
    const int g = static_cast<int>(std::bit_width(b)) - static_cast<int>(std::bit_width(a));
    const Wide scaled = over_small(times_small(s, a << (g + 1)), b);
    return {scaled, -g, below_one};
  }
  const Wide atanh2 = over_small(times_small(s, 2 * a), b);
  const Wide e_ln2 = times_small(ln2_wide(n), static_cast<std::uint64_t>(e < 0 ? -e : e));
  return signed_value((e < 0 ? negated(e_ln2) : e_ln2) + (below_one ? negated(atanh2) : atanh2), 0, 14);
}

// sin or cos of |x| = (q + f) pi/2 with |f| <= 1/2, from r = f pi/2. The product
// |x| 2/pi carries 192 bits more than the result, enough for every |x| < 2^127.
WideValue sin_cos_value(Real x, int n, bool cosine) {
  const double v = std::fabs(static_cast<double>(x.to_long_double()));
  const Real magnitude = abs(x);
  if (v < 0.78) {
    const Wide xw = wide_of(magnitude, n);
    const Wide w = xw * xw;
    if (cosine) return {cos_series(w), 0, false};
    // sin x = x S(x^2), with x's 40 bits kept exactly: the error is relative.
    return {times_small(sin_over_x_series(w), x.significand()), x.exponent_byte() - 168, x.is_negative(), 54};
  }
  const int nc = n + 3;
  Wide t = times_small(two_over_pi_wide(nc), x.significand());
  const int e = x.exponent_byte() - 168;
  t = e >= 0 ? shifted_left(t, e) : shifted_right(t, -e);
  unsigned q = static_cast<unsigned>(t.limb[nc - 1] & 3);
  t.limb[nc - 1] = 0;
  Wide f = resized(t, n);
  if ((f.limb[n - 2] >> 63) != 0) {
    f = f - wide_int(n, 1);
    ++q;
  }
  const Wide r = f * half_pi_wide(n);
  const Wide w = r * r;
  if (cosine) ++q;
  Wide result = (q & 1) != 0 ? cos_series(w) : r * sin_over_x_series(w);
  if ((q & 2) != 0) result = negated(result);
  if (!cosine && x.is_negative()) result = negated(result);
  return signed_value(result, 0, 14);
}

}  // namespace

std::uint64_t exp_wide(Real x) {
  return rounded_surely([x](int n) { return exp_value(x, n); });
}
std::uint64_t ln_wide(Real x) {
  return rounded_surely([x](int n) { return ln_value(x, n); });
}
std::uint64_t sin_wide(Real x) {
  return rounded_surely([x](int n) { return sin_cos_value(x, n, false); });
}
std::uint64_t cos_wide(Real x) {
  return rounded_surely([x](int n) { return sin_cos_value(x, n, true); });
}

}  // namespace numlab::real_detail
