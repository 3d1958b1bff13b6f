#pragma once
// The process-wide state of the terminal: the modes it had before the console took it,
// and what a display changed on it (alternate screen, hidden cursor). restore_terminal()
// undoes all of it; it runs on every way out of a program, signal handlers included.

namespace numlab::terminal {

// Puts the terminal on fd into the console's mode: bytes as typed (no line discipline,
// no echo: the console's line editor does both), Ctrl-C still raising SIGINT, Ctrl-Z and
// Ctrl-\ disabled. Records the original modes. false when fd is no terminal.
bool enter_console_mode(int fd);

// Switch the terminal on fd to its alternate screen and back (the text screen stays as
// it was underneath), and hide and show its cursor. Each records what it changed, so that
// restore_terminal() can undo it. Calls that change nothing write nothing.
void enter_alternate_screen(int fd);
void leave_alternate_screen();
void hide_cursor(int fd);
void show_cursor();

// Shows the cursor, leaves the alternate screen and gives back the original modes.
// Async-signal-safe; calling it again does nothing.
void restore_terminal() noexcept;

// SIGINT: restore, write "^C" CR LF on standard output, exit 255. SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF and the faults SIGBUS,
// SIGSEGV, SIGFPE, SIGILL, SIGABRT: restore, then end by the signal's default action.
// SIGTSTP, SIGTTIN, SIGTTOU: restore, then stop; on SIGCONT in the foreground the console's
// mode, the alternate screen and the hidden cursor are taken again and take_redraw() says
// so. SIGWINCH is noted for take_redraw(). Also restores at exit().
void install_signal_handlers();

// Whether a picture on the terminal must be drawn again since the last call: the terminal
// was resized, or the program went on after a stop (the shell wrote over the screen).
// A display showing a picture asks this while it waits.
bool take_redraw() noexcept;

}  // namespace numlab::terminal
