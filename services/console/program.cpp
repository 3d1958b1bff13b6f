#include "services/console/program.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "services/console/console_binding.hpp"
#include "services/console/terminal.hpp"
#include "services/console/write_all.hpp"

namespace numlab {
namespace {

// Flushes the console, then gives the terminal back its modes, its normal screen and its
// cursor: text written so far goes out on the screen it belongs to before the terminal
// changes under it.
class ConsoleRestore {
 public:
  explicit ConsoleRestore(Console& console) noexcept : console_(console) {}
  ConsoleRestore(const ConsoleRestore&) = delete;
  ConsoleRestore& operator=(const ConsoleRestore&) = delete;
  ~ConsoleRestore() {
    console_.flush();
    terminal::restore_terminal();
  }

 private:
  Console& console_;
};

int end_by_fault(Console& console, const Fault& fault) {
  switch (fault.kind()) {
    case FaultKind::report:
      console.write(fault_report_line(fault));
      console.write_line();
      break;
    case FaultKind::interrupted:
      console.write("^C");
      console.write_line();
      break;
    case FaultKind::screen_unavailable: break;
  }
  return fault.code();
}

// Formed in place: the exception may be std::bad_alloc.
using InternalErrorLine = char[512];
void form_internal_error_line(InternalErrorLine& line, const char* what) {
  std::snprintf(line, sizeof line, "numlab: internal error: %s", what);
}

void write_error_line(std::string_view line) {
  write_all(STDERR_FILENO, line);
  write_all(STDERR_FILENO, "\n");
}

}  // namespace

std::string fault_report_line(const Fault& fault) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(fault.code()),
                static_cast<unsigned>(fault.site().unit), static_cast<unsigned>(fault.site().operation));
  return text;
}

int run_on_console(Console& console, const std::function<void()>& body,
                   const std::function<void(std::string_view)>& write_error) {
  // The guard lives inside the try: it has done its work before any handler writes.
  InternalErrorLine line = "";
  try {
    const ConsoleRestore restore(console);
    body();
    return 0;
  } catch (const Fault& fault) {
    return end_by_fault(console, fault);
  } catch (const std::exception& error) {
    form_internal_error_line(line, error.what());
  } catch (...) {
    form_internal_error_line(line, "an exception of unknown type");
  }
  write_error(line);
  return kInternalErrorExit;
}

int run_program(const std::function<void()>& body) {
  ::signal(SIGPIPE, SIG_IGN);  // a closed output loses text, it does not end the program
  terminal::install_signal_handlers();

  const bool utf8 = locale_is_utf8();
  Console console(nullptr, std::make_unique<ConsoleOutput>(STDOUT_FILENO, utf8));
  // Made before the terminal changes mode: nothing between that and the wrapper's guard
  // can fail.
  std::unique_ptr<LineSource> source = make_terminal_source(STDIN_FILENO, utf8, console.output());
  if (!terminal::enter_console_mode(STDIN_FILENO)) source = make_stream_source(STDIN_FILENO, utf8);
  console.set_source(std::move(source));
  const InstalledConsole installed(console);
  return run_on_console(console, body, write_error_line);
}

}  // namespace numlab
