// Every program with standard streams that fail it: an output that is closed, full or a
// pipe whose reader went away ends the run with exit 74 and one line naming the cause; a
// non-blocking output that fills up loses nothing; an input that cannot be read ends it
// with 66; the terminal is given back first. And what a pipe brings is read whole: a long line counts to its
// end, a line past 1 MiB ends with the 106 report.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty.hpp"

namespace numlab::testing {
namespace {

struct Program {
  const char* name;
  const char* input;  // a whole clean run, charts included
};

const Program kPrograms[] = {
    {"nozzle_study", "2\n1\n\n\n\n\n\n"},
    {"nozzle_bisect", "\n\n\n\n\n\n\n\n"},
    {"spline_study", "\n\n"},
    {"spline_point", "\n"},
    {"lagrange_point", "2.5\n\n\n"},
    {"interp_compare", "3\n20\n\n\n10\n\n"},
};

struct Ended {
  int exit_code = -1;  // 128 + signal when a signal ended it
  std::string err;
  bool timed_out = false;
};

// Runs a program with standard input and output on the descriptors given (-1: closed)
// and standard error into a pipe; `reader` is called while it runs, with the time it may
// take, until it returns false. A file size limit in bytes, when given, is the program's,
// and so is an argument.
template <typename Reader>
Ended run_on(const std::string& program, int in_fd, int out_fd, Reader reader,
             rlim_t file_size_limit = RLIM_INFINITY, const char* argument = nullptr) {
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (in_fd >= 0) dup2(in_fd, 0);
    if (out_fd >= 0) dup2(out_fd, 1);
    dup2(err_pipe[1], 2);
    if (in_fd < 0) close(0);
    if (out_fd < 0) close(1);
    setsid();
    if (file_size_limit != RLIM_INFINITY) {
      const rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("NUMLAB_GRAPHICS", "image", 1);  // charts wait on the console
    setenv("LC_ALL", "C.UTF-8", 1);
    const std::string path = program_path(program);
    execl(path.c_str(), path.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err_pipe[1]);
  Ended ended;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool reading = true;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      ended.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (reading) reading = reader();
    pollfd request{err_pipe[0], POLLIN, 0};
    if (poll(&request, 1, reading ? 1 : 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(err_pipe[0], buffer, sizeof buffer);
    if (got <= 0) break;  // the program has ended (or closed standard error)
    ended.err.append(buffer, static_cast<std::size_t>(got));
  }
  // The program has ended: what it wrote is still to be read.
  while (reading && !ended.timed_out) reading = reader();
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ended.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

Ended run_on(const std::string& program, int in_fd, int out_fd) {
  return run_on(program, in_fd, out_fd, [] { return false; });
}

// Standard input from a file holding `text`.
class InputFile {
 public:
  explicit InputFile(const std::string& text) {
    const std::string path = (dir_.path / "input").string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) fd_ = -1;
      close(fd);
      fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
  }
  ~InputFile() {
    if (fd_ >= 0) close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }

 private:
  TempDir dir_;
  int fd_ = -1;
};

std::string unwritable(int error_number) {
  return std::string("numlab: cannot write the console output: ") + std::strerror(error_number) + "\n";
}

class EveryProgram : public ::testing::TestWithParam<Program> {};

TEST_P(EveryProgram, AnOutputThatRefusesTextEndsTheRunWith74) {
  const Program& program = GetParam();
  InputFile input(program.input);
  ASSERT_GE(input.fd(), 0);
  {
    SCOPED_TRACE("closed");
    const Ended ended = run_on(program.name, input.fd(), -1);
    ASSERT_FALSE(ended.timed_out);
    EXPECT_EQ(ended.exit_code, 74);
    EXPECT_EQ(ended.err, unwritable(EBADF));
  }
  {
    SCOPED_TRACE("full");
    lseek(input.fd(), 0, SEEK_SET);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const Ended ended = run_on(program.name, input.fd(), full);
    close(full);
    ASSERT_FALSE(ended.timed_out);
    EXPECT_EQ(ended.exit_code, 74);
    EXPECT_EQ(ended.err, unwritable(ENOSPC));
  }
  {
    SCOPED_TRACE("a file at the file size limit");
    lseek(input.fd(), 0, SEEK_SET);
    const TempDir dir;
    const std::string path = (dir.path / "output").string();
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    const Ended ended = run_on(
        program.name, input.fd(), file, [] { return false; }, 16);
    close(file);
    ASSERT_FALSE(ended.timed_out);
    EXPECT_EQ(ended.exit_code, 74);
    EXPECT_EQ(ended.err, unwritable(EFBIG));
    EXPECT_EQ(std::filesystem::file_size(path), 16u);
  }
  {
    SCOPED_TRACE("a pipe nobody reads");
    lseek(input.fd(), 0, SEEK_SET);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    close(out[0]);
    const Ended ended = run_on(program.name, input.fd(), out[1]);
    close(out[1]);
    ASSERT_FALSE(ended.timed_out);
    EXPECT_EQ(ended.exit_code, 74);
    EXPECT_EQ(ended.err, unwritable(EPIPE));
  }
}

TEST_P(EveryProgram, AFullNonBlockingOutputLosesNothing) {
  const Program& program = GetParam();
  const ProcessResult clean =
      run_process(program_path(program.name), with_input(program.input, {{"NUMLAB_GRAPHICS", "image"}}));
  ASSERT_EQ(clean.exit_code, 0);
  InputFile input(program.input);
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  fcntl(out[1], F_SETPIPE_SZ, 4096);  // the smallest pipe: the longer runs fill it
  ASSERT_EQ(fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK), 0);
  std::string received;
  int polls = 0;
  const Ended ended = run_on(program.name, input.fd(), out[1], [&] {
    // Slow and in small pieces: nothing for the first polls, then 100 bytes a poll.
    if (out[1] >= 0) {
      close(out[1]);  // the program has its own copy
      out[1] = -1;
    }
    if (++polls < 50) return true;
    char buffer[100];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
    return got != 0;
  });
  close(out[0]);
  ASSERT_FALSE(ended.timed_out);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.err, "");
  EXPECT_EQ(received.size(), clean.out.size());
  EXPECT_TRUE(received == clean.out) << "the text differs from a run on a plain pipe";
}

TEST_P(EveryProgram, AnInputThatCannotBeReadEndsTheRunWith66) {
  const Program& program = GetParam();
  const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  const int null_out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const struct {
    const char* name;
    int fd;
    int error_number;
  } inputs[] = {{"a directory", directory, EISDIR}, {"closed", -1, EBADF}};
  for (const auto& in : inputs) {
    const Ended ended = run_on(program.name, in.fd, null_out);
    ASSERT_FALSE(ended.timed_out) << in.name;
    EXPECT_EQ(ended.exit_code, 66) << in.name;
    EXPECT_EQ(ended.err,
              std::string("numlab: cannot read the console input: ") + std::strerror(in.error_number) + "\n")
        << in.name;
  }
  close(null_out);
  close(directory);
}

// --help and --version write on the same output, and it refuses them the same way.
TEST(ConsoleStreams, HelpAndVersionIntoAnOutputThatRefusesThemEndWith74) {
  const TempDir dir;
  const std::string path = (dir.path / "output").string();
  struct Refusal {
    const char* name;
    int error;
  };
  for (const Refusal refusal :
       {Refusal{"closed", EBADF}, Refusal{"full", ENOSPC}, Refusal{"a pipe nobody reads", EPIPE},
        Refusal{"a file at the size limit", EFBIG}}) {
    for (const char* argument : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(refusal.name) + ", " + argument);
      int out = -1;
      rlim_t limit = RLIM_INFINITY;
      if (refusal.error == ENOSPC) out = open("/dev/full", O_WRONLY | O_CLOEXEC);
      if (refusal.error == EPIPE) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]);
        out = ends[1];
      }
      if (refusal.error == EFBIG) {
        out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        limit = 0;
      }
      if (refusal.error != EBADF) {
        ASSERT_GE(out, 0);
      }
      const Ended ended = run_on(
          "nozzle_study", -1, out, [] { return false; }, limit, argument);
      if (out >= 0) close(out);
      ASSERT_FALSE(ended.timed_out);
      EXPECT_EQ(ended.exit_code, 74);
      EXPECT_EQ(ended.err, unwritable(refusal.error));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& param) {
                           return std::string(param.param.name);
                         });

// Standard input a terminal in the console's mode, the output full: the terminal gets its
// modes back and the cause is shown on it.
TEST(ConsoleStreams, ARefusedOutputGivesTheTerminalBack) {
  PtyOptions options;
  options.stdout_path = "/dev/full";
  options.env = {{"NUMLAB_GRAPHICS", "none"}};
  PtyProgram program(program_path("nozzle_study"), options);
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait_exit(), 74);
  EXPECT_TRUE(same_modes(program.modes(), program.modes_before()));
  EXPECT_EQ(program.screen(), "numlab: cannot write the console output: No space left on device\r\n");
}

// A reader that goes away after the first bytes: the next write of the run is refused.
TEST(ConsoleStreams, APipeClosedEarlyEndsTheRunWith74) {
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  std::string first;
  const Ended ended = run_on("nozzle_study", in[0], out[1], [&] {
    if (out[1] >= 0) {
      close(out[1]);
      out[1] = -1;
      close(in[0]);
    }
    char buffer[10];
    const ssize_t got = read(out[0], buffer, sizeof buffer - first.size());
    if (got > 0) first.append(buffer, static_cast<std::size_t>(got));
    if (first.size() < 10) return true;
    close(out[0]);  // as `| head -c 10` does
    const std::string rest = "2\n1\n\n\n\n\n\n";
    EXPECT_EQ(write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(in[1]);
    return false;
  });
  ASSERT_FALSE(ended.timed_out);
  EXPECT_EQ(first, "Do you wan");
  EXPECT_EQ(ended.exit_code, 74);
  EXPECT_EQ(ended.err, unwritable(EPIPE));
}

// The line of the adiabatic index is 125 characters: a cut at 126 would read k = 1.
TEST(ConsoleStreams, APipedLineIsReadWhole) {
  const std::string input = "1\n20" + std::string(122, ' ') + "1.4\n0 0.1 0.25 0.1 0.04 0.75\n0\n\n";
  const ProcessResult r =
      run_process(program_path("nozzle_study"), with_input(input, {{"NUMLAB_GRAPHICS", "image"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\r\nG  1.4000000000E+00\r\n"), std::string::npos) << r.out;
}

TEST(ConsoleStreams, APipedLinePastOneMebibyteEndsWithTheReport) {
  const std::string input = "1\n" + std::string(std::size_t{1} << 20, ' ') + "20 1.4\n";
  const ProcessResult r =
      run_process(program_path("nozzle_study"), with_input(input, {{"NUMLAB_GRAPHICS", "image"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 106);
  EXPECT_TRUE(
      r.out.ends_with(" and, of course, the gasdinamic constant\r\nRuntime error 106 at 0003:0004.\r\n"))
      << r.out;
}

}  // namespace
}  // namespace numlab::testing
