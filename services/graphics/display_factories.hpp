#pragma once
// Factories of the displays that need a library of their own (terminal: libchafa,
// window: SDL2). Each display is built as a module (display_modules.hpp) that defines
// its factory and an entry point of C linkage; the program's factories below load the
// module on first use and return nullptr when it is not there, so a run that shows no
// terminal or window chart never maps those libraries.

#include <cstddef>
#include <memory>
#include <string_view>

#include "services/graphics/display.hpp"

namespace numlab::graphics {

enum class TerminalUse {
  any,          // NUMLAB_GRAPHICS=terminal, or auto's last choice on a terminal
  images_only,  // auto's first choice: only if the terminal shows real images
};
// nullptr when not available, or (images_only) when the terminal shows no real images.
std::unique_ptr<Display> make_terminal_display(std::string_view program_name, TerminalUse use);

enum class WindowUse {
  any,             // NUMLAB_GRAPHICS=window: open() fails when no window can be had
  when_reachable,  // auto: only if a display server is reachable and a window opens
};
// nullptr when not available, or (when_reachable) when no window can be opened.
std::unique_ptr<Display> make_window_display(std::string_view program_name, WindowUse use);

}  // namespace numlab::graphics

// The entry point of a display module: its factory, with the use given as the number of
// the enumerator above and the display handed over to the caller (nullptr as above).
// A module's own calls of its factory bind inside the module (it is linked with
// -Bsymbolic-functions), so the program's factory of the same name is not called back.
extern "C" {
using NumlabDisplayEntry = numlab::graphics::Display* (*)(const char* program_name, std::size_t name_length,
                                                          int use);
numlab::graphics::Display* numlab_terminal_display_entry(const char* program_name, std::size_t name_length,
                                                         int use);
numlab::graphics::Display* numlab_window_display_entry(const char* program_name, std::size_t name_length,
                                                       int use);
}
