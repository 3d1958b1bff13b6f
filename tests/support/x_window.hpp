#pragma once
// A program's window on an X screen of a test's own, read back: its place and size
// (xdotool) and the screen's pixels (xwd).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "services/graphics/raster.hpp"
#include "tests/support/xvfb.hpp"

namespace numlab::testing {

// The screen read back through xwd (Z format, 24 or 32 bits per pixel).
struct Screenshot {
  int width = 0, height = 0;
  std::vector<graphics::Rgb> pixels;
  graphics::Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline bool parse_xwd(const std::string& data, Screenshot& shot) {
  auto field = [&](int i) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + 4 * static_cast<std::ptrdiff_t>(i);
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  if (data.size() < 100) return false;
  const std::uint32_t header = field(0), format = field(2), width = field(4), height = field(5);
  const std::uint32_t byte_order = field(7), bits = field(11), stride = field(12), colors = field(19);
  const std::uint32_t red_mask = field(14), green_mask = field(15), blue_mask = field(16);
  if (format != 2 || (bits != 24 && bits != 32)) return false;
  const std::size_t start = header + colors * 12u;
  if (data.size() < start + static_cast<std::size_t>(stride) * height) return false;
  auto channel = [](std::uint32_t v, std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1u)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<std::uint8_t>((v >> shift) & mask);
  };
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(static_cast<std::size_t>(width) * height);
  const std::size_t step = bits / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto* p =
          reinterpret_cast<const unsigned char*>(data.data()) + start + std::size_t{y} * stride + x * step;
      std::uint32_t v = 0;
      for (std::size_t b = 0; b < step; ++b)
        v |= static_cast<std::uint32_t>(p[byte_order == 0 ? b : step - 1 - b]) << (8 * b);
      shot.pixels[static_cast<std::size_t>(y) * width + x] = {channel(v, red_mask), channel(v, green_mask),
                                                              channel(v, blue_mask)};
    }
  }
  return true;
}

// A window's place on the screen and its size.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

inline bool window_geometry(const VirtualScreen& screen, const std::string& id, Geometry& g) {
  const std::string out = screen.x("xdotool getwindowgeometry --shell " + id);
  std::istringstream in(out);
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = static_cast<int>(std::strtol(line.c_str() + eq + 1, nullptr, 10));
    if (key == "X") g.x = value, ++found;
    if (key == "Y") g.y = value, ++found;
    if (key == "WIDTH") g.width = value, ++found;
    if (key == "HEIGHT") g.height = value, ++found;
  }
  return found == 4;
}

// The pixel at the middle of the screen's pixel (sx, sy) when the 640 x 480 screen is
// shown scaled into area (in the screenshot's coordinates).
inline graphics::Rgb screen_pixel(const Screenshot& shot, const Geometry& area, int sx, int sy) {
  return shot.at(area.x + (2 * sx + 1) * area.width / 1280, area.y + (2 * sy + 1) * area.height / 960);
}

}  // namespace numlab::testing
