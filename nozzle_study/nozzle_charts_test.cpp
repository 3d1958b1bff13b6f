// The gas-dynamic functions and the sequence of the four nozzle charts.

#include "nozzle_study/nozzle_charts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/graphics/testing/recording_device.hpp"

namespace numlab {
namespace {

// Checks each value twice: loosely against six-digit numbers written out by hand, which would
// expose a wrong formula, and tightly against the closed forms, which would expose lost precision.
TEST(GasFunctions, MatchKnownValues) {
  struct Case {
    long double mach;
    std::array<long double, 4> expected;  // to about six digits
  };
  // At M = 1 the factor is 1 + 0.2 = 1.2, so the temperature ratio is 1/1.2 = 0.833333. The other
  // two rows are the ends of the fixed-data sweep.
  const Case cases[] = {
      {1.0L, {0.528282L, 0.633938L, 0.912871L, 0.833333L}},
      {0.09326171875L, {0.993935L, 0.995664L, 0.999131L, 0.998263L}},             // fixed data, point 1
      {9.139598846435547L, {4.28094e-05L, 7.58003e-04L, 0.237648L, 0.0564766L}},  // point 20
  };
  const Real k(1.4L);
  for (const Case& tc : cases) {
    const std::array<Real, 4> f = gas_functions(k, Real(tc.mach));
    // Closed forms in long double: the Real results agree far beyond six digits.
    const long double s = 1 + 0.2L * tc.mach * tc.mach;
    // The powers hold for k = 1.4 only, as does the 0.2 in s, which is (k - 1)/2; another k needs
    // new constants here.
    const std::array<long double, 4> exact = {std::pow(s, -3.5L), std::pow(s, -2.5L), std::pow(s, -0.5L),
                                              1 / s};
    for (std::size_t r = 0; r < 4; ++r) {
      const long double got = f[r].to_long_double();
      // The tolerance scales with the expected value, so the pressure ratio 4.28094e-05 is held to
      // as many digits as one near 1.
      EXPECT_NEAR(got, tc.expected[r], tc.expected[r] * 2e-6L) << "M=" << tc.mach << " row " << r + 1;
      EXPECT_NEAR(got, exact[r], exact[r] * 1e-9L) << "M=" << tc.mach << " row " << r + 1;
    }
  }
}

// At M = 0 the factor is exactly 1, its logarithm 0, and exp(0) is 1 whatever the exponent, so
// exact equality is asked for every k.
TEST(GasFunctions, MachZeroGivesExactlyOne) {
  for (long double k : {1.4L, 1.67L, 3.0L}) {
    for (const Real& v : gas_functions(Real(k), Real())) EXPECT_EQ(v, Real::from_int(1)) << k;
  }
}

// Capacity 5 with N = 3 leaves room beyond the last point, where a loop that ran too far would
// show.
TEST(GasFunctions, FillPointsOneToNOfEveryRow) {
  NozzleState<5> s;
  s.N = 3;
  s.k = Real(1.4L);
  s.M[1] = Real(0.5L);
  s.M[2] = Real(1.0L);
  s.M[3] = Real(2.0L);
  s.M[4] = Real(3.0L);  // beyond N: not computed
  compute_gas_functions(s);
  for (std::size_t i = 1; i <= 3; ++i) {
    const std::array<Real, 4> f = gas_functions(s.k, s.M[i]);
    for (std::size_t row = 1; row <= 4; ++row) EXPECT_EQ(s.GF[row][i], f[row - 1]) << row << "," << i;
  }
  // Point 4 has a Mach number but must keep the zero it started with.
  for (std::size_t row = 1; row <= 4; ++row) EXPECT_TRUE(s.GF[row][4].is_zero()) << row;
}

std::vector<Real> first_points(const RealArray<6>& a, std::size_t n) {
  const auto all = a.all().first(n);
  return {all.begin(), all.end()};
}

// The values are set by hand, with no sweep, so the chart tests do not depend on a root finder.
// The Mach numbers lie on both sides of 1.
NozzleState<6> sample_state() {
  NozzleState<6> s;
  s.N = 4;
  s.k = Real(1.4L);
  const long double x[] = {0, 0.05L, 0.1L, 0.25L}, y[] = {0.1L, 0.07L, 0.04L, 0.75L},
                    m[] = {0.2L, 0.5L, 1.0L, 3.0L};
  for (std::size_t i = 1; i <= 4; ++i) {
    s.X[i] = Real(x[i - 1]);
    s.Y[i] = Real(y[i - 1]);
    s.M[i] = Real(m[i - 1]);
  }
  s.X[5] = Real(7.0L);  // beyond N: never drawn
  return s;
}

TEST(NozzleCharts, FourChartsWithTheirTitlesAxesAndData) {
  NozzleState<6> s = sample_state();
  graphics::RecordingDevice device;
  show_nozzle_charts(device, s);
  const std::vector<graphics::PointSet>& sets = device.point_sets();

  // Each chart's three texts, in order: x_name, y_name, title.
  std::vector<std::string> texts;
  for (const auto& c : device.calls()) {
    // Picks texts by where they are drawn: these three positions hold the x name, the y name and
    // the title, and text drawn anywhere else is passed over. A change in chart layout means
    // changing the coordinates here.
    if (c.rfind("OutTextXY(585,418,", 0) == 0 || c.rfind("OutTextXY(46,11,", 0) == 0 ||
        c.rfind("OutTextXY(301,16,", 0) == 0) {
      // Keeps what follows the second comma, so "OutTextXY(585,418,X)" gives "X)"; that is why the
      // expected texts end in a parenthesis.
      texts.push_back(c.substr(c.find(',', c.find(',') + 1) + 1));
    }
  }
  const std::vector<std::string> expected_texts = {"X)", "Y)",  "Profile of the Nozzle )",
                                                   "X)", "M)",  "Disposition of  Mach number by the axis)",
                                                   "M)", "GF)", "Gasdynamic function,s from Mach number)",
                                                   "X)", "GF)", "Gasdynamic function,s by the axis )"};
  EXPECT_EQ(texts, expected_texts);

  std::size_t waits = 0, closes = 0;
  for (const auto& c : device.calls()) {
    waits += c == "WaitForEnter";
    closes += c == "CloseGraph";
  }
  // Each of the four charts is held for Enter once and closed once.
  EXPECT_EQ(waits, 4u);
  EXPECT_EQ(closes, 4u);

  // The data of each chart: profile, Mach number, then the four functions against M and X.
  ASSERT_EQ(sets.size(), 10u);
  const auto X = first_points(s.X, 4), Y = first_points(s.Y, 4), M = first_points(s.M, 4);
  EXPECT_EQ(sets[0].xs, X);
  EXPECT_EQ(sets[0].ys, Y);
  EXPECT_EQ(sets[1].xs, X);
  EXPECT_EQ(sets[1].ys, M);
  for (std::size_t row = 1; row <= 4; ++row) {
    std::vector<Real> expected_row;
    for (std::size_t i = 1; i <= 4; ++i) expected_row.push_back(gas_functions(s.k, s.M[i])[row - 1]);
    // Sets 0 and 1 are the single curves, so rows 1 to 4 against M are sets 2 to 5 and the same
    // rows along X are sets 6 to 9.
    const auto& by_mach = sets[1 + row];
    const auto& by_axis = sets[5 + row];
    EXPECT_EQ(by_mach.title, "Gasdynamic function,s from Mach number");
    EXPECT_EQ(by_mach.xs, M);
    EXPECT_EQ(by_mach.ys, expected_row) << row;
    EXPECT_EQ(by_axis.title, "Gasdynamic function,s by the axis ");
    EXPECT_EQ(by_axis.xs, X);
    EXPECT_EQ(by_axis.ys, expected_row) << row;
  }
}

// Only the first four members are given, so the two curve names keep their defaults.
TEST(NozzleCharts, TitlesCanBeReplaced) {
  NozzleState<6> s = sample_state();
  graphics::RecordingDevice device;
  const NozzleChartTitles titles{"P", "Q", "R", "S"};
  show_nozzle_charts(device, s, titles);
  const std::vector<graphics::PointSet>& sets = device.point_sets();
  std::vector<std::string> seen;
  for (const auto& set : sets) {
    // Neighbouring sets of one chart share a title; dropping the repeats reduces ten sets to four
    // titles in drawing order.
    if (seen.empty() || seen.back() != set.title) seen.push_back(set.title);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"P", "Q", "R", "S"}));
}

}  // namespace
}  // namespace numlab
