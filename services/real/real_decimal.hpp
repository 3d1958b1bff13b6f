#pragma once
// Exact conversions between Real and decimal digits, used by number text and reading.

#include <array>
#include <optional>
#include <string_view>

#include "services/real/real.hpp"

namespace numlab {

// The first 12 significant decimal digits of |x|, cut off (not rounded) after the
// twelfth, and the decimal exponent E with |x| = d.ddddddddddd... * 10^E.
// The value 0 gives twelve zeros and E = 0.
struct DecimalDigits {
  std::array<char, 12> digits{};  // '0'..'9'
  int exponent = 0;
};
DecimalDigits decimal_digits(Real x);

// The Real nearest to (digits read as a decimal integer) * 10^exponent10, ties to even.
// digits holds only '0'..'9' and may be empty (value 0) or have leading zeros.
// Returns nullopt when the rounded value lies beyond the largest Real; a value below
// the smallest Real gives 0.
std::optional<Real> real_from_decimal(std::string_view digits, int exponent10);

}  // namespace numlab
