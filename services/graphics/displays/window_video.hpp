#pragma once
// SDL's video for the window display: started once a run, only on a display server that
// answers (display_server.hpp) and only with a driver that shows windows on a desktop;
// SDL's own fallbacks (offscreen, dummy, the Linux console's KMS/DRM) show nothing the
// user could see, so a desktop that cannot be had counts as absent. The libraries' own
// messages never reach the console, and a display server that goes away during the run
// is noticed instead of ending the program.

#include <SDL.h>

#include <type_traits>

namespace numlab::graphics {

// Starts SDL's video on the first call: on x11 when DISPLAY's server answers and SDL
// starts there, else on wayland when WAYLAND_DISPLAY's compositor answers and SDL starts
// there; each server is asked within kDisplayServerTimeout.
// Whether video is up; the answer of the first call holds for the run.
bool start_window_video();

// Whether the display server has gone away since video started. Once it has, nothing
// more is asked of SDL's video: its windows are left as they are.
bool display_server_gone();

// Runs calls(), which call into SDL's video, with what the libraries write on standard
// error sent nowhere (Xlib, libwayland and their plug-ins write there directly; the
// program is single-threaded, so nothing of its own is lost meanwhile). On X, a
// connection that breaks meanwhile cuts calls() short: Xlib's handler jumps back here,
// since no call into Xlib is safe on a broken connection. So calls() must own nothing
// that needs destroying. false when the server is gone, before or meanwhile.
bool run_video_calls(void (*calls)(void*), void* context);
template <typename Calls>
bool video_calls(Calls&& calls) {
  return run_video_calls([](void* c) { (*static_cast<std::remove_reference_t<Calls>*>(c))(); }, &calls);
}

// Called (within video_calls) on each window made: on X, its connection is watched for a
// break from then on.
void watch_display_connection(SDL_Window* window);

// Sets the window's title (UTF-8), within video_calls. On X the names that window
// managers and task bars read (WM_NAME, _NET_WM_NAME and their icon forms) are written
// here as UTF-8, whatever the locale: SDL writes them in the locale's charset, or not at
// all, which under LANG=C loses everything beyond ASCII.
void set_window_title(SDL_Window* window, const char* title);

// Called (within video_calls) after SDL reported a quit: whether it came from the
// display server going away (which then counts as gone) rather than from the user. SDL
// turns a broken Wayland connection into a quit.
bool quit_was_server_gone(SDL_Window* window);

}  // namespace numlab::graphics
