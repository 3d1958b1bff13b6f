// The pixels chafa is given: the screen scaled for a pixel image, or the symbol
// picture's grid of dots, and the colours symbol cells are shown in.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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

constexpr int kDotsX = 2;             // the symbols' grid of dots is two wide
constexpr std::size_t kMostDots = 8;  // and at most four high (braille)

// One cell of the symbol picture: its dots' colours, which of them belong to a curve,
// and the one colour the cell shows (0 for none).
struct SymbolCell {
  std::array<std::uint8_t, kMostDots> dots{};
  std::array<bool, kMostDots> curve{};
  bool has_curve = false;
  std::uint8_t shown = 0;

  // Whether dot d is shown: a curve's dots in a cell with a curve, else the grid's.
  bool lit(std::size_t d) const { return has_curve ? curve[d] : dots[d] != 0; }
};

// Counts the colours of the screen's [x1, x2) x [y1, y2): those of texts (the grid's)
// into lines, the others (the curves') into tally.
void tally_dot(const ScreenFacts& facts, int x1, int x2, int y1, int y2, Tally& tally, Tally& lines) {
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      const std::uint8_t c = facts.color_at(x, y);
      if (c != 0) count(facts.is_text_color(c) ? lines : tally, c);
    }
  }
}

SymbolCell symbol_cell(const ScreenFacts& facts, const SymbolLayout& layout, int row, int col, int dots_y) {
  const int top = layout.row_edges[static_cast<std::size_t>(row)];
  const int height = layout.row_edges[static_cast<std::size_t>(row) + 1] - top;
  const int grid_w = layout.canvas.cols * kDotsX;
  SymbolCell cell;
  // Each dot: its most frequent curve colour, else its most frequent other colour.
  Tally tally, cell_tally;
  for (int dy = 0; dy < dots_y; ++dy) {
    const int y1 = top + height * dy / dots_y, y2 = top + height * (dy + 1) / dots_y;
    for (int dx = 0; dx < kDotsX; ++dx) {
      const int gx = col * kDotsX + dx;
      const int x1 = gx * kScreenWidth / grid_w, x2 = std::max(x1 + 1, (gx + 1) * kScreenWidth / grid_w);
      Tally lines;
      tally.clear();
      tally_dot(facts, x1, x2, y1, y2, tally, lines);
      const std::size_t d = static_cast<std::size_t>(dy) * kDotsX + static_cast<std::size_t>(dx);
      cell.curve[d] = !tally.empty();
      cell.dots[d] = cell.curve[d] ? most_frequent(tally) : most_frequent(lines);
      if (cell.curve[d]) count(cell_tally, cell.dots[d]);
    }
  }
  // One colour a cell: a curve's, without the grid's dots, or else the grid's.
  cell.has_curve = !cell_tally.empty();
  cell.shown = most_frequent(cell_tally);
  if (!cell.has_curve) {
    Tally lines;
    for (int d = 0; d < kDotsX * dots_y; ++d) {
      if (cell.dots[static_cast<std::size_t>(d)] != 0) count(lines, cell.dots[static_cast<std::size_t>(d)]);
    }
    cell.shown = most_frequent(lines);
  }
  return cell;
}

// Fills the lit dots of the cell whose top-left pixel is (left, top) in an RGB picture
// of that width.
void paint_cell(const SymbolCell& cell, Rgb color, int top, int left, int dots_y, int width,
                std::vector<std::uint8_t>& rgb) {
  for (int d = 0; d < kDotsX * dots_y; ++d) {
    if (!cell.lit(static_cast<std::size_t>(d))) continue;
    const int px = left + d % kDotsX * (kGlyph / kDotsX);
    const int py = top + d / kDotsX * (kGlyph / dots_y);
    for (int y = py; y < py + kGlyph / dots_y; ++y) {
      for (int x = px; x < px + kGlyph / kDotsX; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        rgb[at] = color.r;
        rgb[at + 1] = color.g;
        rgb[at + 2] = color.b;
      }
    }
  }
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
      for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x)
          if (const std::uint8_t c = colors[static_cast<std::size_t>(y) * kScreenWidth + x]; c != 0)
            count(tally, c);
      }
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

SymbolColors::SymbolColors(const ScreenFacts& facts, ColorDepth depth, PaletteRgb palette)
    : facts_(facts), depth_(depth), palette_(palette) {
  if (depth != ColorDepth::indexed_16 && depth != ColorDepth::indexed_8 && depth != ColorDepth::fgbg) return;
  // The plain colours by their hue (red, yellow, green, cyan, blue, magenta), bright and
  // dim, as xterm shows them: sgr_color finds each again as its own number.
  static constexpr Rgb kBright[6] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                     {0, 255, 255}, {92, 92, 255}, {255, 0, 255}};
  static constexpr Rgb kDim[6] = {{205, 0, 0},   {205, 205, 0}, {0, 205, 0},
                                  {0, 205, 205}, {0, 0, 238},   {205, 0, 205}};
  bool bright_taken[6] = {}, dim_taken[6] = {};
  const bool bright_too = depth != ColorDepth::indexed_8;
  for (const std::uint8_t c : facts.curve_colors()) {
    const Rgb rgb = palette(c);
    const int high = std::max({rgb.r, rgb.g, rgb.b}), low = std::min({rgb.r, rgb.g, rgb.b});
    if (high - low < 48) continue;  // a grey curve: shown as it is, nearest of the plain ones
    // Hue in degrees, 0 red.
    double hue = 0;
    const double span = high - low;
    if (high == rgb.r)
      hue = 60.0 * (rgb.g - rgb.b) / span;
    else if (high == rgb.g)
      hue = 60.0 * (rgb.b - rgb.r) / span + 120.0;
    else
      hue = 60.0 * (rgb.r - rgb.g) / span + 240.0;
    if (hue < 0) hue += 360.0;
    auto distance = [hue](int family) {
      const double d = std::abs(hue - 60.0 * family);
      return std::min(d, 360.0 - d);
    };
    // The nearest hue no curve has yet (bright where the terminal has bright colours);
    // when every hue has one, the nearest colour still free.
    auto nearest = [&](auto usable) {
      int best = -1;
      for (int f = 0; f < 6; ++f)
        if (usable(f) && (best < 0 || distance(f) < distance(best))) best = f;
      return best;
    };
    const int unused = nearest([&](int f) { return !bright_taken[f] && !dim_taken[f]; });
    if (unused >= 0) {
      (bright_too ? bright_taken : dim_taken)[unused] = true;
      plain_.emplace_back(c, bright_too ? kBright[unused] : kDim[unused]);
      continue;
    }
    const int dim = nearest([&](int f) { return !dim_taken[f]; });
    if (dim >= 0) {
      dim_taken[dim] = true;
      plain_.emplace_back(c, kDim[dim]);
    } else if (const int bright = bright_too ? nearest([&](int f) { return !bright_taken[f]; }) : -1;
               bright >= 0) {
      bright_taken[bright] = true;
      plain_.emplace_back(c, kBright[bright]);
    }
  }
}

Rgb SymbolColors::line(std::uint8_t color) const {
  const bool few =
      depth_ == ColorDepth::indexed_16 || depth_ == ColorDepth::indexed_8 || depth_ == ColorDepth::fgbg;
  if (facts_.is_text_color(color)) return few ? Rgb{192, 192, 192} : Rgb{138, 138, 138};
  return shown_color(depth_, text(color));
}

Rgb SymbolColors::text(std::uint8_t color) const {
  for (const auto& [c, rgb] : plain_)
    if (c == color) return rgb;
  return palette_(color);
}

Picture symbol_picture(const ScreenFacts& facts, const SymbolLayout& layout, int dots_y,
                       const SymbolColors& colors) {
  const CanvasPlace& canvas = layout.canvas;
  Picture picture;
  picture.cell_width = 10;
  picture.cell_height = 20;
  picture.width = canvas.cols * kGlyph;
  picture.height = canvas.rows * kGlyph;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
  for (int row = 0; row < canvas.rows; ++row) {
    for (int col = 0; col < canvas.cols; ++col) {
      const SymbolCell cell = symbol_cell(facts, layout, row, col, dots_y);
      if (cell.shown == 0) continue;
      const Rgb color = colors.line(cell.shown);
      paint_cell(cell, color, row * kGlyph, col * kGlyph, dots_y, picture.width, rgb);
    }
  }
  picture.rgba = to_rgba(rgb);
  return picture;
}

}  // namespace numlab::graphics
