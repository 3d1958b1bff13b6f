// The terminal display's glue to libchafa and the terminal: what the terminal can show,
// chafa's canvas for one frame, and the display itself. Where things go is decided by
// terminal_layout.cpp; every chafa object here has an owner that frees it.

#include "services/graphics/displays/terminal_display.hpp"

#include <chafa.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/console/write_all.hpp"

extern char** environ;

namespace numlab::graphics {
namespace {

// Owners of chafa's and GLib's objects, each freed by its own function.
struct ChafaFree {
  void operator()(ChafaTermInfo* p) const noexcept { chafa_term_info_unref(p); }
  void operator()(ChafaCanvasConfig* p) const noexcept { chafa_canvas_config_unref(p); }
  void operator()(ChafaSymbolMap* p) const noexcept { chafa_symbol_map_unref(p); }
  void operator()(ChafaCanvas* p) const noexcept { chafa_canvas_unref(p); }
  void operator()(GString* p) const noexcept { g_string_free(p, TRUE); }
};
template <typename T>
using ChafaOwner = std::unique_ptr<T, ChafaFree>;
using TermInfo = ChafaOwner<ChafaTermInfo>;

TermInfo detect_info(char** envp) {
  return TermInfo(chafa_term_db_detect(chafa_term_db_get_default(), envp ? envp : environ));
}

TerminalPixels pixels_of(ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return TerminalPixels::kitty;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return TerminalPixels::iterm2;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return TerminalPixels::sixels;
  return TerminalPixels::symbols;
}

ColorDepth depth_of(ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) return ColorDepth::truecolor;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) return ColorDepth::indexed_240;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16)) return ColorDepth::indexed_16;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_8)) return ColorDepth::indexed_8;
  return ColorDepth::fgbg;
}

ChafaCanvasMode canvas_mode(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::truecolor: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case ColorDepth::indexed_240: return CHAFA_CANVAS_MODE_INDEXED_240;
    case ColorDepth::indexed_16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case ColorDepth::indexed_8: return CHAFA_CANVAS_MODE_INDEXED_8;
    case ColorDepth::fgbg: break;
  }
  return CHAFA_CANVAS_MODE_FGBG;
}

ChafaPixelMode pixel_mode(TerminalPixels pixels) {
  switch (pixels) {
    case TerminalPixels::kitty: return CHAFA_PIXEL_MODE_KITTY;
    case TerminalPixels::iterm2: return CHAFA_PIXEL_MODE_ITERM2;
    case TerminalPixels::sixels: return CHAFA_PIXEL_MODE_SIXELS;
    case TerminalPixels::symbols: break;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

// The terminal's entry, with the sequences of a terminal known to show the form set by
// NUMLAB_TERMINAL_PIXELS when its own entry lacks them.
TermInfo info_for(TerminalPixels pixels) {
  TermInfo info = detect_info(nullptr);
  if (pixels == TerminalPixels::symbols || pixels_of(info.get()) == pixels) return info;
  std::string known = pixels == TerminalPixels::kitty    ? "TERM=xterm-kitty"
                      : pixels == TerminalPixels::iterm2 ? "TERM_PROGRAM=iTerm.app"
                                                         : "TERM=mlterm";
  char* envp[] = {known.data(), nullptr};
  const TermInfo donor = detect_info(envp);
  chafa_term_info_supplement(info.get(), donor.get());
  return info;
}

// How chafa draws a frame on this terminal.
struct ChafaStyle {
  TerminalPixels pixels = TerminalPixels::symbols;
  ColorDepth depth = ColorDepth::truecolor;
  SymbolSet symbols = SymbolSet::braille;
};

ChafaSymbolTags symbol_tags(SymbolSet symbols) {
  switch (symbols) {
    case SymbolSet::braille: return CHAFA_SYMBOL_TAG_BRAILLE;
    case SymbolSet::half_blocks:
      return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID);
    case SymbolSet::ascii: break;
  }
  return CHAFA_SYMBOL_TAG_ASCII;
}

ChafaOwner<ChafaCanvasConfig> canvas_config(const ChafaStyle& style, const CanvasPlace& place,
                                            const Picture& picture) {
  ChafaOwner<ChafaCanvasConfig> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), place.cols, place.rows);
  chafa_canvas_config_set_cell_geometry(config.get(), picture.cell_width, picture.cell_height);
  chafa_canvas_config_set_canvas_mode(config.get(), canvas_mode(style.depth));
  chafa_canvas_config_set_optimizations(config.get(), CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  chafa_canvas_config_set_pixel_mode(config.get(), pixel_mode(style.pixels));
  const ChafaOwner<ChafaSymbolMap> symbols(chafa_symbol_map_new());
  chafa_symbol_map_add_by_tags(
      symbols.get(), static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | symbol_tags(style.symbols)));
  chafa_canvas_config_set_symbol_map(config.get(), symbols.get());  // copied into the config
  // Lines in their own colour over black: a background colour per cell would be a
  // blend of the lines and the black around them.
  chafa_canvas_config_set_fg_only_enabled(config.get(), TRUE);
  return config;
}

// What chafa prints for the picture on a canvas of place's size.
std::string chafa_print(const ChafaStyle& style, ChafaTermInfo* info, const CanvasPlace& place,
                        const Picture& picture) {
  const ChafaOwner<ChafaCanvasConfig> config = canvas_config(style, place, picture);
  const ChafaOwner<ChafaCanvas> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, picture.rgba.data(),
                               picture.width, picture.height, picture.width * 4);
  const ChafaOwner<GString> printed(chafa_canvas_print(canvas.get(), info));
  return std::string(printed->str, printed->len);
}

TerminalSize query_size(int fd) {
  TerminalSize size;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.cols = ws.ws_col;
    size.rows = ws.ws_row;
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      size.cell_width = ws.ws_xpixel / ws.ws_col;
      size.cell_height = ws.ws_ypixel / ws.ws_row;
    }
  }
  return size;
}

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const DisplayHost& host, TerminalPixels pixels) : host_(host) { style_.pixels = pixels; }
  ~TerminalDisplay() override { close(); }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  bool open() override {
    close();
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    if (!isatty(fd_)) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    info_ = info_for(style_.pixels);
    style_.depth = depth_of(info_.get());
    // The texts and symbols go out in the locale's character set, as the console's do.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    charset_ = std::make_unique<CharsetWriter>(codeset ? codeset : "");
    const char* term = std::getenv("TERM");
    style_.symbols = symbols_for(*charset_, term ? term : "");
    // The Linux console shows the eight colours and their bright forms only through
    // bold: the eight, so that every curve keeps a colour of its own there.
    if (term && std::string_view(term).starts_with("linux") && style_.depth != ColorDepth::fgbg)
      style_.depth = ColorDepth::indexed_8;
    ellipsis_ = charset_->has("\u2026") ? U"\u2026" : U"...";
    return true;
  }

  void show_and_wait(const ScreenView& screen) override {
    WaitOptions options;
    if (fd_ < 0) {
      host_.wait_enter(options);
      return;
    }
    if (!on_alternate_) {
      host_.enter_alternate_screen(fd_);
      host_.hide_cursor(fd_);
      on_alternate_ = true;
    }
    ++shown_;
    // The guided dialogue's words for the wait, in a status row: the console, where it
    // would stand, is covered.
    prompt_.clear();
    if (host_.guided_dialogue && host_.guided_dialogue())
      prompt_.assign(host_.enter_prompt.begin(), host_.enter_prompt.end());
    std::optional<ScreenFacts> facts;
    if (style_.pixels == TerminalPixels::symbols) facts.emplace(screen, host_.cp866_to_unicode);
    TerminalSize size = query_size(fd_);
    draw(screen, facts, size);
    options.echo = false;
    options.tick = [&] {
      const bool signalled = host_.take_redraw();
      const TerminalSize now = query_size(fd_);
      if (signalled || now != size) {
        size = now;
        draw(screen, facts, size);
      }
      return false;
    };
    host_.wait_enter(options);
  }

  void close() override {
    if (fd_ >= 0) {
      if (on_alternate_) {
        if (style_.pixels == TerminalPixels::kitty) write_all(fd_, "\x1b_Ga=d\x1b\\");
        host_.show_cursor();
        host_.leave_alternate_screen();
        on_alternate_ = false;
      }
      ::close(fd_);
      fd_ = -1;
    }
    info_.reset();
    charset_.reset();
  }

 private:
  void draw(const ScreenView& screen, const std::optional<ScreenFacts>& facts, const TerminalSize& size) {
    std::optional<SymbolColors> colors;
    if (facts) colors.emplace(*facts, style_.depth, host_.palette_rgb);
    const FrameStyle frame{style_.pixels, style_.depth, host_.palette_rgb,
                           [this](std::string& out, std::u32string_view text) {
                             std::string utf8;
                             for (char32_t c : text) host_.append_utf8(utf8, c);
                             out += charset_->convert(utf8);
                           },
                           colors ? &*colors : nullptr};
    const bool with_status = !prompt_.empty();
    std::optional<PlacedText> status;
    auto status_at = [&](int row, const CanvasPlace& under) {
      if (with_status && row >= 0 && row < size.rows)
        status = status_line(prompt_, shown_, row, under.col, under.cols);
    };
    if (!facts) {
      // An image keeps the terminal's last row free: the status goes just under it.
      const CanvasPlace place = fit_canvas(size, true);
      status_at(place.row + place.rows, place);
      const Picture picture = image_picture(screen.raster, place, size, host_.palette_rgb);
      write_all(fd_, terminal_frame(chafa_print(style_, info_.get(), place, picture), place, frame, {},
                                    status ? &*status : nullptr));
      return;
    }
    const SymbolLayout layout = lay_out_symbols(*facts, size, ellipsis_, with_status);
    if (!layout.fits) {
      // Too small to show the chart legibly: say what it needs, until it is resized.
      if (const std::optional<TerminalSize> needed = size_needed(*facts, size, ellipsis_, with_status)) {
        status_at(size.rows - 1, CanvasPlace{0, 0, size.cols, size.rows});
        write_all(fd_, terminal_notice(size, *needed, frame, status ? &*status : nullptr));
        return;
      }
    }
    status_at(layout.status_row, layout.canvas);
    const int dots_y = style_.symbols == SymbolSet::braille ? 4 : 2;
    const Picture picture = symbol_picture(*facts, layout, dots_y, *colors);
    const std::string printed = charset_->convert(chafa_print(style_, info_.get(), layout.canvas, picture));
    write_all(fd_, terminal_frame(printed, layout.canvas, frame, layout.texts, status ? &*status : nullptr));
  }

  const DisplayHost& host_;
  ChafaStyle style_;
  int fd_ = -1;
  bool on_alternate_ = false;
  TermInfo info_;
  std::unique_ptr<CharsetWriter> charset_;
  std::u32string ellipsis_;  // what ends a text cut short
  int shown_ = 0;            // charts shown so far, this one included
  std::u32string prompt_;    // the status line's words; empty: no status line
};

}  // namespace

CharsetWriter::CharsetWriter(std::string_view codeset) {
  utf8_ = codeset == "UTF-8" || codeset == "utf8" || codeset == "utf-8";
  if (utf8_) return;
  // iconv_open reports a set it does not know with the handle (iconv_t)-1.
  const iconv_t handle = iconv_open(std::string(codeset).c_str(), "UTF-8");
  if (reinterpret_cast<std::intptr_t>(handle) != -1) converter_ = handle;
}

CharsetWriter::~CharsetWriter() {
  if (converter_) iconv_close(*converter_);
}

std::string CharsetWriter::convert(std::string_view utf8) const {
  if (utf8_) return std::string(utf8);
  std::string out;
  if (!converter_) {  // a set iconv does not know: ASCII is safe
    for (const char c : utf8)
      if ((c & 0xC0) != 0x80) out += (c & 0x80) ? '?' : c;
    return out;
  }
  iconv(*converter_, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  std::size_t left = utf8.size();
  char buffer[512];
  while (left > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(*converter_, &in, &left, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the set lacks, or one cut off: '?' for the whole UTF-8 sequence.
    out += '?';
    std::size_t skip = 1;
    while (skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
    in += skip;
    left -= skip;
  }
  return out;
}

bool CharsetWriter::has(std::string_view utf8) const {
  const std::string converted = convert(utf8);
  return converted.find('?') == std::string::npos || utf8.find('?') != std::string_view::npos;
}

SymbolSet symbols_for(const CharsetWriter& charset, std::string_view term) {
  // Braille: 2 x 4 dots a cell, the finest grid of symbols that terminal fonts have.
  // The Linux console's font has no braille, and 8-bit sets have none: half blocks where
  // the set has them (KOI8-R, CP866), letters and signs of ASCII where not.
  if (!term.starts_with("linux") && charset.has("\u2800\u28FF")) return SymbolSet::braille;
  if (charset.has("\u2580\u2584\u2588\u258C\u2590")) return SymbolSet::half_blocks;
  return SymbolSet::ascii;
}

TerminalPixels detect_terminal_pixels(char** envp) {
  return pixels_of(detect_info(envp).get());
}

std::unique_ptr<Display> make_chafa_display(const DisplayHost& host, TerminalPixels pixels) {
  return std::make_unique<TerminalDisplay>(host, pixels);
}

}  // namespace numlab::graphics

extern "C" {

const std::uint32_t numlab_display_interface_version = numlab::graphics::kDisplayInterfaceVersion;
[[gnu::used, gnu::section(".note.numlab")]] alignas(4) const numlab::graphics::DisplayModuleNote
    numlab_display_interface_note{};

// The module's entry: the program loads this display only when a run shows charts on
// the terminal. The form is NUMLAB_TERMINAL_PIXELS's, else what the terminal shows.
numlab::graphics::Display* numlab_terminal_display_entry(const numlab::graphics::DisplayHost* host,
                                                         const char* /*program_name*/,
                                                         std::size_t /*name_length*/, int use) {
  using namespace numlab::graphics;
  if (!host_fits(host)) return nullptr;
  const char* setting = std::getenv("NUMLAB_TERMINAL_PIXELS");
  const std::optional<TerminalPixels> forced = parse_terminal_pixels(setting ? setting : "");
  const TerminalPixels pixels = forced ? *forced : detect_terminal_pixels();
  if (static_cast<TerminalUse>(use) == TerminalUse::images_only && pixels == TerminalPixels::symbols)
    return nullptr;
  return make_chafa_display(*host, pixels).release();
}
}
