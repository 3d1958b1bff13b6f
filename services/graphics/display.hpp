#pragma once
// Where the raster is shown. A display only presents the screen and waits for Enter;
// the device draws, the charts decide what. Each display lives in a pair of files of
// its own (headless, terminal, window).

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

}  // namespace numlab::graphics
