#pragma once
// The print style of a chart as an SVG document, in the browser (chart_print.cpp drawn
// through the SVG writer of cairo.h beside this file).

#include <string>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

std::string print_style_svg(const ScreenView& screen);

}  // namespace numlab::graphics
