#pragma once
// Shows the screen in a desktop window through SDL2: opened at InitGraph, titled
// "<program> — <chart title> — Enter: continue", kept responsive while the console waits
// for Enter, closed at CloseGraph. The window can be resized, maximised and made
// fullscreen (F11): the screen keeps its 4:3 shape, scaled by whatever factor fits
// (nearest pixel; below 640 x 480, which the window asks the desktop to keep as its least
// size, by area), with black bars on the sides left over. Enter goes on only when pressed
// while the chart is shown: its repeats, and a key still held from the chart before, do
// not. A module: all it needs of the program comes in the host table given to its entry.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/display_host.hpp"
#include "services/graphics/displays/window_title.hpp"

namespace numlab::graphics {

struct WindowArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowArea&) const = default;
};

// The size a chart's first window opens at on a desktop area of the given size: the
// screen scaled by the largest multiple of 1/4 with which it fills at most 95% of the area
// each way (room for the window's frame), and by 1 at least.
WindowArea first_window_size(int usable_width, int usable_height);

// Where the screen goes in a window of the given size: the largest 4:3 area that fits,
// centred; the rest of the window is black.
WindowArea letterbox(int window_width, int window_height);

// The screen's colour numbers (640 x 480) as packed RGB at a smaller size, each pixel the
// most frequent colour other than black of the screen pixels it covers: every line and
// every text keeps pixels of its own colour.
std::vector<std::uint8_t> shrink_by_area(const std::vector<std::uint8_t>& colors, int width, int height,
                                         PaletteRgb palette);

}  // namespace numlab::graphics
