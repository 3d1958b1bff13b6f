#pragma once
// Chart files drawn with cairo from the strokes a screen received (ScreenView::strokes),
// in either style: SVG and PDF as vectors, and the print style's pixels at a scale. Each
// returns false, with cairo's reason in error, when it cannot be made. This is the
// vector module's code (chart_encoders.hpp): the programs reach it through that module.

#include <string>

#include "services/graphics/chart_encoders.hpp"
#include "services/graphics/chart_settings.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// 640 x 480 px (SVG) or pt (PDF).
bool render_svg(const ScreenView& screen, ChartStyle style, std::string& svg, std::string& error);
bool render_pdf(const ScreenView& screen, ChartStyle style, std::string& pdf, std::string& error);

// The print style drawn smoothly at 640·scale x 480·scale, as an RGB PNG made by encoder.
bool render_print_png(const ScreenView& screen, int scale, const PngEncoder& encoder, std::string& png,
                      std::string& error);

}  // namespace numlab::graphics
