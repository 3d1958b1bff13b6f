// The searches on the area-Mach residual, linked without the console: they compute and
// say nothing.

#include "root_finders/area_mach_search.hpp"

#include <gtest/gtest.h>

#include "root_finders/reference_root.hpp"

namespace numlab {
namespace {

using Search = RootResult (*)(Real, Real, Real, const SearchOptions&);

// The numbers the finders' first steps and bisection's counts are known by.
TEST(AreaMachSearch, KnownFirstStepsAndCounts) {
  struct Case {
    const char* name;
    Search search;
    long double q;
    int branch;
    std::size_t step;  // index into the iterates
    long double at;    // expected M there
    long double within;
  };
  // False position's first chord on [0, 1] (its subsonic bracket) and [1, 100.01].
  const long double chord_sub = 0.5L / reference_reduced_flow(1.4L, 1.0L);
  const Case cases[] = {
      {"newton from 0", newton_search, 0.5L, 0, 0, 0.5L / 1.728L, 1e-9L},
      {"false position sub", false_position_search, 0.5L, 0, 0, chord_sub, 1e-9L},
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
    const RootResult r = bisection_search(b.q, Real::from_int(b.branch), Real(1.4L), {});
    EXPECT_EQ(r.root.to_long_double(), b.mach) << static_cast<double>(r.root.to_long_double() - b.mach);
    EXPECT_EQ(r.residual_evaluations, b.evaluations);
    EXPECT_EQ(r.iterations, b.evaluations - 2);
    EXPECT_EQ(r.slope_evaluations, 0);
  }
}

// Newton's short step is checked by one residual just past it; the point it stores is
// still the step's own.
TEST(AreaMachSearch, NewtonChecksItsLastStepWithOneResidual) {
  SearchOptions recording;
  recording.record_iterates = true;
  for (int branch : {0, 1}) {
    const RootResult r = newton_search(Real(0.5L), Real::from_int(branch), Real(1.4L), recording);
    ASSERT_EQ(r.outcome, roots::Outcome::converged);
    // The two ends, a residual at each point but the last, and the check.
    const int start = branch == 0 ? 0 : 1;  // the supersonic start is evaluated
    EXPECT_EQ(r.residual_evaluations, 2 + start + r.iterations - 1 + 1) << branch;
    EXPECT_EQ(r.slope_evaluations, r.iterations) << branch;
    EXPECT_EQ(r.iterates.back(), r.root);
    EXPECT_NEAR(r.root.to_long_double(), reference_root(0.5L, branch == 0, 1.4L), 1e-6L);
  }
}

}  // namespace
}  // namespace numlab
