#include "services/graphics/displays/window_video.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "services/graphics/display.hpp"
#include "services/graphics/displays/display_server.hpp"

// Last: it brings Xlib's header, whose macros (None, Bool, Status, ...) nothing of ours
// below may meet.
#include <SDL_syswm.h>

namespace numlab::graphics {
namespace {

bool server_gone = false;

// Where Xlib's handler for a broken connection jumps back to: set while video calls run.
sigjmp_buf* video_calls_jump = nullptr;

// While one lives, standard error goes to /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    was_closed_ = saved_ < 0 && errno == EBADF;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && null != STDERR_FILENO) {
      dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    } else if (was_closed_) {
      ::close(STDERR_FILENO);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
  bool was_closed_ = false;
};

// SDL's own log: its messages are not the program's to show.
void discard_log(void*, int, SDL_LogPriority, const char*) {}

// Xlib's handler for an error the server reports: by default it writes the error and
// calls exit(1). A server that is shutting down reports errors for the windows it has
// already taken away; none of them is the program's end.
int on_x_error(::Display*, XErrorEvent*) {
  return 0;
}

// Xlib's handlers for a broken connection. The first is process-wide: by default it
// writes a line and calls exit(1); ours jumps back to the video calls under way. The
// second, per connection (libX11 1.7 and later), is only reached when no video calls
// are under way, and leaves the program running.
int on_x_io_error(::Display*) {
  server_gone = true;
  if (video_calls_jump) siglongjmp(*video_calls_jump, 1);
  return 0;
}
void on_x_io_exit(::Display*, void*) {
  server_gone = true;
}

// A symbol of a library that SDL has already loaded; nullptr when that library is not
// loaded or lacks it (an Xlib before 1.7).
void* loaded_symbol(const char* library, const char* symbol) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return nullptr;
  void* found = dlsym(handle, symbol);
  dlclose(handle);  // SDL keeps it loaded
  return found;
}

bool window_info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

// SDL's video with exactly this driver; false (and nothing of it left) when it fails.
bool init_driver(const char* driver) {
  if (SDL_VideoInit(driver) == 0) {
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && std::strcmp(current, driver) == 0) return true;
    SDL_VideoQuit();
  }
  return false;
}

// Xlib's process-wide handlers, in the libX11 that SDL has loaded.
void handle_x_errors() {
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  using SetIoHandler = XIOErrorHandler (*)(XIOErrorHandler);
  if (auto* set = reinterpret_cast<SetErrorHandler>(loaded_symbol("libX11.so.6", "XSetErrorHandler")))
    set(&on_x_error);
  if (auto* set = reinterpret_cast<SetIoHandler>(loaded_symbol("libX11.so.6", "XSetIOErrorHandler")))
    set(&on_x_io_error);
}

std::string_view setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

Deadline deadline_from_now() {
  return std::chrono::steady_clock::now() + kDisplayServerTimeout;
}

}  // namespace

bool start_window_video() {
  // Video stays up from the first window to the end of the run: the next chart's window
  // opens at once, and the libraries SDL loads for X11 or Wayland stay loaded (unloading
  // them leaves their allocations unaccounted for).
  static int started = -1;
  if (started >= 0) return started == 1;
  started = 0;
  if (!desktop_named()) return false;
  // SDL's video on one driver; what the libraries say meanwhile goes nowhere.
  const auto start_driver = [](const char* driver) {
    const bool x11 = std::strcmp(driver, "x11") == 0;
    bool up = false;
    const bool connected = video_calls([&] {
      SDL_LogSetOutputFunction(&discard_log, nullptr);
      // The console owns Ctrl-C and the other signals; SDL must not catch them.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel: lines keep their colours
      // The window's picture goes to the server as it is: backing it with OpenGL would
      // load Mesa and LLVM for one 640 x 480 image, and makes SDL remake the window as
      // it opens.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (x11) handle_x_errors();
      up = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0 && init_driver(driver);
    });
    return connected && up;
  };
  const std::string_view display = setting("DISPLAY");
  // X11 first; Wayland is only tried when no X server takes the windows.
  const bool on_x11 =
      !display.empty() && x_server_answers(display, deadline_from_now()) && start_driver("x11");
  if (on_x11 ||
      (wayland_server_answers(setting("WAYLAND_DISPLAY"), setting("XDG_RUNTIME_DIR"), deadline_from_now()) &&
       start_driver("wayland"))) {
    started = 1;
  }
  return started == 1;
}

bool run_video_calls(void (*calls)(void*), void* context) {
  if (server_gone) return false;
  const QuietStderr quiet;
  sigjmp_buf jump;
  sigjmp_buf* const outer = video_calls_jump;
  video_calls_jump = &jump;
  if (sigsetjmp(jump, 0) == 0) calls(context);
  video_calls_jump = outer;
  return !server_gone;
}

bool display_server_gone() {
  return server_gone;
}

void watch_display_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!window_info(window, info) || info.subsystem != SDL_SYSWM_X11) return;
  static ::Display* watched = nullptr;
  if (info.info.x11.display == watched) return;
  watched = info.info.x11.display;
  using SetIoExitHandler = void (*)(::Display*, XIOErrorExitHandler, void*);
  if (auto* set = reinterpret_cast<SetIoExitHandler>(loaded_symbol("libX11.so.6", "XSetIOErrorExitHandler")))
    set(watched, &on_x_io_exit, nullptr);
}

void set_window_title(SDL_Window* window, const char* title) {
  SDL_SysWMinfo info;
  // Elsewhere (Wayland) SDL hands the title over as UTF-8. On X it is not given to SDL at
  // all: beyond ASCII in a locale without UTF-8, SDL's conversion leaks what Xlib makes.
  if (!window_info(window, info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_SetWindowTitle(window, title);
    return;
  }
  using InternAtom = Atom (*)(::Display*, const char*, int);
  using ChangeProperty = int (*)(::Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  using Flush = int (*)(::Display*);
  auto* intern = reinterpret_cast<InternAtom>(loaded_symbol("libX11.so.6", "XInternAtom"));
  auto* change = reinterpret_cast<ChangeProperty>(loaded_symbol("libX11.so.6", "XChangeProperty"));
  auto* flush = reinterpret_cast<Flush>(loaded_symbol("libX11.so.6", "XFlush"));
  if (!intern || !change || !flush) return;
  ::Display* const x = info.info.x11.display;
  const Atom utf8 = intern(x, "UTF8_STRING", 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(title);
  const int length = static_cast<int>(std::strlen(title));
  for (const char* name : {"WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME", "_NET_WM_ICON_NAME"})
    change(x, info.info.x11.window, intern(x, name, 0), utf8, 8, PropModeReplace, bytes, length);
  flush(x);
}

bool quit_was_server_gone(SDL_Window* window) {
  if (server_gone) return true;
  SDL_SysWMinfo info;
  if (!window_info(window, info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  // The broken connection holds its error.
  using GetError = int (*)(wl_display*);
  auto* get_error =
      reinterpret_cast<GetError>(loaded_symbol("libwayland-client.so.0", "wl_display_get_error"));
  if (get_error && get_error(info.info.wl.display) != 0) server_gone = true;
  return server_gone;
}

}  // namespace numlab::graphics
