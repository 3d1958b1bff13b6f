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
// becomes 0. Faults raise RunError: division by zero 200, a result beyond the
// largest magnitude 205, exp of an argument of magnitude 128*ln 2 or more 205,
// ln of a value <= 0 207, rounding or truncating outside the signed 32-bit range 207.

#include <compare>
#include <cstdint>

namespace numlab {

class Real {
 public:
  constexpr Real() noexcept = default;
  // Rounded to nearest; 205 beyond the range, 0 below it. Used for program constants
  // (write them as long double literals: Real(0.001L)).
  explicit Real(long double value);
  static Real from_int(std::int64_t n);
  // Any 48-bit pattern; an exponent byte of 0 is the value 0 whatever the other bits.
  static constexpr Real from_bits(std::uint64_t bits48) noexcept {
    Real r;
    r.bits_ = bits48 & 0xFFFF'FFFF'FFFFull;
    if ((r.bits_ & 0xFF) == 0) r.bits_ = 0;
    return r;
  }
  static Real largest() noexcept;
  static Real smallest() noexcept;  // smallest positive magnitude

  constexpr std::uint64_t bits() const noexcept { return bits_; }
  constexpr bool is_zero() const noexcept { return bits_ == 0; }
  constexpr bool is_negative() const noexcept { return (bits_ >> 47) != 0; }
  constexpr int exponent_byte() const noexcept { return static_cast<int>(bits_ & 0xFF); }
  // 40-bit significand with the hidden bit (bit 39) set; 0 for the value 0.
  constexpr std::uint64_t significand() const noexcept {
    return is_zero() ? 0 : (((bits_ >> 8) & ((1ull << 39) - 1)) | (1ull << 39));
  }
  // Exact: every Real is a long double.
  long double to_long_double() const noexcept;

  friend Real operator+(Real a, Real b);
  friend Real operator-(Real a, Real b);
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);
  Real operator-() const noexcept { return is_zero() ? *this : from_bits(bits_ ^ (1ull << 47)); }
  Real& operator+=(Real b) { return *this = *this + b; }
  Real& operator-=(Real b) { return *this = *this - b; }
  Real& operator*=(Real b) { return *this = *this * b; }
  Real& operator/=(Real b) { return *this = *this / b; }

  friend bool operator==(Real a, Real b) noexcept { return a.bits_ == b.bits_; }
  friend std::strong_ordering operator<=>(Real a, Real b) noexcept;

 private:
  std::uint64_t bits_ = 0;
};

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
