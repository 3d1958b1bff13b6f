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
// tests that decide this run beside the rounding, off the path of the result, mostly
// in the integer unit (the vector unit, which rounds, bounds the speed), and end in
// branches taken only by those rare cases, so that the predictor learns them whatever
// the operands.

#include <bit>
#include <cstdint>

#include "services/real/real_rounding.hpp"

#if defined(__x86_64__) && defined(__SSE2__)
#define NUMLAB_REAL_VECTOR_ROUNDING 1
#else
#define NUMLAB_REAL_VECTOR_ROUNDING 0
#endif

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

// rounded_held of the double r, as a double. On x86-64 in the vector unit where r
// already is, so that a chain of operations never crosses to the integer registers and
// back, and in three steps one after another rather than four: t = r + half rounds up
// at every midpoint, w = r + (half - 1) down, and a midpoint whose last kept bit is
// even takes w's bit above the dropped ones (the even one) in place of t's; elsewhere
// the two agree on every kept bit. (Only the low lane of each register matters.)
[[gnu::always_inline]] inline double rounded_held_double(double r) noexcept {
#if NUMLAB_REAL_VECTOR_ROUNDING
  double t = r;
  double w = r;
  const double half = std::bit_cast<double>(kDroppedHalf);
  const double below_half = std::bit_cast<double>(kDroppedHalf - 1);
  const double clear = std::bit_cast<double>(~kDroppedMask);
  const double all_but_last = std::bit_cast<double>(~(kDroppedMask + 1));
  asm("paddq %[half], %[t]\n\t"
      "paddq %[below_half], %[w]\n\t"
      "pand %[clear], %[t]\n\t"
      "por %[all_but_last], %[w]\n\t"
      "pand %[w], %[t]"
      : [t] "+&x"(t), [w] "+&x"(w)
      : [half] "x"(half), [below_half] "x"(below_half), [clear] "x"(clear), [all_but_last] "x"(all_but_last));
  return t;
#else
  return std::bit_cast<double>(rounded_held(std::bit_cast<std::uint64_t>(r)));
#endif
}

// r rounded to 40 bits, to nearest, a midpoint away from zero: rounded_held_double in
// two steps, the same for every r but a midpoint. For the product and the quotient,
// whose midpoints are rare and take the branch beside anyway.
[[gnu::always_inline]] inline double rounded_held_unless_midpoint(double r) noexcept {
#if NUMLAB_REAL_VECTOR_ROUNDING
  const double half = std::bit_cast<double>(kDroppedHalf);
  const double clear = std::bit_cast<double>(~kDroppedMask);
  asm("paddq %[half], %[r]\n\t"
      "pand %[clear], %[r]"
      : [r] "+x"(r)
      : [half] "x"(half), [clear] "x"(clear));
  return r;
#else
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(r) + kDroppedHalf) & ~kDroppedMask);
#endif
}

// The Real nearest to a midpoint r that is an exact tie (the even one), from
// rounded_held_unless_midpoint(r), which took the one farther from zero: that one when
// its last bit is even, else the nearer one, which differs from it in that bit alone.
[[gnu::always_inline]] inline double even_of_tie(double above) noexcept {
#if NUMLAB_REAL_VECTOR_ROUNDING
  const double all_but_last = std::bit_cast<double>(~(kDroppedMask + 1));
  asm("pand %[all_but_last], %[above]" : [above] "+x"(above) : [all_but_last] "x"(all_but_last));
  return above;
#else
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(above) & ~(kDroppedMask + 1));
#endif
}

// r held in a vector register at this point (where the two ways of an operation meet,
// or where a test takes its bits): the compiler then does not carry the running value
// of a chain of operations in an integer register.
[[gnu::always_inline]] inline double in_vector_register(double r) noexcept {
#if NUMLAB_REAL_VECTOR_ROUNDING
  asm("" : "+x"(r));
#endif
  return r;
}

// The range test on the hardware's result r, from its bits with the sign shifted out
// (`magnitude`), as one unsigned comparison: true from 2^-128 up to the largest Real.
// What lies outside goes out of line, where the rounded value is tested: r below 2^-128
// may round up to it, r above the largest down to it. 0 is outside too: each operation
// settles it beside.
constexpr std::uint64_t kLowestHeldMagnitude = (kDoubleBiasShift + 1) << 53;
constexpr std::uint64_t kHeldMagnitudeSpan =
    (((kDoubleBiasShift + 256) << 53) - (1ull << 14)) - kLowestHeldMagnitude + 1;
[[gnu::always_inline]] inline bool is_real_magnitude(std::uint64_t magnitude) noexcept {
  return magnitude - kLowestHeldMagnitude < kHeldMagnitudeSpan;
}

// A Real's double (its 40-bit significand) and the product of two of them is exact when
// their trailing zeros leave at most 53 significant bits of the 105 or 106 the product of
// the 53-bit significands has. Every product that is exactly a midpoint (41 bits) passes.
[[gnu::always_inline]] inline bool product_is_exact(double a, double b) noexcept {
  constexpr std::uint64_t kHidden = 1ull << 52;
  // From copies in vector registers (in_vector_register), so that the operands, which
  // may be the running value of a chain, are not carried in integer registers for this.
  const int zeros = std::countr_zero(std::bit_cast<std::uint64_t>(in_vector_register(a)) | kHidden) +
                    std::countr_zero(std::bit_cast<std::uint64_t>(in_vector_register(b)) | kHidden);
  return zeros >= 53;
}

// Whether the sum of the Reals a and b may be inexact in double: only when their
// exponents lie 13 or more apart. With 12 or fewer the exact sum spans at most 53 bits
// from its top to the last bit of the smaller operand. Taken from the difference of
// the bits with the signs shifted out (twice the difference of the bits, modulo 2^64),
// which over 2^53 lies within 1 of the exponents' difference, so the test holds the
// pairs 12 apart too. The difference is taken in the vector unit, where the operands
// are (a chain's running value is then not carried in an integer register), and read
// once; the test is in the integer unit.
constexpr std::uint64_t kExactGap = 12ull << 53;
[[gnu::always_inline]] inline bool may_be_inexact_sum(double a, double b) noexcept {
#if NUMLAB_REAL_VECTOR_ROUNDING
  double difference = a;
  std::uint64_t bits = 0;
  asm("psubq %[b], %[difference]\n\t"
      "movq %[difference], %[bits]"
      : [difference] "+&x"(difference), [bits] "=r"(bits)
      : [b] "x"(b));
#else
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a) - std::bit_cast<std::uint64_t>(b);
#endif
  return (bits << 1) + kExactGap >= 2 * kExactGap;
}

// The Real nearest to s = a + b (the hardware's sum) given kept, s rounded: kept unless
// s lies on a midpoint and the sum may be inexact (a midpoint is a tie when s is
// exact), or s lies out of the range. Both tests in the integer unit, each ending in one
// branch that the predictor learns whatever the operands: the midpoint test is combined
// with the exactness test without a branch. An exact zero (the hardware's x + (-x) and
// x - x give +0), the one value below the range every cancellation gives, is settled
// inline. For a difference (operation kSubtractOperation) s = a - b.
[[gnu::always_inline]] inline double settled_sum(double s, double a, double b, double kept, int operation) {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(in_vector_register(s));
  const std::uint64_t magnitude = u << 1;
  if (!is_real_magnitude(magnitude)) [[unlikely]] {
    if (magnitude != 0) kept = finish_add(a, operation == kSubtractOperation ? -b : b, operation);
  } else {
    // 0 exactly when s is a midpoint and the sum may be inexact: the dropped bits against
    // a midpoint's (0 at a midpoint), plus 1 for a sum known to be exact; one value, so
    // that the compiler does not branch on the midpoint test alone.
    std::uint64_t settled = ((u & kDroppedMask) ^ kDroppedHalf) + !may_be_inexact_sum(a, b);
    asm("" : "+r"(settled));
    if (settled == 0) [[unlikely]]
      kept = finish_add(a, operation == kSubtractOperation ? -b : b, operation);
  }
  return kept;
}

}  // namespace real_detail

inline Real operator+(Real a, Real b) {
  const double s = a.value_ + b.value_;
  const double kept = real_detail::rounded_held_double(s);
  const double result = real_detail::settled_sum(s, a.value_, b.value_, kept, real_detail::kAddOperation);
  return Real(Real::HeldValue{}, real_detail::in_vector_register(result));
}

inline Real operator-(Real a, Real b) {
  const double s = a.value_ - b.value_;
  const double kept = real_detail::rounded_held_double(s);
  const double result =
      real_detail::settled_sum(s, a.value_, b.value_, kept, real_detail::kSubtractOperation);
  return Real(Real::HeldValue{}, real_detail::in_vector_register(result));
}

// Rarer: a midpoint, an exact tie rounded here, and the rest of the range, a product
// with a zero (+0 whatever the signs) among it, out of line. A midpoint product is rare
// but where it comes, it comes every time (products of short numbers): the branch is
// then learnt, and the path without it rounds in two steps.
inline Real operator*(Real a, Real b) {
  const double p = a.value_ * b.value_;
  const std::uint64_t u = std::bit_cast<std::uint64_t>(real_detail::in_vector_register(p));
  double result = real_detail::rounded_held_unless_midpoint(p);
  const bool in_range = real_detail::is_real_magnitude(u << 1);
  const bool midpoint = real_detail::is_held_midpoint(u);
  if (midpoint | !in_range) {
    if (in_range && real_detail::product_is_exact(a.value_, b.value_)) [[likely]]
      result = real_detail::even_of_tie(result);
    else
      result = real_detail::finish_multiply(a.value_, b.value_);
  }
  return Real(Real::HeldValue{}, real_detail::in_vector_register(result));
}

// The quotient of two Reals is never itself a midpoint, so a midpoint quotient is never
// exact. A division by 0 gives an infinity or a NaN, out of range like a quotient 0
// (+0 whatever the signs): the slow path raises the fault or gives +0.
inline Real operator/(Real a, Real b) {
  const double q = a.value_ / b.value_;
  double result = real_detail::rounded_held_unless_midpoint(q);
  const std::uint64_t u = std::bit_cast<std::uint64_t>(real_detail::in_vector_register(q));
  unsigned unsettled =
      static_cast<unsigned>(!real_detail::is_real_magnitude(u << 1)) | real_detail::is_held_midpoint(u);
  asm("" : "+r"(unsettled));
  if (unsettled != 0) [[unlikely]]
    result = real_detail::finish_divide(a.value_, b.value_);
  return Real(Real::HeldValue{}, real_detail::in_vector_register(result));
}

}  // namespace numlab
