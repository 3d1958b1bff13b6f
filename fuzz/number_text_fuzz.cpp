// Number text over arbitrary Real bit patterns, widths and decimals. Each 9-byte record
// of the input is one case: 6 bytes of Real bits, 2 of width, 1 of decimals. The text of
// format_real (and of write_real on a captured console) must equal the one built here,
// slowly, from the exact decimal value of the bits by the layout rules; decimal_digits
// must equal the exact expansion cut after 12 digits.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/real.hpp"
#include "services/real/real_decimal.hpp"

namespace {

using numlab::Real;

// The value of a Real as an exact decimal: digits (no leading zeros; empty for 0) times
// 10^scale.
struct ExactDecimal {
  std::string digits;
  int scale = 0;
};

// A natural number in base 10^9, lowest limb first.
class Natural {
 public:
  explicit Natural(std::uint64_t n) {
    while (n != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(n % kBase));
      n /= kBase;
    }
  }
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string decimal() const {
    std::string text;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      std::string part = std::to_string(limbs_[i]);
      if (i + 1 != limbs_.size()) part.insert(0, 9 - part.size(), '0');
      text += part;
    }
    return text;
  }

 private:
  static constexpr std::uint64_t kBase = 1'000'000'000;
  std::vector<std::uint32_t> limbs_;
};

// |x| = significand * 2^(exponent byte - 129 - 39); a negative power of two becomes a
// power of five over a power of ten.
ExactDecimal exact_decimal(Real x) {
  ExactDecimal exact;
  if (x.is_zero()) return exact;
  const int fraction_bits = 39;
  const int power = x.exponent_byte() - 129 - fraction_bits;
  Natural n(x.significand());
  for (int i = 0; i < std::abs(power); ++i) n.multiply(power > 0 ? 2 : 5);
  exact.digits = n.decimal();
  exact.scale = power > 0 ? 0 : power;
  return exact;
}

// Twelve significant digits, cut, and E with |x| = d.ddd... * 10^E.
struct CutDigits {
  std::string digits = std::string(12, '0');
  int exponent = 0;
};

CutDigits cut_digits(const ExactDecimal& exact) {
  CutDigits cut;
  if (exact.digits.empty()) return cut;
  cut.exponent = static_cast<int>(exact.digits.size()) - 1 + exact.scale;
  cut.digits = exact.digits.substr(0, 12);
  cut.digits.resize(12, '0');
  return cut;
}

// Keeps the first `keep` digits, rounding half up on the digit after them. Returns the
// kept digits and the place (power of ten) of the first one; keep <= 0 keeps nothing
// unless the rounding carries into a new leading 1.
struct Rounded {
  std::string digits;  // may be empty: the value rounded to 0
  int first_place = 0;
};

Rounded round_half_up(const CutDigits& cut, int keep) {
  Rounded rounded;
  rounded.first_place = cut.exponent;
  if (keep < 0) return rounded;
  rounded.digits = cut.digits.substr(0, static_cast<std::size_t>(keep));
  if (cut.digits[static_cast<std::size_t>(keep)] < '5') return rounded;
  int i = keep - 1;
  while (i >= 0 && rounded.digits[static_cast<std::size_t>(i)] == '9') {
    rounded.digits[static_cast<std::size_t>(i)] = '0';
    --i;
  }
  if (i >= 0) {
    ++rounded.digits[static_cast<std::size_t>(i)];
  } else {
    rounded.digits.insert(rounded.digits.begin(), '1');
    rounded.digits.pop_back();
    if (rounded.digits.empty()) rounded.digits = "1";
    ++rounded.first_place;
  }
  return rounded;
}

std::string reference_text(Real x, int width, int decimals) {
  const CutDigits cut = cut_digits(exact_decimal(x));
  const bool negative = x.is_negative();
  std::string text;
  if (decimals < 0) {
    const int shown = std::clamp(width - 6, 2, 11);
    const Rounded r = round_half_up(cut, shown);
    text += negative ? '-' : ' ';
    text += r.digits[0];
    text += '.';
    text += r.digits.substr(1);
    const int e = x.is_zero() ? 0 : r.first_place;
    text += 'E';
    text += e < 0 ? '-' : '+';
    text += static_cast<char>('0' + std::abs(e) / 10);
    text += static_cast<char>('0' + std::abs(e) % 10);
  } else {
    const int d = std::min(decimals, 11);
    // Digits down to the place 10^-d, but no more than 11 significant ones.
    const int keep = std::min(cut.exponent + 1 + d, 11);
    const Rounded r = round_half_up(cut, keep);
    const auto digit_at = [&](int place) {
      const int index = r.first_place - place;
      return index >= 0 && index < static_cast<int>(r.digits.size())
                 ? r.digits[static_cast<std::size_t>(index)]
                 : '0';
    };
    if (negative) text += '-';
    if (r.digits.empty() || r.first_place < 0) {
      text += '0';
    } else {
      for (int place = r.first_place; place >= 0; --place) text += digit_at(place);
    }
    if (d > 0) {
      text += '.';
      for (int place = -1; place >= -d; --place) text += digit_at(place);
    }
  }
  const int field = std::min(width, 255);
  if (static_cast<int>(text.size()) < field)
    text.insert(0, static_cast<std::size_t>(field) - text.size(), ' ');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kRecord = 9;
  for (std::size_t at = 0; at + kRecord <= size; at += kRecord) {
    const std::uint8_t* r = data + at;
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t{r[i]} << (8 * i);
    const Real x = Real::from_bits(bits);
    const int width = static_cast<int>((r[6] | (r[7] << 8)) % 306) - 5;  // -5..300
    const int decimals = static_cast<int>(r[8] % 51) - 20;               // -20..30

    const CutDigits cut = cut_digits(exact_decimal(x));
    const numlab::DecimalDigits got_digits = numlab::decimal_digits(x);
    const std::string got_cut(got_digits.digits.begin(), got_digits.digits.end());
    FUZZ_CHECK(got_cut == cut.digits && got_digits.exponent == cut.exponent,
               "bits %012llx: decimal_digits %s E%d, exact %s E%d", static_cast<unsigned long long>(x.bits()),
               got_cut.c_str(), got_digits.exponent, cut.digits.c_str(), cut.exponent);

    const std::string expected = reference_text(x, width, decimals);
    const std::string formatted = numlab::format_real(x, width, decimals);
    FUZZ_CHECK(
        formatted == expected, "bits %012llx width %d decimals %d: format_real \"%s\", expected \"%s\"",
        static_cast<unsigned long long>(x.bits()), width, decimals, formatted.c_str(), expected.c_str());

    numlab::ConsoleCapture console;
    numlab::write_real(x, width, decimals);
    FUZZ_CHECK(console.output() == expected,
               "bits %012llx width %d decimals %d: write_real \"%s\", expected \"%s\"",
               static_cast<unsigned long long>(x.bits()), width, decimals, console.output().c_str(),
               expected.c_str());
  }
  return 0;
}
