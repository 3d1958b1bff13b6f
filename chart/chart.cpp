/*
 * Draws complete line charts on a graphics device by running the shared layout steps in a fixed
 * order: open the screen, frame and texts, data range, grid, lines, attached points, wait and
 * close. The box and the range are worked out once per chart and handed to the later steps, so
 * grid, curves and saved points share one scale. A fault or exception thrown by a step leaves at
 * once, so the steps after it, the closing of the screen included, do not run.
 */
#include "chart/chart.hpp"

#include <stdexcept>

#include "chart/chart_layout.hpp"

namespace numlab {

void plot_curve(graphics::GraphicsDevice& device, std::int16_t count, std::int16_t left, std::int16_t top,
                std::int16_t right, std::int16_t bottom, std::span<const Real> xs, std::span<const Real> ys,
                std::int16_t x_ticks, std::int16_t y_ticks, std::string_view x_name, std::string_view y_name,
                std::string_view title, std::string_view series_name) {
  chart::open_screen(device);
  const chart::ChartBox box =
      chart::draw_frame_and_texts(device, left, top, right, bottom, x_name, y_name, title);
  // The range comes before the grid because the tick labels are computed from it. With count 1 or
  // less it has zero width, and draw_polyline stops on the division.
  const chart::ChartRange range = chart::range_of_points(xs, ys, count);
  chart::draw_grid_and_labels(device, box, range, x_ticks, y_ticks);
  device.SetColor(chart::kCurveColor);
  chart::draw_polyline(device, box, range, xs, ys, count);
  chart::attach_points(
      device, title, xs, ys, count,
      {series_name, x_name, y_name, chart::kCurveColor, false, chart::plot_panel(box, range)});
  chart::wait_and_close(device);
}

void plot_curves(graphics::GraphicsDevice& device, std::int16_t curve_count, std::int16_t count,
                 std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                 std::span<const Real> xs, std::span<const std::span<const Real>> ys, std::int16_t x_ticks,
                 std::int16_t y_ticks, std::string_view x_name, std::string_view y_name,
                 std::string_view title, std::span<const std::string_view> curve_names) {
  // Tested before the screen opens, so too few rows leave the device untouched. A count of zero or
  // less passes and gives a chart with a grid and no curves.
  if (curve_count > 0 && static_cast<std::size_t>(curve_count) > ys.size()) {
    throw std::out_of_range("more curves asked for than rows given");
  }
  chart::open_screen(device);
  const chart::ChartBox box =
      chart::draw_frame_and_texts(device, left, top, right, bottom, x_name, y_name, title);
  // Start values, not the first point: the X array is scanned once for every curve.
  chart::ChartRange range = chart::range_from_start_values();
  // All curves widen the range before the grid is drawn. Scanning starts at point 1, since the
  // start values are not a point of the data.
  for (std::int32_t k = 1; k <= curve_count; ++k) chart::widen_range(range, xs, ys[k - 1], 1, count);
  chart::draw_grid_and_labels(device, box, range, x_ticks, y_ticks);
  for (std::int32_t k = 1; k <= curve_count; ++k) {
    device.SetColor(static_cast<std::uint16_t>(chart::kFirstCurveColor + k - 1));
    chart::draw_polyline(device, box, range, xs, ys[k - 1], count);
  }
  // A second loop, so that the lines of all curves are drawn before the first set is attached.
  for (std::int32_t k = 1; k <= curve_count; ++k) {
    const auto at = static_cast<std::size_t>(k - 1);
    const std::string_view name = at < curve_names.size() ? curve_names[at] : std::string_view();
    const auto color = static_cast<std::uint16_t>(chart::kFirstCurveColor + k - 1);
    chart::attach_points(device, title, xs, ys[at], count,
                         {name, x_name, y_name, color, false, chart::plot_panel(box, range)});
  }
  chart::wait_and_close(device);
}

}  // namespace numlab
