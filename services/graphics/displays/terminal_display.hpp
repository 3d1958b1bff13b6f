#pragma once
// Shows the screen on the terminal's alternate screen through libchafa: kitty, iTerm2 or
// sixel images where the terminal has them, otherwise coloured symbol cells with the
// chart's texts written over them as real characters. Writes to the terminal itself
// (/dev/tty), never into a redirected standard output. The layout is in
// terminal_layout.hpp; this is the glue to libchafa and the terminal.

#include <memory>

#include "services/graphics/display.hpp"
#include "services/graphics/display_host.hpp"
#include "services/graphics/displays/terminal_layout.hpp"

namespace numlab::graphics {

// What the terminal described by the environment can show (chafa's terminal database).
// envp: a NULL-terminated environment; nullptr means this process's environment.
TerminalPixels detect_terminal_pixels(char** envp = nullptr);

// The terminal display showing the given form, working through host. open() fails when
// there is no terminal to write to.
std::unique_ptr<Display> make_chafa_display(const DisplayHost& host, TerminalPixels pixels);

}  // namespace numlab::graphics
