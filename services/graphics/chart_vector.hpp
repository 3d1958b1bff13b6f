#pragma once
// Chart files drawn with cairo from the strokes a screen received (ScreenView::strokes),
// in either style: SVG and PDF as vectors, and PNGs larger than the screen. Each returns
// false, with cairo's reason in error, when the file cannot be made.

#include <string>

#include "services/graphics/chart_settings.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// 640 x 480 px (SVG) or pt (PDF).
bool render_svg(const ScreenView& screen, ChartStyle style, std::string& svg, std::string& error);
bool render_pdf(const ScreenView& screen, ChartStyle style, std::string& pdf, std::string& error);

// An RGB PNG of 640·scale x 480·scale: the screen style enlarges every pixel of the raster
// to a scale x scale square, exactly; the print style is drawn smoothly at that size.
bool render_png(const ScreenView& screen, ChartStyle style, int scale, std::string& png, std::string& error);

}  // namespace numlab::graphics
