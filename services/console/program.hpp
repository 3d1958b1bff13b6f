#pragma once
// The entry wrapper of every program: sets up the console (and the terminal, when
// standard input is one), runs the body and ends the program by what the body ended with.
// The console is flushed and the terminal restored first, on every way out; then:
//   the body returned                 exit 0
//   a Fault with a report             "Runtime error CCC at SSSS:OOOO." on the console, exit CCC
//   Fault::screen_unavailable()       nothing written, exit 1
//   Fault::interrupted()              "^C" and a line end on the console, exit 255
//   Fault::console_unreadable()       "numlab: cannot read the console input: CAUSE" on
//                                     standard error, exit 66
//   any other exception (a bug)       "numlab: internal error: WHAT" on standard error, exit 70
// and whatever the body ended with, a console output that refused a write (the report
// line included) ends it with "numlab: cannot write the console output: CAUSE" on
// standard error, exit 74.

#include <functional>
#include <string>
#include <string_view>

#include "services/real/fault.hpp"

namespace numlab {

class Console;

inline constexpr int kInternalErrorExit = 70;

// Returns the exit code for main to return.
int run_program(const std::function<void()>& body);

// The same ending rules on a console the caller made current (ConsoleCapture runs its
// bodies here); the line for standard error, without its line end, goes to write_error.
int run_on_console(Console& console, const std::function<void()>& body,
                   const std::function<void(std::string_view)>& write_error);

// "Runtime error CCC at SSSS:OOOO." without its line end.
std::string fault_report_line(const Fault& fault);

}  // namespace numlab
