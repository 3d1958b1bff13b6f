#pragma once
// Real: the 48-bit floating-point type of every numlab program.
//
// Layout of bits(), as one 48-bit number: bits 0..7 the exponent byte (bias 129,
// 0 means the value zero), bits 8..46 the 39-bit fraction below a hidden leading 1,
// bit 47 the sign. Value = (-1)^sign * 1.fraction * 2^(exponent - 129).
// Magnitudes from 2^-128 (about 2.9e-39) to (2 - 2^-39) * 2^126 (about 1.7e38).
//
// Every result of + - * /, of a conversion and of exp, ln, sin, cos is rounded to
// nearest (ties to even) on the 40-bit significand; a magnitude below the smallest
// becomes 0. A fault raises Fault with its code: division by zero 200, a result beyond the
// largest magnitude 205, exp of an argument of magnitude 128*ln 2 or more 205,
// ln of a value <= 0 207, rounding or truncating outside the signed 32-bit range 207.
//
// Every Real is exactly a double, and a Real is held as that double (+0 for the
// value 0, never -0): the arithmetic lets the hardware compute and then rounds the
// result once more to 40 bits (services/real/real_arithmetic.hpp; where every other
// rounding happens is listed in services/real/real_rounding.hpp). The 48-bit layout
// is computed on demand.

#include <bit>
#include <compare>
#include <cstdint>

#include "services/real/real_rounding.hpp"

namespace numlab {

class Real;
namespace real_detail {
// The Real held as v, which must be a Real's value: 40 significant bits, in range, or +0.
constexpr Real held_real(double v) noexcept;
// The Real nearest to v as the double that holds it, for the arguments the inline
// conversion leaves: out of range, not finite, a midpoint that is no tie.
[[gnu::cold]] double held_of_long_double_rest(long double v);
// The Real nearest to v as the double that holds it; 205 beyond the range, 0 below it.
// The double nearest to v is on the same side of every midpoint between two Reals as v
// unless it is one (then it is a tie only when it is v): it rounded is the Real.
constexpr double held_of_long_double(long double v) {
  if (v == 0) return 0.0;  // +0 for -0 too
  const double d = static_cast<double>(v);
  const auto u = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t kept = rounded_held(u);
  if ((!is_held_midpoint(u) || static_cast<long double>(d) == v) &&
      is_real_exponent(held_exponent_byte(kept))) [[likely]]
    return std::bit_cast<double>(kept);
  return held_of_long_double_rest(v);
}
}  // namespace real_detail

class Real {
 public:
  constexpr Real() noexcept = default;
  // Rounded to nearest; 205 beyond the range, 0 below it. Used for program constants
  // (write them as long double literals: Real(0.001L)); inline, and folded at compile
  // time where the value is a constant.
  constexpr explicit Real(long double value) : value_(real_detail::held_of_long_double(value)) {}
  static Real from_int(std::int64_t n);
  // Any 48-bit pattern; an exponent byte of 0 is the value 0 whatever the other bits.
  static constexpr Real from_bits(std::uint64_t bits48) noexcept {
    const std::uint64_t exponent = bits48 & 0xFF;
    if (exponent == 0) return Real();
    using namespace real_detail;
    const std::uint64_t sign = (bits48 >> 47) & 1;
    const std::uint64_t fraction = (bits48 >> 8) & kFractionMask;
    return Real(HeldValue{}, std::bit_cast<double>((sign << 63) | ((exponent + kDoubleBiasShift) << 52) |
                                                   (fraction << kDroppedBits)));
  }
  static Real largest() noexcept;
  static Real smallest() noexcept;  // smallest positive magnitude

  constexpr std::uint64_t bits() const noexcept {
    if (is_zero()) return 0;
    using namespace real_detail;
    const auto u = std::bit_cast<std::uint64_t>(value_);
    return ((u >> 63) << 47) | (((u >> kDroppedBits) & kFractionMask) << 8) |
           (((u >> 52) & 0x7FF) - kDoubleBiasShift);
  }
  constexpr bool is_zero() const noexcept { return value_ == 0; }
  constexpr bool is_negative() const noexcept { return value_ < 0; }
  constexpr int exponent_byte() const noexcept { return static_cast<int>(bits() & 0xFF); }
  // 40-bit significand with the hidden bit (bit 39) set; 0 for the value 0.
  constexpr std::uint64_t significand() const noexcept {
    if (is_zero()) return 0;
    const auto u = std::bit_cast<std::uint64_t>(value_);
    return ((u >> real_detail::kDroppedBits) & real_detail::kFractionMask) | (1ull << 39);
  }
  // Exact: every Real is a double.
  constexpr long double to_long_double() const noexcept { return value_; }
  // The double that holds the Real: the same value.
  constexpr double to_double() const noexcept { return value_; }

  friend Real operator+(Real a, Real b);
  friend Real operator-(Real a, Real b);
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);
  // 0 - x: exact, and +0 for x = 0.
  Real operator-() const noexcept { return Real(HeldValue{}, 0.0 - value_); }
  Real& operator+=(Real b) { return *this = *this + b; }
  Real& operator-=(Real b) { return *this = *this - b; }
  Real& operator*=(Real b) { return *this = *this * b; }
  Real& operator/=(Real b) { return *this = *this / b; }

  // No NaN and no -0 is ever held, so the doubles order and compare like the values.
  friend bool operator==(Real a, Real b) noexcept { return a.value_ == b.value_; }
  friend std::strong_ordering operator<=>(Real a, Real b) noexcept {
    if (a.value_ < b.value_) return std::strong_ordering::less;
    return a.value_ > b.value_ ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

 private:
  struct HeldValue {};
  // v must be a Real's value: 40 significant bits, in range, or +0.
  constexpr Real(HeldValue, double v) noexcept : value_(v) {}

  double value_ = 0.0;

  friend constexpr Real real_detail::held_real(double v) noexcept;
};

constexpr Real real_detail::held_real(double v) noexcept {
  return Real(Real::HeldValue{}, v);
}

Real exp(Real x);
Real ln(Real x);
Real sin(Real x);
Real cos(Real x);
Real abs(Real x) noexcept;
inline Real sqr(Real x) {
  return x * x;
}  // squares are products
Real pi();  // pi rounded to a Real
// Nearest integer, halves away from zero; 207 outside the signed 32-bit range.
std::int32_t round_to_int(Real x);
// Towards zero; 207 outside the signed 32-bit range.
std::int32_t trunc_to_int(Real x);

}  // namespace numlab

// + - * / are inline: the numerical loops of the programs call them most.
#include "services/real/real_arithmetic.hpp"
