#pragma once
// The entry wrapper of every program: sets up the console (and the terminal, when
// standard input is one), runs the body, and turns RunError into the report line and
// its exit code, ProgramExit into its exit code. The terminal is restored on every way out.

#include <functional>
#include <string>
#include <string_view>

#include "services/real/run_error.hpp"

namespace numlab {

// name: the program's name (shown in window titles, used for chart image file names).
int run_program(std::string_view name, const std::function<void()>& body);
// The name given to run_program ("" before it runs).
std::string_view program_name();

// "Runtime error CCC at SSSS:OOOO." without its line end.
std::string fault_report_line(const RunError& error);

}  // namespace numlab
