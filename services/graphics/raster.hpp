#pragma once
// The 640 x 480 screen as colour numbers, and the palette that turns them into RGB.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/device.hpp"

namespace numlab::graphics {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// RGB of a colour number: 0..15 the standard PC palette, 28..35 the series colours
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

// A set of points attached to the screen (AttachPoints), with what SeriesInfo said of it.
struct PointSet {
  std::string title;  // code page 866
  std::vector<Real> xs, ys;
  std::string name{};              // UTF-8
  std::string x_name{}, y_name{};  // code page 866
  std::uint8_t color = 0;
  bool markers = false;
  std::size_t strokes_before = 0;    // how many strokes the screen had when it was attached
  std::optional<PlotPanel> panel{};  // where its chart drew it, when the chart said so
};

// The set AttachPoints keeps.
inline PointSet attached_set(std::string_view title, std::span<const Real> xs, std::span<const Real> ys,
                             const SeriesInfo& info, std::size_t strokes_before) {
  return PointSet{std::string(title),
                  {xs.begin(), xs.end()},
                  {ys.begin(), ys.end()},
                  std::string(info.name),
                  std::string(info.x_name),
                  std::string(info.y_name),
                  static_cast<std::uint8_t>(info.color),
                  info.markers,
                  strokes_before,
                  info.panel};
}

// One drawing call as the raster device carried it out, in the colour and line style of
// that moment, so that the same screen can be drawn again at another size or as vectors.
struct Stroke {
  enum class Kind : std::uint8_t { line, rectangle, circle, text };
  Kind kind = Kind::line;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a circle: centre (x1, y1) and radius x2
  std::uint8_t color = 0;
  bool dotted = false;
  bool thick = false;
  std::string text;  // code page 866
};

inline const std::vector<Stroke>& no_strokes() {
  static const std::vector<Stroke> none;
  return none;
}

// What a display is given to show: the pixels, the texts drawn on them, the data, and
// the drawing calls that made the pixels (none, for a screen made up in a test).
struct ScreenView {
  const Raster& raster;
  const std::vector<TextRun>& texts;
  const std::vector<PointSet>& point_sets;
  const std::vector<Stroke>& strokes = no_strokes();
};

}  // namespace numlab::graphics
