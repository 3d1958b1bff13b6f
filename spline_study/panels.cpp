#include "spline_study/panels.hpp"

#include <algorithm>

#include "chart/chart_layout.hpp"

namespace numlab {
namespace {

constexpr std::uint16_t kPolylineColor = 12;     // light red: the function at the nodes
constexpr std::uint16_t kFirstMarkerColor = 10;  // light green: the spline at the points
constexpr std::uint16_t kLastMarkerColor = 14;   // yellow: the errors
constexpr std::uint16_t kFrameColor = graphics::kMaxColor;

}  // namespace

void plot_first_panel(graphics::GraphicsDevice& device, std::int16_t count1, std::int16_t count2,
                      std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                      std::span<const Real> xs1, std::span<const Real> ys1, std::span<const Real> xs2,
                      std::span<const Real> ys2, std::int16_t x_ticks, std::int16_t y_ticks,
                      std::string_view x_name, std::string_view y_name, std::string_view title,
                      std::string_view name1, std::string_view name2) {
  chart::open_screen(device);
  const chart::ChartBox box =
      chart::draw_frame_and_texts(device, left, top, right, bottom, x_name, y_name, title);
  // One scale for both sets, from the multi-curve start values.
  chart::ChartRange range = chart::range_from_start_values();
  chart::widen_range(range, xs1, ys1, 1, count1);
  chart::widen_range(range, xs2, ys2, 1, count2);
  chart::draw_grid_and_labels(device, box, range, x_ticks, y_ticks);
  device.SetColor(kPolylineColor);
  chart::draw_polyline(device, box, range, xs1, ys1, count1);
  device.SetColor(kFirstMarkerColor);
  chart::draw_markers(device, box, range, xs2, ys2, count2);
  chart::attach_points(device, title, xs1, ys1, count1,
                       {name1, x_name, y_name, kPolylineColor, false, chart::plot_panel(box, range)});
  // The first marker is drawn whatever count2 says, so it is kept with the picture too.
  chart::attach_points(device, title, xs2, ys2, std::max<std::int32_t>(count2, 1),
                       {name2, x_name, y_name, kFirstMarkerColor, true, chart::plot_panel(box, range)});
  // The screen stays open for the last panel.
}

void plot_last_panel(graphics::GraphicsDevice& device, std::int16_t count, std::int16_t left,
                     std::int16_t top, std::int16_t right, std::int16_t bottom, std::span<const Real> xs,
                     std::span<const Real> ys, std::int16_t x_ticks, std::int16_t y_ticks,
                     std::string_view x_name, std::string_view y_name, std::string_view title,
                     std::string_view name) {
  // The first panel left its marker colour set.
  device.SetColor(kFrameColor);
  const chart::ChartBox box =
      chart::draw_frame_and_texts(device, left, top, right, bottom, x_name, y_name, title);
  const chart::ChartRange range = chart::range_of_points(xs, ys, count);
  chart::draw_grid_and_labels(device, box, range, x_ticks, y_ticks);
  device.SetColor(kLastMarkerColor);
  chart::draw_markers(device, box, range, xs, ys, count);
  chart::attach_points(device, title, xs, ys, std::max<std::int32_t>(count, 1),
                       {name, x_name, y_name, kLastMarkerColor, true, chart::plot_panel(box, range)});
  chart::wait_and_close(device);
}

}  // namespace numlab
