#pragma once
// Which display shows the charts: NUMLAB_GRAPHICS = auto (default) | image | none |
// terminal | window, and NUMLAB_CHARTS=DIR to save every screen shown as image + data.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>

#include "services/graphics/device.hpp"
#include "services/graphics/display.hpp"

namespace numlab::graphics {

enum class DisplayChoice { automatic, image, none, terminal, window };

// The setting's value (unset or empty: automatic). An unknown value writes one line on
// err naming the accepted values and counts as none.
DisplayChoice parse_graphics_setting(const char* value, std::ostream& err);

// The display for a choice. stdout_is_terminal steers automatic; a display that is not
// built into this program gives the screen that cannot be opened.
std::unique_ptr<Display> make_display(DisplayChoice choice, std::string_view program_name,
                                      bool stdout_is_terminal);

// The device of a program: reads both settings from the environment once.
std::unique_ptr<GraphicsDevice> make_graphics_device(std::string_view program_name);

}  // namespace numlab::graphics
