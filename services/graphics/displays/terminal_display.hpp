#pragma once
// Shows the screen on the terminal's alternate screen through libchafa: kitty, iTerm2 or
// sixel images where the terminal has them, otherwise coloured symbol cells with the
// chart's texts written over them as real characters. Writes to the terminal itself
// (/dev/tty), never into a redirected standard output. The layout is in
// terminal_layout.hpp; this is the glue to libchafa and the terminal.

#include <iconv.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/graphics/display.hpp"
#include "services/graphics/display_host.hpp"
#include "services/graphics/displays/terminal_layout.hpp"

namespace numlab::graphics {

// What the terminal described by the environment can show (chafa's terminal database).
// envp: a NULL-terminated environment; nullptr means this process's environment.
TerminalPixels detect_terminal_pixels(char** envp = nullptr);

// Text for a terminal whose locale uses codeset (nl_langinfo(CODESET)): UTF-8 as it is,
// any other set through iconv, a character the set lacks (or a set iconv does not know,
// beyond ASCII) as '?'.
class CharsetWriter {
 public:
  explicit CharsetWriter(std::string_view codeset);
  ~CharsetWriter();
  CharsetWriter(const CharsetWriter&) = delete;
  CharsetWriter& operator=(const CharsetWriter&) = delete;
  std::string convert(std::string_view utf8) const;
  // Whether every character of utf8 is in the set.
  bool has(std::string_view utf8) const;

 private:
  bool utf8_ = false;
  std::optional<iconv_t> converter_;  // none for UTF-8 and for a set iconv does not know
};

// The symbols a symbol picture is drawn with on a terminal of that set and TERM.
enum class SymbolSet { braille, half_blocks, ascii };
SymbolSet symbols_for(const CharsetWriter& charset, std::string_view term);

// The terminal display showing the given form, working through host. open() fails when
// there is no terminal to write to.
std::unique_ptr<Display> make_chafa_display(const DisplayHost& host, TerminalPixels pixels);

}  // namespace numlab::graphics
