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

// rounded_held of the double r, as a double and as its bits (for the tests). On
// x86-64 in the vector unit where r already is: the result never crosses to the
// integer registers and back on its way to the next operation, which keeps a chain of
// operations short; the copy of its bits for the tests is taken beside. (Only the low
// lane of each register matters.)
struct Kept {
  double value;
  std::uint64_t bits;
};
[[gnu::always_inline]] inline Kept rounded_held_double(double r) noexcept {
#if NUMLAB_REAL_VECTOR_ROUNDING
  double kept = r;
  double lsb = r;
  std::uint64_t bits = 0;
  const double one = std::bit_cast<double>(std::uint64_t{1});
  const double below_half = std::bit_cast<double>(kDroppedHalf - 1);
  const double clear = std::bit_cast<double>(~kDroppedMask);
  asm("psrlq $13, %[lsb]\n\t"
      "pand %[one], %[lsb]\n\t"
      "paddq %[below_half], %[kept]\n\t"
      "paddq %[lsb], %[kept]\n\t"
      "pand %[clear], %[kept]\n\t"
      "movq %[kept], %[bits]"
      : [lsb] "+&x"(lsb), [kept] "+&x"(kept), [bits] "=r"(bits)
      : [one] "x"(one), [below_half] "x"(below_half), [clear] "x"(clear));
  return {kept, bits};
#else
  const std::uint64_t bits = rounded_held(std::bit_cast<std::uint64_t>(r));
  return {std::bit_cast<double>(bits), bits};
#endif
}

// x == y for doubles that are no NaN, as one comparison.
[[gnu::always_inline]] inline bool same_double(double x, double y) noexcept {
#if NUMLAB_REAL_VECTOR_ROUNDING
  int mask = 0;
  asm("cmpeqsd %[y], %[x]\n\t"
      "movmskpd %[x], %[mask]"
      : [x] "+x"(x), [mask] "=r"(mask)
      : [y] "x"(y));
  return (mask & 1) != 0;
#else
  return x == y;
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

// kept (a rounded_held result) is the double of a nonzero Real: its exponent byte is 1 to 255.
[[gnu::always_inline]] inline bool is_real_held(const Kept& kept) noexcept {
  return is_real_exponent(held_exponent_byte(kept.bits));
}

// A Real's double (its 40-bit significand) and the product of two of them is exact when
// their trailing zeros leave at most 53 significant bits of the 105 or 106 the product of
// the 53-bit significands has. Every product that is exactly a midpoint (41 bits) passes.
inline bool product_is_exact(double a, double b) noexcept {
  constexpr std::uint64_t kHidden = 1ull << 52;
  // From copies in vector registers (in_vector_register), so that the operands, which
  // may be the running value of a chain, are not carried in integer registers for this.
  const int zeros = std::countr_zero(std::bit_cast<std::uint64_t>(in_vector_register(a)) | kHidden) +
                    std::countr_zero(std::bit_cast<std::uint64_t>(in_vector_register(b)) | kHidden);
  return zeros >= 53;
}

// s = a + b in the hardware, and kept = s rounded: true when kept is the Real a + b.
// A midpoint is a tie when s is exact: then each operand comes back from s minus the
// other (for the larger one that test alone can fail). Out of range only an exact
// zero (the hardware's x + (-x) and x - x give +0) is settled here.
[[gnu::always_inline]] inline bool settles_sum(double s, double a, double b, const Kept& kept) noexcept {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(s);
  const bool a_back = same_double(s - b, a);
  const bool b_back = same_double(s - a, b);
  const bool midpoint = is_held_midpoint(u);
  const bool in_range = is_real_held(kept);
  const bool zero = kept.bits == 0;
  // Bitwise, so that the tests end in the caller's one branch, whatever the operands.
  const unsigned tie_or_not_midpoint =
      static_cast<unsigned>(!midpoint) | (static_cast<unsigned>(a_back) & b_back);
  return (tie_or_not_midpoint & (static_cast<unsigned>(in_range) | zero)) != 0;
}

}  // namespace real_detail

inline Real operator+(Real a, Real b) {
  const double s = a.value_ + b.value_;
  const real_detail::Kept kept = real_detail::rounded_held_double(s);
  double result = kept.value;
  if (!real_detail::settles_sum(s, a.value_, b.value_, kept)) [[unlikely]]
    result = real_detail::finish_add(a.value_, b.value_, real_detail::kAddOperation);
  return Real(Real::HeldValue{}, real_detail::in_vector_register(result));
}

inline Real operator-(Real a, Real b) {
  const double s = a.value_ - b.value_;
  const real_detail::Kept kept = real_detail::rounded_held_double(s);
  double result = kept.value;
  if (!real_detail::settles_sum(s, a.value_, -b.value_, kept)) [[unlikely]]
    result = real_detail::finish_add(a.value_, -b.value_, real_detail::kSubtractOperation);
  return Real(Real::HeldValue{}, real_detail::in_vector_register(result));
}

inline Real operator*(Real a, Real b) {
  const double p = a.value_ * b.value_;
  const std::uint64_t u = std::bit_cast<std::uint64_t>(p);
  const real_detail::Kept kept = real_detail::rounded_held_double(p);
  const bool in_range = real_detail::is_real_held(kept);
  const bool midpoint = real_detail::is_held_midpoint(u);
  double result = kept.value;
  // Rarer: an exact tie stays here; a product with a zero (+0 whatever the signs) and
  // the rest go out of line.
  if (midpoint | !in_range) [[unlikely]] {
    if (!in_range || !real_detail::product_is_exact(a.value_, b.value_))
      result = real_detail::finish_multiply(a.value_, b.value_);
  }
  return Real(Real::HeldValue{}, real_detail::in_vector_register(result));
}

// The quotient of two Reals is never itself a midpoint, so a midpoint quotient is never
// exact. A division by 0 gives an infinity or a NaN, out of range: the slow path raises it.
inline Real operator/(Real a, Real b) {
  const double q = a.value_ / b.value_;
  const std::uint64_t u = std::bit_cast<std::uint64_t>(q);
  const std::uint64_t kept = real_detail::rounded_held(u);
  const bool midpoint = real_detail::is_held_midpoint(u);
  const bool in_range = real_detail::is_real_exponent(real_detail::held_exponent_byte(kept));
  if (!midpoint & in_range) [[likely]]
    return Real(Real::HeldValue{}, std::bit_cast<double>(kept));
  return Real(Real::HeldValue{}, real_detail::finish_divide(a.value_, b.value_));
}

}  // namespace numlab
