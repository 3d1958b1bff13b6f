#pragma once
// + - * / of Real, inline so that the numerical loops of the programs pay for no call.
// Included at the end of services/real/real.hpp; not to be included on its own.
//
// The hardware computes the double r nearest to the exact result x; r is then rounded
// once more, to the 40 bits of a Real, ties to even (rounded_held). That gives the Real
// nearest to x unless r lies exactly on a midpoint between two Reals while x does not:
// a midpoint has 41 bits, so it is a double, and when r is not one, x lies on the same
// side of every midpoint as r. So a midpoint r is taken as it is when r is exact (a
// true tie: sums of like magnitude, x + (-x), products of short numbers), and only an
// inexact midpoint (about one result in 8192) or a result out of range goes out of
// line, where the exact error of r gives the true side (real_arithmetic.cpp). The
// tests that decide this run beside the rounding, off the path of the result, and end
// in one branch that the predictor learns whatever the operands.

#include <bit>
#include <cstdint>

#include "services/real/real_rounding.hpp"

namespace numlab {
namespace real_detail {

inline constexpr int kAddOperation = 1;
inline constexpr int kSubtractOperation = 2;
inline constexpr int kMultiplyOperation = 3;
inline constexpr int kDivideOperation = 4;

// Out of line and cold: each returns the Real nearest to the exact a + b, a * b or
// a / b as a double (+0 below the range), or raises the operation's fault.
[[gnu::cold]] double finish_add(double a, double b, int operation);
[[gnu::cold]] double finish_multiply(double a, double b);
[[gnu::cold]] double finish_divide(double a, double b);

// A Real's double (its 40-bit significand) and the product of two of them is exact when
// their trailing zeros leave at most 53 significant bits of the 105 or 106 the product of
// the 53-bit significands has. Every product that is exactly a midpoint (41 bits) passes.
inline bool product_is_exact(double a, double b) noexcept {
  constexpr std::uint64_t kHidden = 1ull << 52;
  const int zeros = std::countr_zero(std::bit_cast<std::uint64_t>(a) | kHidden) +
                    std::countr_zero(std::bit_cast<std::uint64_t>(b) | kHidden);
  return zeros >= 53;
}

// The held bits of a sum or difference s of a and b (s = a + b in the hardware),
// or of the fault's path: true when s rounded is the Real. An exact zero is +0 (the
// hardware's x + (-x) and x - x), and a midpoint is a tie when s is exact: then the
// larger operand comes back from s minus the other.
inline bool settles_sum(double s, double a, double b, std::uint64_t kept) noexcept {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(s);
  const bool exact = (s - a == b) & (s - b == a);
  const bool tie_or_not_midpoint = !is_held_midpoint(u) | exact;
  const bool in_range = is_real_exponent(held_exponent_byte(kept)) | (kept == 0);
  return tie_or_not_midpoint & in_range;
}

}  // namespace real_detail

inline Real operator+(Real a, Real b) {
  const double s = a.value_ + b.value_;
  const std::uint64_t kept = real_detail::rounded_held(std::bit_cast<std::uint64_t>(s));
  if (real_detail::settles_sum(s, a.value_, b.value_, kept)) [[likely]]
    return Real(Real::HeldValue{}, std::bit_cast<double>(kept));
  return Real(Real::HeldValue{}, real_detail::finish_add(a.value_, b.value_, real_detail::kAddOperation));
}

inline Real operator-(Real a, Real b) {
  const double s = a.value_ - b.value_;
  const std::uint64_t kept = real_detail::rounded_held(std::bit_cast<std::uint64_t>(s));
  if (real_detail::settles_sum(s, a.value_, -b.value_, kept)) [[likely]]
    return Real(Real::HeldValue{}, std::bit_cast<double>(kept));
  return Real(Real::HeldValue{},
              real_detail::finish_add(a.value_, -b.value_, real_detail::kSubtractOperation));
}

inline Real operator*(Real a, Real b) {
  const double p = a.value_ * b.value_;
  const std::uint64_t u = std::bit_cast<std::uint64_t>(p);
  const std::uint64_t kept = real_detail::rounded_held(u);
  const bool in_range = real_detail::is_real_exponent(real_detail::held_exponent_byte(kept));
  if (!real_detail::is_held_midpoint(u) & in_range) [[likely]]
    return Real(Real::HeldValue{}, std::bit_cast<double>(kept));
  // Rarer: an exact tie, a product with a zero (+0 whatever the signs), the rest out of line.
  if (in_range && real_detail::product_is_exact(a.value_, b.value_))
    return Real(Real::HeldValue{}, std::bit_cast<double>(kept));
  if ((u << 1) == 0) return Real();
  return Real(Real::HeldValue{}, real_detail::finish_multiply(a.value_, b.value_));
}

// The quotient of two Reals is never itself a midpoint, so a midpoint quotient is never
// exact. A division by 0 gives an infinity or a NaN, out of range: the slow path raises it.
inline Real operator/(Real a, Real b) {
  const double q = a.value_ / b.value_;
  const std::uint64_t u = std::bit_cast<std::uint64_t>(q);
  const std::uint64_t kept = real_detail::rounded_held(u);
  if (!real_detail::is_held_midpoint(u) &
      real_detail::is_real_exponent(real_detail::held_exponent_byte(kept))) [[likely]]
    return Real(Real::HeldValue{}, std::bit_cast<double>(kept));
  return Real(Real::HeldValue{}, real_detail::finish_divide(a.value_, b.value_));
}

}  // namespace numlab
