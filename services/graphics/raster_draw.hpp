#pragma once
// Drawing on the raster: lines, rectangles, circles and 8 x 8 text, all clipped to the
// screen. Coordinates are plain ints so that any 16-bit value (and more) is safe.

#include <cstdint>
#include <string_view>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// 16-pixel on/off pattern of the dotted style, bit 15 first, repeated along each line
// from its first end point.
inline constexpr std::uint16_t kDottedPattern = 0xCCCC;

struct LineStyle {
  std::uint16_t pattern = 0xFFFF;  // 0xFFFF solid
  int thickness = 1;               // 0 and 1 thin; 2 or more three pixels wide
};

// Both end points are drawn. Only the part on the screen is walked, so far-away
// end points cost nothing.
void draw_line(Raster& raster, int x1, int y1, int x2, int y2, std::uint8_t color, LineStyle style = {});
void draw_rectangle(Raster& raster, int x1, int y1, int x2, int y2, std::uint8_t color, LineStyle style = {});
// Outline of radius r around (cx, cy); radius 0 is the centre pixel.
void draw_circle(Raster& raster, int cx, int cy, int radius, std::uint8_t color);
// Code page 866 text, cells of 8 x 8 from (x, y) rightwards; only set glyph pixels are
// written, so what lies under the text shows between its strokes.
void draw_text(Raster& raster, int x, int y, std::string_view text, std::uint8_t color);

}  // namespace numlab::graphics
