// Stand-ins for the optional displays that this build leaves out: they are simply not
// there, so auto passes them by and naming them gives a screen that cannot be opened.

#include "services/graphics/display_factories.hpp"

namespace numlab::graphics {

#ifndef NUMLAB_HAVE_TERMINAL_DISPLAY
std::unique_ptr<Display> make_terminal_display(std::string_view, TerminalUse) {
  return nullptr;
}
#endif

#ifndef NUMLAB_HAVE_WINDOW_DISPLAY
std::unique_ptr<Display> make_window_display(std::string_view, WindowUse) {
  return nullptr;
}
#endif

}  // namespace numlab::graphics
