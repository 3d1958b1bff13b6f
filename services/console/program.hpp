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
// An argument the program does not take: the usage line on standard error (sysexits'
// EX_USAGE, beside the 66, 70 and 74 of the ways out above).
inline constexpr int kUsageExit = 64;

// Returns the exit code for main to return.
int run_program(const std::function<void()>& body);

// What a program says of itself for --help and --version.
struct ProgramInfo {
  std::string_view name;       // "nozzle_study"
  std::string_view summary;    // one sentence: what it does
  std::string_view questions;  // what it asks and prints: lines of the help, each ended by LF
};

// The entry of a program that takes the command line: before any dialogue,
//   --help      the help (what it does, its questions, its settings, its exit codes) on
//               standard output, exit 0
//   --version   one line on standard output, exit 0
//   --guided    the guided dialogue (dialogue_mode.hpp) whatever NUMLAB_DIALOGUE says
//   anything else: the usage line on standard error, exit kUsageExit
// Without arguments NUMLAB_DIALOGUE chooses the dialogue (an unknown value: one line on
// standard error, the exact dialogue), then the body runs as under run_program(body).
int run_program(const ProgramInfo& info, int argc, char** argv, const std::function<void()>& body);

// The parts of that entry that are the same on every host.
struct ProgramArguments {
  enum class Action { run, help, version, usage } action = Action::run;
  bool guided = false;
};
ProgramArguments parse_program_arguments(int argc, char** argv);
std::string program_help(const ProgramInfo& info);
std::string program_version(const ProgramInfo& info);
std::string program_usage(const ProgramInfo& info);

// The same ending rules on a console the caller made current (ConsoleCapture runs its
// bodies here); the line for standard error, without its line end, goes to write_error.
int run_on_console(Console& console, const std::function<void()>& body,
                   const std::function<void(std::string_view)>& write_error);

// "Runtime error CCC at SSSS:OOOO." without its line end.
std::string fault_report_line(const Fault& fault);

}  // namespace numlab
