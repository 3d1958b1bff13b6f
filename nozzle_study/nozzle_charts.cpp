/*
 * Turns a Mach number into four stagnation ratios by raising one common factor to four negative
 * powers.
 */
#include "nozzle_study/nozzle_charts.hpp"

namespace numlab {

std::array<Real, 4> gas_functions(Real k, Real mach) {
  const Real one = Real::from_int(1);
  const Real half = Real(0.5L);
  // s = ((k - 1) * 0.5 * M) * M + 1, in exactly that order.
  const Real stagnation_factor = (k - one) * half * mach * mach + one;
  // For k = 1.4 the exponents are -3.5 and -2.5; k = 1 would divide by zero.
  const Real e1 = (-k) / (k - one);
  const Real e2 = -one / (k - one);
  return {
      exp(e1 * ln(stagnation_factor)),
      exp(e2 * ln(stagnation_factor)),
      exp(ln(stagnation_factor) * (-half)),
      exp(ln(stagnation_factor) * (-one)),
  };
}

}  // namespace numlab
