#pragma once
// The building blocks every rounding of a Real is made of: the range test and the two
// roundings to 40 bits, one of a wide significand (round_pack) and one of a double that
// already holds the value to 53 bits (rounded_held). Internal to numlab_real.
//
// Where they are used: the inline + - * / round the hardware's result with
// rounded_held (services/real/real_arithmetic.hpp) and settle a midpoint that is not
// an exact tie out of line (round_exact in real_arithmetic.cpp); the fast paths of
// exp, ln, sin and cos round their double-double value with rounded_held when it is
// far from a midpoint, and weigh it against their error bound otherwise
// (real_functions.cpp); the conversions from integers, long doubles and decimal text
// and the careful evaluation of the functions round a wide significand with round_pack
// (real.cpp, real_decimal.cpp, real_functions_wide.cpp).

#include <cstdint>

namespace numlab::real_detail {

// 128-bit products and dividends (a GCC/Clang extension, hence the marker).
__extension__ typedef unsigned __int128 Uint128;

inline constexpr std::uint64_t kFractionMask = (1ull << 39) - 1;
inline constexpr std::uint64_t kSignBit = 1ull << 47;
// A Real is held as a double (services/real/real.hpp): its 40-bit significand is the
// double's 53 with the lowest 13 dropped, and double exponent = exponent byte + 894.
inline constexpr int kDroppedBits = 13;
inline constexpr std::uint64_t kDoubleBiasShift = 1023 - 129;
inline constexpr std::uint64_t kDroppedMask = (1ull << kDroppedBits) - 1;
inline constexpr std::uint64_t kDroppedHalf = 1ull << (kDroppedBits - 1);
inline constexpr std::uint64_t kDoubleSignBit = 1ull << 63;
// Returned by round_pack when the rounded magnitude lies beyond the largest Real;
// no 48-bit pattern has these bits.
inline constexpr std::uint64_t kOverflow = ~0ull;

// The range test: exponent bytes 1 to 255 are the nonzero Reals'. Below lies 0,
// above the overflow.
constexpr bool is_real_exponent(std::int64_t exponent_byte) noexcept {
  return static_cast<std::uint64_t>(exponent_byte - 1) < 255u;
}

// The exponent byte that the double with bits u would have as a Real (any value for
// 0, infinities and NaNs that is_real_exponent refuses).
constexpr std::int64_t held_exponent_byte(std::uint64_t u) noexcept {
  return static_cast<std::int64_t>((u >> 52) & 0x7FF) - static_cast<std::int64_t>(kDoubleBiasShift);
}

// The 13 bits below a Real's last place are exactly one half: the double lies on the
// midpoint between two Reals.
constexpr bool is_held_midpoint(std::uint64_t u) noexcept {
  return (u & kDroppedMask) == kDroppedHalf;
}

// The bits of the double u rounded to 40 significant bits, to nearest, ties to even:
// adding just under half a unit plus the last kept bit, then clearing the dropped
// bits. A carry out of the fraction runs into the exponent by itself. Exact for the
// double's value; the caller knows whether that value is the true one (a midpoint
// double that is not the exact result is no tie).
constexpr std::uint64_t rounded_held(std::uint64_t u) noexcept {
  return (u + (kDroppedHalf - 1) + ((u >> kDroppedBits) & 1)) & ~kDroppedMask;
}

// sig has its top bit at bit 63 and stands for the value sig * 2^(exp - 192), that
// is, (sig >> 24) * 2^(exp - 168) before rounding, so exp is the exponent byte the
// value would get. Any bits below the exact value must be folded into bit 0 (sticky).
// Rounds to 40 bits, ties to even, at unbounded exponent; then a magnitude below
// 2^-128 gives 0 and one beyond the largest gives kOverflow.
constexpr std::uint64_t round_pack(bool negative, int exp, std::uint64_t sig) noexcept {
  // Adding just under half a unit, plus the last kept bit, rounds to nearest, ties to
  // even; a carry out of bit 63 makes 2^40.
  std::uint64_t t = 0;
  const bool carry = __builtin_add_overflow(sig, 0x7F'FFFFull + ((sig >> 24) & 1), &t);
  const std::uint64_t m = (t >> 24) | (static_cast<std::uint64_t>(carry) << 40);
  // At 2^40 the fraction bits are 0 and the exponent is one higher.
  exp += static_cast<int>(m >> 40);
  if (!is_real_exponent(exp)) return exp < 1 ? 0 : kOverflow;
  return (static_cast<std::uint64_t>(negative) << 47) | ((m & kFractionMask) << 8) |
         static_cast<std::uint64_t>(exp);
}

}  // namespace numlab::real_detail
