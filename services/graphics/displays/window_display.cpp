#include "services/graphics/displays/window_display.hpp"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "services/console/write_all.hpp"
#include "services/graphics/displays/window_video.hpp"

namespace numlab::graphics {

WindowArea first_window_size(int usable_width, int usable_height) {
  // Quarters of the screen's size that fit in 95% of the area (19/20 of 4/640 and 4/480).
  const int quarters = std::max(4, std::min(usable_width * 19 / 3200, usable_height * 19 / 2400));
  return {0, 0, kScreenWidth * quarters / 4, kScreenHeight * quarters / 4};
}

WindowArea letterbox(int window_width, int window_height) {
  const int w = std::max(window_width, 0), h = std::max(window_height, 0);
  WindowArea area;
  if (w * kScreenHeight <= h * kScreenWidth) {  // the width decides: bars above and below
    area.width = w;
    area.height = (w * kScreenHeight + kScreenWidth / 2) / kScreenWidth;
  } else {  // the height decides: bars left and right
    area.height = h;
    area.width = std::min(w, (h * kScreenWidth + kScreenHeight / 2) / kScreenHeight);
  }
  area.height = std::min(area.height, h);
  area.x = (w - area.width) / 2;
  area.y = (h - area.height) / 2;
  return area;
}

namespace {

// Once the display server has gone away, the run goes on as if it had never had one:
// the wait for Enter ends, one line says why, and later charts stay in memory.
void warn_server_gone() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  write_all(STDERR_FILENO, "numlab: the display server went away; the charts go on without a window\n");
}

class WindowDisplay final : public Display {
 public:
  WindowDisplay(const DisplayHost& host, std::string_view program) : host_(host), program_(program) {}
  ~WindowDisplay() override { close(); }
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  bool open() override {
    close();
    skip_wait_ = false;
    if (display_server_gone()) return true;  // the screen stays in memory
    if (!start_window_video()) return false;
    video_calls([this] {
      // Each chart's window opens as the one before it was left: its size, maximised or
      // fullscreen; the first one as large as suits the desktop.
      if (last_size_.width == 0) {
        SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        last_size_ = first_window_size(usable.w, usable.h);
      }
      window_ =
          SDL_CreateWindow(program_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, last_size_.width,
                           last_size_.height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | last_state_);
      if (!window_) return;
      watch_display_connection(window_);
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) return;
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth, kScreenHeight);
      // A window half made: its events tell whether the server is going.
      if (!texture_) SDL_PumpEvents();
    });
    // The server went away while this chart's window was made, or a window cannot be
    // made where one was made before: the chart goes on in memory and does not wait.
    if (display_server_gone() || (!texture_ && (window_ || window_shown_))) {
      server_went_away();
      return true;
    }
    if (!texture_) {
      close();
      return false;
    }
    window_shown_ = true;
    // A blank screen until the chart is drawn.
    rgb_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0);
    paint();
    pump();
    return true;
  }

  void show_and_wait(const ScreenView& screen) override {
    if (std::exchange(skip_wait_, false)) return;  // as if Enter had been pressed
    WaitOptions options;
    if (!texture_) {
      host_.wait_enter(options);
      return;
    }
    const std::string title = window_title(program_, screen, host_.cp866_to_utf8) + " \u2014 Enter: continue";
    const std::vector<std::uint8_t>& pixels = screen.raster.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const Rgb c = host_.palette_rgb(pixels[i]);
      rgb_[i * 3] = c.r;
      rgb_[i * 3 + 1] = c.g;
      rgb_[i * 3 + 2] = c.b;
    }
    const bool shown = video_calls([this, &title] {
      set_window_title(window_, title.c_str());
      present();
      SDL_RaiseWindow(window_);
    });
    if (!shown) {
      server_went_away();
      skip_wait_ = false;
      return;  // as if Enter had been pressed
    }
    options.tick = [this] { return pump(); };
    host_.wait_enter(options);
    skip_wait_ = false;  // a server gone meanwhile has ended this wait
  }

  void close() override {
    if (display_server_gone()) {
      abandon();
      return;
    }
    if (!window_) return;
    video_calls([this] {
      remember_size();
      if (texture_) SDL_DestroyTexture(texture_);
      if (renderer_) SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
    });
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    pump();  // let the desktop see the window go
  }

 private:
  // The server is gone: the window's objects are left as they are (freeing them would
  // speak to a connection that is no more), the chart under way does not wait, and the
  // rest of the run is headless.
  void server_went_away() {
    abandon();
    warn_server_gone();
    skip_wait_ = true;
  }

  void abandon() {
    if (window_) abandoned_windows().push_back(window_);  // kept reachable, never freed
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  static std::vector<SDL_Window*>& abandoned_windows() {
    static std::vector<SDL_Window*> windows;
    return windows;
  }

  // The picture into the window at whatever size it has now, black around it; only
  // within video_calls.
  void present() {
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kScreenWidth * 3);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
      SDL_GetWindowSize(window_, &width, &height);
    const WindowArea area = letterbox(width, height);
    const SDL_Rect target{area.x, area.y, area.width, area.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  // F11: fullscreen on the window's desktop, and back; only within video_calls.
  void toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // What the next chart's window takes over from this one; only within video_calls. A
  // maximised or fullscreen window keeps the size it had before for when it is restored.
  void remember_size() {
    const std::uint32_t flags = SDL_GetWindowFlags(window_);
    last_state_ = flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (last_state_ != 0) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width > 0 && height > 0) last_size_ = {0, 0, width, height};
  }

  void paint() {
    if (texture_ && !video_calls([this] { present(); })) server_went_away();
  }

  // Handles the window's events; true when they end the wait (Enter, the window closed,
  // the server gone).
  bool pump() {
    bool done = false;
    bool repaint = false;
    const bool up = video_calls([&] {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        switch (event.type) {
          case SDL_QUIT:
            quit_was_server_gone(window_);
            done = true;
            break;
          case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER ||
                event.key.keysym.sym == SDLK_RETURN2)
              done = true;
            if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) toggle_fullscreen();
            break;
          case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SHOWN ||
                event.window.event == SDL_WINDOWEVENT_RESTORED ||
                event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
              repaint = true;
            break;
          default: break;
        }
      }
    });
    if (!up || display_server_gone()) {
      server_went_away();
      return true;
    }
    if (repaint && !done) paint();
    return done;
  }

  const DisplayHost& host_;
  std::string program_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint8_t> rgb_;
  bool skip_wait_ = false;                      // the server went away before this chart's wait
  static inline bool window_shown_ = false;     // a window opened earlier in this run
  static inline WindowArea last_size_;          // of the window last closed; none yet when 0
  static inline std::uint32_t last_state_ = 0;  // whether it was maximised or fullscreen
};

}  // namespace

}  // namespace numlab::graphics

extern "C" {

const std::uint32_t numlab_display_interface_version = numlab::graphics::kDisplayInterfaceVersion;
[[gnu::used, gnu::section(".note.numlab")]] alignas(4) const numlab::graphics::DisplayModuleNote
    numlab_display_interface_note{};

// The module's entry: the program loads this display only when a run shows charts in a
// window. (The leak check's suppression of SDL's D-Bus buffer is in display_modules.cpp:
// it is read at start-up, before any module loads.)
numlab::graphics::Display* numlab_window_display_entry(const numlab::graphics::DisplayHost* host,
                                                       const char* program_name, std::size_t name_length,
                                                       int use) {
  using namespace numlab::graphics;
  if (!host_fits(host)) return nullptr;
  // auto: only with a display server that answers; the window itself opens at InitGraph.
  if (static_cast<WindowUse>(use) == WindowUse::when_reachable && !start_window_video()) return nullptr;
  return new WindowDisplay(*host, std::string_view(program_name, name_length));
}
}
