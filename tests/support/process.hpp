#pragma once
// Runs a built program as a child process with typed input and settings, for the
// end-to-end tests: captures standard output and error, the exit code, and kills the
// child when it runs past its time limit (the test then fails on timed_out).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace numlab::testing {

struct ProcessResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // 128 + signal when killed by a signal
  bool timed_out = false;
};

struct ProcessOptions {
  std::string input;                       // written to standard input, then closed
  std::map<std::string, std::string> env;  // added to (or replacing) the environment
  std::vector<std::string> unset_env;      // removed from the environment
  std::vector<std::string> args;
  std::chrono::milliseconds timeout{20000};
};

// Options with typed input and extra settings.
inline ProcessOptions with_input(std::string input, std::map<std::string, std::string> env = {}) {
  ProcessOptions options;
  options.input = std::move(input);
  options.env = std::move(env);
  return options;
}

inline std::string program_path(const std::string& name) {
  return std::string(NUMLAB_BIN_DIR) + "/" + name;
}

// In a forked child: the names in unset_env leave the environment, LC_ALL is C.UTF-8
// unless env gives it, env is added; then the program at path, with args, takes the
// child's place. A program that cannot start ends the child with 127.
[[noreturn]] inline void exec_program(const std::string& path, const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& env,
                                      const std::vector<std::string>& unset_env) {
  for (const auto& name : unset_env) unsetenv(name.c_str());
  if (!env.contains("LC_ALL")) setenv("LC_ALL", "C.UTF-8", 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(127);
}

inline ProcessResult run_process(const std::string& path, const ProcessOptions& options = {}) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // A pipe end may have landed on 0, 1 or 2 when the test runs with them closed.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      if (fd > 2) close(fd);
    setsid();  // no controlling terminal: the program sees what CI sees
    // A desktop session's display server would draw the charts of a headless test in
    // windows: the tests that want one name it in env.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (!options.env.contains("NUMLAB_GRAPHICS")) setenv("NUMLAB_GRAPHICS", "auto", 1);
    exec_program(path, options.args, options.env, options.unset_env);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

  ProcessResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (options.input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  int open_outputs = 2;
  while (open_outputs > 0) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    int n = poll(fds, in_fd >= 0 ? 3 : 2, static_cast<int>(left.count()));
    if (n < 0) continue;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
        --open_outputs;
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_fd, options.input.data() + written, options.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == options.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_pipe[0] >= 0) close(out_pipe[0]);
  if (err_pipe[0] >= 0) close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exit_code = 128 + WTERMSIG(status);
  return result;
}

// Lines joined with the console's CR LF line ends.
inline std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace numlab::testing
