#pragma once
// Shell commands for the tests: run one and keep what it writes, ask whether a tool is
// installed, quote a word for the shell, and wait for a condition that comes in its time.

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace numlab::testing {

// Runs a shell command; its standard output, and its exit status in *status.
inline std::string shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  const int s = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

inline bool have_tool(const std::string& name) {
  int status = 0;
  shell("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

// s as one word of a shell command, whatever it holds.
inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Waits, up to a generous limit, until probe() gives true; false when it never does.
inline bool eventually(const std::function<bool()>& probe,
                       std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (probe()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return probe();
}

}  // namespace numlab::testing
