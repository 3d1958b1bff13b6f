// The display that shows nothing: the screen lives only in memory (and in chart images
// when they are asked for), and the wait for Enter reads the console as usual. Used when
// standard output is not a terminal, so scripted runs go through with clean output.
// Beside it, the screen that cannot be opened.

#include "services/console/console.hpp"
#include "services/graphics/display_factories.hpp"

namespace numlab::graphics {
namespace {

class HeadlessDisplay final : public Display {
 public:
  bool open() override { return true; }
  void show_and_wait(const ScreenView&) override { numlab::wait_enter(); }
  void close() override {}
};

class UnopenableDisplay final : public Display {
 public:
  bool open() override { return false; }
  void show_and_wait(const ScreenView&) override {}
  void close() override {}
};

}  // namespace

std::unique_ptr<Display> make_headless_display() {
  return std::make_unique<HeadlessDisplay>();
}

std::unique_ptr<Display> make_unopenable_display() {
  return std::make_unique<UnopenableDisplay>();
}

}  // namespace numlab::graphics
