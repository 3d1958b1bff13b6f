#pragma once
// Where the raster is shown. A display only presents the screen and waits for Enter;
// the device draws, the charts decide what. Each display is a backend of its own in
// displays/: the headless one in the program, the terminal and window ones in modules
// (display_modules.hpp).

#include <cstdlib>
#include <memory>
#include <string_view>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

class Display {
 public:
  virtual ~Display() = default;
  // At InitGraph. false: the screen cannot be opened (GraphResult then fails).
  virtual bool open() = 0;
  // At WaitForEnter: show the screen, wait for Enter (console rules: pending input is
  // discarded first), and return. May be called again on the same open screen.
  virtual void show_and_wait(const ScreenView& screen) = 0;
  // At CloseGraph.
  virtual void close() = 0;
};

// Whether the environment names a desktop to show windows on (DISPLAY or
// WAYLAND_DISPLAY). Without one no window can open, and SDL might take over the Linux
// console itself (KMS/DRM), which is no window.
inline bool desktop_named() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace numlab::graphics
