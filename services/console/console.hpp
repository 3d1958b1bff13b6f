#pragma once
// The text console of every program: number layouts, reading of typed numbers,
// waits for Enter and the fatal report. Texts are code page 866 inside the program.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/real/real.hpp"
#include "services/text/number_text.hpp"

namespace numlab {

void write_text(std::string_view text);
void write_int(std::int32_t n, int width);
void write_real(Real x, int width, int decimals);
void write_line();

// read_int delivers the low 16 bits of the 32-bit value read; callers that keep an
// unsigned count convert it with static_cast<std::uint16_t>.
std::int16_t read_int();
Real read_real();
void end_read();

// How a chart display waits: echo off while a picture covers the terminal, and a tick
// called at least every 20 ms while waiting; a tick that returns true ends the wait as
// if Enter had been pressed (Enter in a window, the window closed).
struct WaitOptions {
  bool echo = true;
  std::function<bool()> tick;
};
void wait_enter();
void wait_enter(const WaitOptions& options);

// Writes the report line and ends the program with the code (through RunError).
[[noreturn]] void run_error(std::uint16_t code);

// Points the console operations at scripted input and an in-memory output for the life
// of the object (tests; captures nest, the innermost wins). The input is what the user
// types: lines ended by LF or CR LF; its end is the end of input. The output keeps the
// console's bytes: code page 866, or UTF-8 when utf8 is set. The lines of a scripted
// text are always at hand, so no wait calls its tick; give an InputFd to see ticks.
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

  // Runs body as run_program does, on this capture: a RunError writes the report line;
  // returns the exit code (0, the fault's code, or ProgramExit's).
  int run(const std::function<void()>& body);

  // Everything written so far, line ends included.
  const std::string& output() const;
  void clear_output();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace numlab
