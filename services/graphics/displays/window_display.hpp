#pragma once
// Shows the screen in a desktop window through SDL2: opened at InitGraph, scaled by the
// largest whole factor that fits the desktop, titled "<program> — <chart title>", kept
// responsive while the console waits for Enter, closed at CloseGraph. A module: all it
// needs of the program comes in the host table given to its entry.

#include <string>
#include <string_view>

#include "services/graphics/displays/window_title.hpp"

namespace numlab::graphics {

// The largest whole factor by which a 640 x 480 screen fits a desktop area of the given
// size; at least 1.
int window_scale(int usable_width, int usable_height);

}  // namespace numlab::graphics
