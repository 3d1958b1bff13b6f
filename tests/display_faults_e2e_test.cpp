// Displays in a careless or hostile environment, end to end: a DISPLAY that leads to no
// server, a server that takes the connection and never answers (or answers in part, or
// with junk), a server that goes away during a chart, and settings whose values are
// escape sequences.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/built_displays.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_charts.hpp"
#include "tests/support/running_program.hpp"
#include "tests/support/shell.hpp"
#include "tests/support/unix_socket.hpp"
#include "tests/support/xvfb.hpp"

namespace numlab::testing {
namespace {

constexpr const char* kNozzleInput = "2\n1\n\n\n\n\n\n";

// An X display number that nothing serves: no socket file, no lock, no abstract socket.
int free_x_number(int first, int count) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int number = first + (static_cast<int>(getpid()) * 11 + attempt * 41) % count;
    const std::string n = std::to_string(number);
    if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 &&
        access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0 &&
        !unix_socket_answers("/tmp/.X11-unix/X" + n, true))
      return number;
  }
  return -1;
}

// A display server that takes every connection, answers each with the same bytes (or
// never says a word), and then keeps it open and quiet: a socket that listens at
// /tmp/.X11-unix/X<n>, or on port 6000 + n of 127.0.0.1.
class FakeXServer {
 public:
  enum class Over { unix_socket, tcp };

  explicit FakeXServer(std::string reply = "", Over over = Over::unix_socket) : reply_(std::move(reply)) {
    if (over == Over::unix_socket) {
      number_ = free_x_number(5000, 1000);
      if (number_ < 0) return;
      mkdir("/tmp/.X11-unix", 01777);
      path_ = "/tmp/.X11-unix/X" + std::to_string(number_);
      fd_ = listen_unix(path_);
      if (fd_ < 0) path_.clear();
    } else {
      for (int attempt = 0; attempt < 50 && fd_ < 0; ++attempt) {
        number_ = 5000 + (static_cast<int>(getpid()) * 13 + attempt * 37) % 1000;
        fd_ = listen_tcp(6000 + number_);
      }
      tcp_ = true;
    }
    if (fd_ >= 0 && pipe2(stop_, O_CLOEXEC) == 0) serving_ = std::thread([this] { serve(); });
  }
  ~FakeXServer() {
    if (serving_.joinable()) {
      const char stop = 0;
      static_cast<void>(write(stop_[1], &stop, 1));
      serving_.join();
    }
    for (const int fd : {stop_[0], stop_[1], fd_})
      if (fd >= 0) close(fd);
    if (!path_.empty()) unlink(path_.c_str());
  }
  FakeXServer(const FakeXServer&) = delete;
  FakeXServer& operator=(const FakeXServer&) = delete;
  // ":<n>" or "127.0.0.1:<n>", empty when no socket could be made.
  std::string display() const {
    if (!serving_.joinable()) return "";
    return (tcp_ ? "127.0.0.1:" : ":") + std::to_string(number_);
  }

 private:
  static int listen_tcp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 &&
        (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)) {
      close(fd);
      return -1;
    }
    return fd;
  }
  void serve() {
    std::vector<int> clients;
    for (;;) {
      pollfd ready[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(ready, 2, -1) < 0 && errno != EINTR) break;
      if (ready[1].revents != 0) break;
      if ((ready[0].revents & POLLIN) == 0) continue;
      const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      clients.push_back(client);
      if (!reply_.empty()) static_cast<void>(send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL));
    }
    for (const int client : clients) close(client);
  }

  std::string reply_;
  int number_ = -1;
  int fd_ = -1;
  bool tcp_ = false;
  int stop_[2] = {-1, -1};
  std::string path_;
  std::thread serving_;
};

// The start of an X server's acceptance (Success, protocol 11.0) and nothing more.
const std::string kSixBytesOfAReply("\x01\x00\x0b\x00\x00\x00", 6);

// What nozzle_study writes on standard output when its charts stay in memory.
std::string headless_output() {
  return run_process(program_path("nozzle_study"), with_input(kNozzleInput, {{"NUMLAB_GRAPHICS", "image"}}))
      .out;
}

// The desktops that cannot be had: nothing at DISPLAY (and libwayland would complain of
// the missing XDG_RUNTIME_DIR), a server that never answers, one that sends the start of
// a reply and goes quiet, one that sends junk, on its socket file or over TCP. A window
// cannot open: the run ends at the first chart with exit code 1 and no message, as with
// no DISPLAY at all; auto keeps the charts in memory. Either way no library's message
// reaches the console, and the run is over well before the tests' hang guard: the
// server gets its 3 seconds and no more. The runs go at once, to take 3 seconds in all.
TEST(WindowWithoutAServerThatAnswers, CountsAsNoWindowWithinTheLimitAndQuietly) {
  if (!kWindowBuilt) GTEST_SKIP() << "built without SDL2: no window display";
  const FakeXServer silent, six_bytes(kSixBytesOfAReply), junk("HTTP/1.1 400 Bad Request\r\n\r\n"),
      six_bytes_tcp(kSixBytesOfAReply, FakeXServer::Over::tcp);
  for (const FakeXServer* server : {&silent, &six_bytes, &junk, &six_bytes_tcp})
    ASSERT_FALSE(server->display().empty());
  const int nothing = free_x_number(6000, 1000);
  ASSERT_GE(nothing, 0);
  const std::string headless = headless_output();
  struct Case {
    std::string why;
    std::string display;
  };
  const Case cases[] = {{"nothing at DISPLAY", ":" + std::to_string(nothing)},
                        {"a server that never answers", silent.display()},
                        {"six bytes of a reply, then silence", six_bytes.display()},
                        {"junk", junk.display()},
                        {"six bytes of a reply over TCP, then silence", six_bytes_tcp.display()}};
  struct Run {
    std::string label;
    bool window;
    std::future<std::pair<ProcessResult, std::chrono::steady_clock::duration>> result;
  };
  std::vector<Run> runs;
  for (const Case& c : cases) {
    for (const char* graphics : {"window", "auto"}) {
      ProcessOptions options =
          with_input(kNozzleInput, {{"NUMLAB_GRAPHICS", graphics}, {"DISPLAY", c.display}});
      options.unset_env = {"XDG_RUNTIME_DIR"};
      runs.push_back({c.why + ", NUMLAB_GRAPHICS=" + graphics, std::string_view(graphics) == "window",
                      std::async(std::launch::async, [options] {
                        const auto start = std::chrono::steady_clock::now();
                        ProcessResult r = run_process(program_path("nozzle_study"), options);
                        return std::pair(std::move(r), std::chrono::steady_clock::now() - start);
                      })});
    }
  }
  // The limit, and a margin for a slow or busy machine that is still far from the guard.
  constexpr auto kBound = std::chrono::seconds(3) + std::chrono::seconds(7);
  for (Run& run : runs) {
    SCOPED_TRACE(run.label);
    const auto [r, took] = run.result.get();
    ASSERT_FALSE(r.timed_out);
    EXPECT_LT(took, kBound);
    EXPECT_EQ(r.err, "");
    if (run.window) {
      EXPECT_EQ(r.exit_code, 1);
      const std::string last_line = "enter your choice\r\n";
      ASSERT_GE(r.out.size(), last_line.size());
      EXPECT_EQ(r.out.substr(r.out.size() - last_line.size()), last_line);
    } else {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.out, headless);
    }
  }
}

// auto on a terminal with a stale DISPLAY, or one whose server sends the start of a reply
// and goes quiet, shows the charts on the terminal.
TEST(WindowWithoutAServerThatAnswers, AutoOnATerminalShowsTheChartsThere) {
  if (!kTerminalBuilt || !kWindowBuilt) GTEST_SKIP() << "this build lacks the terminal or the window display";
  const int nothing = free_x_number(6000, 1000);
  ASSERT_GE(nothing, 0);
  const FakeXServer six_bytes(kSixBytesOfAReply);
  ASSERT_FALSE(six_bytes.display().empty());
  for (const std::string& display : {":" + std::to_string(nothing), six_bytes.display()}) {
    SCOPED_TRACE(display);
    const ProcessResult r = run_charts_on_pty({{"NUMLAB_GRAPHICS", "auto"},
                                               {"TERM", "xterm-256color"},
                                               {"DISPLAY", display},
                                               {"WAYLAND_DISPLAY", "wayland-stale"}});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Profile of the Nozzle"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("XDG_RUNTIME_DIR"), std::string::npos) << r.out;
  }
}

// The X server ends while a chart waits in its window: the wait ends as if Enter had been
// pressed, one line says what happened, and the run goes on with its charts in memory.
TEST(DisplayServerGoneDuringAChart, TheRunGoesOnHeadlessWithOneWarning) {
  if (!kWindowBuilt) GTEST_SKIP() << "built without SDL2: no window display";
  if (!have_tool("Xvfb") || !have_tool("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is missing (Debian packages xvfb, xdotool)";
  signal(SIGPIPE, SIG_IGN);  // typing to a program that has ended must fail, not end the test
  VirtualScreen screen("1024x768x24", 7000, 1000);
  ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
  const TempDir dir;
  const std::string out_file = (dir.path / "out.txt").string(), err_file = (dir.path / "err.txt").string();
  RunningProgram program(program_path("nozzle_study"),
                         {"DISPLAY=" + screen.display, "NUMLAB_GRAPHICS=window", "LC_ALL=C.UTF-8"}, out_file,
                         err_file);
  program.type("2\n1\n");
  ASSERT_TRUE(eventually([&] { return screen.shows_window_of("nozzle_study"); })) << read_file(err_file);
  screen.stop();
  const std::string warning = "numlab: the display server went away; the charts go on without a window\n";
  ASSERT_TRUE(eventually([&] { return read_file(err_file) == warning || program.exit_code() >= 0; }))
      << read_file(err_file);
  ASSERT_EQ(program.exit_code(), -1) << read_file(err_file);
  // The first chart's wait has ended; the other three and the closing text wait for Enter.
  program.type("\n\n\n\n");
  ASSERT_TRUE(eventually([&] { return program.exit_code() >= 0; })) << read_file(err_file);
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_EQ(read_file(err_file), warning);
  EXPECT_EQ(read_file(out_file), headless_output());
}

// Every setting's value in a message comes out the same way: in double quotes, escaped,
// cut at 64 bytes, and on one line.
TEST(SettingsInMessages, EverySettingIsQuotedEscapedCutAndOnOneLine) {
  const std::string hostile =
      "\x1b]0;owned\x07\x1b[2J\r\nnumlab: all is \"well\" \\ " + std::string(100, 'A');
  const std::string shown = "\"\\x1B]0;owned\\x07\\x1B[2J\\x0D\\x0Anumlab: all is \\x22well\\x22 \\x5C " +
                            std::string(24, 'A') + "\"...";
  const TempDir charts;
  const std::map<std::string, std::string> saving = {{"NUMLAB_GRAPHICS", "image"},
                                                     {"NUMLAB_CHARTS", charts.path.string()}};
  const auto with = [&](std::map<std::string, std::string> env, const std::string& name) {
    env[name] = hostile;
    return env;
  };
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string err;
    int exit_code;
    bool needs_terminal_display;
  };
  const Case cases[] = {
      // No terminal: neither display opens, so the run ends at the first chart.
      {"NUMLAB_GRAPHICS", with({}, "NUMLAB_GRAPHICS"),
       "numlab: NUMLAB_GRAPHICS=" + shown +
           " is not one of auto, image, none, terminal, window; charts cannot be shown\n",
       1, false},
      {"NUMLAB_TERMINAL_PIXELS", with({{"NUMLAB_GRAPHICS", "terminal"}}, "NUMLAB_TERMINAL_PIXELS"),
       "numlab: NUMLAB_TERMINAL_PIXELS=" + shown +
           " is not one of kitty, iterm2, sixels, symbols; the form the terminal is detected to show is "
           "used\n",
       1, true},
      // The chart files' settings: the run goes on.
      {"NUMLAB_CHART_FORMATS", with(saving, "NUMLAB_CHART_FORMATS"),
       "numlab: NUMLAB_CHART_FORMATS: " + shown +
           " is not one of png, svg, pdf, csv; no chart files are saved\n",
       0, false},
      {"NUMLAB_CHART_STYLE", with(saving, "NUMLAB_CHART_STYLE"),
       "numlab: NUMLAB_CHART_STYLE=" + shown + " is not one of screen, print; the screen style is used\n", 0,
       false},
      {"NUMLAB_CHART_SCALE", with(saving, "NUMLAB_CHART_SCALE"),
       "numlab: NUMLAB_CHART_SCALE=" + shown + " is not one of 1, 2, 3, 4, 5, 6, 7, 8; scale 1 is used\n", 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_terminal_display && !kTerminalBuilt) continue;
    const ProcessResult r = run_process(program_path("nozzle_study"), with_input(kNozzleInput, c.env));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace numlab::testing
