#pragma once
// The graphics screen the charts draw on: the nine operations of the screen, plus two
// that are not drawing: data kept with the picture (saved beside chart images) and the
// wait for Enter while the screen is shown.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "services/real/real.hpp"

namespace numlab::graphics {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr std::uint16_t kSolidLine = 0;
inline constexpr std::uint16_t kDottedLine = 1;
inline constexpr std::uint16_t kMaxColor = 15;  // the colour every InitGraph starts with

// The panel a set of points was drawn in, as its chart laid it out: the frame, the
// plotting box inside it and the values at the box's edges. The print style lays the
// panel out anew from this (its own ticks, texts and legend) and maps the drawn curves
// from the screen's box into its own. A chart attaches a panel's sets after drawing it,
// so the drawing calls since the previous panel's sets are this panel's.
struct PlotPanel {
  std::int16_t left = 0, top = 0, right = 0, bottom = 0;                  // the frame
  std::int16_t box_left = 0, box_top = 0, box_right = 0, box_bottom = 0;  // the plotting box
  Real xmin, xmax;                                                        // at the box's left and right edges
  Real ymin, ymax;                                                        // at its bottom and top edges
  bool whole_x = false, whole_y = false;  // counts: ticks at whole numbers only
  friend bool operator==(const PlotPanel&, const PlotPanel&) = default;
};

// What a set of points is called and how it was drawn, kept with it for the saved data
// and for the legends of printable charts. name is UTF-8 (it may hold Greek letters and
// subscripts); the axis names are code page 866 like the texts on the screen. color is
// the screen colour it was drawn in, which names its style (series_styles.hpp).
struct SeriesInfo {
  std::string_view name;
  std::string_view x_name, y_name;
  std::uint16_t color = 0;
  bool markers = false;                           // drawn as circle markers rather than as a polyline
  std::optional<PlotPanel> panel = std::nullopt;  // none: a screen the print style only redraws
};

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;

  // Opens a blank screen and sets the defaults: colour 15, solid thin lines.
  // driver 0 detects; driver and mode are set on return.
  virtual void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) = 0;
  // 0 when the last operation succeeded.
  virtual std::int16_t GraphResult() = 0;
  virtual void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) = 0;
  // Text in code page 866, 8 x 8 cells, top-left corner of the first cell at (x, y).
  virtual void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) = 0;
  virtual void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness) = 0;
  virtual void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) = 0;
  virtual void SetColor(std::uint16_t color) = 0;
  virtual void Circle(std::int16_t x, std::int16_t y, std::uint16_t radius) = 0;
  virtual void CloseGraph() = 0;

  // A set of points drawn on the open screen, kept with the picture. title is the
  // title (code page 866) of the chart that drew it; sets are numbered from 1 per screen.
  virtual void AttachPoints(std::string_view title, std::span<const Real> xs, std::span<const Real> ys,
                            const SeriesInfo& info) = 0;
  // Shows the screen and waits for Enter on the console (discarding pending input).
  virtual void WaitForEnter() = 0;
};

}  // namespace numlab::graphics
