#pragma once
// Number text of the console: the two layouts of a Real, integers in a field, and the
// grammar of typed integer and real tokens. Pure functions, no console state.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/real/real.hpp"
#include "services/real/real_decimal.hpp"

namespace numlab {

// The longest runs of non-blank characters taken as one integer or one real token.
inline constexpr std::size_t kIntTokenLimit = 32;
inline constexpr std::size_t kRealTokenLimit = 64;
// format_real never returns more characters than this (padding is cut back first).
inline constexpr std::size_t kFormatLimit = 255;

// The text of a number given by its sign and its 12 cut decimal digits, laid out as
// write_real does (decimals < 0: scientific, otherwise fixed), padded on the left to
// width. format_real is this applied to decimal_digits(x).
std::string format_decimal(bool negative, const DecimalDigits& digits, int width, int decimals);

// The text write_real writes: x in a field of width, decimals < 0 selecting the
// scientific layout (width 17 is the plain form).
std::string format_real(Real x, int width, int decimals);

// n in decimal, right-aligned in a field of width; a longer number is returned whole.
std::string format_int(std::int32_t n, int width);

// An integer token: optional sign, then decimal digits or "$" and hexadecimal digits;
// nullopt when malformed or outside the signed 32-bit range.
std::optional<std::int32_t> parse_int_token(std::string_view token);

// A real token (sign, digits with an optional point, exponent -63..63); nullopt when
// malformed or beyond the Real range. A value below the smallest Real gives 0.
std::optional<Real> parse_real_token(std::string_view token);

}  // namespace numlab
