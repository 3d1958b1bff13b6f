#pragma once
// Shows the screen on the terminal's alternate screen through libchafa: kitty, iTerm2 or
// sixel images where the terminal has them, otherwise coloured symbol cells with the
// chart's texts written over them as real characters. Writes to the terminal itself
// (/dev/tty), never into a redirected standard output.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/display.hpp"

namespace numlab::graphics {

enum class TerminalPixels { symbols, sixels, kitty, iterm2 };

// The value of NUMLAB_TERMINAL_PIXELS: kitty, iterm2, sixels or symbols. Empty means
// "detect"; an unknown value writes one warning line on standard error and detects.
std::optional<TerminalPixels> parse_terminal_pixels(std::string_view value);

// What the terminal described by the environment can show (chafa's terminal database).
// envp: a NULL-terminated environment; nullptr means this process's environment.
TerminalPixels detect_terminal_pixels(char** envp = nullptr);

// A terminal window: its size in cells and the size of one cell in pixels (0 when the
// terminal does not tell).
struct TerminalSize {
  int cols = 80, rows = 24;
  int cell_width = 0, cell_height = 0;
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

// A text of the chart placed on the symbol picture, in cells of the canvas.
struct PlacedText {
  int col = 0, row = 0;
  std::u32string text;
  std::uint8_t color = 0;
};

// Maps each text run to terminal cells (0-based, whole terminal) over the picture placed
// at canvas, as real characters (code page 866 decoded). Blanks around a text are
// dropped; numbers and right-aligned fields keep their right end, other texts their
// first character.
// Texts of one row keep their order with at least one blank between them and stay
// inside the terminal, moving aside where the cells are too wide for them.
std::vector<PlacedText> place_texts(const std::vector<TextRun>& texts, const CanvasPlace& canvas,
                                    int term_cols, int term_rows);

// The screen as packed RGB at width x height. Scaling down keeps thin lines at full
// colour: each target pixel takes the most frequent non-black colour of the screen
// pixels it covers. Texts given in erase are cleared first (they are written as
// characters instead).
std::vector<std::uint8_t> screen_to_rgb(const Raster& raster, int width, int height,
                                        const std::vector<TextRun>* erase = nullptr);

// The terminal display showing the given form. open() fails when there is no terminal
// to write to. (The factory of display_factories.hpp picks the form from
// NUMLAB_TERMINAL_PIXELS, else from detection.)
std::unique_ptr<Display> make_terminal_display(TerminalPixels pixels);

}  // namespace numlab::graphics
