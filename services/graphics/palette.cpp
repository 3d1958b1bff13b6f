#include <array>

#include "services/graphics/raster.hpp"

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

// 28..31: the curves of a multi-curve chart, taken from the Okabe-Ito set so that
// they stay apart under the common colour-vision deficiencies (COLOURS.md names them).
constexpr std::array<Rgb, 4> kCurves = {{
    {0x56, 0xB4, 0xE9},  // 28 sky blue
    {0xE6, 0x9F, 0x00},  // 29 orange
    {0xCC, 0x79, 0xA7},  // 30 reddish purple
    {0x3D, 0x7E, 0xD6},  // 31 blue, lightened from 0072B2 to show on black
}};

}  // namespace

Rgb palette_rgb(std::uint8_t color) {
  if (color >= 28 && color <= 31) return kCurves[color - 28u];
  // Any other number shows as its low four bits, as a 16-colour screen would.
  return kPc16[color & 15u];
}

}  // namespace numlab::graphics
