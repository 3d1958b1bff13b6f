#include <array>

#include "services/graphics/raster.hpp"
#include "services/graphics/series_styles.hpp"

namespace numlab::graphics {
namespace {

// 0..15: the standard PC text and EGA/VGA palette.
constexpr std::array<Rgb, 16> kPc16 = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

}  // namespace

Rgb palette_rgb(std::uint8_t color) {
  // 28..35: the series styles (series_styles.hpp), 28..31 the design's four curves.
  if (color >= 28 && color < 28 + kSeriesStyles) return kSeriesStyleTable[color - 28u].screen;
  // Any other number shows as its low four bits, as a 16-colour screen would.
  return kPc16[color & 15u];
}

}  // namespace numlab::graphics
