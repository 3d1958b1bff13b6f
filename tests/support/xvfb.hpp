#pragma once
// An X screen of a test's own (Xvfb), for the window display's runs.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/shell.hpp"

namespace numlab::testing {

// display is ":N", empty when no server started. Numbers are chosen here, high up and
// spread by the process id, because servers started with -displayfd take the lowest free
// number without a lock file and so may take the same one; each test program passes a
// range of its own so that programs running side by side do not meet.
class VirtualScreen {
 public:
  VirtualScreen(std::string geometry, int first_number, int numbers) : geometry_(std::move(geometry)) {
    for (int attempt = 0; attempt < 20 && display.empty(); ++attempt) {
      const int number = first_number + (static_cast<int>(getpid()) * 7 + attempt * 37) % numbers;
      const std::string n = std::to_string(number);
      if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0 ||
          access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0)
        continue;
      if (start(n)) display = ":" + n;
    }
  }
  ~VirtualScreen() { stop(SIGTERM); }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // Standard output of a shell command run against this screen (its errors dropped).
  std::string x(const std::string& command) const {
    return shell("DISPLAY=" + display + " " + command + " 2>/dev/null");
  }

  bool shows_window_of(const std::string& program) const {
    return !x("xdotool search --onlyvisible --class " + program).empty();
  }

  // Ends the server and waits until it is gone; its clients see their connections break.
  void stop(int signal_number = SIGTERM) {
    if (pid_ > 0) {
      kill(pid_, signal_number);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  std::string display;

 private:
  // Xvfb tells its parent that it accepts clients with SIGUSR1 when it finds that signal
  // ignored; it ends at once when the number is taken.
  bool start(const std::string& number) {
    sigset_t usr1, old;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, &old);
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGUSR1, SIG_IGN);
      sigprocmask(SIG_SETMASK, &old, nullptr);
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string name = ":" + number;
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", geometry_.c_str(), "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    bool ready = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid > 0 && !ready && std::chrono::steady_clock::now() < deadline) {
      const timespec tick{0, 100'000'000};
      if (sigtimedwait(&usr1, nullptr, &tick) == SIGUSR1) {
        ready = true;
      } else if (waitpid(pid, nullptr, WNOHANG) == pid) {
        break;  // the number was taken after all
      }
    }
    if (ready) {
      pid_ = pid;
    } else if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    // A later SIGUSR1 of the server must not end the test.
    signal(SIGUSR1, SIG_IGN);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return ready;
  }

  std::string geometry_;
  pid_t pid_ = -1;
};

}  // namespace numlab::testing
