#include "services/console/program.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "services/console/console_binding.hpp"
#include "services/console/terminal.hpp"

namespace numlab {
namespace {

// Flushes the console, then gives the terminal back its modes, its normal screen and its
// cursor: text written so far goes out on the screen it belongs to before the terminal
// changes under it. An output that refuses the text is left to the wrapper to report.
class ConsoleRestore {
 public:
  explicit ConsoleRestore(Console& console) noexcept : console_(console) {}
  ConsoleRestore(const ConsoleRestore&) = delete;
  ConsoleRestore& operator=(const ConsoleRestore&) = delete;
  ~ConsoleRestore() {
    console_.output().flush_quietly();
    terminal::restore_terminal();
  }

 private:
  Console& console_;
};

// Formed in place: the exception may be std::bad_alloc.
using ErrorLine = char[512];
void form_error_line(ErrorLine& line, const char* what, const char* detail) {
  std::snprintf(line, sizeof line, "numlab: %s: %s", what, detail);
}

// The console's part of the way out; a line for standard error goes to `line`.
int end_by_fault(Console& console, const Fault& fault, ErrorLine& line) {
  switch (fault.kind()) {
    case FaultKind::report:
      console.write(fault_report_line(fault));
      console.write("\r\n");
      break;
    case FaultKind::interrupted: console.write("^C\r\n"); break;
    case FaultKind::screen_unavailable:
    case FaultKind::console_unwritable: break;  // the refusal is the output's own to report
    case FaultKind::console_unreadable:
      form_error_line(line, "cannot read the console input", std::strerror(fault.error_number()));
      break;
  }
  console.output().flush_quietly();
  return fault.code();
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
  ErrorLine line = "";
  int code = 0;
  try {
    const ConsoleRestore restore(console);
    body();
  } catch (const Fault& fault) {
    code = end_by_fault(console, fault, line);
  } catch (const std::exception& error) {
    form_error_line(line, "internal error", error.what());
    code = kInternalErrorExit;
  } catch (...) {
    form_error_line(line, "internal error", "an exception of unknown type");
    code = kInternalErrorExit;
  }
  // An output that refused text ends every run the same way, whatever else happened: the
  // text that ended the run may be the very text that was lost.
  if (const int refused = console.output().failure(); refused != 0) {
    form_error_line(line, "cannot write the console output", std::strerror(refused));
    code = fault_code::kConsoleUnwritable;
  }
  if (line[0] != '\0') write_error(line);
  return code;
}

ProgramArguments parse_program_arguments(int argc, char** argv) {
  ProgramArguments arguments;
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i] ? argv[i] : "";
    if (a == "--help") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--guided") {
      arguments.guided = true;
    } else {
      arguments.action = ProgramArguments::Action::usage;
      return arguments;
    }
  }
  if (help) {
    arguments.action = ProgramArguments::Action::help;
  } else if (version) {
    arguments.action = ProgramArguments::Action::version;
  }
  return arguments;
}

std::string program_usage(const ProgramInfo& info) {
  return "usage: " + std::string(info.name) + " [--guided] [--help] [--version]";
}

std::string program_version(const ProgramInfo& info) {
  return std::string(info.name) + " (numlab) " NUMLAB_VERSION "\n";
}

std::string program_help(const ProgramInfo& info) {
  std::string text = program_usage(info) + "\n\n";
  text += info.summary;
  text += "\n\n";
  text += info.questions;
  text +=
      "\n"
      "Options:\n"
      "  --guided   the guided dialogue: a hint before every question, a mistyped or\n"
      "             meaningless answer explained and asked for again, \"Press Enter\n"
      "             to go on\" at every wait, a result table after each study pass\n"
      "  --help     this text\n"
      "  --version  the program's version\n"
      "\n"
      "Settings (environment):\n"
      "  NUMLAB_DIALOGUE       exact (default: the program's own dialogue) or guided\n"
      "  NUMLAB_GRAPHICS       auto (default), terminal, window, image or none\n"
      "  NUMLAB_TERMINAL_PIXELS  kitty, iterm2, sixels or symbols\n"
      "  NUMLAB_CHARTS         a folder: every chart is saved there as PNG and CSV\n"
      "                        (and, in the guided dialogue, every result table)\n"
      "  NUMLAB_CHART_FORMATS  a comma list of png, svg, pdf, csv (default png,csv)\n"
      "  NUMLAB_CHART_STYLE    screen (default) or print\n"
      "  NUMLAB_CHART_SCALE    1 (default) to 8: the saved PNGs' enlargement\n"
      "\n"
      "Exit status:\n"
      "  0    normal end\n"
      "  1    the graphics screen could not be opened\n"
      "  64   a command-line argument the program does not take\n"
      "  66   the console input cannot be read\n"
      "  70   an internal error of the program\n"
      "  74   the console output cannot be written\n"
      "  106  a malformed number, or the input ended where a number was needed\n"
      "  200  division by zero\n"
      "  205  a result beyond the range of the real numbers\n"
      "  207  the logarithm of a value that is not positive\n"
      "  255  Ctrl-C\n"
      "\n"
      "See man ";
  text += info.name;
  text += " for the whole story.\n";
  return text;
}

}  // namespace numlab
