#include "services/console/terminal.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "services/console/write_all.hpp"

namespace numlab::terminal {
namespace {

// Written once before mode_fd is set, read by signal handlers.
termios original_modes;
volatile sig_atomic_t mode_fd = -1;
volatile sig_atomic_t alternate_fd = -1;
volatile sig_atomic_t hidden_cursor_fd = -1;
volatile sig_atomic_t resized = 0;

constexpr char kAlternateOn[] = "\x1b[?1049h";
// The alternate screen is blanked before leaving it: tmux, resized while a chart was up,
// otherwise carries the long rows of the picture over into the text screen.
constexpr char kAlternateOff[] = "\x1b[0m\x1b[2J\x1b[?1049l";
constexpr char kCursorOff[] = "\x1b[?25l";
constexpr char kCursorOn[] = "\x1b[?25h";

template <std::size_t N>
void write_sequence(int fd, const char (&text)[N]) noexcept {
  write_all(fd, std::string_view(text, N - 1));
}

void on_interrupt(int) {
  const int saved_errno = errno;
  restore_terminal();
  write_all(STDOUT_FILENO, "^C\r\n");
  errno = saved_errno;
  _exit(255);
}

void on_termination(int signal_number) {
  restore_terminal();
  // Blocked while this handler runs: delivered with the default action on return.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void on_resize(int) {
  resized = 1;
}

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // The terminating signals block each other so that one restore runs at a time.
  for (int other : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, other);
  action.sa_flags = handler == on_resize ? SA_RESTART : 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool enter_console_mode(int fd) {
  if (mode_fd >= 0) return true;
  termios modes;
  if (!isatty(fd) || tcgetattr(fd, &modes) != 0) return false;
  original_modes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VINTR] = 0x03;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode_fd = fd;  // before the change, so that a signal in between restores it
  if (tcsetattr(fd, TCSANOW, &modes) != 0) {
    mode_fd = -1;
    return false;
  }
  return true;
}

bool console_mode_on() noexcept {
  return mode_fd >= 0;
}

void enter_alternate_screen(int fd) {
  if (alternate_fd >= 0) return;
  write_sequence(fd, kAlternateOn);
  alternate_fd = fd;
}

void leave_alternate_screen() {
  const int fd = alternate_fd;
  if (fd < 0) return;
  alternate_fd = -1;
  write_sequence(fd, kAlternateOff);
}

void hide_cursor(int fd) {
  if (hidden_cursor_fd >= 0) return;
  write_sequence(fd, kCursorOff);
  hidden_cursor_fd = fd;
}

void show_cursor() {
  const int fd = hidden_cursor_fd;
  if (fd < 0) return;
  hidden_cursor_fd = -1;
  write_sequence(fd, kCursorOn);
}

bool alternate_screen_on() noexcept {
  return alternate_fd >= 0;
}

void restore_terminal() noexcept {
  show_cursor();
  leave_alternate_screen();
  const int fd = mode_fd;
  if (fd >= 0) {
    mode_fd = -1;
    tcsetattr(fd, TCSANOW, &original_modes);
  }
}

void install_signal_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  set_handler(SIGINT, on_interrupt);
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) set_handler(signal_number, on_termination);
  set_handler(SIGWINCH, on_resize);
  std::atexit([] { restore_terminal(); });
}

bool take_resize() noexcept {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

}  // namespace numlab::terminal
