#pragma once
// Which display shows the charts: NUMLAB_GRAPHICS = auto (default) | image | none |
// terminal | window, and NUMLAB_CHARTS=DIR to save every screen shown as image + data.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/device.hpp"
#include "services/graphics/display.hpp"

namespace numlab::graphics {

enum class DisplayChoice { automatic, image, none, terminal, window };

// The setting's value (unset or empty: automatic). An unknown value writes one line on
// err naming the accepted values and counts as none.
DisplayChoice parse_graphics_setting(const char* value, std::ostream& err);

// What a terminal's terminfo entry says of it: the colours it shows (0 when it names
// none) and whether it has an alternate screen (smcup).
struct TerminalCapabilities {
  int colors = 0;
  bool alternate_screen = false;
};

// The entry of terminal name in the first of dirs that has one, in the compiled form
// (legacy or 32-bit numbers); nothing when none has it or it cannot be read.
std::optional<TerminalCapabilities> read_terminfo(std::string_view name,
                                                  const std::vector<std::string>& dirs);

// The folders terminfo entries are looked up in, in ncurses' order: $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS (an empty part standing for the system's folders), then
// /etc/terminfo, /lib/terminfo, /usr/share/terminfo.
std::vector<std::string> terminfo_dirs();

// Whether auto may show charts on the terminal named term (TERM): not when it is unset,
// empty or "dumb", nor when its entry names fewer than 8 colours. A terminal without an
// entry here is taken to show them.
bool terminal_shows_charts(const char* term, const std::vector<std::string>& dirs);

class ChartImageFiles;

// The display for a choice. stdout_is_terminal steers automatic: on a terminal that can
// show no picture (and no window), each chart is named in a line on the terminal, with
// the file files saved it as; a display that is not built into this program gives the
// screen that cannot be opened.
std::unique_ptr<Display> make_display(DisplayChoice choice, std::string_view program_name,
                                      bool stdout_is_terminal,
                                      std::shared_ptr<const ChartImageFiles> files = nullptr);

// The device of a program: reads both settings from the environment once.
std::unique_ptr<GraphicsDevice> make_graphics_device(std::string_view program_name);

}  // namespace numlab::graphics
