#pragma once
// The display that shows nothing: the screen lives only in memory (and in chart images
// when they are asked for), and the wait for Enter reads the console as usual. Used when
// standard output is not a terminal, so scripted runs go through with clean output.
// NoneDisplay is the screen that cannot be opened.

#include "services/graphics/display.hpp"

namespace numlab::graphics {

class HeadlessDisplay final : public Display {
 public:
  bool open() override { return true; }
  void show_and_wait(const ScreenView& screen) override;
  void close() override {}
};

class NoneDisplay final : public Display {
 public:
  bool open() override { return false; }
  void show_and_wait(const ScreenView&) override {}
  void close() override {}
};

}  // namespace numlab::graphics
