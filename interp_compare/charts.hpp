#pragma once
// The three charts of interp_compare, as curves with a legend: the largest error against
// h on logarithmic axes, the error along x for the largest node count, and the function
// with the global polynomial and the natural spline for one node count.

#include <cstddef>
#include <string>
#include <vector>

#include "interp_compare/convergence.hpp"
#include "nozzle_compare/legend_chart.hpp"
#include "services/graphics/device.hpp"

namespace numlab {

// Errors below this are the Real's own rounding; the charts show them at it.
inline constexpr long double kSmallestError = 1e-13L;

struct InterpChart {
  std::vector<LegendCurve> curves;
  std::string x_name, y_name, title;
};

// lg e against lg h, one curve a method, a point a row with an error.
InterpChart error_against_h(const Study& study);
// lg of each method's largest error on each node interval of the last row, at the
// interval's middle; a method without values there is left out.
InterpChart error_along_x(const Study& study);
// The function at the fine points of a row, the global polynomial and the natural spline
// there (each when the row has it), and the nodes as markers.
InterpChart function_and_interpolants(const Study& study, std::size_t row);

void plot_interp_chart(graphics::GraphicsDevice& device, const InterpChart& chart);

}  // namespace numlab
