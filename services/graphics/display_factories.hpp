#pragma once
// Factories of the displays that are built only when their library is found (terminal:
// libchafa, window: SDL2). Each is defined in its display's own .cpp when that display is
// built, and otherwise by unbuilt_displays.cpp to return nullptr.

#include <memory>
#include <string_view>

#include "services/graphics/display.hpp"

namespace numlab::graphics {

enum class TerminalUse {
  any,          // NUMLAB_GRAPHICS=terminal, or auto's last choice on a terminal
  images_only,  // auto's first choice: only if the terminal shows real images
};
// nullptr when not built, or (images_only) when the terminal shows no real images.
std::unique_ptr<Display> make_terminal_display(std::string_view program_name, TerminalUse use);

enum class WindowUse {
  any,             // NUMLAB_GRAPHICS=window: open() fails when no window can be had
  when_reachable,  // auto: only if a display server is reachable and a window opens
};
// nullptr when not built, or (when_reachable) when no window can be opened.
std::unique_ptr<Display> make_window_display(std::string_view program_name, WindowUse use);

}  // namespace numlab::graphics
