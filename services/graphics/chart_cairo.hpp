#pragma once
// The two styles of chart drawn on a cairo context whose units are the screen's pixels
// (640 x 480), shared by the SVG, PDF and PNG files of chart_vector.hpp.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// The screen's geometry, colours and dotted grid, texts in a monospace font at the 8 x 8
// cell size; lines fall on the pixels the raster lit.
void draw_screen_style(cairo_t* cr, const ScreenView& screen);

// What the print style put on a page, for checking its layout: every text with the box of
// its ink, and every panel with its frame, its plotting box, its ticks and its legend.
struct PrintBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool meets(const PrintBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool inside(const PrintBox& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};
struct PrintedText {
  std::string text;  // UTF-8
  PrintBox ink;
  std::size_t panel = 0;  // index into PrintLog::panels
};
struct PrintedPanel {
  PrintBox frame, box;
  std::vector<double> x_ticks, y_ticks;  // the values labelled
  std::vector<std::string> x_labels, y_labels;
  std::vector<std::string> legend;  // the names, in series order; empty: no legend
  std::vector<std::uint8_t> legend_colours;
};
struct PrintLog {
  std::vector<PrintedPanel> panels;
  std::vector<PrintedText> texts;
};

// The same chart on a white page, for reports: each panel the chart described (PointSet
// panel) laid out anew around its plotting box: round ticks, the axis names centred on
// their axes, the title centred above the box and, when the screen holds more than one
// set, one legend a panel between title and box. Curves and markers are the screen's,
// mapped into the new box, in the print inks and dash patterns of their series styles
// (series_styles.hpp). A screen whose sets say nothing of their panels is redrawn call for
// call on white. log, when given, receives what was placed.
void draw_print_style(cairo_t* cr, const ScreenView& screen, PrintLog* log = nullptr);

// An opaque colour as cairo's source.
void set_source(cairo_t* cr, Rgb color);

}  // namespace numlab::graphics
