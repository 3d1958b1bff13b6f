// The entry wrapper on a Linux process: the standard streams, the terminal and its
// signals.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "services/console/console_binding.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/console/terminal.hpp"
#include "services/console/write_all.hpp"

namespace numlab {
namespace {

void write_error_line(std::string_view line) {
  write_all(STDERR_FILENO, line);
  write_all(STDERR_FILENO, "\n");
}

// A standard stream that is not open at the start is taken by /dev/null, so that no file
// the program opens later lands on it and receives console text. Whether it was open.
bool hold_standard_stream(int fd, int flags) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return true;
  const int null_fd = ::open("/dev/null", flags | O_CLOEXEC);
  if (null_fd >= 0 && null_fd != fd) {
    ::dup2(null_fd, fd);
    ::close(null_fd);
  }
  return false;
}

// An output whose reader has gone (EPIPE) or a file at the size limit of ulimit -f
// (EFBIG) is a refused write, reported as such, not a signal that ends the program.
void refuse_writes_without_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int run_program(const std::function<void()>& body) {
  refuse_writes_without_signals();
  terminal::install_signal_handlers();

  const int input_fd = hold_standard_stream(STDIN_FILENO, O_RDONLY) ? STDIN_FILENO : -1;
  const int output_fd = hold_standard_stream(STDOUT_FILENO, O_WRONLY) ? STDOUT_FILENO : -1;
  hold_standard_stream(STDERR_FILENO, O_WRONLY);

  const bool utf8 = locale_is_utf8();
  Console console(nullptr, std::make_unique<ConsoleOutput>(output_fd, utf8));
  // Made before the terminal changes mode: nothing between that and the wrapper's guard
  // can fail.
  std::unique_ptr<LineSource> source = make_terminal_source(input_fd, utf8, console.output());
  if (input_fd < 0 || !terminal::enter_console_mode(input_fd)) source = make_stream_source(input_fd, utf8);
  console.set_source(std::move(source));
  const InstalledConsole installed(console);
  return run_on_console(console, body, write_error_line);
}

int run_program(const ProgramInfo& info, int argc, char** argv, const std::function<void()>& body) {
  refuse_writes_without_signals();  // --help and --version write too
  const ProgramArguments arguments = parse_program_arguments(argc, argv);
  switch (arguments.action) {
    case ProgramArguments::Action::usage: write_error_line(program_usage(info)); return kUsageExit;
    case ProgramArguments::Action::help:
    case ProgramArguments::Action::version: {
      const std::string text =
          arguments.action == ProgramArguments::Action::help ? program_help(info) : program_version(info);
      if (write_all(STDOUT_FILENO, text)) return 0;
      const int refused = errno;
      write_error_line(std::string("numlab: cannot write the console output: ") + std::strerror(refused));
      return fault_code::kConsoleUnwritable;
    }
    case ProgramArguments::Action::run: break;
  }
  if (arguments.guided) {
    set_dialogue_mode(DialogueMode::guided);
  } else {
    std::string warning;
    set_dialogue_mode(parse_dialogue_setting(std::getenv("NUMLAB_DIALOGUE"), warning));
    if (!warning.empty()) write_error_line(warning);
  }
  return run_program(body);
}

}  // namespace numlab
