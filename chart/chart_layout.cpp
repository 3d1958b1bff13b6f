/*
 * Turns data points and a frame given in pixels into device calls. chart_box fixes the plotting
 * box inside the frame, a ChartRange holds the data limits on the box's edges, and map_point joins
 * the two; lines and markers go through it, while the grid computes its own positions from the
 * same box. No state is kept here between calls, but the device's line style is: the grid sets the
 * dotted style and leaves the solid one for what follows. Quotients are formed in Real arithmetic
 * and rounded to whole pixels last.
 */
#include "chart/chart_layout.hpp"

#include <stdexcept>

#include "services/real/equidistant.hpp"
#include "services/real/fault.hpp"
#include "services/text/number_text.hpp"

namespace numlab::chart {
namespace {

constexpr std::uint16_t kGridStyle = graphics::kDottedLine;
constexpr std::uint16_t kGridPattern = 0;
constexpr std::uint16_t kGridThickness = 0;
constexpr std::uint16_t kCurveStyle = graphics::kSolidLine;
constexpr std::uint16_t kCurvePattern = 1;
constexpr std::uint16_t kCurveThickness = 1;
// A minimum width: 0 prints as "  0.00", while 1850 takes the seven characters it needs.
constexpr int kLabelWidth = 6;
constexpr int kLabelDecimals = 2;

// Coordinates are 16-bit on the screen; sums and products are formed wider first.
std::int16_t coord(std::int32_t v) {
  // The caller's value has to fit 16 bits; nothing is clamped here.
  return static_cast<std::int16_t>(v);
}

Real real(std::int32_t n) {
  return Real::from_int(n);
}

// Round(a / b) with the integer a and b divided as Reals.
std::int32_t round_quotient(std::int32_t a, std::int32_t b) {
  // Halves go up for positive quotients: 601 / 2 = 300.5 gives 301.
  return round_to_int(real(a) / real(b));
}

}  // namespace

// A frame (1, 1)-(600, 450) gets the box (51, 31)-(570, 420), 519 pixels wide and 389 high.
ChartBox chart_box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
  ChartBox b;
  b.left = left;
  b.top = top;
  b.right = right;
  b.bottom = bottom;
  b.box_left = coord(left + 50);
  b.box_top = coord(top + 30);
  b.box_right = coord(right - 30);
  b.box_bottom = coord(bottom - 30);
  return b;
}

Real point_at(std::span<const Real> values, std::int32_t i) {
  // The lower test is needed by itself: index 0 would pass the size test and then read before the
  // first element.
  if (i < 1 || static_cast<std::size_t>(i) > values.size()) {
    throw std::out_of_range("chart point index beyond the array");
  }
  return values[static_cast<std::size_t>(i - 1)];
}

void open_screen(graphics::GraphicsDevice& device) {
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  device.InitGraph(driver, mode, "");
  // Asked before any drawing call, so a failed start leaves nothing but these two calls on the
  // device.
  if (device.GraphResult() != 0) throw Fault::screen_unavailable();
}

ChartBox draw_frame_and_texts(graphics::GraphicsDevice& device, std::int16_t left, std::int16_t top,
                              std::int16_t right, std::int16_t bottom, std::string_view x_name,
                              std::string_view y_name, std::string_view title) {
  const ChartBox b = chart_box(left, top, right, bottom);
  device.Rectangle(b.left, b.top, b.right, b.bottom);
  device.Rectangle(b.box_left, b.box_top, b.box_right, b.box_bottom);
  // With bottom = 450 the box ends at 420, and (450 + 420) / 2 - 17 gives 418.
  const std::int32_t x_name_y = round_to_int(real(b.bottom + b.box_bottom) / real(2) - real(17));
  device.OutTextXY(coord(b.box_right + 15), coord(x_name_y), x_name);
  const std::int32_t y_name_x = round_quotient(b.left + b.box_left, 2) + 20;
  device.OutTextXY(coord(y_name_x), coord(b.box_top - 20), y_name);
  device.OutTextXY(coord(round_quotient(b.left + b.right, 2)), coord(round_quotient(b.top + b.box_top, 2)),
                   title);
  return b;
}

ChartRange range_of_points(std::span<const Real> xs, std::span<const Real> ys, std::int32_t count) {
  const Real x = point_at(xs, 1);
  const Real y = point_at(ys, 1);
  // Point 1 is both minimum and maximum, so the scan can begin at point 2.
  ChartRange range{x, x, y, y};
  widen_range(range, xs, ys, 2, count);
  return range;
}

ChartRange range_from_start_values() {
  const Real high = real(1000);
  const Real low = real(-1000);
  // The limits start crossed, minimum 1000 and maximum -1000. A limit that no point passes stays:
  // with all X above 1000, xmin remains 1000.
  return {high, low, high, low};
}

void widen_range(ChartRange& r, std::span<const Real> xs, std::span<const Real> ys, std::int32_t first,
                 std::int32_t last) {
  for (std::int32_t i = first; i <= last; ++i) {
    const Real x = point_at(xs, i);
    const Real y = point_at(ys, i);
    // Separate tests, not else branches: from crossed start values one point may have to set both
    // limits, as x = 250 does.
    if (x < r.xmin) r.xmin = x;
    if (x > r.xmax) r.xmax = x;
    if (y < r.ymin) r.ymin = y;
    if (y > r.ymax) r.ymax = y;
  }
}

void draw_grid_and_labels(graphics::GraphicsDevice& device, const ChartBox& b, const ChartRange& r,
                          std::int16_t x_ticks, std::int16_t y_ticks) {
  device.SetLineStyle(kGridStyle, kGridPattern, kGridThickness);
  const std::int32_t width = b.box_right - b.box_left;
  const std::int32_t height = b.box_bottom - b.box_top;
  for (std::int32_t j = 1; j <= x_ticks; ++j) {
    // The product is an exact integer and the division is rounded once, so errors do not add up
    // from line to line. Tick 2 of 11 on a width of 519: 51.9 rounds to 52, at x = 103 for
    // box_left 51. With one tick the divisor is 0 and the fault comes before the line.
    const std::int16_t gx = coord(b.box_left + round_quotient(width * (j - 1), x_ticks - 1));
    device.Line(gx, b.box_top, gx, b.box_bottom);
    const Real v = equidistant_node(r.xmin, r.xmax, j, x_ticks);
    device.OutTextXY(coord(gx - 30), coord(b.box_bottom + 10), format_real(v, kLabelWidth, kLabelDecimals));
  }
  for (std::int32_t j = 1; j <= y_ticks; ++j) {
    const std::int16_t gy = coord(b.box_top + round_quotient(height * (j - 1), y_ticks - 1));
    device.Line(b.box_left, gy, b.box_right, gy);
    // Screen Y grows downwards, so tick 1, the top line, carries ymax. For 0..1 with 11 ticks,
    // tick 2 reads 0.90.
    const Real v = r.ymax - (r.ymax - r.ymin) * real(j - 1) / real(y_ticks - 1);
    device.OutTextXY(coord(b.box_left - 50), coord(gy - 3), format_real(v, kLabelWidth, kLabelDecimals));
  }
  device.SetLineStyle(kCurveStyle, kCurvePattern, kCurveThickness);
}

ScreenPoint map_point(const ChartBox& b, const ChartRange& r, Real x, Real y) {
  const Real width = real(b.box_right - b.box_left);
  const Real height = real(b.box_bottom - b.box_top);
  // Divides first, then scales and rounds; another order can move a point by a pixel where the
  // result is near a half.
  const std::int32_t px = b.box_left + round_to_int((x - r.xmin) / (r.xmax - r.xmin) * width);
  // Measured down from ymax, so larger values lie higher on the screen.
  const std::int32_t py = b.box_top + round_to_int((r.ymax - y) / (r.ymax - r.ymin) * height);
  return {coord(px), coord(py)};
}

void draw_polyline(graphics::GraphicsDevice& device, const ChartBox& b, const ChartRange& r,
                   std::span<const Real> xs, std::span<const Real> ys, std::int32_t count) {
  ScreenPoint p = map_point(b, r, point_at(xs, 1), point_at(ys, 1));
  for (std::int32_t i = 2; i <= count; ++i) {
    const ScreenPoint q = map_point(b, r, point_at(xs, i), point_at(ys, i));
    device.Line(p.x, p.y, q.x, q.y);
    // The end of this segment starts the next, so each point is mapped once.
    p = q;
  }
}

void draw_markers(graphics::GraphicsDevice& device, const ChartBox& b, const ChartRange& r,
                  std::span<const Real> xs, std::span<const Real> ys, std::int32_t count) {
  // Point 1 is drawn outside the loop, hence a marker even for a count of 0.
  const ScreenPoint first = map_point(b, r, point_at(xs, 1), point_at(ys, 1));
  device.Circle(first.x, first.y, kMarkerRadius);
  for (std::int32_t i = 2; i <= count; ++i) {
    const ScreenPoint p = map_point(b, r, point_at(xs, i), point_at(ys, i));
    device.Circle(p.x, p.y, kMarkerRadius);
  }
}

graphics::PlotPanel plot_panel(const ChartBox& b, const ChartRange& r, bool whole_x, bool whole_y) {
  return {b.left,       b.top,  b.right, b.bottom, b.box_left, b.box_top, b.box_right,
          b.box_bottom, r.xmin, r.xmax,  r.ymin,   r.ymax,     whole_x,   whole_y};
}

void attach_points(graphics::GraphicsDevice& device, std::string_view title, std::span<const Real> xs,
                   std::span<const Real> ys, std::int32_t count, const graphics::SeriesInfo& info) {
  // Leaves before the cast, which would turn a negative count into a huge size.
  if (count < 1) return;
  const auto n = static_cast<std::size_t>(count);
  // Checks both arrays before the device receives anything.
  if (n > xs.size() || n > ys.size()) throw std::out_of_range("chart point count beyond the array");
  device.AttachPoints(title, xs.first(n), ys.first(n), info);
}

void wait_and_close(graphics::GraphicsDevice& device) {
  device.WaitForEnter();
  device.CloseGraph();
}

}  // namespace numlab::chart
