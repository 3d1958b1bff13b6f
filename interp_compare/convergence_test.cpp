// The convergence study: the clamped spline's end conditions, the orders the table shows
// on the three functions, the order formula for h that does not quite halve, and a fault
// that ends one method's column and nothing else.

#include "interp_compare/convergence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interp_compare/clamped_spline.hpp"
#include "interp_compare/table.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/equidistant.hpp"
#include "spline_study/spline.hpp"

namespace numlab {
namespace {

// A cubic is its own clamped spline: the moments solve the end equations exactly, so the
// spline matches it between the nodes to the Real's rounding. The natural spline, held
// to zero end moments, does not.
TEST(ClampedSpline, ReproducesACubicWithItsEndSlopes) {
  const auto cubic = [](long double x) { return x * x * x - 2 * x * x + 1; };
  const auto slope = [](long double x) { return 3 * x * x - 4 * x; };
  constexpr std::uint16_t n = 7;
  RealArray<10> X, Y;
  for (std::uint16_t i = 1; i <= n; ++i) {
    X[i] = equidistant_node(Real(-1.0L), Real(3.0L), i, n);
    Y[i] = Real(cubic(X[i].to_long_double()));
  }
  const RealArray<10> M = clamped_moments(n, X, Y, Real(slope(-1)), Real(slope(3)));
  const RealArray<10> natural = spline_moments(n, X, Y);
  long double clamped_error = 0, natural_error = 0;
  for (std::uint16_t k = 1; k < n; ++k) {
    // The second derivative 6x - 4 at the nodes.
    EXPECT_NEAR(M[k].to_long_double(), 6 * X[k].to_long_double() - 4, 1e-9L) << k;
    for (int j = 1; j < 8; ++j) {
      const Real x = X[k] + (X[k + 1] - X[k]) * Real::from_int(j) / Real(8.0L);
      const long double want = cubic(x.to_long_double());
      clamped_error = std::max(clamped_error, std::fabs(spline_value(X, Y, M, k, x).to_long_double() - want));
      natural_error =
          std::max(natural_error, std::fabs(spline_value(X, Y, natural, k, x).to_long_double() - want));
    }
  }
  EXPECT_NEAR(M[n].to_long_double(), 14, 1e-9L);
  EXPECT_LT(clamped_error, 1e-10L);
  EXPECT_GT(natural_error, 1e-2L);
}

struct OrderCase {
  std::uint16_t function;
  Method method;
  long double order;
};

// The fitted order (the table's last line) and the last row's observed order at 320 nodes:
// the natural spline keeps 2 where f'' is not 0 at an end (x = 5 for functions 1 and 2),
// the clamped spline 4, piecewise Lagrange of degree p gets p + 1.
TEST(Study, OrdersOnTheThreeFunctions) {
  const OrderCase cases[] = {
      {1, Method::natural, 2}, {1, Method::clamped, 4}, {1, Method::degree1, 2}, {1, Method::degree2, 3},
      {1, Method::degree3, 4}, {2, Method::natural, 2}, {2, Method::clamped, 4}, {2, Method::degree1, 2},
      {2, Method::degree2, 3}, {2, Method::degree3, 4}, {3, Method::clamped, 4}, {3, Method::degree1, 2},
      {3, Method::degree2, 3}, {3, Method::degree3, 4},
  };
  Study studies[3];
  for (std::uint16_t f = 1; f <= 3; ++f) studies[f - 1] = run_study(test_functions()[f - 1], 320);
  for (const OrderCase& c : cases) {
    const Study& study = studies[c.function - 1];
    SCOPED_TRACE("function " + std::to_string(c.function) + ", method " +
                 std::to_string(static_cast<int>(c.method)));
    ASSERT_EQ(study.rows.size(), 7u);
    const std::optional<FittedOrder> fit = fitted_order(study, c.method);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->first_row, 4u);
    EXPECT_EQ(fit->last_row, 6u);
    EXPECT_NEAR(fit->order, c.order, 0.3L);
    const std::optional<long double> last = observed_order(study, 6, c.method);
    ASSERT_TRUE(last.has_value());
    EXPECT_NEAR(*last, c.order, 0.3L);
  }
}

// On Runge's function one polynomial through all equidistant nodes gets worse as they
// grow dense; beyond 40 nodes it is not built, and its fit is over its own last rows.
TEST(Study, GlobalPolynomialDivergesOnRungesFunction) {
  const Study study = run_study(test_functions()[2], 80);
  ASSERT_EQ(study.rows.size(), 5u);
  for (std::size_t r = 2; r <= 3; ++r) {
    ASSERT_EQ(study.rows[r].run(Method::global).state, RunState::done);
    EXPECT_LT(*observed_order(study, r, Method::global), -1);
  }
  EXPECT_GT(study.rows[3].run(Method::global).largest_error, 1000);  // n = 40
  EXPECT_EQ(study.rows[4].run(Method::global).state, RunState::beyond_limit);
  EXPECT_TRUE(study.rows[4].run(Method::global).values.empty());
  const std::optional<FittedOrder> fit = fitted_order(study, Method::global);
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->first_row, 1u);
  EXPECT_EQ(fit->last_row, 3u);
  EXPECT_LT(fit->order, -3);
  // The natural spline of the same nodes converges.
  EXPECT_LT(study.rows[4].run(Method::natural).largest_error, 1e-4L);
}

// Errors that fall exactly as C h^3 give 3 in every row although h = (b - a)/(n - 1)
// shrinks by 2.25 from 5 to 10 nodes (log2 of the error ratio would give 3.5 there).
TEST(Study, OrdersUseTheRatioOfTheSpacings) {
  Study study;
  for (std::uint16_t n = 5; n <= 40; n = static_cast<std::uint16_t>(2 * n)) {
    NodeCountRun row;
    row.n = n;
    row.h = Real(2.0L) / Real::from_int(n - 1);
    for (MethodRun& run : row.methods) {
      run.state = RunState::done;
      run.largest_error = 7 * std::pow(row.h.to_long_double(), 3.0L);
    }
    study.rows.push_back(std::move(row));
  }
  for (std::size_t r = 1; r < study.rows.size(); ++r)
    EXPECT_NEAR(*observed_order(study, r, Method::natural), 3, 1e-9L);
  EXPECT_FALSE(observed_order(study, 0, Method::natural).has_value());
  EXPECT_NEAR(fitted_order(study, Method::clamped)->order, 3, 1e-9L);
  // An error of 0 has no order.
  study.rows[3].methods[1].largest_error = 0;
  EXPECT_FALSE(observed_order(study, 3, Method::clamped).has_value());
}

// f(x) = x on [0, 200]: at 20 nodes the global polynomial's products pass the Real's
// range (200^19 times the values). Its column ends there with a note; every other method
// goes on to the last row, and the run does not stop.
Real identity(Real x) {
  return x;
}
Real one(Real) {
  return Real(1.0L);
}
long double identity_reference(long double x) {
  return x;
}

TEST(Study, AFaultEndsOnlyThatMethodsColumn) {
  const TestFunction line{9, "x on [0, 200]", 0, 200, identity, one, identity_reference};
  const Study study = run_study(line, 40);
  ASSERT_EQ(study.rows.size(), 4u);
  EXPECT_EQ(study.rows[1].run(Method::global).state, RunState::done);
  EXPECT_EQ(study.rows[2].run(Method::global).state, RunState::fault);
  EXPECT_EQ(study.rows[2].run(Method::global).fault_code, 205);
  EXPECT_EQ(study.rows[3].run(Method::global).state, RunState::after_fault);
  for (const NodeCountRun& row : study.rows) {
    for (std::size_t m = 0; m + 1 < kMethodCount; ++m) {
      EXPECT_EQ(row.methods[m].state, RunState::done) << row.n << " " << m;
      EXPECT_LT(row.methods[m].largest_error, 1e-8L) << row.n << " " << m;  // a line is every method's own
    }
  }
  ConsoleCapture console;
  EXPECT_EQ(console.run([&] { write_table(study); }), 0);
  const std::string& out = console.output();
  EXPECT_NE(out.find("  20 1.053E+01"), std::string::npos) << out;
  EXPECT_NE(out.find("     fault\r\n  40 "), std::string::npos) << out;
  EXPECT_NE(
      out.find(
          "\r\nglobal: Runtime error 205 at n = 20 (a result beyond the Real's range), no more rows\r\n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("\r\nglobal: fitted over n = 5 to 10\r\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace numlab
