/*
 * Books the cost of root-finder calls, first per axis point and then per method. add_call adds one
 * call's counts to its point, so a point solved twice carries both, while the root fields hold the
 * latest converged call. total_cost takes the filled points and sums them into one MethodCost.
 */
#include "nozzle_compare/method_sweep.hpp"

#include <utility>

namespace numlab {

void add_call(PointCost& point, const ComparedMethod& method, const RootResult& result, Real q_target,
              bool subsonic, Real k) {
  point.residuals += result.residual_evaluations;
  point.slopes += result.slope_evaluations;
  point.steps += result.iterations;
  switch (method.equal_residual_lines) {
    case EqualResidualLines::none: break;
    case EqualResidualLines::every_step: point.messages += result.zero_denominators; break;
    case EqualResidualLines::once_a_call: point.messages += result.zero_denominators > 0 ? 1 : 0; break;
  }
  // A failed call leaves here with its counts already added and an earlier call's root untouched.
  if (result.outcome != roots::Outcome::converged) {
    ++point.messages;
    return;
  }
  // Every method's brackets lie within [0, 1] and [1, 100.01].
  point.has_root = true;
  point.mach = result.root;
  point.reference = reference_root(q_target.to_long_double(), subsonic, k.to_long_double(), 100.01L);
  point.iterates = result.iterates;
}

MethodCost total_cost(std::vector<PointCost> points) {
  MethodCost cost;
  for (const PointCost& p : points) {
    cost.residuals += p.residuals;
    cost.slopes += p.slopes;
    cost.steps += p.steps;
    cost.messages += p.messages;
    if (!p.has_root) {
      ++cost.without_root;
    } else if (p.error() > cost.max_error) {
      cost.max_error = p.error();
    }
  }
  // The move must follow the loop, which reads the same vector.
  cost.points = std::move(points);
  return cost;
}

}  // namespace numlab
