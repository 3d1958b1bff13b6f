#include "root_finders/area_mach.hpp"

namespace numlab {

// c = 2/(k+1), e = ((k+1) * -0.5)/(k-1), c^e = exp(ln(c) * e), in the residual's order.
AreaMachResidual::AreaMachResidual(Real q_target, Real k) : q_target_(q_target) {
  const Real one(1.0L);
  const Real c = Real(2.0L) / (k + one);
  e_ = ((k + one) * Real(-0.5L)) / (k - one);
  h_ = (k - one) * Real(0.5L);
  lnA_ = ln(c) * e_;
  A_ = exp(lnA_);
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

std::optional<Real> AreaMachResidual::supersonic_estimate(Real far) const {
  const Real zero, one(1.0L);
  if (!(zero < q_target_ && q_target_ < one && zero < h_)) return std::nullopt;
  // ln M = (ln q - ln A - e ln h) / (2e + 1). 2e + 1 = -2/(k-1) is 0 only in rounding:
  // from k = 2^40 on, k - 1 and k + 1 round alike and e is -0.5. There the far field
  // says nothing of the root.
  const Real power = e_ + e_ + one;
  if (power.is_zero()) return std::nullopt;
  const Real ln_mach = (ln(q_target_) - lnA_ - ln(h_) * e_) / power;
  if (!(zero < ln_mach && ln_mach < ln(far))) return std::nullopt;
  return exp(ln_mach);
}

Real area_mach_residual(Real q_target, Real k, Real M) {
  return AreaMachResidual(q_target, k)(M);
}

Real area_mach_slope(Real k, Real M) {
  return AreaMachResidual(Real(), k).slope(M);
}

}  // namespace numlab
