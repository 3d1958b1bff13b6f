#pragma once
// The text console of every program: number layouts, reading of typed numbers,
// waits for Enter and the fatal report. Texts are code page 866 inside the program.

#include <cstdint>
#include <functional>
#include <string_view>

#include "services/real/real.hpp"
#include "services/text/number_text.hpp"

namespace numlab {

void write_text(std::string_view text);
void write_int(std::int32_t n, int width);
void write_real(Real x, int width, int decimals);
void write_line();
// The text, then the line end.
void write_line(std::string_view text);
// The label, the plain form of the value (width 17, scientific), then the line end.
void write_labelled(std::string_view label, Real value);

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
  // The wait is for Enter alone (wait_enter), not for an answer: a page offers Continue.
  bool enter_only = false;
};
void wait_enter();
void wait_enter(const WaitOptions& options);

// Ends the program with the report line and the code (through Fault).
[[noreturn]] void run_error(std::uint16_t code);

}  // namespace numlab
