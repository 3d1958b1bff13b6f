// The console on a real terminal: console_echo_probe runs on a pseudo-terminal while the
// test types at it, reads the screen, and compares the terminal's modes before and after.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty.hpp"

namespace {

using numlab::testing::PtyOptions;
using numlab::testing::same_modes;

// The console's test program on its own terminal, given its mode of work.
class ProbeOnTerminal : public numlab::testing::PtyProgram {
 public:
  explicit ProbeOnTerminal(std::vector<std::string> args)
      : PtyProgram(std::string(NUMLAB_BIN_DIR) + "/console_echo_probe", with_args(std::move(args))) {}

 private:
  static PtyOptions with_args(std::vector<std::string> args) {
    PtyOptions options;
    options.args = std::move(args);
    return options;
  }
};

// Whether the cursor was shown and the normal screen back on the screen before `text`.
::testing::AssertionResult restored_before(const std::string& screen, std::string_view text) {
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "no \"" << text << "\"";
  for (std::string_view restore : {"\x1b[?25h", "\x1b[?1049l"}) {
    if (screen.find(restore) >= at) {
      return ::testing::AssertionFailure() << "\"" << text << "\" before the restore " << restore.substr(1);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ConsoleOnTerminal, LineEditorEchoesEditsAndCtrlCEndsWith255) {
  ProbeOnTerminal program({"reals"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect("? "));
  const termios during = program.modes();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "the console's own mode is on while it reads";

  ASSERT_TRUE(program.type("12\1773\r"));  // Backspace
  EXPECT_TRUE(program.expect("12\b \b3"));
  EXPECT_TRUE(program.expect("got  1.3000000000E+01"));

  ASSERT_TRUE(program.type("99\x1b"));  // a lone Esc: the line is cleared once its timeout has passed
  EXPECT_TRUE(program.expect("99\b \b\b \b"));
  ASSERT_TRUE(program.type("7\r"));
  EXPECT_TRUE(program.expect("got  7.0000000000E+00"));

  ASSERT_TRUE(program.type("123.5\r"));
  EXPECT_TRUE(program.expect("got  1.2350000000E+02"));
  ASSERT_TRUE(program.type("9\x06\r"));  // Ctrl-F: the rest of the previous line
  EXPECT_TRUE(program.expect("923.5"));
  EXPECT_TRUE(program.expect("got  9.2350000000E+02"));
  ASSERT_TRUE(program.type("\x04\x04\r"));  // Ctrl-D twice: two characters of it
  EXPECT_TRUE(program.expect("got  9.2000000000E+01"));

  ASSERT_TRUE(program.type("4\x1b[D\x1bOP2\r"));  // cursor left and F1 are ignored
  EXPECT_TRUE(program.expect("got  4.2000000000E+01"));

  ASSERT_TRUE(program.type(std::string(120, ' ') + "12345678\r"));  // only 126 characters fit
  EXPECT_TRUE(program.expect("got  1.2345600000E+05"));

  ASSERT_TRUE(program.type("\xD0\x9F\1775\r"));  // a Cyrillic letter in UTF-8 is one character to erase
  EXPECT_TRUE(program.expect("\xD0\x9F\b \b5"));
  EXPECT_TRUE(program.expect("got  5.0000000000E+00"));

  ASSERT_TRUE(program.type("6"));
  EXPECT_TRUE(program.expect("6"));
  ASSERT_TRUE(program.type("\x03"));
  EXPECT_TRUE(program.expect("^C\r"));
  EXPECT_EQ(program.wait_exit(), 255);
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
  EXPECT_EQ(program.screen().find("Runtime error"), std::string::npos);
}

TEST(ConsoleOnTerminal, CtrlCLeavesTheAlternateScreenFirst) {
  ProbeOnTerminal program({"screen"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect("\x1b[?1049h"));
  ASSERT_TRUE(program.expect("? "));
  ASSERT_TRUE(program.type("\x03"));
  EXPECT_EQ(program.wait_exit(), 255);
  EXPECT_TRUE(restored_before(program.screen(), "^C"));
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
}

TEST(ConsoleOnTerminal, TerminationSignalsRestoreAndKeepTheirStatus) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    ProbeOnTerminal program({"screen"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.expect("? "));
    kill(program.pid(), signal_number);
    EXPECT_EQ(program.wait_exit(), 128 + signal_number);
    EXPECT_NE(program.screen().find("\x1b[?1049l"), std::string::npos) << signal_number;
    EXPECT_TRUE(same_modes(program.modes(), program.modes_before())) << signal_number;
  }
}

TEST(ConsoleOnTerminal, FaultReportAfterTheTerminalIsRestored) {
  ProbeOnTerminal program({"fault", "205"});
  ASSERT_TRUE(program.started());
  EXPECT_TRUE(program.expect("Runtime error 205 at 0003:0003.\r"));
  EXPECT_EQ(program.wait_exit(), 205);
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
}

TEST(ConsoleOnTerminal, InternalErrorAfterTheTerminalIsRestored) {
  ProbeOnTerminal program({"bug", "screen"});
  ASSERT_TRUE(program.started());
  EXPECT_TRUE(program.expect("numlab: internal error: probe index beyond its array"));
  EXPECT_EQ(program.wait_exit(), 70);
  EXPECT_TRUE(restored_before(program.screen(), "numlab: internal error"));
  EXPECT_LT(program.screen().find("before"), program.screen().find("\x1b[?1049h"));
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
}

TEST(ConsoleOnTerminal, WaitsWithEchoOffAndWithATick) {
  {
    ProbeOnTerminal program({"silent"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.expect("wait"));
    ASSERT_TRUE(program.type("abc\r"));
    EXPECT_TRUE(program.expect("done"));
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(program.screen().find("abc"), std::string::npos);
    EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
  }
  {
    ProbeOnTerminal program({"tick"});  // nothing typed: the tick ends the wait
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(program.expect("ticks 5"));
    EXPECT_EQ(program.wait_exit(), 0);
  }
}

TEST(ConsoleOnTerminal, TypingAheadIsKeptForTheNextRead) {
  ProbeOnTerminal program({"ints"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect("? "));
  ASSERT_TRUE(program.type("1 2\r3\r"));  // typed before the program asks again
  EXPECT_TRUE(program.expect("got 1"));
  EXPECT_TRUE(program.expect("got 2"));
  EXPECT_TRUE(program.expect("got 3"));
  ASSERT_TRUE(program.type("\x03"));
  EXPECT_EQ(program.wait_exit(), 255);
}

}  // namespace
