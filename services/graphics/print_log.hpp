#pragma once
// What the print style places on a page (chart_cairo.hpp draws it), kept for checking its
// layout without reading pixels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// What the print style put on a page, for checking its layout: every text with the box of
// its ink, and every panel with its frame, its plotting box, its ticks and its legend.
struct PrintBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool meets(const PrintBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool inside(const PrintBox& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};
enum class PrintedRole : std::uint8_t { title, x_name, y_name, x_label, y_label, legend };
struct PrintedText {
  std::string text;  // UTF-8
  PrintBox ink;
  std::size_t panel = 0;  // index into PrintLog::panels
  PrintedRole role = PrintedRole::title;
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

// The print style's layout of a screen, drawn on a scratch page: false when cairo could
// not draw it.
bool print_layout(const ScreenView& screen, PrintLog& log);

}  // namespace numlab::graphics
