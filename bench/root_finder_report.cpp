// root_finder_report: every root finder on the fixed-data sweeps of nozzle_study
// (20 points) and nozzle_bisect (200 points), as CSV on standard output: evaluations
// summed over the sweep, the largest distance from the true root, and the number of
// points whose Mach number lies on the wrong side of M = 1.
//
// The true roots come from long double bisection of the same relation (std::pow, not
// the Real arithmetic), at the area ratios the sweep passes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nozzle_bisect/second_method.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/area_mach.hpp"
#include "root_finders/bisection.hpp"
#include "root_finders/chord.hpp"
#include "root_finders/false_position.hpp"
#include "root_finders/newton.hpp"
#include "root_finders/root_finder.hpp"
#include "root_finders/testing/reference_root.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/fault.hpp"

namespace numlab {
namespace {

struct Call {
  Real q;
  bool subsonic;
  Real mach;
};

// Where the recording finders put their calls (one sweep at a time).
std::vector<Call>* recorded_calls = nullptr;

template <RootFinder Finder>
void recorded(Real q_target, Real branch, Real k, Real& mach) {
  Finder(q_target, branch, k, mach);
  recorded_calls->push_back({q_target, branch.is_zero(), mach});
}

struct Method {
  const char* name;
  RootFinder finder;
};

const Method kMethods[] = {
    {"bisection", recorded<solve_bisection>},           {"newton", recorded<solve_newton>},
    {"false_position", recorded<solve_false_position>}, {"chord", recorded<solve_chord>},
    {"second_method", recorded<solve_second_method>},
};

template <std::size_t Capacity>
void report(const Method& method, std::uint16_t points) {
  NozzleState<Capacity> s;
  use_fixed_data(s, points);

  std::vector<Call> calls;
  recorded_calls = &calls;
  EvaluationCounter counter;
  sweep_axis(s, method.finder);
  recorded_calls = nullptr;

  long double max_error = 0;
  int wrong_branch = 0;
  for (const Call& c : calls) {
    const long double root = reference_root(c.q.to_long_double(), c.subsonic, s.k.to_long_double());
    const long double mach = c.mach.to_long_double();
    max_error = std::fmax(max_error, std::fabs(mach - root));
    if (c.subsonic ? mach >= 1 : mach <= 1) ++wrong_branch;
  }
  std::printf("%s,%u,%llu,%llu,%.3Le,%d\n", method.name, static_cast<unsigned>(points),
              static_cast<unsigned long long>(counter.counts().residual),
              static_cast<unsigned long long>(counter.counts().slope), max_error, wrong_branch);
}

}  // namespace
}  // namespace numlab

int main() {
  using namespace numlab;
  // Message lines and waits of the finders would break the CSV: they go to a console of
  // their own, and whatever it caught is shown on standard error.
  ConsoleCapture console;
  try {
    std::printf("method,points,residual_evaluations,slope_evaluations,max_abs_error,wrong_branch\n");
    for (const Method& method : kMethods) report<100>(method, 20);
    for (const Method& method : kMethods) report<300>(method, 200);
  } catch (const Fault& e) {
    std::fprintf(stderr, "root_finder_report: run-time error %u\n", static_cast<unsigned>(e.code()));
    return 1;
  }
  if (!console.output().empty()) std::fprintf(stderr, "root finder messages:\n%s", console.output().c_str());
  return 0;
}
