/*
 * Turns numbers into console text and typed tokens back into numbers, keeping nothing between
 * calls. For output, a Real becomes twelve decimal digits and an exponent; one of two layout
 * helpers rounds them through a shared step and places them, and blanks are added last, up to the
 * field width. For input, each parser walks its token once from left to right with a single index,
 * and text left over at the end makes the whole token fail with nullopt.
 */
#include "services/text/number_text.hpp"

#include <algorithm>
#include <cstdlib>

namespace numlab {
namespace {

constexpr int kMostShownDigits = 11;  // the twelfth cut digit only decides rounding

// The first `keep` digits (0..11), rounded half up on the digit after them. A carry out
// of the first digit gives "1" and zeros (one digit more) and raises the exponent.
std::string rounded_digits(const DecimalDigits& decimal, int keep, int& exponent) {
  std::string kept(decimal.digits.begin(), decimal.digits.begin() + keep);
  // The digit at index keep exists because keep is at most 11 and there are twelve digits. With
  // keep 0 it is the very first digit, so 0.5 to no decimals starts from an empty string.
  if (decimal.digits[static_cast<std::size_t>(keep)] >= '5') {
    int i = keep - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    // i is -1 when every kept digit was a 9 or none was kept: "99" has become "00" and turns into
    // "100" here, with the exponent one higher.
    if (i >= 0) {
      ++kept[static_cast<std::size_t>(i)];
    } else {
      kept.insert(kept.begin(), '1');
      ++exponent;
    }
  }
  return kept;
}

std::string scientific_text(bool negative, const DecimalDigits& decimal, int width) {
  // Six characters go to the sign, the point, the E, the exponent's sign and its two digits. Width
  // 17 leaves 11 digits; width 5 still gets 2 digits and so 8 characters.
  const int shown = std::clamp(width - 6, 2, kMostShownDigits);
  int exponent = decimal.exponent;
  std::string kept = rounded_digits(decimal, shown, exponent);
  kept.resize(static_cast<std::size_t>(shown));  // after a carry the extra digit is a 0
  std::string text;
  text += negative ? '-' : ' ';
  text += kept[0];
  text += '.';
  text.append(kept, 1);
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  // Two characters hold a magnitude of at most 99.
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string fixed_text(bool negative, const DecimalDigits& decimal, int decimals) {
  decimals = std::min(decimals, kMostShownDigits);
  int exponent = decimal.exponent;
  // Digit i of the expansion stands at the power 10^(exponent - i); keep those down to
  // 10^-decimals, and no more than the shown significant digits.
  const int keep = std::min(exponent + decimals + 1, kMostShownDigits);
  // keep is negative when the first digit lies too far below the last shown place to round into
  // it: 0.0004 to 2 decimals has exponent -4 and keep -1, and prints as 0.00.
  const std::string kept = keep >= 0 ? rounded_digits(decimal, keep, exponent) : std::string();
  // exponent is captured by reference and read after rounding, so a carry already counts: 99.5 to
  // 0 decimals gives "100" with exponent 2. Powers outside the kept digits read as 0.
  auto digit_at = [&](int power) {
    const int i = exponent - power;
    return i >= 0 && i < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(i)] : '0';
  };
  std::string text;
  if (negative) text += '-';
  if (exponent < 0) {
    text += '0';
  } else {
    for (int power = exponent; power >= 0; --power) text += digit_at(power);
  }
  if (decimals > 0) {
    text += '.';
    for (int power = -1; power >= -decimals; --power) text += digit_at(power);
  }
  return text;
}

std::string pad_left(std::string text, int width, std::size_t limit) {
  // A negative width is raised to 0 before the cast, which would otherwise make it a huge unsigned
  // number. The limit cuts only the padding, never the text.
  const std::size_t field = std::min(static_cast<std::size_t>(std::max(width, 0)), limit);
  if (text.size() < field) text.insert(0, field - text.size(), ' ');
  return text;
}

}  // namespace

std::string format_decimal(bool negative, const DecimalDigits& digits, int width, int decimals) {
  std::string text =
      decimals < 0 ? scientific_text(negative, digits, width) : fixed_text(negative, digits, decimals);
  return pad_left(std::move(text), width, kFormatLimit);
}

std::string format_real(Real x, int width, int decimals) {
  return format_decimal(x.is_negative(), decimal_digits(x), width, decimals);
}

std::string format_int(std::int32_t n, int width) {
  return pad_left(std::to_string(n), width, static_cast<std::size_t>(-1));
}

std::optional<std::int32_t> parse_int_token(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int base = 10;
  if (i < token.size() && token[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == token.size()) return std::nullopt;
  // The loop lets 2^31 itself through because -2147483648 needs it; without a minus it is refused
  // after the loop.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t value = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    if (value > kLimit) return std::nullopt;  // stops the growth long before int64 overflows
  }
  if (negative) return static_cast<std::int32_t>(-value);
  if (value == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<Real> parse_real_token(std::string_view token) {
  constexpr int kExponentLimit = 63;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const std::size_t signed_start = i;
  std::string digits;
  while (i < token.size() && is_digit(token[i])) digits += token[i++];
  std::size_t fraction_digits = 0;
  bool point = false;
  if (i < token.size() && token[i] == '.') {
    point = true;
    ++i;
    while (i < token.size() && is_digit(token[i])) {
      digits += token[i++];
      ++fraction_digits;
    }
  }
  if (digits.empty()) {
    // A point alone (with or without its sign) is the one digitless token that reads.
    if (point && i == token.size() && i == signed_start + 1) return Real();
    return std::nullopt;
  }
  int exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) exponent_negative = token[i++] == '-';
    if (i == token.size()) return std::nullopt;
    for (; i < token.size(); ++i) {
      if (!is_digit(token[i])) return std::nullopt;
      exponent = exponent * 10 + (token[i] - '0');
      // The limit applies to the exponent as written, before the fraction shifts it: 1e-64 is
      // refused, while 1e-63 reads as 0.
      if (exponent > kExponentLimit) return std::nullopt;
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != token.size()) return std::nullopt;
  // The digits are passed on as one whole number, so each fraction digit lowers the exponent by
  // one: "-2.5e-1" becomes "25" with exponent -2, negated afterwards.
  const std::optional<Real> value = real_from_decimal(digits, exponent - static_cast<int>(fraction_digits));
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

}  // namespace numlab
