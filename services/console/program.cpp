#include "services/console/program.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "services/console/console_binding.hpp"
#include "services/real/run_error.hpp"
#include "services/console/terminal.hpp"

namespace numlab {
namespace {

std::string& name_storage() {
  static std::string name;
  return name;
}

// Ctrl-C read as a byte by the line editor: the same ending as the SIGINT handler's.
void interrupt_from_keyboard(Console& console) {
  console.flush();
  terminal::restore_terminal();
  console.write("^C");
  console.write_line();
  throw ProgramExit(255);
}

}  // namespace

std::string_view program_name() {
  return name_storage();
}

std::string fault_report_line(const RunError& error) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(error.code()),
                static_cast<unsigned>(error.site().unit), static_cast<unsigned>(error.site().operation));
  return text;
}

int run_program(std::string_view name, const std::function<void()>& body) {
  name_storage() = std::string(name);
  ::signal(SIGPIPE, SIG_IGN);  // a closed output loses text, it does not end the program
  terminal::install_signal_handlers();

  const bool utf8 = locale_is_utf8();
  Console console(nullptr, std::make_unique<ConsoleOutput>(STDOUT_FILENO, utf8));
  if (terminal::enter_console_mode(STDIN_FILENO)) {
    console.set_source(make_terminal_source(STDIN_FILENO, utf8, console.output(),
                                            [&console] { interrupt_from_keyboard(console); }));
  } else {
    console.set_source(make_stream_source(STDIN_FILENO, utf8));
  }
  Console* previous = install_console(&console);

  // Every way out: the text written so far goes out on the screen it belongs to, then
  // the terminal gets its modes and its normal screen back, then any report follows.
  int code = 0;
  try {
    body();
    console.flush();
    terminal::restore_terminal();
  } catch (const RunError& error) {
    console.flush();
    terminal::restore_terminal();
    console.write(fault_report_line(error));
    console.write_line();
    code = error.code();
  } catch (const ProgramExit& exit) {
    console.flush();
    terminal::restore_terminal();
    code = exit.code();
  } catch (...) {
    console.flush();
    terminal::restore_terminal();
    install_console(previous);
    throw;
  }
  install_console(previous);
  return code;
}

}  // namespace numlab
