#pragma once
// A chart of several curves with a legend, drawn with the layout steps of every chart
// (frame (1, 1)-(600, 450), 11 by 11 grid lines): each curve in a colour of its own,
// its name beside a stroke of that colour in a row under the frame. In the print style
// that row gives way to the print style's own legend above the plotting box, so the
// chart has one legend in every style.
//
// Curve k takes series style k (services/graphics/series_styles.hpp), so its colour on
// the screen, its ink and dash pattern in print and its place in the saved data agree:
//   LegendCurve{"name", graphics::series_style(k).colour, xs, ys}

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "services/graphics/device.hpp"
#include "services/real/real.hpp"

namespace numlab {

struct LegendCurve {
  std::string_view name;
  std::uint16_t colour;
  std::vector<Real> xs;
  std::vector<std::optional<Real>> ys;  // a point without a value breaks the curve
  // Points, not a line: every point with a value a small circle, also in the legend and
  // in the print style (the nodes of a table, say).
  bool markers = false;
};

// Axes that count things (points, steps, evaluations) are labelled with whole numbers
// in print.
struct LegendAxes {
  bool whole_x = false;
  bool whole_y = false;
};

// Opens the screen, draws, keeps each curve's points with the picture (series k is
// curve k), waits for Enter and closes the screen. The scale spans every point with a
// value; a point alone between breaks is marked by a small circle, as is every point of
// a curve of markers.
void plot_legend_chart(graphics::GraphicsDevice& device, std::span<const LegendCurve> curves,
                       std::string_view x_name, std::string_view y_name, std::string_view title,
                       LegendAxes axes = {});

}  // namespace numlab
