// The 48-bit Real: conversions; + - * / are inline in services/real/real_arithmetic.hpp,
// their slow path in real_arithmetic.cpp; exp, ln, sin and cos in real_functions.cpp.

#include "services/real/real.hpp"

#include <bit>
#include <cmath>

#include "services/real/fault.hpp"
#include "services/real/real_rounding.hpp"

namespace numlab {

using real_detail::kOverflow;
using real_detail::round_pack;

namespace {

Real checked(std::uint64_t bits, FaultSite site) {
  if (bits == kOverflow) raise_fault(fault_code::kOverflow, site);
  return Real::from_bits(bits);
}

Real from_long_double(long double v, FaultSite site) {
  if (!std::isfinite(v)) raise_fault(fault_code::kOverflow, site);
  if (v == 0) return Real();
  const bool neg = std::signbit(v);
  int e = 0;
  const long double f = std::frexp(std::fabs(v), &e);  // |v| = f * 2^e, f in [0.5, 1)
  const long double scaled = std::ldexp(f, 64);
  std::uint64_t sig = static_cast<std::uint64_t>(scaled);
  // Exact where long double has 64 bits; a wider one leaves a sticky rest.
  if (scaled != static_cast<long double>(sig)) sig |= 1;
  return checked(round_pack(neg, e + 128, sig), site);
}

// The integer part of |x| and whether the dropped fraction is at least one half.
struct IntegerPart {
  std::uint64_t magnitude;
  bool half_or_more;
  bool too_large;
};

IntegerPart integer_part(Real x) {
  if (x.is_zero()) return {0, false, false};
  const int shift = 168 - x.exponent_byte();  // |x| = m / 2^shift
  const std::uint64_t m = x.significand();
  if (shift <= 0) return {0, false, true};   // |x| >= 2^39
  if (shift > 40) return {0, false, false};  // |x| < 1/2
  return {m >> shift, ((m >> (shift - 1)) & 1) != 0, false};
}

std::int32_t to_int32(Real x, std::uint64_t magnitude, bool too_large, FaultSite site) {
  const std::uint64_t limit = x.is_negative() ? 0x8000'0000ull : 0x7FFF'FFFFull;
  if (too_large || magnitude > limit) raise_fault(fault_code::kInvalidOperation, site);
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(x.is_negative() ? -value : value);
}

}  // namespace

double real_detail::held_of_long_double_rest(long double v) {
  return from_long_double(v, fault_site::kConvert).to_double();
}

Real Real::from_int(std::int64_t n) {
  if (n == 0) return Real();
  const bool neg = n < 0;
  const std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int lz = std::countl_zero(u);
  return checked(round_pack(neg, 192 - lz, u << lz), fault_site::kConvert);
}

Real Real::largest() noexcept {
  return from_bits(0x7FFF'FFFF'FFFFull);
}
Real Real::smallest() noexcept {
  return from_bits(0x01);
}

Real abs(Real x) noexcept {
  return Real::from_bits(x.bits() & ~real_detail::kSignBit);
}

Real pi() {
  static const Real value(3.14159265358979323846264338327950288L);
  return value;
}

std::int32_t round_to_int(Real x) {
  const IntegerPart p = integer_part(x);
  return to_int32(x, p.magnitude + (p.half_or_more ? 1 : 0), p.too_large, fault_site::kRound);
}

std::int32_t trunc_to_int(Real x) {
  const IntegerPart p = integer_part(x);
  return to_int32(x, p.magnitude, p.too_large, fault_site::kTrunc);
}

}  // namespace numlab
