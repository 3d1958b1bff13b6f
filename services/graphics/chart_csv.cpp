// The data of a chart screen as CSV: one row per point of every point set, numbers with
// 12 significant digits from the exact value of each Real.

#include "services/graphics/chart_csv.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Every Real is exactly a double (40-bit significand, exponent within double's normal
// range), built here from its bits.
double exact_double(Real value) {
  if (value.is_zero()) return 0.0;
  const std::uint64_t sign = value.is_negative() ? 1 : 0;
  const std::uint64_t exponent = static_cast<std::uint64_t>(value.exponent_byte()) - 129 + 1023;
  const std::uint64_t fraction = value.significand() & ((1ull << 39) - 1);
  return std::bit_cast<double>(sign << 63 | exponent << 52 | fraction << (52 - 39));
}

__extension__ typedef unsigned __int128 u128;
constexpr int kDigits = 12;

// 10^0 ... 10^38, all below 2^127.
constexpr auto kPowersOfTen = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (std::size_t n = 1; n < p.size(); ++n) p[n] = p[n - 1] * 10;
  return p;
}();
constexpr u128 power_of_ten(int n) {
  return kPowersOfTen[static_cast<std::size_t>(n)];
}

// The value m * 2^q (m below 2^40) times 10^k, rounded to an integer, ties to even, when
// every step fits 128 bits; 0 when one would not.
u128 scaled_and_rounded(std::uint64_t m, int q, int k) {
  u128 numerator = m;
  int shift = 0;  // the denominator's power of two
  if (k > 0) {
    if (k > 26) return 0;  // m * 10^k < 2^127
    numerator *= power_of_ten(k);
  }
  if (q > 0) {
    if (q > 87) return 0;
    numerator <<= q;  // m * 2^q < 2^127 (k is then at most 0)
  } else {
    shift = -q;
  }
  u128 quotient, remainder, half;
  bool tie_possible;
  if (k >= 0) {
    if (shift > 126) return 0;
    quotient = numerator >> shift;
    remainder = numerator & ((u128{1} << shift) - 1);
    half = shift == 0 ? 0 : u128{1} << (shift - 1);
    tie_possible = shift > 0;
  } else {
    if (-k > 38 || shift > 0) return 0;  // 10^38 < 2^127; q <= 0 with k < 0 cannot hold 12 digits
    const u128 divisor = power_of_ten(-k);
    quotient = numerator / divisor;
    remainder = numerator % divisor;
    half = divisor / 2;  // 10^n is even
    tie_possible = true;
  }
  if (tie_possible && (remainder > half || (remainder == half && (quotient & 1) != 0))) ++quotient;
  return quotient;
}

// The twelve significant digits of the exact value, rounded to nearest with ties to
// even, and the decimal exponent of the first; false for values outside what 128-bit
// steps reach (below about 10^-15 in magnitude), which take the general path.
bool twelve_digits(Real value, std::uint64_t& digits, int& exponent) {
  const std::uint64_t m = value.significand();
  const int q = value.exponent_byte() - 129 - 39;
  // floor(log10 2^(q + 39)): the decimal exponent, or one less than it.
  int e10 = ((q + 39) * 78913) >> 18;
  constexpr u128 kLow = power_of_ten(kDigits - 1), kHigh = power_of_ten(kDigits);
  for (int attempt = 0; attempt < 2; ++attempt, ++e10) {
    const u128 d = scaled_and_rounded(m, q, kDigits - 1 - e10);
    if (d < kLow) return false;  // out of reach
    if (d > kHigh) continue;     // the exponent was one too small
    if (d == kHigh) {            // rounded up to the next power of ten
      digits = static_cast<std::uint64_t>(kLow);
      exponent = e10 + 1;
    } else {
      digits = static_cast<std::uint64_t>(d);
      exponent = e10;
    }
    return true;
  }
  return false;
}

// Text of a CSV number: printf's %.12g of the exact value (12 significant digits,
// fixed notation for decimal exponents -4 to 11 and scientific otherwise, trailing zeros
// and a bare point dropped).
void append_number(std::string& out, Real value) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (value.is_zero() || value.exponent_byte() == 0 || !twelve_digits(value, digits, exponent)) {
    char buf[32];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, exact_double(value), std::chars_format::general, kDigits).ptr;
    out.append(buf, end);
    return;
  }
  char text[kDigits];
  for (int i = kDigits - 1; i >= 0; --i, digits /= 10) text[i] = static_cast<char>('0' + digits % 10);
  int used = kDigits;
  while (used > 1 && text[used - 1] == '0') --used;  // the zeros that would be dropped
  if (value.is_negative()) out += '-';
  if (exponent < -4 || exponent >= kDigits) {
    out += text[0];
    if (used > 1) {
      out += '.';
      out.append(text + 1, static_cast<std::size_t>(used - 1));
    }
    out += exponent < 0 ? "e-" : "e+";
    const int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100) out += static_cast<char>('0' + e / 100);
    out += static_cast<char>('0' + e / 10 % 10);
    out += static_cast<char>('0' + e % 10);
  } else if (exponent >= 0) {
    const int whole = exponent + 1;
    out.append(text, static_cast<std::size_t>(whole));
    if (used > whole) {
      out += '.';
      out.append(text + whole, static_cast<std::size_t>(used - whole));
    }
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(text, static_cast<std::size_t>(used));
  }
}

void append_count(std::string& out, std::size_t n) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

}  // namespace

std::string chart_csv(const std::vector<PointSet>& point_sets) {
  std::string out = "title,series,i,x,y,series_name,x_name,y_name\n";
  for (std::size_t s = 0; s < point_sets.size(); ++s) {
    const PointSet& set = point_sets[s];
    const std::string title = csv_field(cp866_to_utf8(set.title));
    const std::string names = ',' + csv_field(set.name) + ',' + csv_field(cp866_to_utf8(set.x_name)) + ',' +
                              csv_field(cp866_to_utf8(set.y_name)) + '\n';
    const std::size_t n = std::min(set.xs.size(), set.ys.size());
    out.reserve(out.size() + n * (title.size() + 48));
    for (std::size_t i = 0; i < n; ++i) {
      out += title;
      out += ',';
      append_count(out, s + 1);
      out += ',';
      append_count(out, i + 1);
      out += ',';
      append_number(out, set.xs[i]);
      out += ',';
      append_number(out, set.ys[i]);
      out += names;
    }
  }
  return out;
}

}  // namespace numlab::graphics
