#include "services/graphics/displays/terminal_display.hpp"

#include <gtest/gtest.h>

#include <string>

namespace numlab::graphics {
namespace {

TEST(TerminalPixelsDetection, FollowsTheTerminalNamedInTheEnvironment) {
  struct Case {
    std::string variable;
    TerminalPixels expected;
  };
  const Case cases[] = {
      {"TERM=xterm-kitty", TerminalPixels::kitty},     {"TERM_PROGRAM=iTerm.app", TerminalPixels::iterm2},
      {"TERM=foot", TerminalPixels::sixels},           {"TERM=xterm-256color", TerminalPixels::symbols},
      {"TERM=tmux-256color", TerminalPixels::symbols}, {"TERM=linux", TerminalPixels::symbols},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    std::string variable = c.variable;
    char* envp[] = {variable.data(), nullptr};
    EXPECT_EQ(detect_terminal_pixels(envp), c.expected);
  }
}

}  // namespace
}  // namespace numlab::graphics
