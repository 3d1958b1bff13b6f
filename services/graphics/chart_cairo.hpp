#pragma once
// The two styles of chart drawn on a cairo context whose units are the screen's pixels
// (640 x 480), shared by the SVG, PDF and PNG files of chart_vector.hpp.

#include <cairo.h>

#include <string>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// The screen's geometry, colours and dotted grid, texts in a monospace font at the 8 x 8
// cell size; lines fall on the pixels the raster lit.
void draw_screen_style(cairo_t* cr, const ScreenView& screen);

// The same calls on a white page: dark inks that stay apart under the common colour-vision
// deficiencies (and dash patterns that stay apart in grey), thick curves, a grey grid,
// a proportional font, and a legend in each panel of a screen with more than one set.
void draw_print_style(cairo_t* cr, const ScreenView& screen);

// An opaque colour as cairo's source.
void set_source(cairo_t* cr, Rgb color);

// UTF-8 text at the current point in the current font, size and source colour: drawn
// as glyphs, or kept as text where the file can hold it (SVG).
void show_text(cairo_t* cr, const std::string& utf8);

}  // namespace numlab::graphics
