#pragma once
// The program's factories of its displays. The headless display and the screen that
// cannot be opened are part of the program; the terminal (libchafa) and window (SDL2)
// displays are modules (display_modules.hpp) that these factories load on first use,
// so that a run that shows no terminal or window chart never maps those libraries.

#include <memory>
#include <string>
#include <string_view>

#include "services/graphics/display.hpp"
#include "services/graphics/display_host.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// The screen kept in memory only; its wait for Enter reads the console as usual.
std::unique_ptr<Display> make_headless_display();
// The screen that cannot be opened.
std::unique_ptr<Display> make_unopenable_display();

class ChartImageFiles;

// The screen kept in memory on a terminal that can show no picture (TERM=dumb, no
// colours): each chart is named in one line written to the terminal itself (/dev/tty;
// standard error when there is none), never to standard output, with the file it was
// saved as when files saves the screens (files may be nullptr); the wait for Enter reads
// the console as usual (displays/terminal_no_picture.cpp).
std::unique_ptr<Display> make_no_picture_display(std::shared_ptr<const ChartImageFiles> files);

// That line for the n-th chart of a run: what it shows (its point sets' titles, or only
// its number), the file it was saved as (when saved_as is not empty), and that Enter
// goes on; UTF-8, ending in CR LF, since the console's mode leaves line ends to the
// program.
std::string no_picture_line(int n, const ScreenView& screen, const std::string& saved_as);

// nullptr when not available (not built, module missing or of another interface
// version), or (images_only) when the terminal shows no real images.
std::unique_ptr<Display> make_terminal_display(std::string_view program_name, TerminalUse use);
// nullptr when not available, or (when_reachable) when no window can be opened.
std::unique_ptr<Display> make_window_display(std::string_view program_name, WindowUse use);

}  // namespace numlab::graphics
