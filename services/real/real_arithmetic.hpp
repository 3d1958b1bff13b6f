#pragma once
// + - * / of Real, inline so that the numerical loops of the programs pay for no call.
// Included at the end of services/real/real.hpp; not to be included on its own.
//
// Each operation works on the 40-bit significands in 64- or 128-bit integers, folds
// any lost bits into a sticky bit, and rounds once in round_pack. The data-dependent
// choices are selects rather than branches, since the operands of a numerical loop
// are as good as random to a branch predictor.

#include <bit>
#include <cstdint>

#include "services/real/real_rounding.hpp"

namespace numlab {
namespace real_detail {

// Out of line and cold: they end the computation.
[[noreturn]] void raise_overflow(int operation);  // 1 add, 2 subtract, 3 multiply, 4 divide
[[noreturn]] void raise_division_by_zero();

inline constexpr int kAddOperation = 1;
inline constexpr int kSubtractOperation = 2;
inline constexpr int kMultiplyOperation = 3;
inline constexpr int kDivideOperation = 4;

constexpr std::uint64_t significand_of(std::uint64_t bits) noexcept {
  return ((bits >> 8) & kFractionMask) | (1ull << 39);
}

// Exponent above fraction: an integer that orders magnitudes.
constexpr std::uint64_t magnitude_key(std::uint64_t bits) noexcept {
  return ((bits & 0xFF) << 39) | ((bits >> 8) & kFractionMask);
}

// (hi:lo) / d and its remainder, for hi < d, where the quotient fits 64 bits.
inline std::uint64_t divide_128(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                std::uint64_t& remainder) noexcept {
#if defined(__x86_64__)
  std::uint64_t q;
  __asm__("divq %4" : "=a"(q), "=d"(remainder) : "a"(lo), "d"(hi), "rm"(d));
  return q;
#else
  const Uint128 n = (static_cast<Uint128>(hi) << 64) | lo;
  remainder = static_cast<std::uint64_t>(n % d);
  return static_cast<std::uint64_t>(n / d);
#endif
}

inline Real checked(std::uint64_t bits, int operation) {
  if (bits == kOverflow) [[unlikely]]
    raise_overflow(operation);
  return Real::from_bits(bits);
}

// a + b for nonzero a and b (a subtraction arrives with the sign of b flipped).
inline Real add_nonzero(std::uint64_t a, std::uint64_t b, int operation) {
  // big: the operand of larger exponent. With equal exponents a subtraction may come
  // out negative; it is then negated, which is exact.
  const int ea = static_cast<int>(a & 0xFF);
  const int eb = static_cast<int>(b & 0xFF);
  const bool swap = eb > ea;
  const std::uint64_t big = swap ? b : a;
  const std::uint64_t small = swap ? a : b;
  const int exp = swap ? eb : ea;
  unsigned d = static_cast<unsigned>(swap ? eb - ea : ea - eb);
  d = d > 63 ? 63 : d;
  // Significands with their top at bit 61: a carry fits below the sign of the sum, and
  // the 22 guard bits keep an alignment by one place exact, so that a deep
  // cancellation loses nothing.
  constexpr std::uint64_t kFractionAt22 = kFractionMask << 22;
  const std::uint64_t sa = ((big << 14) & kFractionAt22) | (1ull << 61);
  std::uint64_t sb = ((small << 14) & kFractionAt22) | (1ull << 61);
  const std::uint64_t lost = sb & ((1ull << d) - 1);
  sb = (sb >> d) | static_cast<std::uint64_t>(lost != 0);
  if (((a ^ b) >> 47) == 0) {
    // Same signs: the sum has its top at bit 61 or 62, no cancellation.
    const std::uint64_t sum = sa + sb;
    const int carry = static_cast<int>(sum >> 62);
    return checked(round_pack((big >> 47) != 0, exp + carry, sum << (2 - carry)), operation);
  }
  const std::uint64_t sum = sa - sb;
  const std::uint64_t below_zero = 0 - (sum >> 63);
  const std::uint64_t magnitude = (sum ^ below_zero) - below_zero;
  if (magnitude == 0) return Real();  // x - x is +0
  const int lz = std::countl_zero(magnitude);
  const bool negative = (((big >> 47) ^ below_zero) & 1) != 0;
  return checked(round_pack(negative, exp + 2 - lz, magnitude << lz), operation);
}

}  // namespace real_detail

inline Real operator+(Real a, Real b) {
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  return real_detail::add_nonzero(a.bits(), b.bits(), real_detail::kAddOperation);
}

inline Real operator-(Real a, Real b) {
  if (b.is_zero()) return a;
  if (a.is_zero()) return -b;
  return real_detail::add_nonzero(a.bits(), b.bits() ^ real_detail::kSignBit,
                                  real_detail::kSubtractOperation);
}

inline Real operator*(Real a, Real b) {
  using real_detail::Uint128;
  if (a.is_zero() || b.is_zero()) return Real();
  const Uint128 p = static_cast<Uint128>(a.significand()) * b.significand();
  // p lies in [2^78, 2^80): bring its top bit to bit 63, the rest into the sticky bit.
  const auto hi = static_cast<std::uint64_t>(p >> 64);
  const auto lo = static_cast<std::uint64_t>(p);
  const std::uint64_t top = hi >> 15;
  const std::uint64_t low_top = top ^ 1;  // shift one place further when p < 2^79
  const std::uint64_t hi2 = (hi << low_top) | ((lo >> 63) & low_top);
  const std::uint64_t lo2 = lo << low_top;
  const std::uint64_t sig = (hi2 << 48) | (lo2 >> 16);
  const std::uint64_t lost = lo2 & 0xFFFF;
  const int exp = a.exponent_byte() + b.exponent_byte() - 129 + static_cast<int>(top);
  return real_detail::checked(real_detail::round_pack(a.is_negative() != b.is_negative(), exp,
                                                      sig | static_cast<std::uint64_t>(lost != 0)),
                              real_detail::kMultiplyOperation);
}

inline Real operator/(Real a, Real b) {
  if (b.is_zero()) [[unlikely]]
    real_detail::raise_division_by_zero();
  if (a.is_zero()) return Real();
  const std::uint64_t ma = a.significand();
  const std::uint64_t mb = b.significand();
  // Dividend ma * 2^63 or ma * 2^64, whichever gives a quotient with its top at bit 63.
  const std::uint64_t ge = ma >= mb ? 1 : 0;
  std::uint64_t r = 0;
  const std::uint64_t q = real_detail::divide_128(ma >> ge, ma << (63 * ge) & (0 - ge), mb, r);
  const int exp = a.exponent_byte() - b.exponent_byte() + 128 + static_cast<int>(ge);
  return real_detail::checked(real_detail::round_pack(a.is_negative() != b.is_negative(), exp,
                                                      q | static_cast<std::uint64_t>(r != 0)),
                              real_detail::kDivideOperation);
}

}  // namespace numlab
