#pragma once
// The area-Mach relation that every root finder of the nozzle studies solves, and its
// slope.

#include <optional>

#include "services/real/real.hpp"

namespace numlab {

// q_target - q(M), with q(M) = A*/A the reduced flow of isentropic perfect-gas flow,
// as a callable of M. The constants of the gas are formed once, when it is made; each
// evaluation then forms only the powers of M. Powers are exp of a logarithm, in a fixed
// order of operations, so a value is the same to the last bit wherever it is formed.
class AreaMachResidual {
 public:
  // Faults of the gas constant (k = 1 or -1: 200, k < -1: 207) arise here.
  AreaMachResidual(Real q_target, Real k);

  Real operator()(Real M) const;
  // d/dM of the residual: -A * B * (1 - M^2) / g, with A = c^e and B = g^e.
  Real slope(Real M) const;

  Real q_target() const { return q_target_; }

  // Far out q(M) = c^e * M * g^e tends to A * h^e * M^(2e+1): the M at which that equals
  // q_target, when it lies strictly between 1 and far. Nothing when it does not, or
  // when it cannot be formed (q_target outside (0, 1), k not above 1).
  std::optional<Real> supersonic_estimate(Real far) const;

 private:
  Real q_target_;
  Real lnA_;
  Real A_;  // c^e, c = 2/(k+1)
  Real e_;  // -(k+1)/(2(k-1))
  Real h_;  // (k-1)/2
};

// One evaluation with the constants formed for it.
Real area_mach_residual(Real q_target, Real k, Real M);
// The slope does not depend on q_target.
Real area_mach_slope(Real k, Real M);

}  // namespace numlab
