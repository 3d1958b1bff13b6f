#pragma once
// What the saved charts are made of: NUMLAB_CHART_FORMATS (a comma list of png, svg,
// pdf, csv; png,csv when unset), NUMLAB_CHART_STYLE (screen or print) and
// NUMLAB_CHART_SCALE (1 to 8, the PNG's enlargement).

#include <iosfwd>

namespace numlab::graphics {

enum class ChartStyle {
  screen,  // the screen as it is: black ground, its colours, 8 x 8 monospace text
  print,   // a white page, dark inks, thick lines, a proportional font, legends
};

inline constexpr int kLargestChartScale = 8;

struct ChartFileOptions {
  bool png = true, svg = false, pdf = false, csv = true;
  ChartStyle style = ChartStyle::screen;
  int scale = 1;
  bool any() const { return png || svg || pdf || csv; }
};

// The three settings' values (null: unset). Each value that cannot be used writes one
// line on err; an unknown format leaves the others in the list, a bad style or scale
// falls back to its default.
ChartFileOptions parse_chart_options(const char* formats, const char* style, const char* scale,
                                     std::ostream& err);

}  // namespace numlab::graphics
