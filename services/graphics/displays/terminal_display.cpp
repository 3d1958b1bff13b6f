#include "services/graphics/displays/terminal_display.hpp"

#include <chafa.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "services/console/console.hpp"
#include "services/text/cp866.hpp"
#include "services/graphics/display_factories.hpp"
#include "services/console/terminal.hpp"
#include "services/console/write_all.hpp"

extern char** environ;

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
  std::fprintf(stderr, "numlab: NUMLAB_TERMINAL_PIXELS=%.*s is not one of kitty, iterm2, sixels, symbols\n",
               static_cast<int>(value.size()), value.data());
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

std::vector<PlacedText> place_texts(const std::vector<TextRun>& texts, const CanvasPlace& canvas,
                                    int term_cols, int term_rows) {
  struct Item {
    PlacedText text;
    int desired = 0;
  };
  std::vector<std::vector<Item>> by_row(static_cast<std::size_t>(std::max(term_rows, 0)));
  const double sx = static_cast<double>(kScreenWidth) / canvas.cols;
  const double sy = static_cast<double>(kScreenHeight) / canvas.rows;
  for (const TextRun& run : texts) {
    std::u32string decoded;
    for (char ch : run.text) decoded += cp866_to_unicode(static_cast<unsigned char>(ch));
    const auto first = std::find_if_not(decoded.begin(), decoded.end(), is_blank);
    if (first == decoded.end()) continue;
    const auto last = std::find_if_not(decoded.rbegin(), decoded.rend(), is_blank).base();
    std::u32string trimmed(first, last);
    // The glyphs' middle line decides the row.
    const double mid_y = run.y + kGlyph / 2.0;
    if (mid_y < 0 || mid_y >= kScreenHeight) continue;
    const int row = canvas.row + std::min(static_cast<int>(mid_y / sy), canvas.rows - 1);
    if (row < 0 || row >= term_rows) continue;
    if (static_cast<int>(trimmed.size()) > term_cols)
      trimmed.resize(static_cast<std::size_t>(std::max(term_cols, 0)));
    const int m = static_cast<int>(trimmed.size());
    if (m == 0) continue;
    // Right-aligned fields (the numeric labels) keep their right end where it was on the
    // screen, other texts their first character, as the chart placed them.
    const bool numeric = trimmed.find_first_not_of(U"0123456789.+-E") == std::u32string::npos;
    int col;
    if (first != decoded.begin() || numeric) {
      const double right = run.x + kGlyph * static_cast<double>(decoded.size());
      col = canvas.col + static_cast<int>(std::lround(right / sx)) - m;
    } else {
      col = canvas.col + static_cast<int>(std::lround(run.x / sx));
    }
    by_row[static_cast<std::size_t>(row)].push_back({{0, row, std::move(trimmed), run.color}, col});
  }

  std::vector<PlacedText> placed;
  for (auto& items : by_row) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.desired < b.desired; });
    // Left to right, each text starts at least one blank after the one before it; then
    // right to left, each ends one blank before the next and inside the terminal.
    for (std::size_t i = 0; i < items.size(); ++i) {
      int col = items[i].desired;
      if (i > 0) {
        const Item& prev = items[i - 1];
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
    for (auto& item : items) placed.push_back(std::move(item.text));
  }
  return placed;
}

std::vector<std::uint8_t> screen_to_rgb(const Raster& raster, int width, int height,
                                        const std::vector<TextRun>* erase) {
  std::vector<std::uint8_t> colors = raster.pixels();
  if (erase) {
    for (const TextRun& run : *erase) {
      const int x1 = std::max(run.x, 0);
      const int x2 = std::min(run.x + kGlyph * static_cast<int>(run.text.size()), kScreenWidth);
      const int y1 = std::max(run.y, 0);
      const int y2 = std::min(run.y + kGlyph, kScreenHeight);
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) colors[static_cast<std::size_t>(y) * kScreenWidth + x] = 0;
    }
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::vector<std::pair<std::uint8_t, int>> counts;
  for (int oy = 0; oy < height; ++oy) {
    const int y1 = oy * kScreenHeight / height;
    const int y2 = std::max(y1 + 1, (oy + 1) * kScreenHeight / height);
    for (int ox = 0; ox < width; ++ox) {
      const int x1 = ox * kScreenWidth / width;
      const int x2 = std::max(x1 + 1, (ox + 1) * kScreenWidth / width);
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
      const Rgb p = palette_rgb(chosen);
      const std::size_t at = (static_cast<std::size_t>(oy) * width + ox) * 3;
      rgb[at] = p.r;
      rgb[at + 1] = p.g;
      rgb[at + 2] = p.b;
    }
  }
  return rgb;
}

namespace {

TerminalPixels pixels_of(ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return TerminalPixels::kitty;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return TerminalPixels::iterm2;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return TerminalPixels::sixels;
  return TerminalPixels::symbols;
}

ChafaTermInfo* detect_info(char** envp) {
  return chafa_term_db_detect(chafa_term_db_get_default(), envp ? envp : environ);
}

}  // namespace

TerminalPixels detect_terminal_pixels(char** envp) {
  ChafaTermInfo* info = detect_info(envp);
  const TerminalPixels pixels = pixels_of(info);
  chafa_term_info_unref(info);
  return pixels;
}

namespace {

// SGR colour sequences for the texts, in the colour depth chafa uses for the picture.
std::string sgr_color(ChafaCanvasMode mode, Rgb c, bool background) {
  switch (mode) {
    case CHAFA_CANVAS_MODE_TRUECOLOR:
      return "\x1b[" + std::string(background ? "48" : "38") + ";2;" + std::to_string(c.r) + ";" +
             std::to_string(c.g) + ";" + std::to_string(c.b) + "m";
    case CHAFA_CANVAS_MODE_INDEXED_256:
    case CHAFA_CANVAS_MODE_INDEXED_240: {
      // Nearest of the 6 x 6 x 6 cube and the grey ramp (16..255): these do not depend on
      // the user's choice of the 16 basic colours.
      static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
      auto dist = [&](int r, int g, int b) {
        return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
      };
      int best = 16, best_d = 1 << 30;
      for (int i = 16; i < 256; ++i) {
        int r, g, b;
        if (i < 232) {
          r = kLevels[(i - 16) / 36];
          g = kLevels[(i - 16) / 6 % 6];
          b = kLevels[(i - 16) % 6];
        } else {
          r = g = b = 8 + 10 * (i - 232);
        }
        if (const int d = dist(r, g, b); d < best_d) {
          best_d = d;
          best = i;
        }
      }
      return "\x1b[" + std::string(background ? "48" : "38") + ";5;" + std::to_string(best) + "m";
    }
    default: {
      // The eight ANSI colours and their bright forms, by the usual xterm values.
      static constexpr Rgb kAnsi[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                        {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                        {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
      int best = 0, best_d = 1 << 30;
      for (int i = 0; i < 16; ++i) {
        const int d = (kAnsi[i].r - c.r) * (kAnsi[i].r - c.r) + (kAnsi[i].g - c.g) * (kAnsi[i].g - c.g) +
                      (kAnsi[i].b - c.b) * (kAnsi[i].b - c.b);
        if (d < best_d) {
          best_d = d;
          best = i;
        }
      }
      const int base = (background ? 40 : 30) + (best >= 8 ? 60 : 0);
      return "\x1b[" + std::to_string(base + best % 8) + "m";
    }
  }
}

std::string cursor_to(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(TerminalPixels pixels) : pixels_(pixels) {}
  ~TerminalDisplay() override { close(); }

  bool open() override {
    close();
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    if (!isatty(fd_)) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    info_ = detect_info(nullptr);
    const char* term = std::getenv("TERM");
    braille_ = !(term && std::string_view(term).starts_with("linux"));
    if (pixels_ != TerminalPixels::symbols && pixels_of(info_) != pixels_) {
      // A form set by NUMLAB_TERMINAL_PIXELS that the terminal's entry lacks: borrow the
      // sequences of a terminal known to have it.
      std::string known = pixels_ == TerminalPixels::kitty    ? "TERM=xterm-kitty"
                          : pixels_ == TerminalPixels::iterm2 ? "TERM_PROGRAM=iTerm.app"
                                                              : "TERM=mlterm";
      char* envp[] = {known.data(), nullptr};
      ChafaTermInfo* donor = detect_info(envp);
      chafa_term_info_supplement(info_, donor);
      chafa_term_info_unref(donor);
    }
    if (chafa_term_info_have_seq(info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
      mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
    else if (chafa_term_info_have_seq(info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
      mode_ = CHAFA_CANVAS_MODE_INDEXED_240;
    else if (chafa_term_info_have_seq(info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16))
      mode_ = CHAFA_CANVAS_MODE_INDEXED_16;
    else
      mode_ = CHAFA_CANVAS_MODE_FGBG;
    return true;
  }

  void show_and_wait(const ScreenView& screen) override {
    if (fd_ < 0) {
      wait_enter();
      return;
    }
    if (!on_alternate_) {
      terminal::enter_alternate_screen(fd_);
      terminal::hide_cursor(fd_);
      on_alternate_ = true;
    }
    TerminalSize size = query_size();
    draw(screen, size);
    WaitOptions options;
    options.echo = false;
    options.tick = [&] {
      const bool signalled = terminal::take_redraw();
      const TerminalSize now = query_size();
      if (signalled || now.cols != size.cols || now.rows != size.rows || now.cell_width != size.cell_width ||
          now.cell_height != size.cell_height) {
        size = now;
        draw(screen, size);
      }
      return false;
    };
    wait_enter(options);
  }

  void close() override {
    if (fd_ >= 0) {
      if (on_alternate_) {
        if (pixels_ == TerminalPixels::kitty) write_all(fd_, "\x1b_Ga=d\x1b\\");
        terminal::show_cursor();
        terminal::leave_alternate_screen();
        on_alternate_ = false;
      }
      ::close(fd_);
      fd_ = -1;
    }
    if (info_) {
      chafa_term_info_unref(info_);
      info_ = nullptr;
    }
  }

 private:
  TerminalSize query_size() const {
    TerminalSize size;
    winsize ws{};
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      size.cols = ws.ws_col;
      size.rows = ws.ws_row;
      if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        size.cell_width = ws.ws_xpixel / ws.ws_col;
        size.cell_height = ws.ws_ypixel / ws.ws_row;
      }
    }
    return size;
  }

  void draw(const ScreenView& screen, const TerminalSize& size) {
    const bool image = pixels_ != TerminalPixels::symbols;
    const CanvasPlace place = fit_canvas(size, image);
    // Pixel images: the terminal's own cell size, or a common one when it is not told.
    const int cell_w = size.cell_width > 0 ? size.cell_width : 10;
    const int cell_h = size.cell_height > 0 ? size.cell_height : 20;
    // Symbols: chafa matches symbols on 8 x 8 pixels per cell; give it exactly that.
    const int width = image ? place.cols * cell_w : place.cols * 8;
    const int height = image ? place.rows * cell_h : place.rows * 8;
    std::vector<std::uint8_t> rgb;
    if (image) {
      rgb = screen_to_rgb(screen.raster, width, height);
    } else {
      // Every line of the chart kept as whole dots: the screen reduced to the symbols' own
      // grid of dots, each dot then filling its share of chafa's 8 x 8 cell, so that the
      // symbols fit the picture exactly instead of blurring thin lines away.
      const int dots_x = 2, dots_y = braille_ ? 4 : 2;
      const int grid_w = place.cols * dots_x;
      const std::vector<std::uint8_t> dots =
          screen_to_rgb(screen.raster, grid_w, place.rows * dots_y, &screen.texts);
      rgb.resize(static_cast<std::size_t>(width) * height * 3);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          for (int k = 0; k < 3; ++k)
            rgb[(static_cast<std::size_t>(y) * width + x) * 3 + k] =
                dots[(static_cast<std::size_t>(y * dots_y / 8) * grid_w + x * dots_x / 8) * 3 + k];
    }

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, place.cols, place.rows);
    chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
    chafa_canvas_config_set_canvas_mode(config, mode_);
    chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
    switch (pixels_) {
      case TerminalPixels::kitty: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY); break;
      case TerminalPixels::iterm2: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2); break;
      case TerminalPixels::sixels: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS); break;
      case TerminalPixels::symbols:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        break;
    }
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    // Braille: 2 x 4 dots a cell, the finest grid of symbols that terminal fonts have.
    // The Linux console's font has no braille, only half blocks.
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(
                     CHAFA_SYMBOL_TAG_SPACE |
                     (braille_ ? CHAFA_SYMBOL_TAG_BRAILLE : CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID)));
    // Lines in their own colour over black: a background colour per cell would be a
    // blend of the lines and the black around them.
    chafa_canvas_config_set_fg_only_enabled(config, TRUE);
    chafa_canvas_config_set_symbol_map(config, symbols);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    // Four bytes a pixel: chafa 1.12 shears RGB8 rows whose length is not a multiple of four.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
      rgba[i * 4] = rgb[i * 3];
      rgba[i * 4 + 1] = rgb[i * 3 + 1];
      rgba[i * 4 + 2] = rgb[i * 3 + 2];
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height,
                                 width * 4);
    GString* printed = chafa_canvas_print(canvas, info_);

    const std::string black = sgr_color(mode_, Rgb{}, true);
    std::string out = "\x1b[0m" + black + "\x1b[2J";
    if (pixels_ == TerminalPixels::kitty) out += "\x1b_Ga=d\x1b\\";
    const std::string_view text(printed->str, printed->len);
    if (image) {
      out += cursor_to(place.row, place.col);
      out += text;
    } else {
      std::size_t start = 0;
      for (int r = 0; r < place.rows && start <= text.size(); ++r) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        out += cursor_to(place.row + r, place.col);
        // chafa resets attributes to the terminal's defaults; keep the screen's black under
        // the symbols whatever the terminal's own background.
        const std::string_view row = text.substr(start, end - start);
        for (std::size_t at = 0; at < row.size();) {
          const std::size_t reset = row.find("\x1b[0m", at);
          const std::size_t stop = reset == std::string_view::npos ? row.size() : reset + 4;
          out += row.substr(at, stop - at);
          if (reset != std::string_view::npos) out += black;
          at = stop;
        }
        start = end + 1;
      }
      for (const PlacedText& t : place_texts(screen.texts, place, size.cols, size.rows)) {
        out += cursor_to(t.row, t.col);
        out += sgr_color(mode_, palette_rgb(t.color), false);
        out += black;
        for (char32_t c : t.text) append_utf8(out, c);
      }
    }
    out += "\x1b[0m";
    write_all(fd_, out);

    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_unref(config);
  }

  TerminalPixels pixels_;
  int fd_ = -1;
  bool on_alternate_ = false;
  ChafaTermInfo* info_ = nullptr;
  ChafaCanvasMode mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
  bool braille_ = true;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(TerminalPixels pixels) {
  return std::make_unique<TerminalDisplay>(pixels);
}

std::unique_ptr<Display> make_terminal_display(std::string_view, TerminalUse use) {
  const char* setting = std::getenv("NUMLAB_TERMINAL_PIXELS");
  const std::optional<TerminalPixels> forced = parse_terminal_pixels(setting ? setting : "");
  const TerminalPixels pixels = forced ? *forced : detect_terminal_pixels();
  if (use == TerminalUse::images_only && pixels == TerminalPixels::symbols) return nullptr;
  return make_terminal_display(pixels);
}

}  // namespace numlab::graphics

// The module's entry point (display_factories.hpp): the program loads this display only
// when a run shows charts on the terminal.
extern "C" numlab::graphics::Display* numlab_terminal_display_entry(const char* program_name,
                                                                    std::size_t name_length, int use) {
  return numlab::graphics::make_terminal_display(std::string_view(program_name, name_length),
                                                 static_cast<numlab::graphics::TerminalUse>(use))
      .release();
}
