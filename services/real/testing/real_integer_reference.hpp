#pragma once
// The integer Real arithmetic, kept as the test oracle of the fast one: + - * / worked
// on the 40-bit significands in 64- and 128-bit integers, any lost bits folded into a
// sticky bit, one rounding at the end. It takes and gives 48-bit patterns (the layout
// of Real::bits()) and reports faults as values, so that it shares no code with the
// Real it checks and a differential test runs millions of cases quickly.

#include <bit>
#include <cstdint>

#include "services/real/fault.hpp"

namespace numlab::real_reference {

enum class Operation { kAdd, kSubtract, kMultiply, kDivide };

// The result's 48-bit pattern, or (fault != 0) the fault code and where it was raised.
struct Result {
  std::uint64_t bits = 0;
  std::uint16_t fault = 0;
  FaultSite site{};
};

namespace detail {

__extension__ typedef unsigned __int128 Uint128;

inline constexpr std::uint64_t kFractionMask = (1ull << 39) - 1;
inline constexpr std::uint64_t kSignBit = 1ull << 47;
inline constexpr std::uint64_t kOverflow = ~0ull;

constexpr bool is_zero(std::uint64_t bits) {
  return (bits & 0xFF) == 0;
}
constexpr int exponent_byte(std::uint64_t bits) {
  return static_cast<int>(bits & 0xFF);
}
constexpr bool is_negative(std::uint64_t bits) {
  return (bits >> 47) != 0;
}
constexpr std::uint64_t significand(std::uint64_t bits) {
  return ((bits >> 8) & kFractionMask) | (1ull << 39);
}

// sig has its top bit at bit 63 and stands for sig * 2^(exp - 192), with any bits below
// the exact value folded into bit 0. Rounds to 40 bits, ties to even, at unbounded
// exponent; then 0 below 2^-128, kOverflow beyond the largest.
constexpr std::uint64_t round_pack(bool negative, int exp, std::uint64_t sig) {
  std::uint64_t t = 0;
  const bool carry = __builtin_add_overflow(sig, 0x7F'FFFFull + ((sig >> 24) & 1), &t);
  const std::uint64_t m = (t >> 24) | (static_cast<std::uint64_t>(carry) << 40);
  exp += static_cast<int>(m >> 40);
  if (static_cast<unsigned>(exp - 1) >= 255u) return exp < 1 ? 0 : kOverflow;
  return (static_cast<std::uint64_t>(negative) << 47) | ((m & kFractionMask) << 8) |
         static_cast<std::uint64_t>(exp);
}

inline Result checked(std::uint64_t bits, FaultSite site) {
  if (bits == kOverflow) return {0, fault_code::kOverflow, site};
  return {bits, 0, {}};
}

// a + b for nonzero a and b (a subtraction arrives with the sign of b flipped).
inline Result add_nonzero(std::uint64_t a, std::uint64_t b, FaultSite site) {
  const int ea = exponent_byte(a);
  const int eb = exponent_byte(b);
  const bool swap = eb > ea;
  const std::uint64_t big = swap ? b : a;
  const std::uint64_t small = swap ? a : b;
  const int exp = swap ? eb : ea;
  unsigned d = static_cast<unsigned>(swap ? eb - ea : ea - eb);
  d = d > 63 ? 63 : d;
  // Significands with their top at bit 61: room for a carry, and 22 guard bits keep an
  // alignment by one place exact, so that a deep cancellation loses nothing.
  constexpr std::uint64_t kFractionAt22 = kFractionMask << 22;
  const std::uint64_t sa = ((big << 14) & kFractionAt22) | (1ull << 61);
  std::uint64_t sb = ((small << 14) & kFractionAt22) | (1ull << 61);
  const std::uint64_t lost = sb & ((1ull << d) - 1);
  sb = (sb >> d) | static_cast<std::uint64_t>(lost != 0);
  if (((a ^ b) >> 47) == 0) {
    const std::uint64_t sum = sa + sb;
    const int carry = static_cast<int>(sum >> 62);
    return checked(round_pack(is_negative(big), exp + carry, sum << (2 - carry)), site);
  }
  const std::uint64_t sum = sa - sb;
  const std::uint64_t below_zero = 0 - (sum >> 63);
  const std::uint64_t magnitude = (sum ^ below_zero) - below_zero;
  if (magnitude == 0) return {};  // x - x is +0
  const int lz = std::countl_zero(magnitude);
  const bool negative = (((big >> 47) ^ below_zero) & 1) != 0;
  return checked(round_pack(negative, exp + 2 - lz, magnitude << lz), site);
}

inline Result add(std::uint64_t a, std::uint64_t b, std::uint64_t b_sign_flip, FaultSite site) {
  if (is_zero(b)) return {is_zero(a) ? 0 : a, 0, {}};
  if (is_zero(a)) return {b ^ b_sign_flip, 0, {}};
  return add_nonzero(a, b ^ b_sign_flip, site);
}

inline Result multiply(std::uint64_t a, std::uint64_t b) {
  if (is_zero(a) || is_zero(b)) return {};
  const Uint128 p = static_cast<Uint128>(significand(a)) * significand(b);
  // p lies in [2^78, 2^80): its top bit to bit 63, the rest into the sticky bit.
  const auto hi = static_cast<std::uint64_t>(p >> 64);
  const auto lo = static_cast<std::uint64_t>(p);
  const std::uint64_t top = hi >> 15;
  const std::uint64_t low_top = top ^ 1;
  const std::uint64_t hi2 = (hi << low_top) | ((lo >> 63) & low_top);
  const std::uint64_t lo2 = lo << low_top;
  const std::uint64_t sig = (hi2 << 48) | (lo2 >> 16);
  const std::uint64_t lost = lo2 & 0xFFFF;
  const int exp = exponent_byte(a) + exponent_byte(b) - 129 + static_cast<int>(top);
  return checked(
      round_pack(is_negative(a) != is_negative(b), exp, sig | static_cast<std::uint64_t>(lost != 0)),
      fault_site::kMultiply);
}

inline Result divide(std::uint64_t a, std::uint64_t b) {
  if (is_zero(b)) return {0, fault_code::kDivisionByZero, fault_site::kDivide};
  if (is_zero(a)) return {};
  const std::uint64_t ma = significand(a);
  const std::uint64_t mb = significand(b);
  // Dividend ma * 2^64, or ma * 2^63 when ma >= mb: the quotient has its top at bit 63.
  const int ge = ma >= mb ? 1 : 0;
  const Uint128 dividend = static_cast<Uint128>(ma) << (64 - ge);
  const auto q = static_cast<std::uint64_t>(dividend / mb);
  const bool inexact = dividend % mb != 0;
  const int exp = exponent_byte(a) - exponent_byte(b) + 128 + ge;
  return checked(round_pack(is_negative(a) != is_negative(b), exp, q | static_cast<std::uint64_t>(inexact)),
                 fault_site::kDivide);
}

}  // namespace detail

// The operation on two 48-bit patterns (any bits above bit 47 ignored; an exponent
// byte of 0 is the value 0).
inline Result apply(Operation op, std::uint64_t a, std::uint64_t b) {
  a &= 0xFFFF'FFFF'FFFFull;
  b &= 0xFFFF'FFFF'FFFFull;
  if (detail::is_zero(a)) a = 0;
  if (detail::is_zero(b)) b = 0;
  switch (op) {
    case Operation::kAdd: return detail::add(a, b, 0, fault_site::kAdd);
    case Operation::kSubtract: return detail::add(a, b, detail::kSignBit, fault_site::kSubtract);
    case Operation::kMultiply: return detail::multiply(a, b);
    case Operation::kDivide: return detail::divide(a, b);
  }
  return {};
}

}  // namespace numlab::real_reference
