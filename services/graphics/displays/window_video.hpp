#pragma once
// SDL's video for the window display: started once a run, only on a display server that
// answers (display_server.hpp) and only with a driver that shows windows on a desktop;
// SDL's own fallbacks (offscreen, dummy, the Linux console's KMS/DRM) show nothing the
// user could see, so a desktop that cannot be had counts as absent. The libraries' own
// messages never reach the console, and a display server that goes away during the run
// is noticed instead of ending the program.

#include <SDL.h>

namespace numlab::graphics {

// The video drivers that show a window, in the order they are tried.
inline constexpr const char* kWindowVideoDrivers[] = {"x11", "wayland"};

// Starts SDL's video on the first call: x11 when DISPLAY's server answers, else wayland
// when WAYLAND_DISPLAY's compositor answers, each asked within kDisplayServerTimeout.
// Whether video is up; the answer of the first call holds for the run.
bool start_window_video();

// Whether the display server has gone away since video started. Once it has, nothing
// more is asked of SDL's video.
bool display_server_gone();

// Called on each window made: on X, a connection that breaks marks the server gone
// instead of letting Xlib end the program; on Wayland, a closed connection is found when
// SDL reports it as a quit.
void watch_display_connection(SDL_Window* window);

// After SDL reported a quit: whether it came from the display server going away (which
// then counts as gone) rather than from the user.
bool quit_was_server_gone(SDL_Window* window);

// While one lives, what SDL and the libraries below it write on standard error goes
// nowhere (Xlib, libwayland and their plug-ins write there directly). The program is
// single-threaded, so nothing of its own is lost meanwhile.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
  bool was_closed_ = false;
};

}  // namespace numlab::graphics
