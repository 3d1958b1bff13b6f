#include "root_finders/area_mach.hpp"

namespace numlab {
namespace {

thread_local EvaluationCounter* active_counter = nullptr;

struct Powers {
  Real A;  // c^e
  Real B;  // g^e
  Real g;
};

// c = 2/(k+1), e = -(k+1)/(2(k-1)), g = 1 + (k-1)/2 * M^2, in the residual's order.
Powers area_mach_powers(Real k, Real M) {
  const Real one(1.0L);
  const Real c = Real(2.0L) / (k + one);
  const Real e = ((k + one) * Real(-0.5L)) / (k - one);
  const Real g = ((k - one) * Real(0.5L)) * M * M + one;
  return {exp(ln(c) * e), exp(ln(g) * e), g};
}

}  // namespace

Real area_mach_residual(Real q_target, Real k, Real M) {
  if (EvaluationCounter* counter = active_counter) {
    ++counter->counts_.residual;
    if (counter->record_) counter->points_.push_back(M);
  }
  const Powers p = area_mach_powers(k, M);
  const Real q = (p.A * M) * p.B;
  return q_target - q;
}

Real area_mach_slope(Real /*q_target*/, Real k, Real M) {
  if (EvaluationCounter* counter = active_counter) ++counter->counts_.slope;
  const Powers p = area_mach_powers(k, M);
  return -((p.A * p.B) * (Real(1.0L) - M * M)) / p.g;
}

EvaluationCounter::EvaluationCounter(bool record_points) : record_(record_points), previous_(active_counter) {
  active_counter = this;
}

EvaluationCounter::~EvaluationCounter() {
  active_counter = previous_;
  if (previous_ != nullptr) {
    previous_->counts_.residual += counts_.residual;
    previous_->counts_.slope += counts_.slope;
    if (previous_->record_)
      previous_->points_.insert(previous_->points_.end(), points_.begin(), points_.end());
  }
}

}  // namespace numlab
