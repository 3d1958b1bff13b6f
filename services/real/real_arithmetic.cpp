// The slow path of + - * /: results whose double lay on a midpoint between two Reals
// without being exact, or out of the range. The true side of a midpoint comes from the exact error of the
// hardware result, which is itself a double: TwoSum for a sum, fma for a product, the remainder for a
// quotient.

#include <bit>
#include <cmath>
#include <cstdint>

#include "services/real/fault.hpp"
#include "services/real/real.hpp"

namespace numlab::real_detail {

namespace {

constexpr FaultSite kSites[] = {fault_site::kAdd, fault_site::kAdd, fault_site::kSubtract,
                                fault_site::kMultiply, fault_site::kDivide};

// r is the double nearest to an exact result x, and `side` the sign of x - r. Rounds x
// to 40 bits, ties to even, at unbounded exponent; then 0 below the range, the fault
// beyond it.
double round_exact(double r, double side, int operation) {
  std::uint64_t u = std::bit_cast<std::uint64_t>(r);
  if (is_held_midpoint(u) && side != 0) {
    // Away from zero when x lies beyond the midpoint r; adding or taking the half
    // leaves the dropped bits clear.
    const bool beyond = std::signbit(side) == std::signbit(r);
    u = beyond ? u + kDroppedHalf : u - kDroppedHalf;
  } else {
    u = rounded_held(u);  // r is x, or x is no midpoint
  }
  const std::int64_t exponent_byte = held_exponent_byte(u);
  if (is_real_exponent(exponent_byte)) return std::bit_cast<double>(u);
  if (exponent_byte < 1) return 0.0;
  raise_fault(fault_code::kOverflow, kSites[operation]);
}

}  // namespace

double finish_add(double a, double b, int operation) {
  const double s = a + b;
  // TwoSum: s + error == a + b exactly, whatever the magnitudes.
  const double b_part = s - a;
  const double a_part = s - b_part;
  const double error = (a - a_part) + (b - b_part);
  return round_exact(s, error, operation);
}

double finish_multiply(double a, double b) {
  const double p = a * b;
  // Exact: the product of two Reals is far from the bottom of the double range.
  return round_exact(p, std::fma(a, b, -p), kMultiplyOperation);
}

double finish_divide(double a, double b) {
  if (b == 0) raise_fault(fault_code::kDivisionByZero, fault_site::kDivide);
  const double q = a / b;
  // a - q * b is exact; a / b - q has its sign times the sign of b. The quotient of
  // two Reals is never itself a midpoint, so the remainder of one is never 0.
  const double remainder = std::fma(-q, b, a);
  return round_exact(q, std::signbit(b) ? -remainder : remainder, kDivideOperation);
}

}  // namespace numlab::real_detail
