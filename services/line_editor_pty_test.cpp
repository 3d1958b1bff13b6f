// The console on a real terminal: console_echo_probe runs on a pseudo-terminal while the
// test types at it, reads the screen, and compares the terminal's modes before and after.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Hang guard only: every wait ends as soon as the text is there.
constexpr auto kGuard = std::chrono::seconds(20);

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class PtyProgram {
 public:
  PtyProgram(std::vector<std::string> args, bool utf8 = true) {
    winsize size{24, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &before_);
    const std::string path = std::string(NUMLAB_BIN_DIR) + "/console_echo_probe";
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      close(slave_);
      setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1);
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    // The slave stays open here too, so that its modes can be read after the program ends.
  }
  ~PtyProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  bool started() const { return pid_ > 0; }

  void type(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads the screen until `text` appears after what earlier calls found; true if it did.
  bool expect(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    for (;;) {
      const std::size_t at = screen_.find(text, found_);
      if (at != std::string::npos) {
        found_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump(100);
    }
  }

  // The exit code, or 128 + the signal; -1 if it did not end.
  int wait_exit() {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      pump(20);
    }
    ended_ = true;
    while (pump(50)) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }

  termios modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  const termios& modes_before() const { return before_; }
  pid_t pid() const { return pid_; }
  const std::string& screen() const { return screen_; }

 private:
  // Takes what the program wrote, waiting up to `ms` for it; false when nothing came.
  bool pump(int ms) {
    pollfd request{master_, POLLIN, 0};
    if (poll(&request, 1, ms) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_{};
  std::string screen_;
  std::size_t found_ = 0;
};

TEST(ConsoleOnTerminal, LineEditorEchoesEditsAndCtrlCEndsWith255) {
  PtyProgram program({"reals"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect("? "));
  const termios during = program.modes();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "the console's own mode is on while it reads";

  program.type("12\1773\r");  // Backspace
  EXPECT_TRUE(program.expect("12\b \b3"));
  EXPECT_TRUE(program.expect("got  1.3000000000E+01"));

  program.type("99\x1b");  // a lone Esc: the line is cleared once its timeout has passed
  EXPECT_TRUE(program.expect("99\b \b\b \b"));
  program.type("7\r");
  EXPECT_TRUE(program.expect("got  7.0000000000E+00"));

  program.type("123.5\r");
  EXPECT_TRUE(program.expect("got  1.2350000000E+02"));
  program.type("9\x06\r");  // Ctrl-F: the rest of the previous line
  EXPECT_TRUE(program.expect("923.5"));
  EXPECT_TRUE(program.expect("got  9.2350000000E+02"));
  program.type("\x04\x04\r");  // Ctrl-D twice: two characters of it
  EXPECT_TRUE(program.expect("got  9.2000000000E+01"));

  program.type("4\x1b[D\x1bOP2\r");  // cursor left and F1 are ignored
  EXPECT_TRUE(program.expect("got  4.2000000000E+01"));

  program.type(std::string(120, ' ') + "12345678\r");  // only 126 characters fit
  EXPECT_TRUE(program.expect("got  1.2345600000E+05"));

  program.type("\xD0\x9F\1775\r");  // a Cyrillic letter in UTF-8 is one character to erase
  EXPECT_TRUE(program.expect("\xD0\x9F\b \b5"));
  EXPECT_TRUE(program.expect("got  5.0000000000E+00"));

  program.type("6");
  EXPECT_TRUE(program.expect("6"));
  program.type("\x03");
  EXPECT_TRUE(program.expect("^C\r"));
  EXPECT_EQ(program.wait_exit(), 255);
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
  EXPECT_EQ(program.screen().find("Runtime error"), std::string::npos);
}

TEST(ConsoleOnTerminal, CtrlCLeavesTheAlternateScreenFirst) {
  PtyProgram program({"screen"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect("\x1b[?1049h"));
  ASSERT_TRUE(program.expect("? "));
  program.type("\x03");
  EXPECT_EQ(program.wait_exit(), 255);
  const std::string& screen = program.screen();
  const std::size_t cursor = screen.find("\x1b[?25h");
  const std::size_t normal = screen.find("\x1b[?1049l");
  const std::size_t interrupt = screen.find("^C");
  ASSERT_NE(cursor, std::string::npos);
  ASSERT_NE(normal, std::string::npos);
  ASSERT_NE(interrupt, std::string::npos);
  EXPECT_LT(normal, interrupt);
  EXPECT_LT(cursor, interrupt);
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
}

TEST(ConsoleOnTerminal, TerminationSignalsRestoreAndKeepTheirStatus) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    PtyProgram program({"screen"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.expect("? "));
    kill(program.pid(), signal_number);
    EXPECT_EQ(program.wait_exit(), 128 + signal_number);
    EXPECT_NE(program.screen().find("\x1b[?1049l"), std::string::npos) << signal_number;
    EXPECT_TRUE(same_modes(program.modes(), program.modes_before())) << signal_number;
  }
}

TEST(ConsoleOnTerminal, FaultReportAfterTheTerminalIsRestored) {
  PtyProgram program({"fault", "205"});
  ASSERT_TRUE(program.started());
  EXPECT_TRUE(program.expect("Runtime error 205 at 0003:0003.\r"));
  EXPECT_EQ(program.wait_exit(), 205);
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
}

TEST(ConsoleOnTerminal, WaitsWithEchoOffAndWithATick) {
  {
    PtyProgram program({"silent"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.expect("wait"));
    program.type("abc\r");
    EXPECT_TRUE(program.expect("done"));
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(program.screen().find("abc"), std::string::npos);
    EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
  }
  {
    PtyProgram program({"tick"});  // nothing typed: the tick ends the wait
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(program.expect("ticks 5"));
    EXPECT_EQ(program.wait_exit(), 0);
  }
}

TEST(ConsoleOnTerminal, TypingAheadIsKeptForTheNextRead) {
  PtyProgram program({"ints"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect("? "));
  program.type("1 2\r3\r");  // typed before the program asks again
  EXPECT_TRUE(program.expect("got 1"));
  EXPECT_TRUE(program.expect("got 2"));
  EXPECT_TRUE(program.expect("got 3"));
  program.type("\x03");
  EXPECT_EQ(program.wait_exit(), 255);
}

}  // namespace
