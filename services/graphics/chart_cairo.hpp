#pragma once
// The two styles of chart drawn on a cairo context whose units are the screen's pixels
// (640 x 480), shared by the SVG, PDF and PNG files of chart_vector.hpp.

#include <cairo.h>

#include <map>
#include <string>
#include <utility>

#include "services/graphics/print_log.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// Sets the font family the texts are set in (as cairo_select_font_face would, upright and
// of normal weight).
using SelectFont = void (*)(cairo_t* cr, const char* family);

// The screen's geometry, colours and dotted grid, texts in a monospace font at the 8 x 8
// cell size; lines fall on the pixels the raster lit. select_font, when given, sets that
// font.
void draw_screen_style(cairo_t* cr, const ScreenView& screen, SelectFont select_font = nullptr);

// The measures of the texts of a page, kept while the page is drawn several times over at
// one scale (a band of its rows at a time, moved up): the same text at the same size
// measures the same.
struct PrintTextMeasures {
  using Key = std::pair<double, std::string>;  // size, text
  std::map<Key, cairo_text_extents_t> measures;
};

// The same chart on a white page, for reports: each panel the chart described (PointSet
// panel) laid out anew around its plotting box: round ticks, the axis names centred on
// their axes, the title centred above the box and, when the screen holds more than one
// set, one legend a panel between title and box. Curves and markers are the screen's,
// mapped into the new box, in the print inks and dash patterns of their series styles
// (series_styles.hpp). A screen whose sets say nothing of their panels is redrawn call for
// call on white. log, when given, receives what was placed; measures, when given, keeps
// the texts' measures for the next drawing of the same page;
// select_font, when given, sets the font family the texts are set in.
void draw_print_style(cairo_t* cr, const ScreenView& screen, PrintLog* log = nullptr,
                      PrintTextMeasures* measures = nullptr, SelectFont select_font = nullptr);

// An opaque colour as cairo's source.
void set_source(cairo_t* cr, Rgb color);

// UTF-8 text at the current point in the current font, size and source colour: drawn
// as glyphs, or kept as text where the file can hold it (SVG).
void show_text(cairo_t* cr, const std::string& utf8);

}  // namespace numlab::graphics
