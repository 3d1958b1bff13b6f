#include "nozzle_compare/method_sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "nozzle_bisect/second_method.hpp"
#include "root_finders/solve.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"

namespace numlab {
namespace {

const ComparedMethod kBisection{"bisection", bisection_search, EqualResidualLines::none};
const ComparedMethod kNewton{"Newton", newton_search, EqualResidualLines::none};
const ComparedMethod kChord{"chord", chord_search, EqualResidualLines::once_a_call};
const ComparedMethod kSecond{"second method", second_method_search, EqualResidualLines::none};

// The sweep's costs add up from its points, and its roots are those the finders store.
TEST(SweepCost, FixedDataCostsAddUpAndTheRootsAreTheFinders) {
  struct Case {
    ComparedMethod method;
    RootFinder finder;
    long double tolerance;
  };
  for (const Case& c : {Case{kBisection, solve_bisection, 0.0005L}, Case{kNewton, solve_newton, 0.001L},
                        Case{kChord, solve_chord, 0.001L}, Case{kSecond, solve_second_method, 0.0005L}}) {
    NozzleState<100> searched, solved;
    use_fixed_data(searched, 20);
    use_fixed_data(solved, 20);
    const MethodCost cost = sweep_cost(searched, c.method);
    ConsoleCapture console;
    sweep_axis(solved, c.finder);
    EXPECT_EQ(console.output(), "") << c.method.name;

    ASSERT_EQ(cost.points.size(), 20u);
    int residuals = 0, slopes = 0, steps = 0;
    for (std::size_t i = 0; i < 20; ++i) {
      const PointCost& p = cost.points[i];
      ASSERT_TRUE(p.has_root) << c.method.name << " point " << i + 1;
      EXPECT_EQ(p.mach, solved.M[i + 1]) << c.method.name << " point " << i + 1;
      EXPECT_EQ(searched.M[i + 1], p.mach);
      EXPECT_LE(p.error(), c.tolerance) << c.method.name << " point " << i + 1;
      EXPECT_EQ(p.iterates.size(), static_cast<std::size_t>(p.steps)) << c.method.name;
      EXPECT_EQ(p.iterates.back(), p.mach);
      residuals += p.residuals;
      slopes += p.slopes;
      steps += p.steps;
    }
    EXPECT_EQ(cost.residuals, residuals);
    EXPECT_EQ(cost.slopes, slopes);
    EXPECT_EQ(cost.steps, steps);
    EXPECT_EQ(cost.without_root, 0);
    EXPECT_EQ(cost.messages, 0);
    EXPECT_GT(cost.max_error, 0.0L);
  }
  // Bisection's counts are known: 8 subsonic points of 12 evaluations, 12 of 19.
  NozzleState<100> s;
  use_fixed_data(s, 20);
  const MethodCost bisection = sweep_cost(s, kBisection);
  EXPECT_EQ(bisection.residuals, 8 * 12 + 12 * 19);
  EXPECT_EQ(bisection.steps, 8 * 10 + 12 * 17);
}

// The lines a finder would write are counted, not written: the no-root line of every
// point whose radius lies below the throat's, and the chord's equal residuals of a light
// gas far out.
TEST(SweepCost, CountsTheLinesTheFinderWouldWrite) {
  NozzleState<100> s;
  s.N = 4;  // X = 0, 1/3, 2/3, 1
  s.k = Real(1.1L);
  s.x1 = Real(0.0L);
  s.x2 = Real(0.5L);
  s.x3 = Real(1.0L);
  s.y1 = Real(0.2L);  // below the throat's radius: points 1 and 2 have q > 1
  s.y2 = Real(0.4L);
  s.y3 = Real(3.0L);
  const MethodCost chord = sweep_cost(s, kChord);
  ConsoleCapture console(std::string(100, '\n'));
  NozzleState<100> solved = s;
  sweep_axis(solved, solve_chord);
  const std::string no_root = std::string(kChordNoRootMessage) + "\r\n";
  const std::string equal = std::string(kChordEqualResidualsMessage) + "\r\n";
  const std::string& out = console.output();
  EXPECT_EQ(chord.messages, static_cast<int>(std::count(out.begin(), out.end(), '\n')));
  EXPECT_NE(out.find(equal), std::string::npos);
  EXPECT_EQ(out.substr(0, 2 * no_root.size()), no_root + no_root);
  EXPECT_EQ(chord.without_root, 2);
  for (std::size_t i = 2; i < 4; ++i) {
    ASSERT_TRUE(chord.points[i].has_root) << "point " << i + 1;
    EXPECT_EQ(chord.points[i].mach, solved.M[i + 1]);
    EXPECT_LE(chord.points[i].error(), 0.001L) << "point " << i + 1;
  }
}

// A point on the throat is solved twice: both calls count, and a root of the second
// stands as the finder would leave it, while one that fails leaves the first.
TEST(SweepCost, TheThroatsSecondRootStands) {
  RootResult subsonic, supersonic, failed;
  subsonic.outcome = supersonic.outcome = roots::Outcome::converged;
  subsonic.root = Real(0.999L);
  supersonic.root = Real(1.001L);
  subsonic.residual_evaluations = 12;
  supersonic.residual_evaluations = 19;
  failed.outcome = roots::Outcome::no_sign_change;
  failed.residual_evaluations = 2;
  const Real q(0.999999L), k(1.4L);

  PointCost both;
  add_call(both, kBisection, subsonic, q, true, k);
  add_call(both, kBisection, supersonic, q, false, k);
  EXPECT_EQ(both.mach, Real(1.001L));
  EXPECT_GT(both.reference, 1.0L);
  EXPECT_EQ(both.residuals, 31);
  EXPECT_EQ(both.messages, 0);

  PointCost first;
  add_call(first, kBisection, subsonic, q, true, k);
  add_call(first, kBisection, failed, q, false, k);
  EXPECT_TRUE(first.has_root);
  EXPECT_EQ(first.mach, Real(0.999L));
  EXPECT_LT(first.reference, 1.0L);
  EXPECT_EQ(first.residuals, 14);
  EXPECT_EQ(first.messages, 1);
}

}  // namespace
}  // namespace numlab
