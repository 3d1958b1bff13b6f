#pragma once
// The second root finder of nozzle_bisect as a search: it computes and says nothing;
// solve_second_method (second_method.hpp) gives it the program's words.

#include "root_finders/area_mach_search.hpp"
#include "services/real/real.hpp"

namespace numlab {

// Bisection's brackets ([0, 1] for branch 0, [1, 100] otherwise) and entry steps, a
// sign bracket of the area-Mach residual narrowed until b - a < 0.001, and the root
// (a + b) * 0.5. The points are chosen by inverse interpolation in variables in which
// the residual is nearly linear, held near the midpoint as ITP does, so that a call
// never needs more than two halvings beyond what bisection needs.
RootResult second_method_search(Real q_target, Real branch, Real k, const SearchOptions& options = {});

}  // namespace numlab
