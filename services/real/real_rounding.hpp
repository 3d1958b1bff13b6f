#pragma once
// The one place where Real results are rounded and packed, shared by the arithmetic
// and the decimal conversions. Internal to numlab_real.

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
// Returned by round_pack when the rounded magnitude lies beyond the largest Real;
// no 48-bit pattern has these bits.
inline constexpr std::uint64_t kOverflow = ~0ull;

// sig has its top bit at bit 63 and stands for the value sig * 2^(exp - 192), that
// is, (sig >> 24) * 2^(exp - 168) before rounding, so exp is the exponent byte the
// value would get. Any bits below the exact value must be folded into bit 0 (sticky).
// Rounds to 40 bits, ties to even, at unbounded exponent; then a magnitude below
// 2^-128 gives 0 and one beyond the largest gives kOverflow.
// Branch-free but for the range check: the arithmetic calls it on every result.
constexpr std::uint64_t round_pack(bool negative, int exp, std::uint64_t sig) noexcept {
  // Adding just under half a unit, plus the last kept bit, rounds to nearest, ties to
  // even; a carry out of bit 63 makes 2^40.
  std::uint64_t t = 0;
  const bool carry = __builtin_add_overflow(sig, 0x7F'FFFFull + ((sig >> 24) & 1), &t);
  const std::uint64_t m = (t >> 24) | (static_cast<std::uint64_t>(carry) << 40);
  // At 2^40 the fraction bits are 0 and the exponent is one higher.
  exp += static_cast<int>(m >> 40);
  if (static_cast<unsigned>(exp - 1) >= 255u) return exp < 1 ? 0 : kOverflow;
  return (static_cast<std::uint64_t>(negative) << 47) | ((m & kFractionMask) << 8) |
         static_cast<std::uint64_t>(exp);
}

}  // namespace numlab::real_detail
