#pragma once
// Shows the screen in a desktop window through SDL2: opened at InitGraph, scaled by the
// largest whole factor that fits the desktop, titled "<program> — <chart title>", kept
// responsive while the console waits for Enter, closed at CloseGraph. A module: all it
// needs of the program comes in the host table given to its entry.

#include <string>
#include <string_view>

#include "services/graphics/display_host.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// The largest whole factor by which a 640 x 480 screen fits a desktop area of the given
// size; at least 1.
int window_scale(int usable_width, int usable_height);

// "<program> — <chart title>" (UTF-8): the title of the first point set, else the first
// text of the screen, with surrounding blanks dropped; the program name alone when the
// screen has neither. to_utf8 decodes the screen's code page.
std::string window_title(std::string_view program, const ScreenView& screen, Cp866ToUtf8 to_utf8);

}  // namespace numlab::graphics
