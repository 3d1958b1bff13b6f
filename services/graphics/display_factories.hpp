#pragma once
// The program's factories of its displays. The headless display and the screen that
// cannot be opened are part of the program; the terminal (libchafa) and window (SDL2)
// displays are modules (display_modules.hpp) that these factories load on first use,
// so that a run that shows no terminal or window chart never maps those libraries.

#include <memory>
#include <string_view>

#include "services/graphics/display.hpp"
#include "services/graphics/display_host.hpp"

namespace numlab::graphics {

// The screen kept in memory only; its wait for Enter reads the console as usual.
std::unique_ptr<Display> make_headless_display();
// The screen that cannot be opened.
std::unique_ptr<Display> make_unopenable_display();

// nullptr when not available (not built, module missing or of another interface
// version), or (images_only) when the terminal shows no real images.
std::unique_ptr<Display> make_terminal_display(std::string_view program_name, TerminalUse use);
// nullptr when not available, or (when_reachable) when no window can be opened.
std::unique_ptr<Display> make_window_display(std::string_view program_name, WindowUse use);

}  // namespace numlab::graphics
