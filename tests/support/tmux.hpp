#pragma once
// A terminal for the tests that need a real one: a tmux server of the test's own with one
// 80 x 24 pane, typed at and read back as text. And the way the terminal display's tests
// begin: nozzle_study on the terminal display, typed on to its first chart.

#include <unistd.h>

#include <string>

#include "tests/support/built_displays.hpp"
#include "tests/support/process.hpp"
#include "tests/support/shell.hpp"

namespace numlab::testing {

class TmuxTerminal {
 public:
  // Each terminal has a server of its own: one killed just before may still be exiting
  // on its socket, and a session started there would go down with it.
  explicit TmuxTerminal(const std::string& command)
      : socket_("numlab_tmux_" + std::to_string(getpid()) + "_" + std::to_string(++made_)) {
    shell(tmux() + " -f /dev/null new-session -d -x 80 -y 24 " + quoted(command) + " 2>&1");
  }
  ~TmuxTerminal() { shell(tmux() + " kill-server >/dev/null 2>&1"); }
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  std::string capture() const { return shell(tmux() + " capture-pane -p -t 0 2>/dev/null"); }
  // The pane with its colours, as SGR sequences.
  std::string capture_styled() const { return shell(tmux() + " capture-pane -p -e -t 0 2>/dev/null"); }
  // Keys as tmux names them: "2 Enter", "C-c".
  void keys(const std::string& keys) const { shell(tmux() + " send-keys -t 0 " + keys); }
  void resize(int cols, int rows) const {
    shell(tmux() + " resize-window -t 0 -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // Whether the pane shows text now; the whole pane in *screen.
  bool shows(const std::string& text, std::string* screen = nullptr) const {
    const std::string now = capture();
    if (screen != nullptr) *screen = now;
    return now.find(text) != std::string::npos;
  }
  // Waits until the pane shows text; false when it never does.
  bool wait_for(const std::string& text, std::string* screen = nullptr) const {
    return eventually([&] { return shows(text, screen); });
  }

 private:
  std::string tmux() const { return "tmux -u -L " + socket_; }
  static inline int made_ = 0;  // terminals this process has made
  std::string socket_;
};

// Why the terminal display cannot be run in tmux here, or nullptr when it can.
inline const char* no_terminal_in_tmux() {
  if (!kTerminalBuilt) return "built without libchafa: no terminal display";
  if (!have_tool("tmux")) return "tmux is not installed (Debian package tmux)";
  return nullptr;
}

// nozzle_study on the terminal display, drawn as symbols, in the pane; then the shell
// command `after` (which should end in a long sleep, so that the pane stays to be read).
inline std::string nozzle_study_on_the_terminal(const std::string& after) {
  return "env LC_ALL=C.UTF-8 NUMLAB_GRAPHICS=terminal NUMLAB_TERMINAL_PIXELS=symbols " +
         program_path("nozzle_study") + "; " + after;
}

// Answers nozzle_study's questions with the fixed data (2) and bisection (1) and waits
// for the first chart. The pane as it was at the menu goes to *menu, the chart to *chart;
// false when a step never came.
inline bool type_to_the_first_chart(const TmuxTerminal& term, std::string* menu = nullptr,
                                    std::string* chart = nullptr) {
  if (!term.wait_for("if no,enter - 2")) return false;
  term.keys("2 Enter");
  if (!term.wait_for("enter your choice", menu)) return false;
  term.keys("1 Enter");
  return term.wait_for("Profile of the Nozzle", chart);
}

}  // namespace numlab::testing
