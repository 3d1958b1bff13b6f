#pragma once
// What each root finder costs on one sweep along the nozzle axis: the sweep run with a
// method's search instead of its finder, so that nothing is written, and every call's
// counts, root and steps kept with its point.

#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/area_mach_search.hpp"
#include "root_finders/reference_root.hpp"
#include "services/real/real.hpp"

namespace numlab {

using AreaMachSearch = RootResult (*)(Real q_target, Real branch, Real k, const SearchOptions& options);

// What a method's finder says of steps that meet equal residuals.
enum class EqualResidualLines {
  none,
  every_step,  // a line for each such step
  once_a_call  // a line for the first such step of a call
};

struct ComparedMethod {
  std::string_view name;
  AreaMachSearch search;
  EqualResidualLines equal_residual_lines;
};

// One axis point: the counts of every call made for it (two at the throat), and the
// root and steps of the call whose result stands, as the finder would leave M.
struct PointCost {
  int residuals = 0, slopes = 0, steps = 0, messages = 0;
  bool has_root = false;
  Real mach;
  long double reference = 0;  // the long double root on that call's branch
  std::vector<Real> iterates;
  long double error() const { return std::fabs(mach.to_long_double() - reference); }
};

struct MethodCost {
  std::vector<PointCost> points;  // point i at position i - 1
  int residuals = 0, slopes = 0, steps = 0, messages = 0, without_root = 0;
  long double max_error = 0;  // over the points with a root
};

// Adds a call's result to its point: the no-root line and, for a finder that speaks
// of them, the lines for steps with equal residuals count as messages.
void add_call(PointCost& point, const ComparedMethod& method, const RootResult& result, Real q_target,
              bool subsonic, Real k);

MethodCost total_cost(std::vector<PointCost> points);

// Runs sweep_axis with the method's search; X, Y and M are filled as by the finder.
template <std::size_t Capacity>
MethodCost sweep_cost(NozzleState<Capacity>& s, const ComparedMethod& method) {
  std::vector<PointCost> points(s.N);
  SearchOptions options;
  options.record_iterates = true;
  sweep_axis(s, [&](Real q_target, Real branch, Real k, Real& mach, unsigned point) {
    const RootResult r = method.search(q_target, branch, k, options);
    add_call(points[point - 1], method, r, q_target, branch.is_zero(), k);
    if (r.outcome == roots::Outcome::converged) mach = r.root;
  });
  return total_cost(std::move(points));
}

}  // namespace numlab
