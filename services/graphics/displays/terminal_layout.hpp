#pragma once
// The terminal display's layout, apart from libchafa: where the picture goes in the
// terminal's cells, the pixels chafa is given, where the chart's texts stand as real
// characters, their colours, and the bytes of one frame. Nothing here touches a terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/display_host.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

enum class TerminalPixels { symbols, sixels, kitty, iterm2 };

// The value of NUMLAB_TERMINAL_PIXELS: kitty, iterm2, sixels or symbols. Empty means
// "detect"; an unknown value writes one warning line on standard error (once a run) and
// detects.
std::optional<TerminalPixels> parse_terminal_pixels(std::string_view value);

// A terminal window: its size in cells and the size of one cell in pixels (0 when the
// terminal does not tell).
struct TerminalSize {
  int cols = 80, rows = 24;
  int cell_width = 0, cell_height = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Where the picture goes on the terminal, in cells (0-based column and row of its
// top-left cell).
struct CanvasPlace {
  int col = 0, row = 0, cols = 0, rows = 0;
  friend bool operator==(const CanvasPlace&, const CanvasPlace&) = default;
};

// The largest picture of the screen's aspect ratio that fits the terminal, centred.
// Pixel images keep the bottom row free, since writing an image into it scrolls.
CanvasPlace fit_canvas(const TerminalSize& terminal, bool pixel_image);

// A text of the chart placed on the symbol picture, in cells of the terminal.
struct PlacedText {
  int col = 0, row = 0;
  std::u32string text;
  std::uint8_t color = 0;
};

// Maps each text run to terminal cells (0-based, whole terminal) over the picture placed
// at canvas, as real characters (code page 866 decoded). Blanks around a text are
// dropped. A text that began with blanks, or that is all number (digits, point, sign,
// exponent: the numeric labels, which the charts right-align in their fields), keeps its
// right end where it was on the screen; any other text keeps its first character there.
// Texts of one row keep their order with at least one blank between them and stay
// inside the terminal, moving aside where the cells are too wide for them.
std::vector<PlacedText> place_texts(const std::vector<TextRun>& texts, const CanvasPlace& canvas,
                                    int term_cols, int term_rows, Cp866Decoder decode);

// The screen as packed RGB at width x height. Scaling down keeps thin lines at full
// colour: each target pixel takes the most frequent non-black colour of the screen
// pixels it covers. Texts given in erase are cleared first (they are written as
// characters instead).
std::vector<std::uint8_t> screen_to_rgb(const Raster& raster, int width, int height, PaletteRgb palette,
                                        const std::vector<TextRun>* erase = nullptr);

// What chafa draws from: width x height pixels, four bytes each (RGBA, opaque), and the
// size in pixels of one cell.
struct Picture {
  int width = 0, height = 0;
  int cell_width = 0, cell_height = 0;
  std::vector<std::uint8_t> rgba;
};

// The picture of the screen for the canvas. Pixel images: the screen scaled to the
// canvas at the terminal's cell size (a common one when it does not tell). Symbols:
// chafa matches symbols on 8 x 8 pixels a cell, so the screen is reduced to the symbols'
// own grid of dots (2 x 4 a cell with braille, 2 x 2 with half blocks), each dot then
// filling its share of the cell, and the texts are left out: every line of the chart
// stays whole dots instead of blurring away.
Picture terminal_picture(const ScreenView& screen, const CanvasPlace& canvas, const TerminalSize& terminal,
                         TerminalPixels pixels, bool braille, PaletteRgb palette);

// The colour depth of the terminal, as chafa's canvas uses it.
enum class ColorDepth { truecolor, indexed_240, indexed_16, fgbg };

// The SGR sequence that sets c as foreground or background colour at this depth:
// 24-bit; else the nearest of the 6 x 6 x 6 cube and the grey ramp (16..255, which do
// not depend on the user's choice of the basic colours); else the nearest of the 16 ANSI
// colours by their usual xterm values.
std::string sgr_color(ColorDepth depth, Rgb c, bool background);

// The sequence that moves the cursor to a 0-based row and column.
std::string cursor_to(int row, int col);

// How a frame is written.
struct FrameStyle {
  TerminalPixels pixels = TerminalPixels::symbols;
  ColorDepth depth = ColorDepth::truecolor;
  PaletteRgb palette = nullptr;
  Utf8Appender append_utf8 = nullptr;
};

// The bytes of one frame: the terminal cleared to the screen's black (kitty: its images
// deleted), then what chafa printed for the canvas. A pixel image goes at the canvas's
// top-left cell; symbols go row by row, with the black put back after each of chafa's
// attribute resets (they fall back to the terminal's own background), and the texts
// written over them in their colours.
std::string terminal_frame(std::string_view printed, const CanvasPlace& canvas, const FrameStyle& style,
                           const std::vector<PlacedText>& texts);

}  // namespace numlab::graphics
