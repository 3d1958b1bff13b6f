// A display module for the loader's tests: it stands in for the window module. Its
// display opens, and at each chart writes one line on standard error and waits for
// Enter through the program's table, so a run shows whether the program took it.
// Built twice: with this interface version and with the next.

#include <cstdio>

#include "services/graphics/display_host.hpp"

#ifndef NUMLAB_TEST_MODULE_VERSION_STEP
#define NUMLAB_TEST_MODULE_VERSION_STEP 0
#endif

namespace {

using numlab::graphics::Display;
using numlab::graphics::DisplayHost;
using numlab::graphics::ScreenView;

class TestDisplay final : public Display {
 public:
  explicit TestDisplay(const DisplayHost& host) : host_(host) {}
  bool open() override { return true; }
  void show_and_wait(const ScreenView& screen) override {
    std::fprintf(stderr, "test display: %zu texts\n", screen.texts.size());
    host_.wait_enter(numlab::WaitOptions{});
  }
  void close() override {}

 private:
  const DisplayHost& host_;
};

}  // namespace

extern "C" {

const std::uint32_t numlab_display_interface_version =
    numlab::graphics::kDisplayInterfaceVersion + NUMLAB_TEST_MODULE_VERSION_STEP;
[[gnu::used, gnu::section(".note.numlab")]] alignas(4) const numlab::graphics::DisplayModuleNote
    numlab_display_interface_note{.version = numlab::graphics::kDisplayInterfaceVersion +
                                             NUMLAB_TEST_MODULE_VERSION_STEP};

Display* numlab_window_display_entry(const DisplayHost* host, const char*, std::size_t, int) {
  if (!numlab::graphics::host_fits(host)) return nullptr;
  return new TestDisplay(*host);
}
}
