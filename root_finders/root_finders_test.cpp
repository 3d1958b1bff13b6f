#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// The numbers the finders' first steps and bisection's counts are known by.
TEST(RootFinders, KnownFirstStepsAndCounts) {
  using Search = RootResult (*)(Real, Real, Real, const SearchOptions&);
  struct Case {
    const char* name;
    Search search;
    long double q;
    int branch;
    std::size_t step;  // index into the iterates
    long double at;    // expected M there
    long double within;
  };
  const Case cases[] = {
      {"newton from 0", newton_search, 0.5L, 0, 0, 0.5L / 1.728L, 1e-9L},
      {"false position sub", false_position_search, 0.5L, 0, 0, 0.505042L, 1e-6L},
      {"false position sup", false_position_search, 0.5L, 1, 0, 50.505001L, 1e-6L},
      {"chord start", chord_search, 0.5L, 0, 0, 0.1L, 1e-12L},
      {"chord from 0.1 and 1", chord_search, 0.5L, 0, 1, 0.456674L, 1e-6L},
  };
  SearchOptions recording;
  recording.record_iterates = true;
  for (const Case& c : cases) {
    const RootResult r = c.search(Real(c.q), Real::from_int(c.branch), Real(1.4L), recording);
    ASSERT_GT(r.iterates.size(), c.step) << c.name;
    EXPECT_NEAR(r.iterates[c.step].to_long_double(), c.at, c.within) << c.name;
    EXPECT_EQ(r.iterates.size(), static_cast<std::size_t>(r.iterations)) << c.name;
    EXPECT_EQ(r.iterates.back(), r.root) << c.name;
  }

  struct Bisection {
    Real q;
    int branch;
    long double mach;
    int evaluations;
  };
  const Real q_inlet = Real(0.16L);
  const Real q_exit = sqr(Real(0.04L) / Real(0.75L));
  const Bisection bisections[] = {{Real(0.5L), 0, 627.0L / 2048.0L, 12},
                                  {Real(0.5L), 1, 576073.0L / 262144.0L, 19},
                                  {q_inlet, 0, 0.09326171875L, 12},
                                  {q_exit, 1, 1.0L + 21553.0L * 99.0L / 262144.0L, 19}};  // 9.139598846435547
  for (const Bisection& b : bisections) {
    const RootResult r = bisection_search(b.q, Real::from_int(b.branch), Real(1.4L));
    EXPECT_EQ(r.root.to_long_double(), b.mach) << static_cast<double>(r.root.to_long_double() - b.mach);
    EXPECT_EQ(r.residual_evaluations, b.evaluations);
    EXPECT_EQ(r.iterations, b.evaluations - 2);
    EXPECT_EQ(r.slope_evaluations, 0);
    Real mach;
    solve_bisection(b.q, Real::from_int(b.branch), Real(1.4L), mach);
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

TEST(Chord, EqualResidualsWriteTheLineWaitForEnterAndGoOn) {
  // With k = 1.1 the flow far out is so small that 0.5 - q is 0.5 exactly at 99.1 and
  // at 100: the first chord cannot be drawn.
  ConsoleCapture console(std::string(20, '\n'));
  Real mach;
  solve_chord(Real(0.5L), Real(1.0L), Real(1.1L), mach);
  EXPECT_NEAR(mach.to_long_double(), reference_root(0.5L, false, 1.1L), 0.001L);
  const std::string message = line(kChordEqualResidualsMessage);
  ASSERT_FALSE(console.output().empty());
  ASSERT_EQ(console.output().size() % message.size(), 0u) << console.output();
  for (std::size_t at = 0; at < console.output().size(); at += message.size()) {
    EXPECT_EQ(console.output().substr(at, message.size()), message);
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

// Geometries drawn at random, as the chord's fault was found: both branches, gases
// from k = 1.05 to 3, area ratios from just above 1 to 10^4.
TEST(RootFinders, RandomScanFindsEveryRootWithinTheToleranceOrSaysThereIsNone) {
  const std::vector<ScanCase> cases = area_mach_scan(20261222, 6000);
  const ScannedFinder finders[] = {
      {"bisection", solve_bisection, 1.0L, 100.0L, kBisectionNoRootMessage, {}},
      {"newton", solve_newton, 1.01L, 100.01L, kNewtonNoRootMessage, {}},
      {"false_position", solve_false_position, 1.01L, 100.01L, kFalsePositionNoRootMessage,
       kFalsePositionEqualResidualsMessage},
      {"chord", solve_chord, 1.0L, 100.0L, kChordNoRootMessage, kChordEqualResidualsMessage},
  };
  for (const ScannedFinder& finder : finders) {
    // Bisection ends at the midpoint of a bracket narrower than 0.001.
    const long double tolerance = finder.solve == solve_bisection ? 0.0005L : 0.001L;
    const ScanReport report = run_scan(finder, cases, tolerance);
    for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
    // The draws reach every outcome: roots, brackets without one, and faults far out.
    EXPECT_GT(report.roots, 4000) << finder.name;
    EXPECT_GT(report.no_roots, 100) << finder.name;
    EXPECT_GT(report.faults, 10) << finder.name;
    std::printf("%s: %d roots (worst error %.2Le), %d without, %d faults, %d undecided\n", finder.name,
                report.roots, report.worst_error, report.no_roots, report.faults, report.undecided);
  }
}

}  // namespace
}  // namespace numlab
