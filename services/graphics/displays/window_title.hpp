#pragma once
// The title of a chart screen where the desktop or the page shows one: in a window's title
// bar, as a canvas's accessible name.

#include <string>
#include <string_view>

#include "services/graphics/display_host.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// "<program> — <chart title>" (UTF-8): the title of the first point set, else the first
// text of the screen, with surrounding blanks dropped; the program name alone when the
// screen has neither. to_utf8 decodes the screen's code page.
std::string window_title(std::string_view program, const ScreenView& screen, Cp866ToUtf8 to_utf8);

}  // namespace numlab::graphics
