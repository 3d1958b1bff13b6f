#pragma once
// The root finders of nozzle_bisect: the bisection with this program's message, and the
// second method, which keeps bisection's frame and narrows the bracket much faster.

#include <string_view>

#include "root_finders/area_mach_search.hpp"
#include "services/real/real.hpp"

namespace numlab {

// "В данном диапазоне корня нет" in code page 866.
inline constexpr std::string_view kNozzleBisectNoRootMessage =
    "\x82 \xa4\xa0\xad\xad\xae\xac \xa4\xa8\xa0\xaf\xa0\xa7\xae\xad\xa5 \xaa\xae\xe0\xad\xef \xad\xa5\xe2";

// solve_bisection with the message above.
void solve_bisection_ru(Real q_target, Real branch, Real k, Real& mach);

// Bisection's brackets ([0, 1] for branch 0, [1, 100] otherwise) and entry steps, a
// sign bracket of the area-Mach residual narrowed until b - a < 0.001, and the root
// (a + b) * 0.5. The points are chosen by inverse interpolation in variables in which
// the residual is nearly linear, held near the midpoint as ITP does, so that a call
// never needs more than two halvings beyond what bisection needs.
RootResult second_method_search(Real q_target, Real branch, Real k, const SearchOptions& options = {});

// The search above with the message above.
void solve_second_method(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
