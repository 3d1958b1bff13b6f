#include "root_finders/area_mach.hpp"

namespace numlab {

// c = 2/(k+1), e = ((k+1) * -0.5)/(k-1), c^e = exp(ln(c) * e), in the residual's order.
AreaMachResidual::AreaMachResidual(Real q_target, Real k) : q_target_(q_target) {
  const Real one(1.0L);
  const Real c = Real(2.0L) / (k + one);
  e_ = ((k + one) * Real(-0.5L)) / (k - one);
  h_ = (k - one) * Real(0.5L);
  A_ = exp(ln(c) * e_);
}

// g = (k-1)/2 * M * M + 1; q = (c^e * M) * g^e.
Real AreaMachResidual::operator()(Real M) const {
  const Real g = h_ * M * M + Real(1.0L);
  const Real B = exp(ln(g) * e_);
  return q_target_ - (A_ * M) * B;
}

Real AreaMachResidual::slope(Real M) const {
  const Real g = h_ * M * M + Real(1.0L);
  const Real B = exp(ln(g) * e_);
  return -((A_ * B) * (Real(1.0L) - M * M)) / g;
}

Real area_mach_residual(Real q_target, Real k, Real M) {
  return AreaMachResidual(q_target, k)(M);
}

Real area_mach_slope(Real q_target, Real k, Real M) {
  return AreaMachResidual(q_target, k).slope(M);
}

}  // namespace numlab
