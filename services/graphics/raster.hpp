#pragma once
// The 640 x 480 screen as colour numbers, and the palette that turns them into RGB.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/graphics/device.hpp"

namespace numlab::graphics {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// RGB of a colour number: 0..15 the standard PC palette, 28..31 the curve colours
// (README.md names them); other numbers map to a colour of the implementation's choice.
Rgb palette_rgb(std::uint8_t color);

class Raster {
 public:
  Raster() : pixels_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0) {}
  static constexpr int width() { return kScreenWidth; }
  static constexpr int height() { return kScreenHeight; }
  std::uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * kScreenWidth + x]; }
  // Writes one pixel; coordinates off the screen are ignored.
  void plot(int x, int y, std::uint8_t color) {
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
      pixels_[static_cast<std::size_t>(y) * kScreenWidth + x] = color;
  }
  void clear() { std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0}); }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  std::vector<std::uint8_t> pixels_;
};

// A text drawn by OutTextXY, kept so that a display can show it as real characters.
struct TextRun {
  int x = 0, y = 0;
  std::uint8_t color = 0;
  std::string text;  // code page 866
};

// A set of points attached to the screen (AttachPoints).
struct PointSet {
  std::string title;  // code page 866
  std::vector<Real> xs, ys;
};

// What a display is given to show: the pixels, the texts drawn on them, the data.
struct ScreenView {
  const Raster& raster;
  const std::vector<TextRun>& texts;
  const std::vector<PointSet>& point_sets;
};

}  // namespace numlab::graphics
