// The 48-bit Real: integer arithmetic on the 40-bit significand, one rounding step.

#include "services/real.hpp"

#include <bit>
#include <cmath>

#include "services/real_rounding.hpp"
#include "services/run_error.hpp"

namespace numlab {

using real_detail::kOverflow;
using real_detail::round_pack;

namespace {

Real checked(std::uint64_t bits, FaultSite site) {
  if (bits == kOverflow) raise_fault(fault_code::kOverflow, site);
  return Real::from_bits(bits);
}

// a + b, or a - b when negate_b; both nonzero.
Real add_magnitudes(Real a, Real b, bool negate_b, FaultSite site) {
  bool neg_a = a.is_negative();
  bool neg_b = b.is_negative() != negate_b;
  int ea = a.exponent_byte();
  int eb = b.exponent_byte();
  std::uint64_t ma = a.significand();
  std::uint64_t mb = b.significand();
  // Make a the operand of larger magnitude; its sign is the result's.
  if (eb > ea || (eb == ea && mb > ma)) {
    std::swap(ea, eb);
    std::swap(ma, mb);
    std::swap(neg_a, neg_b);
  }
  // Significands with their top at bit 62: a carry fits, and 23 guard bits below
  // keep an alignment by one place exact, so a deep cancellation loses nothing.
  std::uint64_t sa = ma << 23;
  std::uint64_t sb = mb << 23;
  const int d = ea - eb;
  if (d >= 63) {
    sb = 1;
  } else if (d > 0) {
    sb = (sb >> d) | static_cast<std::uint64_t>((sb << (64 - d)) != 0);
  }
  const std::uint64_t s = neg_a == neg_b ? sa + sb : sa - sb;
  if (s == 0) return Real();  // x - x is +0
  const int lz = std::countl_zero(s);
  return checked(round_pack(neg_a, ea + 1 - lz, s << lz), site);
}

// (hi:lo) / d for hi < d; the quotient fits 64 bits.
inline std::uint64_t divide_128(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                std::uint64_t& remainder) {
#if defined(__x86_64__)
  std::uint64_t q;
  std::uint64_t r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  remainder = r;
  return q;
#else
  const real_detail::Uint128 n = (static_cast<real_detail::Uint128>(hi) << 64) | lo;
  remainder = static_cast<std::uint64_t>(n % d);
  return static_cast<std::uint64_t>(n / d);
#endif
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
  if (shift <= 0) return {0, false, true};  // |x| >= 2^39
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

Real::Real(long double value) : Real(from_long_double(value, fault_site::kConvert)) {}

Real Real::from_int(std::int64_t n) {
  if (n == 0) return Real();
  const bool neg = n < 0;
  const std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int lz = std::countl_zero(u);
  return checked(round_pack(neg, 192 - lz, u << lz), fault_site::kConvert);
}

Real Real::largest() noexcept { return from_bits(0x7FFF'FFFF'FFFFull); }
Real Real::smallest() noexcept { return from_bits(0x01); }

long double Real::to_long_double() const noexcept {
  if (is_zero()) return 0.0L;
  const long double m = std::ldexp(static_cast<long double>(significand()), exponent_byte() - 168);
  return is_negative() ? -m : m;
}

Real operator+(Real a, Real b) {
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  return add_magnitudes(a, b, false, fault_site::kAdd);
}

Real operator-(Real a, Real b) {
  if (b.is_zero()) return a;
  if (a.is_zero()) return -b;
  return add_magnitudes(a, b, true, fault_site::kSubtract);
}

Real operator*(Real a, Real b) {
  if (a.is_zero() || b.is_zero()) return Real();
  const bool neg = a.is_negative() != b.is_negative();
  const real_detail::Uint128 p = static_cast<real_detail::Uint128>(a.significand()) * b.significand();
  // p lies in [2^78, 2^80): bring its top bit to bit 63.
  const int top = (p >> 79) != 0 ? 1 : 0;
  const int shift = 15 + top;
  std::uint64_t sig = static_cast<std::uint64_t>(p >> shift);
  if ((static_cast<std::uint64_t>(p) & ((1ull << shift) - 1)) != 0) sig |= 1;
  return checked(round_pack(neg, a.exponent_byte() + b.exponent_byte() - 129 + top, sig),
                 fault_site::kMultiply);
}

Real operator/(Real a, Real b) {
  if (b.is_zero()) raise_fault(fault_code::kDivisionByZero, fault_site::kDivide);
  if (a.is_zero()) return Real();
  const bool neg = a.is_negative() != b.is_negative();
  const std::uint64_t ma = a.significand();
  const std::uint64_t mb = b.significand();
  std::uint64_t rem = 0;
  std::uint64_t q = 0;
  int exp = a.exponent_byte() - b.exponent_byte() + 129;
  // A quotient with its top bit at bit 63 either way.
  if (ma >= mb) {
    q = divide_128(ma >> 1, ma << 63, mb, rem);
  } else {
    q = divide_128(ma, 0, mb, rem);
    --exp;
  }
  if (rem != 0) q |= 1;
  return checked(round_pack(neg, exp, q), fault_site::kDivide);
}

std::strong_ordering operator<=>(Real a, Real b) noexcept {
  // Exponent above fraction gives an integer that orders magnitudes.
  auto key = [](Real x) {
    const std::uint64_t bits = x.bits();
    const auto magnitude =
        static_cast<std::int64_t>(((bits & 0xFF) << 39) | ((bits >> 8) & real_detail::kFractionMask));
    return x.is_negative() ? -magnitude : magnitude;
  };
  return key(a) <=> key(b);
}

Real exp(Real x) {
  // 128 * ln 2: the argument bound of exp, on both sides.
  constexpr long double kLimit = 128 * 0.693147180559945309417232121458176568L;
  const long double v = x.to_long_double();
  if (std::fabs(v) >= kLimit) raise_fault(fault_code::kOverflow, fault_site::kExp);
  return from_long_double(std::exp(v), fault_site::kExp);
}

Real ln(Real x) {
  if (x.is_zero() || x.is_negative()) raise_fault(fault_code::kInvalidOperation, fault_site::kLn);
  return from_long_double(std::log(x.to_long_double()), fault_site::kLn);
}

Real sin(Real x) { return from_long_double(std::sin(x.to_long_double()), fault_site::kSin); }
Real cos(Real x) { return from_long_double(std::cos(x.to_long_double()), fault_site::kCos); }

Real abs(Real x) noexcept { return Real::from_bits(x.bits() & ~real_detail::kSignBit); }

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
