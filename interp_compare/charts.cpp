/*
 * Turns a finished study into lists of curves, which plot_interp_chart passes on to the shared
 * legend plotter. The builders only read the study and draw nothing, so a chart can be built and
 * examined without a device. They look at a method's run state, directly or through
 * interval_errors, before using its results, because a run that is not done has no values. Colours
 * and legend names come from the series tables, so a method looks the same in each chart.
 */
#include "interp_compare/charts.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "interp_compare/series.hpp"

namespace numlab {
namespace {

// The floor keeps an error of 0 from becoming minus infinity: 0 and 1e-15 both plot at -13.
Real lg(long double x) {
  return Real(std::log10(std::max(x, kSmallestError)));
}

}  // namespace

InterpChart error_against_h(const Study& study) {
  InterpChart chart{{}, "lg h", "lg err", "lg of the largest error against lg h"};
  // The same i selects the method and its series entry, so kMethodSeries must keep the order of
  // the Method enum.
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    const auto m = static_cast<Method>(i);
    LegendCurve curve{kMethodSeries[i].name, kMethodSeries[i].colour, {}, {}};
    for (const NodeCountRun& row : study.rows) {
      const MethodRun& run = row.run(m);
      curve.xs.push_back(lg(row.h.to_long_double()));
      // A row without an error still adds an empty y, which keeps xs and ys equally long.
      curve.ys.push_back(run.state == RunState::done ? std::optional<Real>(lg(run.largest_error))
                                                     : std::nullopt);
    }
    chart.curves.push_back(std::move(curve));
  }
  return chart;
}

InterpChart error_along_x(const Study& study) {
  const NodeCountRun& row = study.rows.back();
  InterpChart chart{{}, "x", "lg err", "lg of the error along x for n = " + std::to_string(row.n)};
  const Real two(2.0L);
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    const std::vector<long double> errors = interval_errors(row, static_cast<Method>(i));
    if (errors.empty()) continue;
    LegendCurve curve{kMethodSeries[i].name, kMethodSeries[i].colour, {}, {}};
    // errors[k - 1] belongs to the interval from X[k] to X[k + 1]; with n - 1 errors the last k
    // reads X[n].
    for (std::size_t k = 1; k <= errors.size(); ++k) {
      curve.xs.push_back((row.X[k] + row.X[k + 1]) / two);
      curve.ys.push_back(lg(errors[k - 1]));
    }
    chart.curves.push_back(std::move(curve));
  }
  return chart;
}

InterpChart function_and_interpolants(const Study& study, std::size_t index) {
  // at() throws std::out_of_range for a row the study lacks; index 1 is n = 10 in a study from
  // run_study.
  const NodeCountRun& row = study.rows.at(index);
  InterpChart chart{{}, "x", "y", "f and the interpolants for n = " + std::to_string(row.n)};
  LegendCurve function{kFunctionSeries.name, kFunctionSeries.colour, row.points, {}};
  for (long double y : row.reference) function.ys.push_back(Real(y));
  chart.curves.push_back(std::move(function));
  for (const Method m : {Method::global, Method::natural}) {
    const MethodRun& run = row.run(m);
    if (run.state != RunState::done) continue;
    LegendCurve curve{series_of(m).name, series_of(m).colour, row.points, {}};
    curve.ys.assign(run.values.begin(), run.values.end());
    chart.curves.push_back(std::move(curve));
  }
  LegendCurve nodes{kNodesSeries.name, kNodesSeries.colour, {}, {}, true};
  for (std::uint16_t i = 1; i <= row.n; ++i) {
    nodes.xs.push_back(row.X[i]);
    nodes.ys.push_back(row.Y[i]);
  }
  chart.curves.push_back(std::move(nodes));
  return chart;
}

void plot_interp_chart(graphics::GraphicsDevice& device, const InterpChart& chart) {
  plot_legend_chart(device, chart.curves, chart.x_name, chart.y_name, chart.title);
}

}  // namespace numlab
