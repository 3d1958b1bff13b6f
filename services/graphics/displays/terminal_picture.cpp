// The pixels chafa is given: the screen scaled for a pixel image, or the symbol
// picture's grid of dots, and the colours symbol cells are shown in.

#include <algorithm>
#include <array>
#include <utility>

#include "services/graphics/displays/terminal_layout.hpp"

namespace numlab::graphics {
namespace {

constexpr int kGlyph = 8;  // chafa's cell for symbols, in picture pixels

// A colour number and how often it came up.
using Tally = std::vector<std::pair<std::uint8_t, int>>;

void count(Tally& tally, std::uint8_t c) {
  auto it = std::find_if(tally.begin(), tally.end(), [c](const auto& e) { return e.first == c; });
  if (it == tally.end())
    tally.emplace_back(c, 1);
  else
    ++it->second;
}

// The colour that came up most often (the first of those when several did); 0 for none.
std::uint8_t most_frequent(const Tally& tally) {
  std::uint8_t chosen = 0;
  int best = 0;
  for (const auto& [c, n] : tally) {
    if (n > best) {
      best = n;
      chosen = c;
    }
  }
  return chosen;
}

std::vector<std::uint8_t> to_rgba(const std::vector<std::uint8_t>& rgb) {
  // Four bytes a pixel: chafa 1.12 shears RGB8 rows whose length is not a multiple of four.
  std::vector<std::uint8_t> rgba(rgb.size() / 3 * 4, 255);
  for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
    rgba[i * 4] = rgb[i * 3];
    rgba[i * 4 + 1] = rgb[i * 3 + 1];
    rgba[i * 4 + 2] = rgb[i * 3 + 2];
  }
  return rgba;
}

}  // namespace

std::vector<std::uint8_t> screen_to_rgb(const Raster& raster, int width, int height, PaletteRgb palette) {
  const std::vector<std::uint8_t>& colors = raster.pixels();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  Tally tally;
  for (int oy = 0; oy < height; ++oy) {
    const int y1 = oy * kScreenHeight / height;
    const int y2 = std::max(y1 + 1, (oy + 1) * kScreenHeight / height);
    for (int ox = 0; ox < width; ++ox) {
      const int x1 = ox * kScreenWidth / width;
      const int x2 = std::max(x1 + 1, (ox + 1) * kScreenWidth / width);
      tally.clear();
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
          if (const std::uint8_t c = colors[static_cast<std::size_t>(y) * kScreenWidth + x]; c != 0)
            count(tally, c);
      const Rgb p = palette(most_frequent(tally));
      const std::size_t at = (static_cast<std::size_t>(oy) * width + ox) * 3;
      rgb[at] = p.r;
      rgb[at + 1] = p.g;
      rgb[at + 2] = p.b;
    }
  }
  return rgb;
}

Picture image_picture(const Raster& raster, const CanvasPlace& canvas, const TerminalSize& terminal,
                      PaletteRgb palette) {
  Picture picture;
  picture.cell_width = terminal.cell_width > 0 ? terminal.cell_width : 10;
  picture.cell_height = terminal.cell_height > 0 ? terminal.cell_height : 20;
  picture.width = canvas.cols * picture.cell_width;
  picture.height = canvas.rows * picture.cell_height;
  picture.rgba = to_rgba(screen_to_rgb(raster, picture.width, picture.height, palette));
  return picture;
}

Rgb symbol_rgb(std::uint8_t color, bool text_color, ColorDepth depth, PaletteRgb palette) {
  const bool few = depth == ColorDepth::indexed_16 || depth == ColorDepth::fgbg;
  if (text_color) return few ? Rgb{192, 192, 192} : Rgb{138, 138, 138};
  if (few) {
    switch (color) {
      case 10: return {0, 255, 0};
      case 12:
      case 29: return {255, 0, 0};
      case 14:
      case 31: return {255, 255, 0};
      case 28: return {0, 255, 255};
      case 30: return {255, 0, 255};
      default: break;
    }
  }
  if (color == 31) return {0xF0, 0xE4, 0x42};  // Okabe-Ito yellow
  return palette(color);
}

Picture symbol_picture(const ScreenFacts& facts, const SymbolLayout& layout, int dots_y, ColorDepth depth,
                       PaletteRgb palette) {
  const CanvasPlace& canvas = layout.canvas;
  constexpr int dots_x = 2;
  Picture picture;
  picture.cell_width = 10;
  picture.cell_height = 20;
  picture.width = canvas.cols * kGlyph;
  picture.height = canvas.rows * kGlyph;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
  const int grid_w = canvas.cols * dots_x;
  std::array<std::uint8_t, dots_x * 4> dots{};
  std::array<bool, dots_x * 4> curve{};
  Tally tally, cell_tally;
  for (int row = 0; row < canvas.rows; ++row) {
    const int top = layout.row_edges[static_cast<std::size_t>(row)];
    const int height = layout.row_edges[static_cast<std::size_t>(row) + 1] - top;
    for (int col = 0; col < canvas.cols; ++col) {
      // Each dot: its most frequent curve colour, else its most frequent other colour.
      cell_tally.clear();
      for (int dy = 0; dy < dots_y; ++dy) {
        const int y1 = top + height * dy / dots_y, y2 = top + height * (dy + 1) / dots_y;
        for (int dx = 0; dx < dots_x; ++dx) {
          const int gx = col * dots_x + dx;
          const int x1 = gx * kScreenWidth / grid_w, x2 = std::max(x1 + 1, (gx + 1) * kScreenWidth / grid_w);
          Tally lines;
          tally.clear();
          for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) {
              const std::uint8_t c = facts.color_at(x, y);
              if (c != 0) count(facts.is_text_color(c) ? lines : tally, c);
            }
          }
          const std::size_t d = static_cast<std::size_t>(dy * dots_x + dx);
          curve[d] = !tally.empty();
          dots[d] = curve[d] ? most_frequent(tally) : most_frequent(lines);
          if (curve[d]) count(cell_tally, dots[d]);
        }
      }
      // One colour a cell: a curve's, without the grid's dots, or else the grid's.
      const bool has_curve = !cell_tally.empty();
      std::uint8_t shown = most_frequent(cell_tally);
      if (!has_curve) {
        Tally lines;
        for (int d = 0; d < dots_x * dots_y; ++d)
          if (dots[static_cast<std::size_t>(d)] != 0) count(lines, dots[static_cast<std::size_t>(d)]);
        shown = most_frequent(lines);
      }
      if (shown == 0) continue;
      const Rgb color = symbol_rgb(shown, facts.is_text_color(shown), depth, palette);
      for (int d = 0; d < dots_x * dots_y; ++d) {
        const bool lit =
            has_curve ? curve[static_cast<std::size_t>(d)] : dots[static_cast<std::size_t>(d)] != 0;
        if (!lit) continue;
        const int px = col * kGlyph + d % dots_x * (kGlyph / dots_x);
        const int py = row * kGlyph + d / dots_x * (kGlyph / dots_y);
        for (int y = py; y < py + kGlyph / dots_y; ++y) {
          for (int x = px; x < px + kGlyph / dots_x; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
            rgb[at] = color.r;
            rgb[at + 1] = color.g;
            rgb[at + 2] = color.b;
          }
        }
      }
    }
  }
  picture.rgba = to_rgba(rgb);
  return picture;
}

}  // namespace numlab::graphics
