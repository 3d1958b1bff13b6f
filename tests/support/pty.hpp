#pragma once
// Runs a built program on a pseudo-terminal of its own (its controlling terminal, 80 x 24)
// while the test types at it and reads what it writes; the terminal's modes can be read
// before the program starts and after it ends. Link with util (openpty).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process.hpp"

namespace numlab::testing {

// Hang guard only: every wait ends as soon as what it waits for is there.
inline constexpr std::chrono::seconds kPtyGuard{20};

// What the programs write to take the terminal's alternate screen and hide its cursor,
// and to undo both.
inline constexpr std::string_view kAlternateOn = "\x1b[?1049h";
inline constexpr std::string_view kAlternateOff = "\x1b[?1049l";
inline constexpr std::string_view kCursorOff = "\x1b[?25l";
inline constexpr std::string_view kCursorOn = "\x1b[?25h";

// What `stty -g` compares: the flags, the control characters and the speeds.
inline bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

struct PtyOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to the environment; LC_ALL is C.UTF-8 unless given
  std::vector<std::string> unset_env;      // removed from the environment
  // As a shell starts a job: the program in a process group of its own, the terminal's
  // foreground one, under a parent in the session that waits for it. Only so do the
  // stop signals stop it (the kernel ignores them in an orphaned process group).
  bool job_control = false;
  // Standard output opened from this path (O_WRONLY) instead of the terminal.
  std::string stdout_path;
};

class PtyProgram {
 public:
  explicit PtyProgram(const std::string& path, const PtyOptions& options = {}) {
    winsize size{24, 80, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &before_);
    int job_pipe[2] = {-1, -1};
    if (options.job_control && pipe(job_pipe) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      if (!options.stdout_path.empty()) {
        const int out = open(options.stdout_path.c_str(), O_WRONLY);
        dup2(out, 1);
        close(out);
      }
      close(master_);
      close(slave_);
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);  // the fault signals end it without a core file
      if (options.job_control) run_as_job(job_pipe);
      exec_program(path, options.args, options.env, options.unset_env);
    }
    pid_ = child_;
    if (options.job_control) {
      close(job_pipe[1]);
      if (read(job_pipe[0], &pid_, sizeof pid_) != static_cast<ssize_t>(sizeof pid_)) pid_ = -1;
      close(job_pipe[0]);
    }
    // The slave stays open here too, so that its modes can be read after the program ends.
  }
  ~PtyProgram() {
    if (child_ > 0 && !ended_) {
      if (pid_ > 0) kill(pid_, SIGKILL);
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return child_ > 0 && pid_ > 0; }

  // True when all the keys went to the terminal.
  bool type(std::string_view keys) {
    return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  // Reads the screen until `text` appears after what earlier calls found; true if it did.
  bool expect(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + kPtyGuard;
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

  // Keeps reading the screen (so that the program never blocks on a full terminal)
  // until ready() is true; false when it never is.
  template <typename Probe>
  bool pump_until(Probe ready) {
    const auto deadline = std::chrono::steady_clock::now() + kPtyGuard;
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump(50);
    }
    return true;
  }

  // Whether the program is stopped (job control), reading the screen meanwhile; false
  // when it does not stop.
  bool wait_stopped() {
    return pump_until([&] {
      char path[64];
      std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid_));
      FILE* stat = std::fopen(path, "r");
      if (stat == nullptr) return false;
      char state = '?';
      const int got = std::fscanf(stat, "%*d (%*[^)]) %c", &state);
      std::fclose(stat);
      return got == 1 && state == 'T';
    });
  }

  // Whether the program has ended (reading the screen meanwhile); its status is kept for
  // wait_exit().
  bool exited() {
    pump(0);
    if (!status_ && child_ > 0) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) status_ = status;
    }
    return status_.has_value();
  }

  // Types Enter again and again, pausing between, until done() says the program went on:
  // a wait for Enter discards what was typed before it began, so one Enter typed just
  // before may be lost. False when the program never goes on.
  template <typename Probe>
  bool enter_until(Probe done) {
    for (int tries = 0; tries < 200; ++tries) {
      if (!type("\r")) return false;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
      while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        pump(20);
      }
    }
    return done();
  }

  // The exit code, or 128 + the signal; -1 if it did not end.
  int wait_exit() {
    const auto deadline = std::chrono::steady_clock::now() + kPtyGuard;
    int status = status_.value_or(0);
    while (!status_ && waitpid(child_, &status, WNOHANG) == 0) {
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

  // In the session leader: starts the program as a foreground job, tells its process id,
  // waits for it and ends as it ended. Returns only in the job, which goes on to exec.
  static void run_as_job(int job_pipe[2]) {
    close(job_pipe[0]);
    signal(SIGTTOU, SIG_IGN);  // the leader hands the terminal over from the background
    const pid_t job = fork();
    if (job == 0) {
      close(job_pipe[1]);
      setpgid(0, 0);
      tcsetpgrp(0, getpid());
      signal(SIGTTOU, SIG_DFL);
      return;
    }
    setpgid(job, job);
    tcsetpgrp(0, job);
    if (write(job_pipe[1], &job, sizeof job) != static_cast<ssize_t>(sizeof job)) _exit(126);
    close(job_pipe[1]);
    int status = 0;
    while (waitpid(job, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status)) {
      signal(WTERMSIG(status), SIG_DFL);
      raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;  // the program, or the session leader that waits for it
  pid_t pid_ = -1;    // the program
  bool ended_ = false;
  std::optional<int> status_;  // once exited() saw the program end
  termios before_{};
  std::string screen_;
  std::size_t found_ = 0;
};

}  // namespace numlab::testing
