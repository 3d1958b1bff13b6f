#include "services/graphics/displays/terminal_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "services/text/setting_text.hpp"

namespace numlab::graphics {
namespace {

constexpr int kGlyph = 8;  // the device's character cell, in screen pixels

bool is_blank(char32_t c) {
  return c == U' ' || c == 0 || c == 0xA0;
}

}  // namespace

std::optional<TerminalPixels> parse_terminal_pixels(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value == "kitty") return TerminalPixels::kitty;
  if (value == "iterm2") return TerminalPixels::iterm2;
  if (value == "sixels") return TerminalPixels::sixels;
  if (value == "symbols") return TerminalPixels::symbols;
  static bool warned = false;  // the factory may ask more than once per run
  if (warned) return std::nullopt;
  warned = true;
  std::fprintf(stderr, "numlab: NUMLAB_TERMINAL_PIXELS=%s is not one of kitty, iterm2, sixels, symbols\n",
               shown_setting(value).c_str());
  return std::nullopt;
}

CanvasPlace fit_canvas(const TerminalSize& terminal, bool pixel_image) {
  const int cols = std::max(terminal.cols, 1);
  const int rows = std::max(pixel_image && terminal.rows > 1 ? terminal.rows - 1 : terminal.rows, 1);
  // Terminals that do not report their cell size almost all have cells twice as high as wide.
  const double cell_w = terminal.cell_width > 0 ? terminal.cell_width : 1.0;
  const double cell_h = terminal.cell_width > 0 && terminal.cell_height > 0 ? terminal.cell_height : 2.0;
  const double aspect = static_cast<double>(kScreenWidth) / kScreenHeight;  // width : height in pixels
  // Columns needed for a given number of rows, so that the picture keeps its shape.
  int fit_rows = rows;
  int fit_cols = static_cast<int>(std::lround(fit_rows * cell_h * aspect / cell_w));
  if (fit_cols > cols) {
    fit_cols = cols;
    fit_rows = std::clamp(static_cast<int>(std::lround(fit_cols * cell_w / (aspect * cell_h))), 1, rows);
  }
  fit_cols = std::max(fit_cols, 1);
  return {(cols - fit_cols) / 2, (rows - fit_rows) / 2, fit_cols, fit_rows};
}

namespace {

// A text of one row with the column it asks for.
struct RowText {
  PlacedText text;
  int desired = 0;
};

// The text of run trimmed and in its row and wanted column; nothing when it is blank or
// off the screen or the terminal.
std::optional<RowText> place_one(const TextRun& run, const CanvasPlace& canvas, int term_cols, int term_rows,
                                 Cp866Decoder decode) {
  std::u32string decoded;
  for (char ch : run.text) decoded += decode(static_cast<unsigned char>(ch));
  const auto first = std::find_if_not(decoded.begin(), decoded.end(), is_blank);
  if (first == decoded.end()) return std::nullopt;
  const auto last = std::find_if_not(decoded.rbegin(), decoded.rend(), is_blank).base();
  std::u32string trimmed(first, last);
  // The glyphs' middle line decides the row.
  const double mid_y = run.y + kGlyph / 2.0;
  if (mid_y < 0 || mid_y >= kScreenHeight) return std::nullopt;
  const double sy = static_cast<double>(kScreenHeight) / canvas.rows;
  const int row = canvas.row + std::min(static_cast<int>(mid_y / sy), canvas.rows - 1);
  if (row < 0 || row >= term_rows) return std::nullopt;
  if (static_cast<int>(trimmed.size()) > term_cols)
    trimmed.resize(static_cast<std::size_t>(std::max(term_cols, 0)));
  const int m = static_cast<int>(trimmed.size());
  if (m == 0) return std::nullopt;
  // Right-aligned fields (the numeric labels) keep their right end where it was on the
  // screen, other texts their first character, as the chart placed them.
  const double sx = static_cast<double>(kScreenWidth) / canvas.cols;
  const bool numeric = trimmed.find_first_not_of(U"0123456789.+-E") == std::u32string::npos;
  int col;
  if (first != decoded.begin() || numeric) {
    const double right = run.x + kGlyph * static_cast<double>(decoded.size());
    col = canvas.col + static_cast<int>(std::lround(right / sx)) - m;
  } else {
    col = canvas.col + static_cast<int>(std::lround(run.x / sx));
  }
  return RowText{{0, row, std::move(trimmed), run.color}, col};
}

// Left to right, each text starts at least one blank after the one before it; then
// right to left, each ends one blank before the next and inside the terminal.
void spread_row(std::vector<RowText>& items, int term_cols) {
  std::stable_sort(items.begin(), items.end(),
                   [](const RowText& a, const RowText& b) { return a.desired < b.desired; });
  for (std::size_t i = 0; i < items.size(); ++i) {
    int col = items[i].desired;
    if (i > 0) {
      const RowText& prev = items[i - 1];
      col = std::max(col, prev.text.col + static_cast<int>(prev.text.text.size()) + 1);
    }
    items[i].text.col = col;
  }
  for (std::size_t i = items.size(); i-- > 0;) {
    const int m = static_cast<int>(items[i].text.text.size());
    int limit = term_cols - m;
    if (i + 1 < items.size()) limit = std::min(limit, items[i + 1].text.col - 1 - m);
    items[i].text.col = std::max(std::min(items[i].text.col, limit), 0);
  }
}

}  // namespace

std::vector<PlacedText> place_texts(const std::vector<TextRun>& texts, const CanvasPlace& canvas,
                                    int term_cols, int term_rows, Cp866Decoder decode) {
  std::vector<std::vector<RowText>> by_row(static_cast<std::size_t>(std::max(term_rows, 0)));
  for (const TextRun& run : texts) {
    if (std::optional<RowText> item = place_one(run, canvas, term_cols, term_rows, decode))
      by_row[static_cast<std::size_t>(item->text.row)].push_back(std::move(*item));
  }
  std::vector<PlacedText> placed;
  for (auto& items : by_row) {
    spread_row(items, term_cols);
    for (auto& item : items) placed.push_back(std::move(item.text));
  }
  return placed;
}

namespace {

void erase_texts(std::vector<std::uint8_t>& colors, const std::vector<TextRun>& texts) {
  for (const TextRun& run : texts) {
    const int x1 = std::max(run.x, 0);
    const int x2 = std::min(run.x + kGlyph * static_cast<int>(run.text.size()), kScreenWidth);
    const int y1 = std::max(run.y, 0);
    const int y2 = std::min(run.y + kGlyph, kScreenHeight);
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) colors[static_cast<std::size_t>(y) * kScreenWidth + x] = 0;
  }
}

// The most frequent non-black colour of the screen pixels [x1, x2) x [y1, y2); black
// when there is none. counts is scratch space.
std::uint8_t most_frequent_color(const std::vector<std::uint8_t>& colors, int x1, int x2, int y1, int y2,
                                 std::vector<std::pair<std::uint8_t, int>>& counts) {
  counts.clear();
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      const std::uint8_t c = colors[static_cast<std::size_t>(y) * kScreenWidth + x];
      if (c == 0) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [c](const auto& e) { return e.first == c; });
      if (it == counts.end())
        counts.emplace_back(c, 1);
      else
        ++it->second;
    }
  }
  std::uint8_t chosen = 0;
  int best = 0;
  for (const auto& [c, n] : counts) {
    if (n > best) {
      best = n;
      chosen = c;
    }
  }
  return chosen;
}

}  // namespace

std::vector<std::uint8_t> screen_to_rgb(const Raster& raster, int width, int height, PaletteRgb palette,
                                        const std::vector<TextRun>* erase) {
  std::vector<std::uint8_t> colors = raster.pixels();
  if (erase) erase_texts(colors, *erase);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::vector<std::pair<std::uint8_t, int>> counts;
  for (int oy = 0; oy < height; ++oy) {
    const int y1 = oy * kScreenHeight / height;
    const int y2 = std::max(y1 + 1, (oy + 1) * kScreenHeight / height);
    for (int ox = 0; ox < width; ++ox) {
      const int x1 = ox * kScreenWidth / width;
      const int x2 = std::max(x1 + 1, (ox + 1) * kScreenWidth / width);
      const Rgb p = palette(most_frequent_color(colors, x1, x2, y1, y2, counts));
      const std::size_t at = (static_cast<std::size_t>(oy) * width + ox) * 3;
      rgb[at] = p.r;
      rgb[at + 1] = p.g;
      rgb[at + 2] = p.b;
    }
  }
  return rgb;
}

Picture terminal_picture(const ScreenView& screen, const CanvasPlace& canvas, const TerminalSize& terminal,
                         TerminalPixels pixels, bool braille, PaletteRgb palette) {
  const bool image = pixels != TerminalPixels::symbols;
  Picture picture;
  // Pixel images: the terminal's own cell size, or a common one when it is not told.
  picture.cell_width = terminal.cell_width > 0 ? terminal.cell_width : 10;
  picture.cell_height = terminal.cell_height > 0 ? terminal.cell_height : 20;
  const int width = image ? canvas.cols * picture.cell_width : canvas.cols * kGlyph;
  const int height = image ? canvas.rows * picture.cell_height : canvas.rows * kGlyph;
  std::vector<std::uint8_t> rgb;
  if (image) {
    rgb = screen_to_rgb(screen.raster, width, height, palette);
  } else {
    const int dots_x = 2, dots_y = braille ? 4 : 2;
    const int grid_w = canvas.cols * dots_x;
    const std::vector<std::uint8_t> dots =
        screen_to_rgb(screen.raster, grid_w, canvas.rows * dots_y, palette, &screen.texts);
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t from =
            (static_cast<std::size_t>(y * dots_y / kGlyph) * grid_w + x * dots_x / kGlyph) * 3;
        const std::size_t to = (static_cast<std::size_t>(y) * width + x) * 3;
        std::copy_n(dots.begin() + static_cast<std::ptrdiff_t>(from), 3,
                    rgb.begin() + static_cast<std::ptrdiff_t>(to));
      }
    }
  }
  // Four bytes a pixel: chafa 1.12 shears RGB8 rows whose length is not a multiple of four.
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
    picture.rgba[i * 4] = rgb[i * 3];
    picture.rgba[i * 4 + 1] = rgb[i * 3 + 1];
    picture.rgba[i * 4 + 2] = rgb[i * 3 + 2];
  }
  return picture;
}

namespace {

int distance2(Rgb a, Rgb c) {
  return (a.r - c.r) * (a.r - c.r) + (a.g - c.g) * (a.g - c.g) + (a.b - c.b) * (a.b - c.b);
}

// The nearest of the 6 x 6 x 6 cube and the grey ramp of the 256 indexed colours.
int nearest_of_256(Rgb c) {
  static constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16, best_d = 1 << 30;
  for (int i = 16; i < 256; ++i) {
    Rgb candidate;
    if (i < 232) {
      candidate = {kLevels[(i - 16) / 36], kLevels[(i - 16) / 6 % 6], kLevels[(i - 16) % 6]};
    } else {
      const auto grey = static_cast<std::uint8_t>(8 + 10 * (i - 232));
      candidate = {grey, grey, grey};
    }
    if (const int d = distance2(candidate, c); d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// The nearest of the eight ANSI colours and their bright forms, by the usual xterm values.
int nearest_of_16(Rgb c) {
  static constexpr Rgb kAnsi[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                    {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                    {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    if (const int d = distance2(kAnsi[i], c); d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

std::string sgr_color(ColorDepth depth, Rgb c, bool background) {
  const std::string layer = background ? "48" : "38";
  switch (depth) {
    case ColorDepth::truecolor:
      return "\x1b[" + layer + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
             std::to_string(c.b) + "m";
    case ColorDepth::indexed_240: return "\x1b[" + layer + ";5;" + std::to_string(nearest_of_256(c)) + "m";
    case ColorDepth::indexed_16:
    case ColorDepth::fgbg: break;
  }
  const int best = nearest_of_16(c);
  const int base = (background ? 40 : 30) + (best >= 8 ? 60 : 0);
  return "\x1b[" + std::to_string(base + best % 8) + "m";
}

std::string cursor_to(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

namespace {

// Each printed row at its cell row of the canvas, with black put back after every reset.
void append_symbol_rows(std::string& out, std::string_view printed, const CanvasPlace& canvas,
                        std::string_view black) {
  std::size_t start = 0;
  for (int r = 0; r < canvas.rows && start <= printed.size(); ++r) {
    std::size_t end = printed.find('\n', start);
    if (end == std::string_view::npos) end = printed.size();
    out += cursor_to(canvas.row + r, canvas.col);
    const std::string_view row = printed.substr(start, end - start);
    for (std::size_t at = 0; at < row.size();) {
      const std::size_t reset = row.find("\x1b[0m", at);
      const std::size_t stop = reset == std::string_view::npos ? row.size() : reset + 4;
      out += row.substr(at, stop - at);
      if (reset != std::string_view::npos) out += black;
      at = stop;
    }
    start = end + 1;
  }
}

}  // namespace

std::string terminal_frame(std::string_view printed, const CanvasPlace& canvas, const FrameStyle& style,
                           const std::vector<PlacedText>& texts) {
  const std::string black = sgr_color(style.depth, Rgb{}, true);
  std::string out = "\x1b[0m" + black + "\x1b[2J";
  if (style.pixels == TerminalPixels::kitty) out += "\x1b_Ga=d\x1b\\";
  if (style.pixels != TerminalPixels::symbols) {
    out += cursor_to(canvas.row, canvas.col);
    out += printed;
  } else {
    append_symbol_rows(out, printed, canvas, black);
    for (const PlacedText& t : texts) {
      out += cursor_to(t.row, t.col);
      out += sgr_color(style.depth, style.palette(t.color), false);
      out += black;
      for (char32_t c : t.text) style.append_utf8(out, c);
    }
  }
  out += "\x1b[0m";
  return out;
}

}  // namespace numlab::graphics
