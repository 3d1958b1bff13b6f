#pragma once
// A built program running beside the test, typed at through a pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace numlab::testing {

// A program with a pipe for its standard input, kept open while the test types, and its
// standard output and error in files (one file for both unless err_file is given).
class RunningProgram {
 public:
  RunningProgram(const std::string& path, const std::vector<std::string>& env, const std::string& out_file,
                 const std::string& err_file = "") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[0], 0);
      close(fds[0]);
      close(fds[1]);
      const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = err_file.empty() ? out : ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      setsid();
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    input_ = fds[1];
  }
  ~RunningProgram() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void type(const std::string& text) const {
    if (write(input_, text.data(), text.size()) < 0) ADD_FAILURE() << "cannot type";
  }
  // The exit code once the program has ended by itself, -1 while it runs.
  int exit_code() {
    if (reaped_) return code_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    reaped_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return code_;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool reaped_ = false;
  int code_ = -1;
};

}  // namespace numlab::testing
