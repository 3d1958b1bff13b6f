// The bytes of a frame: colours as the terminal's depth sets them, cursor moves, what
// chafa printed, the texts over it, and the notice for a terminal that is too small.

#include <algorithm>
#include <string>

#include "services/graphics/displays/terminal_layout.hpp"

namespace numlab::graphics {
namespace {

// The squared distance is enough, since callers only compare. With 8-bit channels it is at most 3
// x 255 x 255 = 195075, far below the 1 << 30 the searches start from.
int distance2(Rgb a, Rgb c) {
  return (a.r - c.r) * (a.r - c.r) + (a.g - c.g) * (a.g - c.g) + (a.b - c.b) * (a.b - c.b);
}

// Colour i (16 to 255) of the 256 indexed colours: the 6 x 6 x 6 cube, then the grey ramp.
Rgb indexed_256(int i) {
  static constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  // The cube is numbered 16 + 36r + 6g + b, so 208 gives 192, levels 5, 2, 0 and the colour {255,
  // 135, 0}.
  if (i < 232) return {kLevels[(i - 16) / 36], kLevels[(i - 16) / 6 % 6], kLevels[(i - 16) % 6]};
  // The ramp runs from 8 at index 232 to 238 at 255; pure black and white come from the cube.
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (i - 232));
  return {grey, grey, grey};
}

// The nearest of the cube and the grey ramp.
int nearest_of_256(Rgb c) {
  int best = 16, best_d = 1 << 30;
  // Starts at 16 because terminals let users redefine the first sixteen colours, so their values
  // cannot be relied on. On a tie the lower index stays.
  for (int i = 16; i < 256; ++i) {
    if (const int d = distance2(indexed_256(i), c); d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// The nearest of the eight ANSI colours and (of all 16) their bright forms, by the usual
// xterm values.
int nearest_of(Rgb c, int count) {
  static constexpr Rgb kAnsi[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                    {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                    {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  int best = 0, best_d = 1 << 30;
  // With count 8 the bright forms are out of reach: {255, 0, 0} gives 1 among eight and 9 among
  // sixteen.
  for (int i = 0; i < count; ++i) {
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
    case ColorDepth::indexed_8:
    case ColorDepth::indexed_16:
    case ColorDepth::fgbg: break;
  }
  const int best = nearest_of(c, depth == ColorDepth::indexed_8 ? 8 : 16);
  // Bright forms have codes 60 above the plain ones: entry 9 is 30 + 60 + 1 = 91 as a foreground
  // and 101 as a background.
  const int base = (background ? 40 : 30) + (best >= 8 ? 60 : 0);
  return "\x1b[" + std::to_string(base + best % 8) + "m";
}

// Only indexed_240 is resolved to the colour its index stands for; for the other depths c comes
// back as given.
Rgb shown_color(ColorDepth depth, Rgb c) {
  return depth == ColorDepth::indexed_240 ? indexed_256(nearest_of_256(c)) : c;
}

// Takes rows and columns counted from 0, while the escape sequence counts from 1.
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
    // Each row gets its own cursor move, as a plain newline would not return to the canvas's left
    // column. Rows beyond canvas.rows are dropped.
    out += cursor_to(canvas.row + r, canvas.col);
    const std::string_view row = printed.substr(start, end - start);
    for (std::size_t at = 0; at < row.size();) {
      const std::size_t reset = row.find("\x1b[0m", at);
      // The reset sequence is 4 bytes long; the piece copied includes it, and black follows at
      // once so that the next cells do not take the terminal's default background.
      const std::size_t stop = reset == std::string_view::npos ? row.size() : reset + 4;
      out += row.substr(at, stop - at);
      if (reset != std::string_view::npos) out += black;
      at = stop;
    }
    // Steps over the newline. After a last row without one, start passes the end of printed and
    // the loop stops.
    start = end + 1;
  }
}

// The status line, in white over the screen's black.
void append_status(std::string& out, const PlacedText& status, const FrameStyle& style,
                   std::string_view black) {
  out += cursor_to(status.row, status.col);
  out += sgr_color(style.depth, Rgb{255, 255, 255}, false);
  out += black;
  style.write_text(out, status.text);
}

}  // namespace

std::string terminal_frame(std::string_view printed, const CanvasPlace& canvas, const FrameStyle& style,
                           const std::vector<PlacedText>& texts, const PlacedText* status) {
  const std::string black = sgr_color(style.depth, Rgb{}, true);
  // Black is set before the erase, so terminals that erase with the current background fill the
  // whole screen with it.
  std::string out = "\x1b[0m" + black + "\x1b[2J";
  // Deletes the kitty images on display, so that frames do not pile up when the screen is redrawn.
  if (style.pixels == TerminalPixels::kitty) out += "\x1b_Ga=d\x1b\\";
  if (style.pixels != TerminalPixels::symbols) {
    out += cursor_to(canvas.row, canvas.col);
    out += printed;
  } else {
    append_symbol_rows(out, printed, canvas, black);
    // Texts go out after the symbols, so their characters replace what chafa put in those cells.
    // The image forms ignore texts.
    for (const PlacedText& t : texts) {
      out += cursor_to(t.row, t.col);
      out +=
          sgr_color(style.depth, style.colors ? style.colors->text(t.color) : style.palette(t.color), false);
      out += black;
      style.write_text(out, t.text);
    }
  }
  if (status != nullptr) append_status(out, *status, style, black);
  // Leaves the terminal with default attributes, whatever was written last.
  out += "\x1b[0m";
  return out;
}

std::string terminal_notice(const TerminalSize& terminal, const TerminalSize& needed, const FrameStyle& style,
                            const PlacedText* status) {
  const std::string lines[] = {
      "This chart needs a terminal of",
      "at least " + std::to_string(needed.cols) + " columns x " + std::to_string(needed.rows) + " rows",
      "(this one is " + std::to_string(terminal.cols) + " x " + std::to_string(terminal.rows) + ").",
  };
  const int count = static_cast<int>(std::size(lines));
  const std::string black = sgr_color(style.depth, Rgb{}, true);
  std::string out = "\x1b[0m" + black + "\x1b[2J";
  if (style.pixels == TerminalPixels::kitty) out += "\x1b_Ga=d\x1b\\";
  out += sgr_color(style.depth, Rgb{255, 255, 255}, false);
  // On 24 rows the three lines start at row 10, and a status on row 23 is written. On 3 rows they
  // start at 0 and fill the screen, so a status on row 2 is left out.
  const int first = std::max((terminal.rows - count) / 2, 0);
  for (int i = 0; i < count && first + i < terminal.rows; ++i) {
    // The lines are ASCII, so bytes equal columns and cutting by size is exact. Without the max, a
    // negative width would turn into a huge length and cut nothing.
    const std::string line = lines[i].substr(0, static_cast<std::size_t>(std::max(terminal.cols, 0)));
    out += cursor_to(first + i, std::max((terminal.cols - static_cast<int>(line.size())) / 2, 0));
    out += line;
  }
  // Below the notice, never over it.
  if (status != nullptr && status->row >= first + count && status->row < terminal.rows)
    append_status(out, *status, style, black);
  out += "\x1b[0m";
  return out;
}

}  // namespace numlab::graphics
