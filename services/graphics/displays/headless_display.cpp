#include "services/graphics/displays/headless_display.hpp"

#include "services/console/console.hpp"

namespace numlab::graphics {

void HeadlessDisplay::show_and_wait(const ScreenView&) {
  numlab::wait_enter();
}

}  // namespace numlab::graphics
