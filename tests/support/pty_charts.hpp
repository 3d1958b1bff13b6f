#pragma once
// nozzle_study's charts on a pseudo-terminal, for the terminal display's tests.

#include <map>
#include <string>

#include "tests/support/process.hpp"
#include "tests/support/pty.hpp"

namespace numlab::testing {

// nozzle_study on a pseudo-terminal of 80 x 24 cells, everything it writes kept: the
// choice 2 then 1 typed at its questions, Enter at every chart and at the end. No
// desktop, terminal program or charts folder comes from the test's environment; env is
// set after they are taken away, so it may name a DISPLAY of its own.
inline ProcessResult run_charts_on_pty(const std::map<std::string, std::string>& env) {
  PtyOptions options;
  options.env = env;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "TERM_PROGRAM", "KITTY_WINDOW_ID", "COLORTERM",
                       "TMUX",    "NUMLAB_CHARTS"};
  PtyProgram program(program_path("nozzle_study"), options);
  ProcessResult result;
  if (!program.started()) return result;
  bool answered = program.expect("if no,enter - 2") && program.type("2\r") &&
                  program.expect("enter your choice") && program.type("1\r");
  for (int chart = 1; answered && chart <= 4; ++chart)
    answered = program.expect("\x1b[?1049h") && program.type("\r");
  answered = answered && program.expect("goodbye") && program.type("\r");
  result.exit_code = program.wait_exit();
  result.timed_out = !answered || result.exit_code < 0;
  result.out = program.screen();
  return result;
}

}  // namespace numlab::testing
