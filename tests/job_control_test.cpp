// Job control of nozzle_study on a pseudo-terminal, started as a shell starts a job.
// SIGTSTP, SIGTTIN or SIGTTOU, at a read or during a chart on the terminal display: the
// terminal is given back as it was (its modes, the normal screen, the cursor) before the
// program stops. SIGCONT: the console's mode is taken again, so that a typed key is echoed
// once, by the console, and a chart comes back on the alternate screen, drawn anew.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tests/support/built_displays.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty.hpp"

namespace numlab::testing {
namespace {

// On the terminal each line end comes out as CR CR LF (the terminal adds a CR to a LF).
const std::string kFirstQuestion = "if no,enter - 2\r";
const std::string kChartTitle = "Profile of the Nozzle";

enum class Stage { kRead, kTerminalChart };

struct Signal {
  int number;
  const char* name;
};

using Case = std::tuple<Stage, Signal>;

void PrintTo(const Case& c, std::ostream* os) {
  *os << (std::get<0>(c) == Stage::kRead ? "AtARead" : "DuringATerminalChart") << "/" << std::get<1>(c).name;
}

class JobControlOnATerminal : public ::testing::TestWithParam<Case> {};

TEST_P(JobControlOnATerminal, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  const auto& [stage, signal] = GetParam();
  PtyOptions options;
  options.job_control = true;
  if (stage == Stage::kRead) {
    options.env = {{"NUMLAB_GRAPHICS", "none"}};
  } else {
    if (!kTerminalBuilt) GTEST_SKIP() << "this build has no terminal display";
    options.env = {
        {"NUMLAB_GRAPHICS", "terminal"}, {"NUMLAB_TERMINAL_PIXELS", "symbols"}, {"TERM", "xterm-256color"}};
  }
  PtyProgram program(program_path("nozzle_study"), options);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect(kFirstQuestion)) << program.screen();
  if (stage == Stage::kTerminalChart) {
    ASSERT_TRUE(program.type("2\r"));
    ASSERT_TRUE(program.expect("enter your choice\r"));
    ASSERT_TRUE(program.type("1\r"));
    ASSERT_TRUE(program.expect(kAlternateOn)) << program.screen();
    ASSERT_TRUE(program.expect(kChartTitle)) << program.screen();
  }
  const termios console_modes = program.modes();
  ASSERT_FALSE(same_modes(console_modes, program.modes_before()));

  ASSERT_EQ(kill(program.pid(), signal.number), 0);
  ASSERT_TRUE(program.wait_stopped()) << "the program did not stop";
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
  if (stage == Stage::kTerminalChart) {
    // Written before the stop; the test may not have read them yet.
    EXPECT_TRUE(program.expect(kCursorOn)) << "the cursor was not shown";
    EXPECT_TRUE(program.expect(kAlternateOff)) << "the alternate screen was not left";
  }

  const std::size_t before_continue = program.screen().size();
  ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
  ASSERT_TRUE(program.pump_until([&] { return same_modes(program.modes(), console_modes); }))
      << "the console's mode was not taken again";
  if (stage == Stage::kTerminalChart) {
    ASSERT_TRUE(program.expect(kAlternateOn)) << "the chart did not come back";
    ASSERT_TRUE(program.expect(kChartTitle)) << "the chart was not drawn again";
    const std::string since = program.screen().substr(before_continue);
    EXPECT_NE(since.find(kCursorOff), std::string::npos) << "the cursor was not hidden again";
    // Enter still closes it: the terminal is back on the text screen.
    ASSERT_TRUE(program.type("\r"));
    ASSERT_TRUE(program.expect(kAlternateOff));
  } else {
    ASSERT_TRUE(program.type("2\r"));
    ASSERT_TRUE(program.expect("enter your choice\r")) << program.screen();
    // The console echoes the key once; a terminal left echoing would show it twice.
    const std::string since = program.screen().substr(before_continue);
    EXPECT_TRUE(since.starts_with("2\r\r\n")) << since;
  }
}

INSTANTIATE_TEST_SUITE_P(
    NozzleStudy, JobControlOnATerminal,
    ::testing::Combine(::testing::Values(Stage::kRead, Stage::kTerminalChart),
                       ::testing::Values(Signal{SIGTSTP, "SIGTSTP"}, Signal{SIGTTIN, "SIGTTIN"},
                                         Signal{SIGTTOU, "SIGTTOU"})),
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::string(std::get<0>(param.param) == Stage::kRead ? "AtARead" : "DuringATerminalChart") +
             "_" + std::get<1>(param.param).name;
    });

}  // namespace
}  // namespace numlab::testing
