#pragma once
// The terminal display's layout, apart from libchafa: where the picture goes in the
// terminal's cells, the pixels chafa is given, where the chart's texts stand as real
// characters, their colours, and the bytes of one frame. Nothing here touches a terminal.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The device's character cell, in screen pixels.
inline constexpr int kScreenGlyph = 8;

// Where the picture goes on the terminal, in cells (0-based column and row of its
// top-left cell).
struct CanvasPlace {
  int col = 0, row = 0, cols = 0, rows = 0;
  friend bool operator==(const CanvasPlace&, const CanvasPlace&) = default;
};

// The largest picture of the screen's aspect ratio that fits the terminal, centred; a
// picture of symbols may be a quarter wider, up to 80 columns. Pixel images keep the
// bottom row free, since writing an image into it scrolls.
CanvasPlace fit_canvas(const TerminalSize& terminal, bool pixel_image);

// A text of the chart placed on the symbol picture, in cells of the terminal.
struct PlacedText {
  int col = 0, row = 0;
  std::u32string text;
  std::uint8_t color = 0;
};

// What the symbol layout needs to know of one screen, worked out once for every size it
// is laid out at: its texts, decoded and sorted into groups of labels, which screen rows
// hold curves, and where anything is drawn. A curve is whatever is drawn in a colour
// that no text uses, or in a colour the screen's point sets name as theirs: the charts
// write their texts in the colour of frame and grid, and a legend its names in the
// colours of their curves.
class ScreenFacts {
 public:
  ScreenFacts(const ScreenView& screen, Cp866Decoder decode);

  struct Text {
    std::u32string text;  // without the blanks around it
    int x = 0, y = 0;     // the run's top-left corner on the screen
    int width = 0;        // the whole run's, blanks included, in screen pixels
    int lead = 0;         // blanks dropped before the text
    std::uint8_t color = 0;
    // Began with blanks, or is all number (digits, point, sign, exponent): the charts
    // right-align those in their fields, so their right end stays where it was.
    bool right_aligned = false;
    int group = -1;  // its group of labels, -1 when it stands alone
  };
  // Numbers that label one axis: all at the same height (a row of X labels) or all
  // ending at the same x (a column of Y labels), in screen order.
  struct Group {
    bool column = false;
    std::vector<int> members;  // indices into texts()
  };
  // Texts side by side with no curve level with them (a title, a row of X labels): each
  // such line gets a terminal row of its own. [top, bottom) in screen rows.
  struct Line {
    int top = 0, bottom = 0;
  };

  const std::vector<Text>& texts() const { return texts_; }
  const std::vector<Group>& groups() const { return groups_; }
  const std::vector<Line>& lines() const { return lines_; }
  // The screen rows from the first to the last that hold anything, texts included.
  int first_row() const { return first_row_; }
  int end_row() const { return end_row_; }
  bool curve_in_rows(int y1, int y2) const { return count(curve_rows_, y1, y2) > 0; }
  bool drawn_in_rows(int y1, int y2) const { return count(drawn_rows_, y1, y2) > 0; }
  // Whether anything but a text is drawn in [x1, x2) x [y1, y2), and how many pixels.
  bool drawn_in(int x1, int x2, int y1, int y2) const { return drawn_count(x1, x2, y1, y2) > 0; }
  int drawn_count(int x1, int x2, int y1, int y2) const;
  // Whether lines of this colour are frame and grid (a colour of texts, not of a curve).
  bool is_text_color(std::uint8_t color) const { return text_colors_[color]; }
  // The colours of the curves, in ascending order.
  const std::vector<std::uint8_t>& curve_colors() const { return curve_colors_; }
  // The screen's colour number at (x, y) with the texts cleared.
  std::uint8_t color_at(int x, int y) const {
    return colors_[static_cast<std::size_t>(y) * kScreenWidth + x];
  }

 private:
  static int count(const std::vector<int>& sums, int y1, int y2);
  // Clears the picture's pixels of the character cell at (x0, y0), but for a line that
  // runs through it.
  void clear_glyph_cell(const Raster& raster, int x0, int y0);
  void take_texts(const ScreenView& screen, Cp866Decoder decode);
  void mark_series_colours(const ScreenView& screen);
  void scan_rows();
  void find_groups();
  void find_lines();

  std::vector<Text> texts_;
  std::vector<Group> groups_;
  std::vector<Line> lines_;
  std::vector<std::uint8_t> colors_;
  std::vector<int> drawn_sums_;               // (kScreenWidth + 1) x (kScreenHeight + 1) running sums
  std::vector<int> curve_rows_, drawn_rows_;  // running counts of rows, kScreenHeight + 1
  bool text_colors_[256] = {};
  std::vector<std::uint8_t> curve_colors_;
  int first_row_ = 0, end_row_ = kScreenHeight;
};

// The screen rows each canvas row shows: row r shows [edges[r], edges[r + 1]). Every
// line of ScreenFacts gets a row of its own that holds nothing but that line and what is
// drawn beside it (no curve); the rest is shared out evenly, every stretch with curves
// getting a few rows and every other drawn stretch at least one. Empty when the rows are
// too few for that.
std::vector<int> row_edges(const ScreenFacts& facts, int rows);

// The symbol picture's layout on a terminal: the canvas, the rows it shows, and the
// texts as characters. It fits when every text that stands alone is whole, apart from
// the others and over nothing but blank or what lay under it on the screen, and every
// group of labels keeps at least two; labels are thinned (every second, fifth...) so
// that none touches another and no label shares a row with one of another axis.
struct SymbolLayout {
  CanvasPlace canvas;
  std::vector<int> row_edges;
  std::vector<PlacedText> texts;
  bool fits = false;
  int status_row = -1;  // the terminal row kept for the status line; -1: none
};
// A text that stands alone and runs into a line (a title longer than its frame is wide)
// moves left until it clears it; where it cannot, it is cut and ends in ellipsis, and
// still fits.
// with_status keeps a row for a status line just under the picture, where nothing of
// the chart is: the row below it when the picture leaves one free, else the picture's
// last row, the picture one row lower with its columns as they were.
SymbolLayout lay_out_symbols(const ScreenFacts& facts, const TerminalSize& terminal,
                             std::u32string_view ellipsis = U"\u2026", bool with_status = false);

// The smallest terminal of more rows than this one (columns to keep the shape) on which
// the layout fits; nothing when none up to a few hundred rows does.
std::optional<TerminalSize> size_needed(const ScreenFacts& facts, const TerminalSize& terminal,
                                        std::u32string_view ellipsis = U"\u2026", bool with_status = false);

// The status line of a chart that waits for Enter, in a row of the given width: the
// chart's number and prompt ("Chart 2 - Press Enter to go on"), the prompt alone where
// that is too long, and the prompt cut to the width where even that is; centred on
// [col, col + cols) of the terminal's columns, in white.
PlacedText status_line(std::u32string_view prompt, int chart, int row, int col, int cols);

// The screen as packed RGB at width x height. Scaling down keeps thin lines at full
// colour: each target pixel takes the most frequent non-black colour of the screen
// pixels it covers.
std::vector<std::uint8_t> screen_to_rgb(const Raster& raster, int width, int height, PaletteRgb palette);

// What chafa draws from: width x height pixels, four bytes each (RGBA, opaque), and the
// size in pixels of one cell.
struct Picture {
  int width = 0, height = 0;
  int cell_width = 0, cell_height = 0;
  std::vector<std::uint8_t> rgba;
};

// The picture of the screen for the canvas as a pixel image: the screen scaled to the
// canvas at the terminal's cell size (a common one when it does not tell).
Picture image_picture(const Raster& raster, const CanvasPlace& canvas, const TerminalSize& terminal,
                      PaletteRgb palette);

// The colour depth of the terminal, as chafa's canvas uses it.
enum class ColorDepth { truecolor, indexed_240, indexed_16, indexed_8, fgbg };

// The colours one screen is shown in at a terminal's depth. Frame and grid are grey, so
// that the curves stand out from them; each curve keeps its own colour, and a text its
// own (a legend's names that of their curves). With 16 colours or 8 the curves take
// plain colours that stay apart whatever the terminal's palette: each curve colour the
// one of nearest hue that no curve of lower number took, bright ones first (8: none).
class SymbolColors {
 public:
  SymbolColors(const ScreenFacts& facts, ColorDepth depth, PaletteRgb palette);
  // A line of the picture in colour number color (at 256 colours, as shown_color has it).
  Rgb line(std::uint8_t color) const;
  // A text in colour number color.
  Rgb text(std::uint8_t color) const;

 private:
  const ScreenFacts& facts_;
  ColorDepth depth_;
  PaletteRgb palette_;
  std::vector<std::pair<std::uint8_t, Rgb>> plain_;  // curve colour -> plain colour
};

// The symbol picture: chafa matches symbols on 8 x 8 pixels a cell, so each cell of the
// canvas is made of the symbols' own grid of dots (2 x dots_y: 4 rows with braille, 2
// with half blocks), each dot filling its share of the cell, and the texts are left
// out: every line of the chart stays whole dots instead of blurring away. A cell shows
// one colour: the curve most of its dots belong to, with the grid's dots left out of
// it; only cells without a curve show the grid.
Picture symbol_picture(const ScreenFacts& facts, const SymbolLayout& layout, int dots_y,
                       const SymbolColors& colors);

// The SGR sequence that sets c as foreground or background colour at this depth:
// 24-bit; else the nearest of the 6 x 6 x 6 cube and the grey ramp (16..255, which do
// not depend on the user's choice of the basic colours); else the nearest of the 16 ANSI
// colours by their usual xterm values (of the first 8, at 8 colours).
std::string sgr_color(ColorDepth depth, Rgb c, bool background);

// At 256 colours, the colour of the cube or the grey ramp that sgr_color sets for c;
// at other depths c itself. The symbol picture's lines are given to chafa in these
// colours, which it keeps as they are: a legend's name, written with sgr_color, and its
// curve then show in the same colour (chafa's own nearest colour may be another).
Rgb shown_color(ColorDepth depth, Rgb c);

// The sequence that moves the cursor to a 0-based row and column.
std::string cursor_to(int row, int col);

// Appends a text in the terminal's character set.
using TextWriter = std::function<void(std::string& out, std::u32string_view text)>;

// How a frame is written.
struct FrameStyle {
  TerminalPixels pixels = TerminalPixels::symbols;
  ColorDepth depth = ColorDepth::truecolor;
  PaletteRgb palette = nullptr;
  TextWriter write_text;
  const SymbolColors* colors = nullptr;  // the texts' colours, when not the palette's
};

// The bytes of one frame: the terminal cleared to the screen's black (kitty: its images
// deleted), then what chafa printed for the canvas. A pixel image goes at the canvas's
// top-left cell; symbols go row by row, with the black put back after each of chafa's
// attribute resets (they fall back to the terminal's own background), and the texts
// written over them in their colours.
// A status line, when given, is written last, in white.
std::string terminal_frame(std::string_view printed, const CanvasPlace& canvas, const FrameStyle& style,
                           const std::vector<PlacedText>& texts, const PlacedText* status = nullptr);

// The frame shown instead of a chart the terminal is too small for: the terminal
// cleared, and in its middle which size the chart needs and which it has; a status
// line, when given, in the terminal's last row.
std::string terminal_notice(const TerminalSize& terminal, const TerminalSize& needed, const FrameStyle& style,
                            const PlacedText* status = nullptr);

}  // namespace numlab::graphics
