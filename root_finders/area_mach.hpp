#pragma once
// The area-Mach relation that every root finder solves, its slope, and the counter that
// lets root finders be compared by how many evaluations they need.

#include <cstdint>
#include <vector>

#include "services/real/real.hpp"

namespace numlab {

// q_target - q(M), with q(M) = A*/A the reduced flow of isentropic perfect-gas flow.
// Powers are exp of a logarithm, in a fixed order of operations, so the value is the
// same to the last bit wherever it is used.
Real area_mach_residual(Real q_target, Real k, Real M);

// d(area_mach_residual)/dM = -A * B * (1 - M^2) / g, with A = c^e and B = g^e formed
// as in the residual. q_target is accepted for the common parameter list, not used.
Real area_mach_slope(Real q_target, Real k, Real M);

struct EvaluationCounts {
  std::uint64_t residual = 0;
  std::uint64_t slope = 0;
};

// Counts the residual and slope evaluations made on this thread while it lives (and,
// when asked, the M of each residual evaluation in order). Counters nest: a counter's
// totals are added to the one that was active before it when it ends.
class EvaluationCounter {
 public:
  explicit EvaluationCounter(bool record_points = false);
  ~EvaluationCounter();
  EvaluationCounter(const EvaluationCounter&) = delete;
  EvaluationCounter& operator=(const EvaluationCounter&) = delete;

  const EvaluationCounts& counts() const { return counts_; }
  // M of every residual evaluation so far, oldest first (empty unless recording).
  const std::vector<Real>& residual_points() const { return points_; }

 private:
  friend Real area_mach_residual(Real, Real, Real);
  friend Real area_mach_slope(Real, Real, Real);

  EvaluationCounts counts_;
  bool record_;
  std::vector<Real> points_;
  EvaluationCounter* previous_;
};

}  // namespace numlab
