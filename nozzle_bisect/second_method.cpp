// The one file of nozzle_bisect's root finders that speaks to the console.

#include "nozzle_bisect/second_method.hpp"

#include "root_finders/solve.hpp"

namespace numlab {

void solve_bisection_ru(Real q_target, Real branch, Real k, Real& mach) {
  bisect_area_mach(q_target, branch, k, mach, kNozzleBisectNoRootMessage);
}

void solve_second_method(Real q_target, Real branch, Real k, Real& mach) {
  store_root_or_say(second_method_search(q_target, branch, k), mach, kNozzleBisectNoRootMessage);
}

}  // namespace numlab
