/*
 * Turns a set of curves into one picture. A single range is taken over all the curves first; the
 * grid, the strokes and the kept point sets then share it and the same box, so they agree on
 * scale. Points without a value are left out at each stage by one test. The points are handed over
 * before the wait that closes the screen.
 */
#include "nozzle_compare/legend_chart.hpp"

#include <cstddef>

#include "chart/chart_layout.hpp"

namespace numlab {
namespace {

constexpr std::int16_t kLegendTextY = 458;  // under the frame, whose bottom is 450
constexpr std::int16_t kLegendStrokeY = 461;
constexpr std::int16_t kStroke = 16;
constexpr std::int16_t kGap = 14;
constexpr std::int16_t kLegendRow = 11;  // a second row still ends on the screen (480)

// Tests both lengths as well as the value, so a ys shorter than xs, or an index one past the last
// point, counts as a gap and is not read.
bool has_value(const LegendCurve& c, std::size_t i) {
  return i < c.xs.size() && i < c.ys.size() && c.ys[i].has_value();
}

// Every point with a value; a range of zero width is opened by 1 on each side, so that
// a flat curve or a single point can still be drawn.
chart::ChartRange range_of(std::span<const LegendCurve> curves) {
  bool any = false;
  chart::ChartRange r;
  for (const LegendCurve& c : curves) {
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      if (!has_value(c, i)) continue;
      const Real x = c.xs[i], y = *c.ys[i];
      // The first value seeds all four limits, so the range's initial values cannot stretch the
      // scale.
      if (!any) r = {x, x, y, y};
      any = true;
      if (x < r.xmin) r.xmin = x;
      if (x > r.xmax) r.xmax = x;
      if (y < r.ymin) r.ymin = y;
      if (y > r.ymax) r.ymax = y;
    }
  }
  const Real one(1.0L);
  // The axes are opened separately: x from 1 to 2 with y constant at 3 keeps its x limits and gets
  // y from 2 to 4.
  if (!(r.xmin < r.xmax)) r.xmin = r.xmin - one, r.xmax = r.xmax + one;
  if (!(r.ymin < r.ymax)) r.ymin = r.ymin - one, r.ymax = r.ymax + one;
  return r;
}

void draw_curve(graphics::GraphicsDevice& device, const chart::ChartBox& box, const chart::ChartRange& range,
                const LegendCurve& c) {
  device.SetColor(c.colour);
  for (std::size_t i = 0; i < c.xs.size(); ++i) {
    if (!has_value(c, i)) continue;
    const chart::ScreenPoint p = chart::map_point(box, range, c.xs[i], *c.ys[i]);
    if (c.markers) {
      device.Circle(p.x, p.y, chart::kMarkerRadius);
      continue;
    }
    // A segment is drawn from its later end, so the first point of a run draws nothing itself, and
    // gets a circle only when a gap follows too. Values at 0, 1, 3 and 4 give two lines, drawn at
    // 1 and 4.
    const bool joined_before = i > 0 && has_value(c, i - 1);
    if (joined_before) {
      const chart::ScreenPoint q = chart::map_point(box, range, c.xs[i - 1], *c.ys[i - 1]);
      device.Line(q.x, q.y, p.x, p.y);
    } else if (!has_value(c, i + 1)) {
      device.Circle(p.x, p.y, chart::kMarkerRadius);
    }
  }
}

// One row under the frame; entries that would run off the screen go on a second row.
void draw_legend(graphics::GraphicsDevice& device, std::span<const LegendCurve> curves) {
  std::int16_t x = 8;
  std::int16_t row = 0;
  for (const LegendCurve& c : curves) {
    // Stroke, 4 pixels of space and 8 a character: a name of three letters takes 44, so the next
    // entry starts at 8 + 44 + 14 = 66.
    const auto width = static_cast<std::int16_t>(kStroke + 4 + 8 * static_cast<std::int16_t>(c.name.size()));
    // The x > 8 test keeps an entry too wide for a whole row from leaving an empty row above it.
    if (x > 8 && x + width > graphics::kScreenWidth - 8) {
      x = 8;
      row = static_cast<std::int16_t>(row + kLegendRow);
    }
    device.SetColor(c.colour);
    const auto stroke_y = static_cast<std::int16_t>(kLegendStrokeY + row);
    if (c.markers) {
      device.Circle(static_cast<std::int16_t>(x + kStroke / 2), stroke_y, chart::kMarkerRadius);
    } else {
      device.Line(x, stroke_y, static_cast<std::int16_t>(x + kStroke), stroke_y);
    }
    device.OutTextXY(static_cast<std::int16_t>(x + kStroke + 4),
                     static_cast<std::int16_t>(kLegendTextY + row), c.name);
    x = static_cast<std::int16_t>(x + width + kGap);
  }
}

}  // namespace

void plot_legend_chart(graphics::GraphicsDevice& device, std::span<const LegendCurve> curves,
                       std::string_view x_name, std::string_view y_name, std::string_view title,
                       LegendAxes axes) {
  chart::open_screen(device);
  const chart::ChartBox box = chart::draw_frame_and_texts(device, 1, 1, 600, 450, x_name, y_name, title);
  const chart::ChartRange range = range_of(curves);
  chart::draw_grid_and_labels(device, box, range, 11, 11);
  for (const LegendCurve& c : curves) draw_curve(device, box, range, c);
  draw_legend(device, curves);
  const graphics::PlotPanel panel = chart::plot_panel(box, range, axes.whole_x, axes.whole_y);
  for (const LegendCurve& c : curves) {
    std::vector<Real> xs, ys;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      if (!has_value(c, i)) continue;
      xs.push_back(c.xs[i]);
      ys.push_back(*c.ys[i]);
    }
    // A curve with no values still hands over an empty set, so set k stays curve k.
    device.AttachPoints(title, xs, ys,
                        graphics::SeriesInfo{c.name, x_name, y_name, c.colour, c.markers, panel});
  }
  chart::wait_and_close(device);
}

}  // namespace numlab
