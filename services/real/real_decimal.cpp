// Exact conversions between Reals and decimal digits, done in big integers so that
// every digit shown is the true digit and every number read is correctly rounded.

#include "services/real/real_decimal.hpp"

#include <cstdint>

#include "services/real/real_big_uint.hpp"
#include "services/real/real_rounding.hpp"

namespace numlab {

using real_detail::BigUint;
using real_detail::Uint128;

DecimalDigits decimal_digits(Real x) {
  DecimalDigits out;
  out.digits.fill('0');
  if (x.is_zero()) return out;

  // |x| = m * 2^k exactly; for k < 0 that is m * 5^-k / 10^-k, an integer over a
  // power of ten.
  const int k = x.exponent_byte() - 168;
  BigUint n(x.significand());
  int scale10 = 0;
  if (k >= 0) {
    n.shift_left(k);
  } else {
    n.mul_pow5(-k);
    scale10 = -k;
  }

  // All decimal digits of n, least significant first (at most about 130).
  char reversed[200];
  int count = 0;
  constexpr std::uint64_t k10pow19 = 10'000'000'000'000'000'000ull;
  while (!n.is_zero()) {
    std::uint64_t chunk = n.div_small(k10pow19);
    const bool last = n.is_zero();
    for (int i = 0; i < 19 && (!last || chunk != 0); ++i) {
      reversed[count++] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  for (int i = 0; i < 12 && i < count; ++i) out.digits[i] = reversed[count - 1 - i];
  out.exponent = count - 1 - scale10;
  return out;
}

namespace {

// More significant digits than any rounding boundary of a Real has (about 130): the
// digits beyond them can only act as a sticky bit.
constexpr int kMaxDigits = 150;

// Rounds the integer n * 2^shift (n nonzero), with `sticky` meaning a little more than
// that. Returns the bits or kOverflow.
std::uint64_t round_big(const BigUint& n, std::int64_t shift, bool sticky) {
  const int len = n.bit_length();
  std::uint64_t sig = 0;
  if (len >= 64) {
    sig = n.bits_from(len - 64);
    if (n.any_below(len - 64)) sticky = true;
  } else {
    sig = n.bits_from(0) << (64 - len);
  }
  if (sticky) sig |= 1;
  // n * 2^shift = sig * 2^(len - 64 + shift) = sig * 2^(exp - 192)
  const std::int64_t exp = len - 64 + shift + 192;
  if (exp > 1000) return real_detail::kOverflow;
  if (exp < -1000) return 0;
  return real_detail::round_pack(false, static_cast<int>(exp), sig);
}

}  // namespace

std::optional<Real> real_from_decimal(std::string_view digits, int exponent10) {
  std::size_t first = 0;
  while (first < digits.size() && digits[first] == '0') ++first;
  std::string_view significant = digits.substr(first);
  if (significant.empty()) return Real();

  std::int64_t e = exponent10;
  bool sticky = false;
  if (significant.size() > kMaxDigits) {
    for (char c : significant.substr(kMaxDigits)) {
      if (c != '0') sticky = true;
    }
    e += static_cast<std::int64_t>(significant.size() - kMaxDigits);
    significant = significant.substr(0, kMaxDigits);
  }
  const auto count = static_cast<std::int64_t>(significant.size());
  // The value lies in [10^(count - 1 + e), 10^(count + e)): settle the far cases here,
  // which also bounds the sizes below.
  if (count - 1 + e >= 39) return std::nullopt;  // >= 1e39, beyond the largest
  if (count + e <= -39) return Real();           // < 1e-39, below the smallest

  BigUint d;
  for (std::size_t i = 0; i < significant.size();) {
    std::uint64_t chunk = 0;
    std::uint64_t factor = 1;
    for (int j = 0; j < 19 && i < significant.size(); ++j, ++i) {
      chunk = chunk * 10 + static_cast<std::uint64_t>(significant[i] - '0');
      factor *= 10;
    }
    d.mul_small(factor);
    d.add_small(chunk);
  }

  std::uint64_t bits = 0;
  if (e >= 0) {
    // d * 10^e = (d * 5^e) * 2^e
    d.mul_pow5(static_cast<int>(e));
    bits = round_big(d, e, sticky);
  } else {
    // d / 10^j = (d / 5^j) * 2^-j: a quotient of 65 or 66 bits and a sticky remainder.
    const int j = static_cast<int>(-e);
    BigUint divisor(1);
    divisor.mul_pow5(j);
    const int s = divisor.bit_length() - d.bit_length() + 65;
    if (s >= 0) {
      d.shift_left(s);
    } else {
      divisor.shift_left(-s);
    }
    const int steps = d.bit_length() - divisor.bit_length();  // 65
    divisor.shift_left(steps);
    Uint128 q = 0;
    for (int i = steps; i >= 0; --i) {
      q <<= 1;
      if (compare(d, divisor) >= 0) {
        d.subtract(divisor);
        q |= 1;
      }
      divisor.shift_right_one();
    }
    if (!d.is_zero()) sticky = true;
    BigUint quotient(static_cast<std::uint64_t>(q >> 64));
    quotient.shift_left(64);
    quotient.add_small(static_cast<std::uint64_t>(q));
    bits = round_big(quotient, -static_cast<std::int64_t>(s) - j, sticky);
  }
  if (bits == real_detail::kOverflow) return std::nullopt;
  return Real::from_bits(bits);
}

}  // namespace numlab
