// root_finder_report: every root finder on the fixed-data sweeps of nozzle_study
// (20 points) and nozzle_bisect (200 points), as CSV on standard output: evaluations
// summed over the sweep, the largest distance from the true root, and the number of
// points whose Mach number lies on the wrong side of M = 1.
//
// The true roots come from long double bisection of the same relation (std::pow, not
// the Real arithmetic), at the area ratios the sweep passes. The finders run as
// searches, which say nothing: a search that ends without a root is counted on
// standard error.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "nozzle_bisect/second_method_search.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/area_mach_search.hpp"
#include "root_finders/reference_root.hpp"
#include "services/real/fault.hpp"

namespace numlab {
namespace {

using Search = RootResult (*)(Real, Real, Real, const SearchOptions&);

struct Method {
  const char* name;
  Search search;
};

const Method kMethods[] = {
    {"bisection", bisection_search},           {"newton", newton_search},
    {"false_position", false_position_search}, {"chord", chord_search},
    {"second_method", second_method_search},
};

template <std::size_t Capacity>
void report(const Method& method, std::uint16_t points) {
  NozzleState<Capacity> s;
  use_fixed_data(s, points);

  long double max_error = 0;
  int wrong_branch = 0, without_root = 0;
  long long residuals = 0, slopes = 0;
  sweep_axis(s, [&](Real q_target, Real branch, Real k, Real& mach) {
    const RootResult r = method.search(q_target, branch, k, {});
    residuals += r.residual_evaluations;
    slopes += r.slope_evaluations;
    if (r.outcome != roots::Outcome::converged) {
      ++without_root;
      return;
    }
    mach = r.root;
    const bool subsonic = branch.is_zero();
    const long double root = reference_root(q_target.to_long_double(), subsonic, k.to_long_double());
    const long double m = mach.to_long_double();
    max_error = std::fmax(max_error, std::fabs(m - root));
    if (subsonic ? m >= 1 : m <= 1) ++wrong_branch;
  });
  std::printf("%s,%u,%lld,%lld,%.3Le,%d\n", method.name, static_cast<unsigned>(points), residuals, slopes,
              max_error, wrong_branch);
  if (without_root > 0)
    std::fprintf(stderr, "%s, %u points: %d without a root\n", method.name, points, without_root);
}

}  // namespace
}  // namespace numlab

int main() {
  using namespace numlab;
  try {
    std::printf("method,points,residual_evaluations,slope_evaluations,max_abs_error,wrong_branch\n");
    for (const Method& method : kMethods) report<100>(method, 20);
    for (const Method& method : kMethods) report<300>(method, 200);
  } catch (const Fault& e) {
    std::fprintf(stderr, "root_finder_report: run-time error %u\n", static_cast<unsigned>(e.code()));
    return 1;
  }
  return 0;
}
