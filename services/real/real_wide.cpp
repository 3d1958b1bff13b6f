// Wide fixed-point arithmetic, the constants ln 2, pi and 2 / pi to any width it
// holds (shipped as data, services/real/real_tables.hpp), and the series that the careful evaluation of the
// functions sums.

#include "services/real/real_wide.hpp"

#include <bit>
#include <cmath>

#include "services/real/real_rounding.hpp"
#include "services/real/real_tables.hpp"

namespace numlab::real_detail {

namespace {

int fraction_bits(const Wide& a) {
  return 64 * (a.n - 1);
}

Wide magnitude(const Wide& a) {
  return is_negative(a) ? negated(a) : a;
}

Wide with_sign(const Wide& magnitude, bool negative) {
  return negative ? negated(magnitude) : magnitude;
}

// m * 2^position as a fixed-point number of n limbs, truncated.
Wide placed(int n, std::uint64_t m, int position) {
  Wide w;
  w.n = n;
  if (position < 0) {
    // A shift by 64 or more is undefined in C++, so an m that lies wholly below the last place
    // leaves the result zero.
    if (position > -64) w.limb[0] = m >> -position;
    return w;
  }
  const int index = position / 64;
  const int shift = position % 64;
  if (index < n) w.limb[index] = m << shift;
  if (shift != 0 && index + 1 < n) w.limb[index + 1] = m >> (64 - shift);
  return w;
}

}  // namespace

Wide wide_int(int n, std::int64_t value) {
  Wide w;
  w.n = n;
  w.limb[n - 1] = static_cast<std::uint64_t>(value);
  return w;
}

Wide wide_from_double(int n, double value) {
  int e = 0;
  const double f = std::frexp(std::fabs(value), &e);  // |value| = f * 2^e, f in [0.5, 1)
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  // m is |value| * 2^(53 - e) and the fixed-point integer is |value| * 2^(64(n - 1)), which gives
  // this position. For 1.5 and n = 2, e is 1 and the position is 12, so limb[1] becomes 1 and
  // limb[0] becomes 2^63.
  return with_sign(placed(n, m, e - 53 + 64 * (n - 1)), value < 0);
}

bool is_negative(const Wide& a) {
  return (a.limb[a.n - 1] >> 63) != 0;
}

bool is_zero(const Wide& a) {
  for (int i = 0; i < a.n; ++i)
    if (a.limb[i] != 0) return false;
  return true;
}

Wide negated(const Wide& a) {
  Wide r;
  r.n = a.n;
  unsigned carry = 1;
  for (int i = 0; i < a.n; ++i) {
    const std::uint64_t v = ~a.limb[i] + carry;
    // The added one passes on only through limbs that were zero, where ~0 + 1 wraps to 0: 1.0 in
    // two limbs, {0, 1}, becomes {0, 2^64 - 1}.
    carry = carry != 0 && v == 0 ? 1 : 0;
    r.limb[i] = v;
  }
  return r;
}

// Both operands need the same n, which is taken from a. The carry out of the top limb is dropped,
// so two's-complement values of either sign need no separate case.
Wide operator+(const Wide& a, const Wide& b) {
  Wide r;
  r.n = a.n;
  bool carry = false;
  for (int i = 0; i < a.n; ++i) {
    std::uint64_t v = 0;
    const bool c1 = __builtin_add_overflow(a.limb[i], b.limb[i], &v);
    const bool c2 = __builtin_add_overflow(v, static_cast<std::uint64_t>(carry), &v);
    r.limb[i] = v;
    // At most one of the two can be set: after c1, v is at most 2^64 - 2 and takes the carry
    // without wrapping.
    carry = c1 || c2;
  }
  return r;
}

Wide operator-(const Wide& a, const Wide& b) {
  return a + negated(b);
}

Wide operator*(const Wide& a, const Wide& b) {
  const Wide x = magnitude(a);
  const Wide y = magnitude(b);
  const int n = a.n;
  // The full product has 2(n - 1) fraction limbs; the top n limbs above the lowest
  // n - 1 are the result.
  std::uint64_t product[2 * kMaxLimbs] = {};
  for (int i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < n; ++j) {
      // The largest sum, (2^64 - 1)^2 + 2(2^64 - 1), is 2^128 - 1, so it just fits t.
      const Uint128 t = static_cast<Uint128>(x.limb[i]) * y.limb[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    product[i + n] = carry;
  }
  Wide r;
  r.n = n;
  for (int k = 0; k < n; ++k) r.limb[k] = product[k + n - 1];
  return with_sign(r, is_negative(a) != is_negative(b));
}

Wide times_small(const Wide& a, std::uint64_t k) {
  Wide r = magnitude(a);
  std::uint64_t carry = 0;
  for (int i = 0; i < r.n; ++i) {
    const Uint128 t = static_cast<Uint128>(r.limb[i]) * k + carry;
    r.limb[i] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  return with_sign(r, is_negative(a));
}

Wide over_small(const Wide& a, std::uint64_t d) {
  Wide r = magnitude(a);
  std::uint64_t remainder = 0;
  // Long division from the top limb down. The remainder stays below d, so each quotient fits 64
  // bits; the last remainder is dropped, which rounds toward zero.
  for (int i = r.n - 1; i >= 0; --i) {
    const Uint128 t = (static_cast<Uint128>(remainder) << 64) | r.limb[i];
    r.limb[i] = static_cast<std::uint64_t>(t / d);
    remainder = static_cast<std::uint64_t>(t % d);
  }
  return with_sign(r, is_negative(a));
}

// Works on the magnitude, so a small negative value goes to zero and does not stay at minus one
// unit; a shift of 64n bits or more gives zero.
Wide shifted_right(const Wide& a, int bits) {
  const Wide m = magnitude(a);
  Wide r;
  r.n = a.n;
  const int limbs = bits / 64;
  const int shift = bits % 64;
  for (int i = 0; i + limbs < a.n; ++i) {
    std::uint64_t v = m.limb[i + limbs] >> shift;
    if (shift != 0 && i + limbs + 1 < a.n) v |= m.limb[i + limbs + 1] << (64 - shift);
    r.limb[i] = v;
  }
  return with_sign(r, is_negative(a));
}

Wide shifted_left(const Wide& a, int bits) {
  Wide r;
  r.n = a.n;
  const int limbs = bits / 64;
  const int shift = bits % 64;
  for (int i = a.n - 1; i >= limbs; --i) {
    std::uint64_t v = a.limb[i - limbs] << shift;
    if (shift != 0 && i - limbs - 1 >= 0) v |= a.limb[i - limbs - 1] >> (64 - shift);
    r.limb[i] = v;
  }
  return r;
}

Wide resized(const Wide& a, int n) {
  Wide r;
  r.n = n;
  for (int i = 0; i < n; ++i) {
    // Lines up the integer limbs at the top: from 21 limbs to 3, limb[0] is read from a.limb[18].
    // When widening, the new low limbs stay zero.
    const int from = i + a.n - n;
    if (from >= 0) r.limb[i] = a.limb[from];
  }
  return r;
}

double to_double(const Wide& a) {
  const Wide m = magnitude(a);
  int top = m.n - 1;
  while (top > 0 && m.limb[top] == 0) --top;
  const int unit = 64 * top - fraction_bits(m);
  double v = std::ldexp(static_cast<double>(m.limb[top]), unit);
  // The top limb may hold as little as one significant bit, so the next one supplies the rest of
  // the double's precision.
  if (top > 0) v += std::ldexp(static_cast<double>(m.limb[top - 1]), unit - 64);
  return is_negative(a) ? -v : v;
}

Wide as_wide(const std::uint64_t (&limbs)[kWideConstantLimbs]) {
  Wide w;
  w.n = kWideConstantLimbs;
  for (int i = 0; i < kWideConstantLimbs; ++i) w.limb[i] = limbs[i];
  return w;
}

Wide ln2_wide(int n) {
  return resized(as_wide(kWideConstants.ln2), n);
}
Wide half_pi_wide(int n) {
  return resized(as_wide(kWideConstants.half_pi), n);
}
Wide two_over_pi_wide(int n) {
  return resized(as_wide(kWideConstants.two_over_pi), n);
}

// Each term is the last one times r / i, so it holds r^i / i!. The loop ends when a term truncates
// to zero, so the width of r alone sets how many terms are summed.
Wide exp_series(const Wide& r) {
  Wide term = wide_int(r.n, 1);
  Wide sum = term;
  for (std::uint64_t i = 1;; ++i) {
    term = over_small(term * r, i);
    if (is_zero(term)) return sum;
    sum = sum + term;
  }
}

// term holds w^k / (2k + 1)!, as the divisors 2 * 3 and 4 * 5 multiply up to 3! = 6 and 5! = 120.
// Working from w avoids a division by r, so w = 0 simply gives 1.
Wide sin_over_x_series(const Wide& w) {
  Wide term = wide_int(w.n, 1);
  Wide sum = term;
  for (std::uint64_t k = 1;; ++k) {
    term = over_small(term * w, (2 * k) * (2 * k + 1));
    if (is_zero(term)) return sum;
    sum = (k % 2 != 0) ? sum - term : sum + term;
  }
}

Wide cos_series(const Wide& w) {
  Wide term = wide_int(w.n, 1);
  Wide sum = term;
  for (std::uint64_t k = 1;; ++k) {
    // The divisors run 1 * 2, then 3 * 4, so term is w^k / (2k)!: w / 2, then w^2 / 24.
    term = over_small(term * w, (2 * k - 1) * (2 * k));
    if (is_zero(term)) return sum;
    sum = (k % 2 != 0) ? sum - term : sum + term;
  }
}

}  // namespace numlab::real_detail
