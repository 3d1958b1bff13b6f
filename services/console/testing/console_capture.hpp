#pragma once
// Points the console operations at scripted input and an in-memory output for the life
// of the object (tests; captures nest, the innermost wins). The input is what the user
// types: lines ended by LF or CR LF; its end is the end of input. The output keeps the
// console's bytes: code page 866, or UTF-8 when utf8 is set. The lines of a scripted
// text are always at hand, so no wait calls its tick; give an InputFd to see ticks.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace numlab {

class ConsoleCapture {
 public:
  // Input from a file descriptor the test controls, such as a pipe it leaves empty
  // while a tick ends the wait.
  struct InputFd {
    int fd;
  };

  explicit ConsoleCapture(std::string_view input = {}, bool utf8 = false);
  explicit ConsoleCapture(InputFd input, bool utf8 = false);
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  ~ConsoleCapture();

  // Runs body under the entry wrapper's rules (run_on_console), on this capture: returns
  // the exit code; the report or "^C" goes to output(), an internal-error line to errors().
  int run(const std::function<void()>& body);

  // Everything written so far, line ends included.
  const std::string& output() const;
  void clear_output();
  // The lines the wrapper wrote for standard error, each ended by LF.
  const std::string& errors() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace numlab
