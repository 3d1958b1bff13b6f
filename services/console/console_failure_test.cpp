// A console whose output refuses text or whose input cannot be read: the run ends at once
// with the documented code and one line on standard error naming the cause; a full
// non-blocking output is waited for and loses nothing; a line past its bound is reported
// without reading on to its end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "services/console/console.hpp"
#include "services/console/console_binding.hpp"
#include "services/console/program.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/fault.hpp"

namespace numlab {
namespace {

struct RunEnd {
  int code = -1;
  std::string errors;
};

// Runs body under the entry wrapper's rules on a console that writes to fd.
RunEnd run_writing_to(int fd, const std::function<void()>& body) {
  Console console(make_text_source("", false), std::make_unique<ConsoleOutput>(fd, false));
  const InstalledConsole installed(console);
  RunEnd run;
  run.code = run_on_console(console, body, [&run](std::string_view line) {
    run.errors.append(line);
    run.errors += '\n';
  });
  return run;
}

std::string unwritable(int error_number) {
  return std::string("numlab: cannot write the console output: ") + std::strerror(error_number) + "\n";
}

class ConsoleOutputFailure : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = ::signal(SIGPIPE, SIG_IGN); }  // as the programs have it
  void TearDown() override { ::signal(SIGPIPE, previous_); }

 private:
  sighandler_t previous_ = SIG_DFL;
};

TEST_F(ConsoleOutputFailure, EndsTheRunAtTheFirstRefusedLineWith74) {
  int broken[2];
  ASSERT_EQ(pipe(broken), 0);
  close(broken[0]);  // the reader went away
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const struct {
    const char* name;
    int fd;
    int error_number;
  } cases[] = {{"full", full, ENOSPC}, {"broken pipe", broken[1], EPIPE}, {"never open", -1, EBADF}};
  for (const auto& c : cases) {
    bool went_on = false;
    const RunEnd run = run_writing_to(c.fd, [&] {
      write_line("first");
      went_on = true;
      write_line("second");
    });
    EXPECT_EQ(run.code, fault_code::kConsoleUnwritable) << c.name;
    EXPECT_EQ(run.errors, unwritable(c.error_number)) << c.name;
    EXPECT_FALSE(went_on) << c.name;
  }
  close(full);
  close(broken[1]);
}

// The text that ends a run is checked too: a report, a "^C", the text of a body that
// returned without ending its line, an internal error's console text.
TEST_F(ConsoleOutputFailure, TheLastTextOfARunIsChecked) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const std::function<void()> bodies[] = {
      [] { raise_fault(fault_code::kDivisionByZero, fault_site::kDivide); },
      [] { throw Fault::interrupted(); },
      [] { write_text("no line end"); },
      [] {
        write_text("half");
        throw std::logic_error("a bug");
      },
  };
  for (const auto& body : bodies) {
    const RunEnd run = run_writing_to(full, body);
    EXPECT_EQ(run.code, fault_code::kConsoleUnwritable);
    EXPECT_EQ(run.errors, unwritable(ENOSPC));
  }
  // Nothing written, nothing refused: the run ends as it would.
  EXPECT_EQ(run_writing_to(full, [] {}).code, 0);
  close(full);
}

TEST_F(ConsoleOutputFailure, AFullNonBlockingOutputIsWaitedForAndLosesNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  std::string received;
  std::thread reader([&] {
    // Late and in small pieces, so that the writer meets a full pipe many times.
    usleep(50000);
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  std::string expected;
  const RunEnd run = run_writing_to(fds[1], [&] {
    for (int i = 0; i < 20000; ++i) {
      const std::string line = "line " + std::to_string(i);
      write_line(line);
      expected += line + "\r\n";
    }
  });
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

// A read that fails other than by the end of input is no end of input: 66 and its cause,
// at a read and at a wait alike.
TEST(ConsoleInputFailure, AnUnreadableInputEndsTheRunWith66) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  const struct {
    const char* name;
    int fd;
    int error_number;
  } inputs[] = {{"directory", directory, EISDIR}, {"never open", -1, EBADF}};
  const std::function<void()> bodies[] = {[] { read_int(); }, [] { wait_enter(); }};
  for (const auto& input : inputs) {
    for (const auto& body : bodies) {
      ConsoleCapture console(ConsoleCapture::InputFd{input.fd});
      EXPECT_EQ(console.run(body), fault_code::kConsoleUnreadable) << input.name;
      EXPECT_EQ(console.errors(), std::string("numlab: cannot read the console input: ") +
                                      std::strerror(input.error_number) + "\n")
          << input.name;
      EXPECT_EQ(console.output(), "") << input.name;
    }
  }
  close(directory);
}

// A line that never ends is reported once it passes the bound: the source does not read
// on to its end, nor keep it.
TEST(ConsoleInputBound, ALineThatNeverEndsIsReportedAtTheBound) {
  const sighandler_t previous = ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  constexpr std::size_t kOffered = std::size_t{64} << 20;
  std::atomic<std::size_t> written{0};
  std::thread writer([&] {
    const std::string chunk(65536, '7');
    while (written < kOffered) {
      const ssize_t put = write(fds[1], chunk.data(), chunk.size());
      if (put <= 0) break;  // the reader is gone
      written += static_cast<std::size_t>(put);
    }
    close(fds[1]);
  });
  Fault error(0, {});
  {
    ConsoleCapture console(ConsoleCapture::InputFd{fds[0]});
    try {
      read_int();
    } catch (const Fault& fault) {
      error = fault;
    }
  }
  close(fds[0]);
  writer.join();
  ::signal(SIGPIPE, previous);
  EXPECT_EQ(error.code(), fault_code::kInvalidNumber);
  EXPECT_EQ(error.site().operation, 0x0004);
  // The bound, what one read takes beyond it and what the pipe holds.
  EXPECT_LT(written.load(), LineSplitter::kLineLimit + (std::size_t{1} << 20));
}

}  // namespace
}  // namespace numlab
