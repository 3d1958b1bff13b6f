#pragma once
// + - * / of Real, inline so that the numerical loops of the programs pay for no call.
// Included at the end of services/real/real.hpp; not to be included on its own.
//
// The hardware computes the double r nearest to the exact result x; r is then rounded
// once more, to the 40 bits of a Real, by adding just under half of the 13 dropped
// bits and clearing them. That gives the Real nearest to x unless r lies exactly on a
// midpoint between two Reals: a midpoint has 41 bits, so it is a double, and when r
// is not one, x lies on the same side of every midpoint as r. On a midpoint (about
// one result in 8192, and exact ties) and out of range, an out-of-line path finds the
// true side from the exact error of r (services/real/real_arithmetic.cpp). The two
// tests are branches the predictor learns: the slow path is rare.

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

inline constexpr std::uint64_t kDroppedMask = (1ull << kDroppedBits) - 1;
inline constexpr std::uint64_t kDroppedHalf = 1ull << (kDroppedBits - 1);
inline constexpr std::uint64_t kDoubleSignBit = 1ull << 63;
// Magnitudes, as double bits, of the smallest Real and of 2^127, just beyond the largest.
inline constexpr std::uint64_t kSmallestMagnitude = (kDoubleBiasShift + 1) << 52;
inline constexpr std::uint64_t kBeyondMagnitude = (kDoubleBiasShift + 256) << 52;

// r rounded to 40 bits into `rounded`; false when r lies on a midpoint or the rounded
// magnitude is not a nonzero Real's (0, below the range, beyond it, or a division by 0).
inline bool round_to_real(double r, double& rounded) noexcept {
  // A carry out of the fraction moves into the exponent: rounding up to 2^(e+1).
  const std::uint64_t t = std::bit_cast<std::uint64_t>(r) + (kDroppedHalf - 1);
  const std::uint64_t kept = t & ~kDroppedMask;
  rounded = std::bit_cast<double>(kept);
  const bool midpoint = ((t + 1) & kDroppedMask) == 0;  // dropped bits were 1000...0
  const bool in_range = (kept & ~kDoubleSignBit) - kSmallestMagnitude < kBeyondMagnitude - kSmallestMagnitude;
  return !midpoint && in_range;
}

}  // namespace real_detail

inline Real operator+(Real a, Real b) {
  double r = 0;
  if (real_detail::round_to_real(a.value_ + b.value_, r)) [[likely]]
    return Real(Real::HeldValue{}, r);
  return Real(Real::HeldValue{}, real_detail::finish_add(a.value_, b.value_, real_detail::kAddOperation));
}

inline Real operator-(Real a, Real b) {
  double r = 0;
  if (real_detail::round_to_real(a.value_ - b.value_, r)) [[likely]]
    return Real(Real::HeldValue{}, r);
  return Real(Real::HeldValue{},
              real_detail::finish_add(a.value_, -b.value_, real_detail::kSubtractOperation));
}

inline Real operator*(Real a, Real b) {
  double r = 0;
  if (real_detail::round_to_real(a.value_ * b.value_, r)) [[likely]]
    return Real(Real::HeldValue{}, r);
  return Real(Real::HeldValue{}, real_detail::finish_multiply(a.value_, b.value_));
}

// A division by 0 gives an infinity or a NaN, out of range: the slow path raises it.
inline Real operator/(Real a, Real b) {
  double r = 0;
  if (real_detail::round_to_real(a.value_ / b.value_, r)) [[likely]]
    return Real(Real::HeldValue{}, r);
  return Real(Real::HeldValue{}, real_detail::finish_divide(a.value_, b.value_));
}

}  // namespace numlab
