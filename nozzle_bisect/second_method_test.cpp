#include "nozzle_bisect/second_method.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/adiabatic_range.hpp"
#include "root_finders/reference_root.hpp"
#include "root_finders/root_finder.hpp"
#include "root_finders/solve.hpp"
#include "root_finders/testing/area_mach_scan.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/text/cp866.hpp"

namespace numlab {
namespace {

TEST(NozzleBisectMessage, IsTheRussianLineInCodePage866) {
  EXPECT_EQ(cp866_to_utf8(kNozzleBisectNoRootMessage), "В данном диапазоне корня нет");
}

// Bisection's frame: the stop at b - a < 0.001 with mach the bracket's midpoint puts the
// result within 0.0005 of the root, on the asked branch, for any gas.
TEST(SecondMethod, FindsTheRootWithinBisectionsFrame) {
  for (long double k : {1.4L, 1.2L, 1.67L}) {
    for (long double q : {0.0028L, 0.05L, 0.16L, 0.5L, 0.9L, 0.98L, 0.999L}) {
      for (int branch : {0, 1}) {
        ConsoleCapture console;
        Real mach(-1.0L);
        solve_second_method(Real(q), Real::from_int(branch), Real(k), mach);
        const RootResult r = second_method_search(Real(q), Real::from_int(branch), Real(k));
        const std::string where = "k " + std::to_string(static_cast<double>(k)) + " q " +
                                  std::to_string(static_cast<double>(q)) + " branch " +
                                  std::to_string(branch);
        EXPECT_NEAR(mach.to_long_double(), reference_root(q, branch == 0, k), 0.0005L) << where;
        EXPECT_EQ(console.output(), "") << where;
        EXPECT_EQ(mach, r.root) << where;
        EXPECT_EQ(r.slope_evaluations, 0);
        // Bisection needs 12 and 19; the projection allows two more halvings at worst.
        EXPECT_LE(r.residual_evaluations, branch == 0 ? 14 : 21) << where;
      }
    }
  }
}

// nozzle_bisect's two finders on the extended scan (both branches, k from 1 + 1e-4 to
// 1e15, area ratios from 1 + 1e-12 to 1e8): neither stops a run that bisection
// completes, and where the gas's roots hold their tolerance, every stored root does.
TEST(SecondMethod, RandomScanFindsEveryRootWithinBisectionsFrameOrSaysThereIsNone) {
  const int count = NUMLAB_LONG_SCANS ? 150000 : 4000;
  const std::vector<ScannedFinder> finders = {
      {"bisection_ru", solve_bisection_ru, 100.0L, 0.0005L, kNozzleBisectNoRootMessage, {}},
      {"second_method", solve_second_method, 100.0L, 0.0005L, kNozzleBisectNoRootMessage, {}},
  };
  const std::vector<ScanReport> reports =
      run_scan(solve_bisection, finders, area_mach_scan(20261227, count), roots_hold_tolerance);
  for (std::size_t f = 0; f < finders.size(); ++f) {
    for (const std::string& failure : reports[f].failures) ADD_FAILURE() << failure;
    EXPECT_EQ(reports[f].wrong_stops, 0) << finders[f].name;
    EXPECT_EQ(reports[f].other, 0) << finders[f].name;
    EXPECT_GT(reports[f].roots, count / 4) << finders[f].name;
    EXPECT_GT(reports[f].no_roots, count / 20) << finders[f].name;
  }
}

TEST(SecondMethod, NoSignChangeWritesTheRussianLineAndLeavesMachAlone) {
  for (RootFinder finder : {solve_second_method, solve_bisection_ru}) {
    for (long double q : {1.5L, 0.0L}) {
      for (int branch : {0, 1}) {
        ConsoleCapture console;
        Real mach(0.375L);
        finder(Real(q), Real::from_int(branch), Real(1.4L), mach);
        EXPECT_EQ(mach, Real(0.375L));
        EXPECT_EQ(console.output(), std::string(kNozzleBisectNoRootMessage) + "\r\n");
      }
    }
  }
}

TEST(SecondMethod, RussianBisectionIsTheBisection) {
  for (int branch : {0, 1}) {
    Real ours, theirs;
    solve_bisection_ru(Real(0.5L), Real::from_int(branch), Real(1.4L), ours);
    solve_bisection(Real(0.5L), Real::from_int(branch), Real(1.4L), theirs);
    EXPECT_EQ(ours, theirs);
  }
}

// Evaluations of each call of a 200-point fixed-data sweep, in call order.
std::vector<int> sweep_counts(RootResult (*search)(Real, Real, Real, const SearchOptions&)) {
  NozzleState<300> s;
  use_fixed_data(s, 200);
  std::vector<int> counts;
  sweep_axis(s, [&](Real q_target, Real branch, Real k, Real&) {
    counts.push_back(search(q_target, branch, k, {}).residual_evaluations);
  });
  return counts;
}

TEST(SecondMethod, OnTheTwoHundredPointSweepNeedsAtMostHalfOfBisection) {
  const std::vector<int> bisection = sweep_counts(bisection_search);
  const std::vector<int> second = sweep_counts(second_method_search);
  ASSERT_EQ(bisection.size(), 200u);
  ASSERT_EQ(second.size(), 200u);
  int bisection_total = 0, second_total = 0;
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_LE(second[i], bisection[i]) << "point " << i + 1;
    bisection_total += bisection[i];
    second_total += second[i];
  }
  EXPECT_EQ(bisection_total, 3240);
  EXPECT_LE(second_total * 2, bisection_total);
}

// Newton's start from the far field keeps the sweep within seven evaluations a point,
// the check of its last step included.
TEST(NewtonOnTheSweep, NeedsAtMostSevenResidualEvaluationsAPoint) {
  const std::vector<int> newton = sweep_counts(newton_search);
  ASSERT_EQ(newton.size(), 200u);
  int total = 0;
  for (int n : newton) total += n;
  EXPECT_LE(total, 1400);
}

}  // namespace
}  // namespace numlab
