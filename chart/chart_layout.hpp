#pragma once
// The layout steps shared by every chart: opening the screen, frame with plotting box
// and the three texts, the data range, the dotted grid with its labels, the mapping of
// a point into the box, polylines and circle markers. plot_curve, plot_curves and the
// two-panel charts of spline_study are built from these, so they cannot drift apart.
//
// Arrays are the caller's RealArrays as spans: element 1 at position 0. Point indices
// here count from 1 like the programs' own. Reading past a span's end is a caller bug
// and throws std::out_of_range rather than reading foreign memory.

#include <cstdint>
#include <span>
#include <string_view>

#include "services/graphics/device.hpp"
#include "services/real/real.hpp"

namespace numlab::chart {

inline constexpr std::uint16_t kCurveColor = 14;       // yellow, the single curve
inline constexpr std::uint16_t kFirstCurveColor = 28;  // curve k of a multi-curve chart: 27 + k
inline constexpr std::uint16_t kMarkerRadius = 2;

// The frame and the plotting box inside it: 50 pixels on the left for the Y labels,
// 30 on the other sides.
struct ChartBox {
  std::int16_t left = 0, top = 0, right = 0, bottom = 0;
  std::int16_t box_left = 0, box_top = 0, box_right = 0, box_bottom = 0;
};
ChartBox chart_box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);

struct ChartRange {
  Real xmin, xmax, ymin, ymax;
};

struct ScreenPoint {
  std::int16_t x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Element i (from 1) of a caller's array.
Real point_at(std::span<const Real> values, std::int32_t i);

// InitGraph(0, mode, "") then GraphResult; a screen that cannot be opened ends the
// program with exit code 1 (Fault::screen_unavailable), nothing drawn.
void open_screen(graphics::GraphicsDevice& device);

// Frame, plotting box and the three texts of the chart in (left, top)-(right, bottom), in
// the current colour and line style; the box to draw in.
ChartBox draw_frame_and_texts(graphics::GraphicsDevice& device, std::int16_t left, std::int16_t top,
                              std::int16_t right, std::int16_t bottom, std::string_view x_name,
                              std::string_view y_name, std::string_view title);

// Range of points 1..count starting at point 1 (single-curve rule): point 1 is read even
// when count < 1.
ChartRange range_of_points(std::span<const Real> xs, std::span<const Real> ys, std::int32_t count);
// Range starting at xmin = ymin = 1000, xmax = ymax = -1000 (multi-curve rule).
ChartRange range_from_start_values();
// The four independent strict tests for points first..last (nothing when first > last).
void widen_range(ChartRange& range, std::span<const Real> xs, std::span<const Real> ys, std::int32_t first,
                 std::int32_t last);

// Dotted grid style, then vertical grid lines with X labels and horizontal ones with
// Y labels; ticks <= 0 draws none for that axis, ticks == 1 divides by zero (Fault 200).
// Ends in the solid thin line style of curves and markers; the colour is left to the caller.
void draw_grid_and_labels(graphics::GraphicsDevice& device, const ChartBox& box, const ChartRange& range,
                          std::int16_t x_ticks, std::int16_t y_ticks);

// A zero range divides by zero here (Fault 200).
ScreenPoint map_point(const ChartBox& box, const ChartRange& range, Real x, Real y);

// Maps point 1, then joins points 2..count in index order. Point 1 is mapped even when
// count < 1, so a zero range stops here before any segment.
void draw_polyline(graphics::GraphicsDevice& device, const ChartBox& box, const ChartRange& range,
                   std::span<const Real> xs, std::span<const Real> ys, std::int32_t count);

// A circle of radius 2 at point 1, then at points 2..count: at least one marker.
void draw_markers(graphics::GraphicsDevice& device, const ChartBox& box, const ChartRange& range,
                  std::span<const Real> xs, std::span<const Real> ys, std::int32_t count);

// The panel as the chart drew it, for the sets attached to it: frame, plotting box and
// the range on the box's edges. whole_x, whole_y: the axis counts things.
graphics::PlotPanel plot_panel(const ChartBox& box, const ChartRange& range, bool whole_x = false,
                               bool whole_y = false);

// Keeps points 1..count with the picture (nothing when count < 1), with their names and
// how they were drawn.
void attach_points(graphics::GraphicsDevice& device, std::string_view title, std::span<const Real> xs,
                   std::span<const Real> ys, std::int32_t count, const graphics::SeriesInfo& info);

// Holds the chart until Enter, then closes the screen.
void wait_and_close(graphics::GraphicsDevice& device);

}  // namespace numlab::chart
