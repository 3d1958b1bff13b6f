#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "root_finders/adiabatic_range.hpp"
#include "root_finders/area_mach_search.hpp"
#include "root_finders/reference_root.hpp"
#include "root_finders/root_finder.hpp"
#include "root_finders/solve.hpp"
#include "root_finders/testing/area_mach_scan.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"

namespace numlab {
namespace {

struct Method {
  const char* name;
  RootFinder solve;
  std::string_view no_root_message;
};

const Method kMethods[] = {
    {"bisection", solve_bisection, kBisectionNoRootMessage},
    {"newton", solve_newton, kNewtonNoRootMessage},
    {"false_position", solve_false_position, kFalsePositionNoRootMessage},
    {"chord", solve_chord, kChordNoRootMessage},
};

std::string line(std::string_view text) {
  return std::string(text) + "\r\n";
}

TEST(RootFinders, FindTheRootOnTheAskedBranchSilently) {
  const long double targets[] = {0.0028L, 0.16L, 0.5L, 0.9L, 0.999L};
  for (const Method& method : kMethods) {
    for (long double q : targets) {
      for (int branch : {0, 1}) {
        ConsoleCapture console;
        Real mach(-5.0L);
        method.solve(Real(q), Real::from_int(branch), Real(1.4L), mach);
        const long double root = reference_root(q, branch == 0, 1.4L);
        const std::string where = std::string(method.name) + " q " + std::to_string(static_cast<double>(q)) +
                                  " branch " + std::to_string(branch);
        EXPECT_NEAR(mach.to_long_double(), root, 0.001L) << where;
        EXPECT_EQ(mach < Real(1.0L), branch == 0) << where;
        EXPECT_EQ(console.output(), "") << where;
      }
    }
  }
}

TEST(RootFinders, AnyNonZeroBranchIsSupersonicAndOtherGasesWork) {
  // With k = 1.2 the chord's start far out meets equal residuals and waits for Enter.
  ConsoleCapture console(std::string(20, '\n'));
  for (const Method& method : kMethods) {
    for (long double branch : {0.5L, -1.0L}) {
      Real mach;
      method.solve(Real(0.3L), Real(branch), Real(1.4L), mach);
      EXPECT_NEAR(mach.to_long_double(), reference_root(0.3L, false, 1.4L), 0.001L) << method.name;
    }
    for (long double k : {1.2L, 1.67L}) {
      for (int branch : {0, 1}) {
        Real mach;
        method.solve(Real(0.4L), Real::from_int(branch), Real(k), mach);
        EXPECT_NEAR(mach.to_long_double(), reference_root(0.4L, branch == 0, k), 0.001L)
            << method.name << " k " << static_cast<double>(k) << " branch " << branch;
      }
    }
  }
}

TEST(RootFinders, WithoutASignChangeWriteTheirLineAndLeaveMachAlone) {
  // Above 1 no M reaches q; at 0 the subsonic residual at M = 0 is exactly 0 and the
  // supersonic residuals are both negative.
  for (const Method& method : kMethods) {
    for (long double q : {1.5L, 0.0L}) {
      for (int branch : {0, 1}) {
        ConsoleCapture console;
        Real mach(0.625L);
        method.solve(Real(q), Real::from_int(branch), Real(1.4L), mach);
        EXPECT_EQ(mach, Real(0.625L)) << method.name;
        EXPECT_EQ(console.output(), line(method.no_root_message))
            << method.name << " q " << static_cast<double>(q);
      }
    }
  }
}

// The program's bisection stores its search's root.
TEST(RootFinders, BisectionStoresItsSearchsRoot) {
  for (int branch : {0, 1}) {
    const RootResult r = bisection_search(Real(0.5L), Real::from_int(branch), Real(1.4L));
    Real mach;
    solve_bisection(Real(0.5L), Real::from_int(branch), Real(1.4L), mach);
    EXPECT_EQ(mach, r.root);
  }
}

TEST(RootFinders, BisectionCarriesItsProgramsMessage) {
  ConsoleCapture console;
  Real mach(3.0L);
  bisect_area_mach(Real(1.2L), Real(), Real(1.4L), mach, "\x82 \xad\xa5\xe2");
  EXPECT_EQ(console.output(), "\x82 \xad\xa5\xe2\r\n");
  EXPECT_EQ(mach, Real(3.0L));
}

TEST(Chord, EqualResidualsWriteTheLineOnceACallWaitForEnterAndGoOn) {
  // With light gases the flow far out is so small that 0.5 - q is 0.5 exactly at 99.1
  // and at 100: the first chord cannot be drawn, and with k = 1.07 neither can two more
  // after it. The user hears of it once, and presses Enter once.
  for (long double k : {1.07L, 1.1L}) {
    const RootResult search = chord_search(Real(0.5L), Real(1.0L), Real(k), {});
    EXPECT_GE(search.zero_denominators, k < 1.08L ? 3 : 1) << static_cast<double>(k);
    ConsoleCapture console("\n7\n");  // one Enter, then a line the wait must leave
    Real mach;
    solve_chord(Real(0.5L), Real(1.0L), Real(k), mach);
    EXPECT_NEAR(mach.to_long_double(), reference_root(0.5L, false, k), 0.001L);
    EXPECT_EQ(console.output(), line(kChordEqualResidualsMessage));
    EXPECT_EQ(read_int(), 7);
  }
}

// Two sweeps of typed data on which the chord method once stopped far from the root
// without a word: its steps crept by less than 0.001 towards the root from one side.
TEST(Chord, StopsOnlyWhenTheRootIsWithinItsTolerance) {
  struct Case {
    const char* name;
    Real k, y2, radius;  // the area ratio is (y2 / radius)^2, as the sweep forms it
    int branch;
    long double root;  // bisection, Newton and false position agree on it
  };
  const Case cases[] = {
      {"exit of 2 1.435 / 0 1 2 2 1 521.007", Real(1.435L), Real(1.0L), Real(521.007L), 1, 43.3042L},
      {"inlet of 2 1.4 / 0 1 2 0.040012 0.04 0.05", Real(1.4L), Real(0.04L), Real(0.040012L), 0, 0.9734L},
  };
  for (const Case& c : cases) {
    const Real q = sqr(c.y2 / c.radius);
    const long double root = reference_root(q.to_long_double(), c.branch == 0, c.k.to_long_double());
    EXPECT_NEAR(root, c.root, 0.00005L) << c.name;
    for (const Method& method : kMethods) {
      ConsoleCapture console;
      Real mach;
      method.solve(q, Real::from_int(c.branch), c.k, mach);
      EXPECT_NEAR(mach.to_long_double(), root, 0.001L) << method.name << ", " << c.name;
      EXPECT_EQ(console.output(), "") << method.name << ", " << c.name;
    }
  }
}

// The reproductions of faults the extended scan found, each as the program would meet it.
TEST(RootFinders, NoStopNoSilentWrongRootAtHugeGasConstantsOrNearTheThroat) {
  struct Case {
    const char* name;
    Real q, k;
    int branch;
  };
  const Case cases[] = {
      // k = 2e12: Newton's far-field estimate divided by 2e + 1 = 0 (report 200).
      {"fixed profile at k = 2e12, exit", sqr(Real(0.04L) / Real(0.75L)), Real(2e12L), 1},
      {"fixed profile at k = 2e12, inlet", Real(0.16L), Real(2e12L), 0},
      // k = 7e7 a hair off the throat: Newton's first step from 0 is 0.000169, short,
      // and the root is 0.3127.
      {"k = 7e7 near the throat", sqr(Real(1.0L) / Real(1.0000000493L)), Real(7e7L), 0},
      // k = 1.4 within 1e-5 of the throat: a subsonic bracket reaching 1.01 held both
      // roots and no sign change.
      {"k = 1.4 near the throat", sqr(Real(1.0L) / Real(1.00001L)), Real(1.4L), 0},
  };
  for (const Case& c : cases) {
    const long double q = c.q.to_long_double(), k = c.k.to_long_double();
    for (const Method& method : kMethods) {
      ConsoleCapture console;
      Real mach(-5.0L);
      ASSERT_NO_THROW(method.solve(c.q, Real::from_int(c.branch), c.k, mach))
          << method.name << ", " << c.name;
      if (console.output() == line(method.no_root_message)) {
        EXPECT_EQ(mach, Real(-5.0L));
        // Only where no root lies on the branch: at k = 2e12 the supersonic branch
        // reaches q = 0.0028 only far beyond M = 100.
        EXPECT_FALSE(reference_log_flow(k, 100.0L) < reference_log_target(q) && c.branch == 1 &&
                     reference_log_flow(k, 1.0L) > reference_log_target(q))
            << method.name << ", " << c.name;
        EXPECT_EQ(c.branch, 1) << method.name << ", " << c.name;
      } else {
        EXPECT_EQ(console.output(), "") << method.name << ", " << c.name;
        EXPECT_NEAR(mach.to_long_double(), reference_root(q, c.branch == 0, k), 0.001L)
            << method.name << ", " << c.name;
      }
    }
  }
}

// Geometries drawn at random: both branches, gases from k = 1 + 1e-4 to 1e15, area
// ratios from 1 + 1e-12 to 1e8. No finder stops a run that bisection completes, and
// where the gas lies in the range whose roots hold their tolerance, every stored root
// does. A seeded slice, and the full count in the optimised build.
TEST(RootFinders, RandomScanFindsEveryRootWithinTheToleranceOrSaysThereIsNone) {
  const int count = NUMLAB_LONG_SCANS ? 150000 : 4000;
  const std::vector<ScanCase> cases = area_mach_scan(20261226, count);
  const std::vector<ScannedFinder> finders = nozzle_study_finders();
  const std::vector<ScanReport> reports = run_scan(solve_bisection, finders, cases, roots_hold_tolerance);
  for (std::size_t f = 0; f < finders.size(); ++f) {
    const ScanReport& report = reports[f];
    for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
    EXPECT_EQ(report.wrong_stops, 0) << finders[f].name;
    EXPECT_EQ(report.other, 0) << finders[f].name;
    // The draws reach every outcome: roots, brackets without one, and faults far out.
    EXPECT_GT(report.roots, count / 4) << finders[f].name;
    EXPECT_GT(report.no_roots, count / 20) << finders[f].name;
    EXPECT_GT(report.faults, count / 50) << finders[f].name;
    std::printf(
        "%s: %d roots (worst error %.2Le in the range, %.2Le outside), %d without, %d faults, %d undecided\n",
        finders[f].name, report.roots, report.worst_error, report.worst_error_outside, report.no_roots,
        report.faults, report.undecided);
  }
}

}  // namespace
}  // namespace numlab
