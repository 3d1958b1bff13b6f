#include "services/console/terminal.hpp"

#include <pthread.h>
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
termios console_modes;
volatile sig_atomic_t mode_fd = -1;
volatile sig_atomic_t alternate_fd = -1;
volatile sig_atomic_t hidden_cursor_fd = -1;
volatile sig_atomic_t redraw_wanted = 0;
// What a stop gave back, to be taken again when the program goes on in the foreground.
volatile sig_atomic_t stopped_mode_fd = -1;
volatile sig_atomic_t stopped_alternate_fd = -1;
volatile sig_atomic_t stopped_cursor_fd = -1;

constexpr char kAlternateOn[] = "\x1b[?1049h";
// The alternate screen is blanked before leaving it: tmux, resized while a chart was up,
// otherwise carries the long rows of the picture over into the text screen; and a
// terminal without one (the Linux console) is left blank, the cursor at the top, for
// the dialogue to go on.
constexpr char kAlternateOff[] = "\x1b[0m\x1b[2J\x1b[H\x1b[?1049l";
constexpr char kCursorOff[] = "\x1b[?25l";
constexpr char kCursorOn[] = "\x1b[?25h";

// Whose default action ends the process: restore, then that action. (SIGPIPE and SIGXFSZ
// are ignored, so that a refused write is reported; the real-time signals, which also
// end it, are counted at run time.)
constexpr int kTerminatingSignals[] = {SIGTERM,   SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                       SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGTRAP,
#ifdef SIGPWR
                                       SIGPWR,
#endif
#ifdef SIGSTKFLT
                                       SIGSTKFLT,
#endif
                                       SIGBUS,    SIGSEGV,   SIGFPE,  SIGILL,  SIGABRT};
// Whose default action stops the process: give the terminal back, stop, take it again.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

template <std::size_t N>
void write_sequence(int fd, const char (&text)[N]) noexcept {
  write_all(fd, std::string_view(text, N - 1));
}

// Gives back what the console and the displays changed. Async-signal-safe.
void give_back() noexcept {
  show_cursor();
  leave_alternate_screen();
  const int fd = mode_fd;
  if (fd >= 0) {
    mode_fd = -1;
    while (tcsetattr(fd, TCSANOW, &original_modes) != 0 && errno == EINTR) {
    }
  }
}

// Whether this process may change the terminal: its process group is the terminal's
// foreground one. The first terminal fd recorded answers; false when there is none.
bool in_foreground() noexcept {
  for (const int fd : {static_cast<int>(mode_fd), static_cast<int>(stopped_mode_fd),
                       static_cast<int>(alternate_fd), static_cast<int>(stopped_alternate_fd)}) {
    if (fd >= 0) return tcgetpgrp(fd) == getpgrp();
  }
  return false;
}

// Before a stop. In the background the terminal is someone else's now (the shell's): its
// modes are left alone, and only noted for the way back.
void give_back_for_stop() noexcept {
  const bool foreground = in_foreground();
  if (hidden_cursor_fd >= 0) stopped_cursor_fd = hidden_cursor_fd;
  if (alternate_fd >= 0) stopped_alternate_fd = alternate_fd;
  if (mode_fd >= 0) stopped_mode_fd = mode_fd;
  if (foreground) {
    give_back();
  } else {
    hidden_cursor_fd = -1;
    alternate_fd = -1;
    mode_fd = -1;
  }
}

// After a stop, or any SIGCONT, in the foreground: the console's mode, the alternate screen
// and the hidden cursor again, and the picture drawn anew (the shell has written over it).
void take_again() noexcept {
  if (!in_foreground()) return;
  const int modes = stopped_mode_fd >= 0 ? static_cast<int>(stopped_mode_fd) : static_cast<int>(mode_fd);
  if (modes >= 0) {
    stopped_mode_fd = -1;
    while (tcsetattr(modes, TCSANOW, &console_modes) != 0 && errno == EINTR) {
    }
    mode_fd = modes;
  }
  if (const int fd = stopped_alternate_fd; fd >= 0) {
    stopped_alternate_fd = -1;
    enter_alternate_screen(fd);
  }
  if (const int fd = stopped_cursor_fd; fd >= 0) {
    stopped_cursor_fd = -1;
    hide_cursor(fd);
  }
  if (alternate_fd >= 0) redraw_wanted = 1;
}

void on_interrupt(int) {
  const int saved_errno = errno;
  restore_terminal();
  write_all(STDOUT_FILENO, "^C\r\n");
  errno = saved_errno;
  _exit(255);
}

void set_default_action(int signal_number) noexcept {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void on_termination(int signal_number) {
  restore_terminal();
  // Blocked while this handler runs: delivered with the default action on return. A
  // fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) comes again when its instruction does.
  set_default_action(signal_number);
  ::raise(signal_number);
}

void on_stop(int signal_number) {
  const int saved_errno = errno;
  give_back_for_stop();
  // Stopped by the default action, at once: it is unblocked for the raise. The handler
  // is put back when the program goes on.
  struct sigaction mine;
  sigaction(signal_number, nullptr, &mine);
  set_default_action(signal_number);
  sigset_t just_this, before;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, &before);
  ::raise(signal_number);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(signal_number, &mine, nullptr);
  // Also when the stop did not happen (an orphaned process group ignores it).
  take_again();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  take_again();
  errno = saved_errno;
}

void on_resize(int) {
  redraw_wanted = 1;
}

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // The handlers that change the terminal block each other, so that one runs at a time.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGCONT);
  for (int other : kTerminatingSignals) sigaddset(&action.sa_mask, other);
  for (int other = SIGRTMIN; other <= SIGRTMAX; ++other) sigaddset(&action.sa_mask, other);
  for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
  // An interrupted wait for input goes on; a read that returns early is read again.
  action.sa_flags = handler == on_interrupt || handler == on_termination ? 0 : SA_RESTART;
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
  console_modes = modes;
  mode_fd = fd;  // before the change, so that a signal in between restores it
  // Started in the background, the change stops the program (SIGTTOU) until it is
  // brought to the foreground; it is then made again.
  int changed;
  while ((changed = tcsetattr(fd, TCSANOW, &modes)) != 0 && errno == EINTR) {
  }
  if (changed != 0) {
    mode_fd = -1;
    return false;
  }
  return true;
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

void restore_terminal() noexcept {
  // For good: nothing is taken again after a stop.
  stopped_mode_fd = -1;
  stopped_alternate_fd = -1;
  stopped_cursor_fd = -1;
  give_back();
}

void install_signal_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  set_handler(SIGINT, on_interrupt);
  for (int signal_number : kTerminatingSignals) set_handler(signal_number, on_termination);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    set_handler(signal_number, on_termination);
  for (int signal_number : kStopSignals) set_handler(signal_number, on_stop);
  set_handler(SIGCONT, on_continue);
  set_handler(SIGWINCH, on_resize);
  std::atexit([] { restore_terminal(); });
}

bool take_redraw() noexcept {
  const bool was = redraw_wanted != 0;
  redraw_wanted = 0;
  return was;
}

}  // namespace numlab::terminal
