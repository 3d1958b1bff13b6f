// The print style's layout of every chart the programs draw, with their own data: from
// the print style's log of what it placed, no two texts touch, no text crosses its
// panel's frame or plotting box, ticks are round and few, names and titles are centred,
// and a chart with several series has exactly one legend naming each once.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart.hpp"
#include "nozzle_bisect/second_method.hpp"
#include "nozzle_compare/legend_chart.hpp"
#include "nozzle_compare/method_sweep.hpp"
#include "nozzle_study/nozzle_charts.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "root_finders/area_mach_search.hpp"
#include "services/graphics/print_log.hpp"
#include "services/graphics/series_styles.hpp"
#include "services/graphics/testing/captured_screens.hpp"
#include "services/real/equidistant.hpp"
#include "services/real/real_array.hpp"
#include "spline_study/panels.hpp"
#include "spline_study/spline.hpp"

namespace numlab {
namespace {

using graphics::CapturedScreen;
using graphics::PrintBox;
using graphics::PrintedRole;
using graphics::PrintLog;

// One captured screen and the program that drew it. whole_x and whole_y mark axes that count
// things, such as points or steps, on which round_ticks refuses a tick step below 1.
struct Chart {
  std::string program;
  CapturedScreen screen;
  bool whole_x = false, whole_y = false;
};

using Screens = std::shared_ptr<std::vector<CapturedScreen>>;

// Moves the screens drawn so far into charts, then empties the shared vector. The capturing device
// goes on filling that same vector, so without the clear the next call would pick up the
// moved-from screens again.
void add(std::vector<Chart>& charts, const std::string& program, const Screens& screens, bool whole_x = false,
         bool whole_y = false) {
  for (CapturedScreen& s : *screens) charts.push_back({program, std::move(s), whole_x, whole_y});
  screens->clear();
}

using Device = graphics::RasterDevice;

void nozzle_study_charts(Device& device) {  // fixed data, bisection
  NozzleState<100> s;
  use_fixed_data(s, 20);
  // Run for its side effect: it fills X, Y and M in s for the charts, and the returned costs are
  // dropped.
  sweep_cost(s, {"bisection", bisection_search, EqualResidualLines::none});
  show_nozzle_charts(device, s);
}

void nozzle_bisect_charts(Device& device) {  // 200 points, the second method, Russian titles
  // 200 points would not fit the capacity of 100 that the other sweeps use.
  NozzleState<300> s;
  use_fixed_data(s, 200);
  sweep_cost(s, {"second method", second_method_search, EqualResidualLines::none});
  // Code page 866.
  const std::string_view profile = "\x8f\xe0\xae\xe4\xa8\xab\xec \xe1\xae\xaf\xab\xa0";
  const std::string_view mach =
      "\x90\xa0\xe1\xaf\xe0\xa5\xa4\xa5\xab\xa5\xad\xa8\xa5 \xe7\xa8\xe1\xab\xa0 \xac\xa0\xe5\xa0 "
      "\xa2\xa4\xae\xab\xec \xae\xe1\xa8 \xe1\xae\xaf\xab\xa0";
  const std::string_view functions =
      "\x83\xa0\xa7\xae\xa4\xa8\xad\xa0\xac\xa8\xe7\xa5\xe1\xaa\xa8\xa5 \xe4\xe3\xad\xaa\xe6\xa8\xa8";
  show_nozzle_charts(device, s, {profile, mach, functions, functions, "радиус сопла", "число Маха"});
}

// The floor of 1e-13 keeps an error of exactly 0 on the chart: it plots as -13, where log10(0)
// would give minus infinity.
Real lg(long double error) {
  return Real(std::log10(std::max(error, 1e-13L)));
}

// The five methods' evaluations and errors by point, and their errors by step at point 10.
std::array<std::vector<LegendCurve>, 3> nozzle_compare_curves() {
  const ComparedMethod methods[] = {{"bisection", bisection_search, EqualResidualLines::none},
                                    {"Newton", newton_search, EqualResidualLines::none},
                                    {"false position", false_position_search, EqualResidualLines::every_step},
                                    {"chord", chord_search, EqualResidualLines::once_a_call},
                                    {"second method", second_method_search, EqualResidualLines::none}};
  std::array<std::vector<LegendCurve>, 3> charts;
  for (std::size_t m = 0; m < std::size(methods); ++m) {
    // A fresh state for each method, so that no sweep starts from the M values another one left.
    NozzleState<100> s;
    use_fixed_data(s, 20);
    const MethodCost cost = sweep_cost(s, methods[m]);
    // err and by_step are copied while e still has no points, so the three curves share a name and
    // colour and the loops below fill each from empty.
    LegendCurve e{methods[m].name, graphics::series_style(m + 1).colour, {}, {}}, err = e, by_step = e;
    for (std::size_t i = 0; i < cost.points.size(); ++i) {
      const PointCost& p = cost.points[i];
      e.xs.push_back(Real::from_int(static_cast<std::int64_t>(i) + 1));
      e.ys.push_back(Real::from_int(p.residuals));
      err.xs.push_back(e.xs.back());
      // A point without a root still gets an entry, an empty one, so that xs and ys stay the same
      // length.
      err.ys.push_back(p.has_root ? std::optional<Real>(lg(p.error())) : std::nullopt);
    }
    // Point i sits at index i - 1, so this is point 10. add_call stores iterates for converged
    // calls, so without a root the curve would have no steps.
    const PointCost& p = cost.points[9];
    for (std::size_t j = 0; j < p.iterates.size(); ++j) {
      by_step.xs.push_back(Real::from_int(static_cast<std::int64_t>(j) + 1));
      // The reference root lies on the branch of the call that stands, the same call the iterates
      // come from, so the two may be subtracted.
      by_step.ys.push_back(lg(std::fabs(p.iterates[j].to_long_double() - p.reference)));
    }
    charts[0].push_back(e);
    charts[1].push_back(err);
    charts[2].push_back(by_step);
  }
  return charts;
}

void spline_study_charts(Device& device) {  // 20 nodes of x^2 sin 5x + 100, 100 points
  RealArray<300> X, Y, Xi, S, Eps;
  const auto f = [](Real x) { return sqr(x) * sin(Real(5.0L) * x) + Real(100.0L); };
  for (std::uint16_t i = 1; i <= 20; ++i) {
    X[i] = equidistant_node(Real(1.0L), Real(7.0L), i, 20);
    Y[i] = f(X[i]);
  }
  // The moments are computed from the filled table and must be ready before the first
  // spline_value.
  const RealArray<300> M = spline_moments(20, X, Y);
  for (std::uint16_t j = 1; j <= 100; ++j) {
    // The angle runs from pi/199 at j = 1 to pi at j = 100. Its cosine goes from about 1 down to
    // -1, so Xi goes from just above 3.875 - 2.775 = 1.1 to 3.875 + 2.775 = 6.65.
    const Real angle = Real::from_int(2 * j - 1) / Real::from_int(199) * pi();
    Xi[j] = Real(3.875L) - Real(2.775L) * cos(angle);  // crowded toward 1.1 and 6.65
    // The interval is dereferenced without a test, which relies on Xi staying inside the nodes'
    // range of 1 to 7. Keep that true if the formula for Xi changes.
    S[j] = spline_value(X, Y, M, *find_interval(20, X, Xi[j]), Xi[j]);
    // Relative error in percent. The divisor stays clear of 0: x^2 is at most about 44.2 here, so
    // f is at least about 55.8.
    Eps[j] = abs(Real(1.0L) - S[j] / f(Xi[j])) * Real(100.0L);
  }
  // Both panels go to one screen, the upper ending at y = 225 and the lower starting at 230, so
  // this program adds a single chart with two panels.
  plot_first_panel(device, 20, 100, 1, 1, 600, 225, X.all(), Y.all(), Xi.all(), S.all(), 11, 11, "X", "Y",
                   "Y(X)", "tabulated function (20 nodes)", "cubic spline (100 points)");
  plot_last_panel(device, 100, 1, 230, 600, 450, Xi.all(), Eps.all(), 11, 11, "X", "Eps", "Eps(Xi)",
                  "relative error");
}

void lagrange_point_chart(Device& device) {  // x^2 sin x on 20 nodes of [0, 5]
  RealArray<300> X, Y;
  for (std::uint16_t i = 1; i <= 20; ++i) {
    X[i] = equidistant_node(Real(0.0L), Real(5.0L), i, 20);
    Y[i] = sqr(X[i]) * sin(X[i]);
  }
  plot_curve(device, 20, 1, 1, 600, 450, X, Y, 11, 11, "X", "Y", "Y(X)", "function x²·sin x");
}

// Each program's screens are collected right after it draws, since add labels whatever the shared
// vector holds with the name it is given. The order also fixes the chart numbers in the test's
// failure messages.
std::vector<Chart> every_programs_charts() {
  std::vector<Chart> charts;
  auto screens = std::make_shared<std::vector<CapturedScreen>>();
  const auto device = graphics::capturing_device(screens);
  nozzle_study_charts(*device);
  add(charts, "nozzle_study", screens);
  nozzle_bisect_charts(*device);
  add(charts, "nozzle_bisect", screens);
  const auto compared = nozzle_compare_curves();
  plot_legend_chart(*device, compared[0], "point", "evals", "Residual evaluations by point", {true, true});
  // Added apart from the next two charts because its y axis counts evaluations and needs whole
  // ticks, while theirs is a logarithm and may step by fractions.
  add(charts, "nozzle_compare", screens, true, true);
  plot_legend_chart(*device, compared[1], "point", "lg err", "lg of the error by point", {true, false});
  plot_legend_chart(*device, compared[2], "step", "lg err", "lg of the error by step at point 10",
                    {true, false});
  add(charts, "nozzle_compare", screens, true, false);
  spline_study_charts(*device);
  add(charts, "spline_study", screens);
  lagrange_point_chart(*device);
  add(charts, "lagrange_point", screens);
  return charts;
}

// A negative by shrinks the box, which the frame check uses to ask for a margin inside it.
PrintBox grown(const PrintBox& b, double by) {
  return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by};
}

// The step between ticks is 1, 2 or 5 times a power of ten, every tick a multiple of it.
bool round_ticks(const std::vector<double>& ticks, bool whole) {
  // A single tick gives no step to measure, and more than 8 count as crowded.
  if (ticks.size() < 2 || ticks.size() > 8) return false;
  const double step = ticks[1] - ticks[0];
  // A step of 0.2 has a log10 of about -0.7, so the floor is -1, the power 0.1 and the mantissa 2.
  // The 1e-9 is for steps that rounding left just under a power of ten: without it they would fall
  // into the decade below and give a mantissa near 10, which is refused.
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / power;
  if (std::fabs(mantissa - 1) > 1e-6 && std::fabs(mantissa - 2) > 1e-6 && std::fabs(mantissa - 5) > 1e-6)
    return false;
  if (whole && step < 1) return false;
  // Ticks at 1, 3, 5 have a round step of 2 but fail here, since 1 / 2 is half a step away from a
  // whole number.
  for (double t : ticks)
    if (std::fabs(t / step - std::round(t / step)) > 1e-6) return false;
  return true;
}

TEST(PrintLayout, EveryChartOfEveryProgramLaysOutCleanly) {
  const std::vector<Chart> charts = every_programs_charts();
  // Checked first, so that a program that draws a screen too few or too many stops the test before
  // any layout is judged.
  ASSERT_EQ(charts.size(), 4u + 4u + 3u + 1u + 1u);
  for (std::size_t c = 0; c < charts.size(); ++c) {
    const Chart& chart = charts[c];
    const std::string where = chart.program + " chart " + std::to_string(c + 1);
    PrintLog log;
    ASSERT_TRUE(graphics::print_layout(chart.screen.view(), log)) << where;
    ASSERT_FALSE(log.panels.empty()) << where;
    ASSERT_FALSE(log.texts.empty()) << where;

    for (std::size_t i = 0; i < log.texts.size(); ++i) {
      const graphics::PrintedText& t = log.texts[i];
      const graphics::PrintedPanel& panel = log.panels.at(t.panel);
      // The ink must keep 2 units clear of the frame on the inside.
      EXPECT_TRUE(t.ink.inside(grown(panel.frame, -2)))
          << where << ": \"" << t.text << "\" crosses the frame";
      EXPECT_FALSE(t.ink.meets(grown(panel.box, 1.5))) << where << ": \"" << t.text << "\" touches the box";
      // Starting at i + 1 takes each pair once. Texts of different panels are compared too, so a
      // label may not run into the neighbouring panel's title.
      for (std::size_t j = i + 1; j < log.texts.size(); ++j)
        EXPECT_FALSE(grown(t.ink, 1).meets(log.texts[j].ink))
            << where << ": \"" << t.text << "\" touches \"" << log.texts[j].text << "\"";
    }

    for (std::size_t p = 0; p < log.panels.size(); ++p) {
      const graphics::PrintedPanel& panel = log.panels[p];
      EXPECT_TRUE(round_ticks(panel.x_ticks, chart.whole_x)) << where << " panel " << p;
      EXPECT_TRUE(round_ticks(panel.y_ticks, chart.whole_y)) << where << " panel " << p;
      // The label is read back as a number, so one rounded too far to tell its tick's true value
      // fails.
      for (std::size_t i = 0; i < panel.x_ticks.size(); ++i)
        EXPECT_NEAR(std::strtod(panel.x_labels[i].c_str(), nullptr), panel.x_ticks[i], 1e-9) << where;
      const double middle_x = (panel.box.x0 + panel.box.x1) / 2, middle_y = (panel.box.y0 + panel.box.y1) / 2;
      int titles = 0, x_names = 0, y_names = 0;
      for (const graphics::PrintedText& t : log.texts) {
        // The log holds the texts of all the panels together; those of the others would be
        // measured against the wrong box.
        if (t.panel != p) continue;
        const double cx = (t.ink.x0 + t.ink.x1) / 2, cy = (t.ink.y0 + t.ink.y1) / 2;
        switch (t.role) {
          case PrintedRole::title:
            ++titles;
            EXPECT_NEAR(cx, middle_x, 1) << where << " " << t.text;
            // y grows downward: a title above the box ends at a smaller y than the box's top, and
            // the x name below starts at a larger one than its bottom.
            EXPECT_LT(t.ink.y1, panel.box.y0) << where << " " << t.text;
            break;
          case PrintedRole::x_name:
            ++x_names;
            EXPECT_NEAR(cx, middle_x, 1) << where << " " << t.text;
            EXPECT_GT(t.ink.y0, panel.box.y1) << where << " " << t.text;
            break;
          case PrintedRole::y_name:
            ++y_names;
            EXPECT_NEAR(cy, middle_y, 1) << where << " " << t.text;
            EXPECT_LT(t.ink.x1, panel.box.x0) << where << " " << t.text;
            break;
          default: break;
        }
      }
      EXPECT_EQ(titles, 1) << where;
      EXPECT_EQ(x_names, 1) << where;
      EXPECT_EQ(y_names, 1) << where;
    }

    // One legend, naming each set of the screen once, when there is more than one set.
    std::vector<std::string> named;
    for (const graphics::PrintedText& t : log.texts)
      if (t.role == PrintedRole::legend) named.push_back(t.text);
    std::vector<std::string> sets;
    // With a single set the list stays empty, so the comparison below then demands that no legend
    // text was printed.
    if (chart.screen.point_sets.size() > 1)
      for (const graphics::PointSet& s : chart.screen.point_sets) sets.push_back(s.name);
    // Equality of the vectors also fixes the order: the legend must name the sets in the order the
    // screen holds them.
    EXPECT_EQ(named, sets) << where;
  }
}

}  // namespace
}  // namespace numlab
