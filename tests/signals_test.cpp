// Signals at every kind of wait of nozzle_study on a pseudo-terminal: at a read, during a
// chart on the terminal display and during a chart in a window (on an Xvfb screen). The
// terminal must be given back as it was, and the exit code must be the documented one:
// 255 after "^C" for SIGINT, the signal's own status (128 + signal) for every other signal
// whose default action ends the process (the faults among them, sent from outside).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/support/built_displays.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty.hpp"
#include "tests/support/shell.hpp"
#include "tests/support/xvfb.hpp"

namespace numlab::testing {
namespace {

// On the terminal each line end comes out as CR CR LF (the terminal adds a CR to a LF).
const std::string kFirstQuestion = "if no,enter - 2\r";

enum class Stage { kRead, kTerminalChart, kWindowChart };

struct Signal {
  int number;
  const char* name;
};

using Case = std::tuple<Stage, Signal>;

const char* stage_name(Stage stage) {
  switch (stage) {
    case Stage::kRead: return "AtARead";
    case Stage::kTerminalChart: return "DuringATerminalChart";
    case Stage::kWindowChart: return "DuringAWindowChart";
  }
  return "";
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << stage_name(std::get<0>(c)) << "/" << std::get<1>(c).name;
}

// From the first question on to the fixed data and bisection: the first chart follows.
void ask_for_the_first_chart(PtyProgram& program) {
  ASSERT_TRUE(program.expect(kFirstQuestion));
  ASSERT_TRUE(program.type("2\r"));
  ASSERT_TRUE(program.expect("enter your choice\r"));
  ASSERT_TRUE(program.type("1\r"));
}

class SignalsOnATerminal : public ::testing::TestWithParam<Case> {};

TEST_P(SignalsOnATerminal, RestoreTheTerminalAndEndWithTheDocumentedCode) {
  const auto& [stage, signal] = GetParam();
  PtyOptions options;
  std::unique_ptr<VirtualScreen> screen;
  switch (stage) {
    case Stage::kRead: options.env = {{"NUMLAB_GRAPHICS", "none"}}; break;
    case Stage::kTerminalChart:
      if (!kTerminalBuilt) GTEST_SKIP() << "this build has no terminal display";
      options.env = {
          {"NUMLAB_GRAPHICS", "terminal"}, {"NUMLAB_TERMINAL_PIXELS", "symbols"}, {"TERM", "xterm-256color"}};
      break;
    case Stage::kWindowChart:
      if (!kWindowBuilt) GTEST_SKIP() << "this build has no window display";
      if (!have_tool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
      ASSERT_TRUE(have_tool("xdotool")) << "xdotool finds the window (Debian package xdotool)";
      screen = std::make_unique<VirtualScreen>("1024x768x24", 300, 600);
      ASSERT_FALSE(screen->display.empty()) << "Xvfb did not start";
      options.env = {{"NUMLAB_GRAPHICS", "window"}, {"DISPLAY", screen->display}};
      break;
  }

  PtyProgram program(program_path("nozzle_study"), options);
  ASSERT_TRUE(program.started());
  switch (stage) {
    case Stage::kRead: ASSERT_TRUE(program.expect(kFirstQuestion)); break;
    case Stage::kTerminalChart:
      ASSERT_NO_FATAL_FAILURE(ask_for_the_first_chart(program));
      ASSERT_TRUE(program.expect(kAlternateOn)) << program.screen();
      ASSERT_TRUE(program.expect("Profile of the Nozzle")) << program.screen();
      break;
    case Stage::kWindowChart:
      ASSERT_NO_FATAL_FAILURE(ask_for_the_first_chart(program));
      ASSERT_TRUE(program.pump_until([&] { return screen->shows_window_of("nozzle_study"); }))
          << program.screen();
      break;
  }
  // The console's own modes are on while it waits: there is something to restore.
  EXPECT_FALSE(same_modes(program.modes(), program.modes_before()));

  const std::size_t before_signal = program.screen().size();
  ASSERT_EQ(kill(program.pid(), signal.number), 0);
  const int code = program.wait_exit();
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));

  const std::string& out = program.screen();
  const std::string since = out.substr(before_signal);
  EXPECT_EQ(out.find("Runtime error"), std::string::npos) << out;
  if (signal.number == SIGINT) {
    EXPECT_EQ(code, 255);
    EXPECT_TRUE(since.ends_with("^C\r\r\n")) << since;
  } else {
    EXPECT_EQ(code, 128 + signal.number);
    EXPECT_EQ(since.find("^C"), std::string::npos) << since;
  }
  if (stage == Stage::kTerminalChart) {
    // Back on the normal screen with the cursor shown, before any "^C".
    const std::size_t normal = out.rfind(kAlternateOff);
    ASSERT_NE(normal, std::string::npos) << "the alternate screen was never left";
    EXPECT_GT(normal, out.rfind(kAlternateOn));
    const std::size_t cursor = out.rfind(kCursorOn);
    ASSERT_NE(cursor, std::string::npos);
    EXPECT_GT(cursor, out.rfind(kCursorOff));
    if (signal.number == SIGINT) {
      EXPECT_LT(normal, out.rfind("^C"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    NozzleStudy, SignalsOnATerminal,
    ::testing::Combine(::testing::Values(Stage::kRead, Stage::kTerminalChart, Stage::kWindowChart),
                       ::testing::Values(Signal{SIGINT, "SIGINT"}, Signal{SIGTERM, "SIGTERM"},
                                         Signal{SIGHUP, "SIGHUP"}, Signal{SIGQUIT, "SIGQUIT"},
                                         Signal{SIGUSR1, "SIGUSR1"}, Signal{SIGUSR2, "SIGUSR2"},
                                         Signal{SIGALRM, "SIGALRM"}, Signal{SIGXCPU, "SIGXCPU"},
                                         Signal{SIGVTALRM, "SIGVTALRM"}, Signal{SIGPROF, "SIGPROF"},
                                         Signal{SIGBUS, "SIGBUS"}, Signal{SIGSEGV, "SIGSEGV"},
                                         Signal{SIGFPE, "SIGFPE"}, Signal{SIGILL, "SIGILL"},
                                         Signal{SIGABRT, "SIGABRT"}, Signal{SIGIO, "SIGIO"},
                                         Signal{SIGSYS, "SIGSYS"}, Signal{SIGTRAP, "SIGTRAP"},
                                         Signal{SIGPWR, "SIGPWR"}, Signal{SIGSTKFLT, "SIGSTKFLT"},
                                         Signal{SIGRTMIN, "SIGRTMIN"}, Signal{SIGRTMAX, "SIGRTMAX"})),
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::string(stage_name(std::get<0>(param.param))) + "_" + std::get<1>(param.param).name;
    });

// With standard input a pipe there is no terminal to restore; SIGINT at a read still
// writes "^C" and ends with 255.
TEST(SignalsOnAPipe, SigintAtAReadEndsWith255) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const std::string path = program_path("nozzle_study");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    setsid();
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // The input stays open and empty: the program waits at its first question.
  std::string text;
  bool signalled = false;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + kPtyGuard;
  for (;;) {
    if (!signalled && text.ends_with(kFirstQuestion + "\n")) {
      ASSERT_EQ(kill(pid, SIGINT), 0);
      signalled = true;
    }
    pollfd request{out[0], POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline) break;
    if (poll(&request, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) {
      ended = true;  // the program has closed its output
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(in[1]);
  ASSERT_TRUE(signalled) << "the question never came: " << text;
  ASSERT_TRUE(ended) << "the program did not end after SIGINT";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_TRUE(text.ends_with(kFirstQuestion + "\n^C\r\n")) << text;
}

}  // namespace
}  // namespace numlab::testing
