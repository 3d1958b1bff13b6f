#pragma once
// Which display modules this build made, as the graphics library knows it: a build
// without a display's library skips that display's runs.

#include "services/graphics/display_modules.hpp"

namespace numlab::testing {

inline const bool kTerminalBuilt = graphics::display_module_built(graphics::DisplayModule::terminal);
inline const bool kWindowBuilt = graphics::display_module_built(graphics::DisplayModule::window);

}  // namespace numlab::testing
