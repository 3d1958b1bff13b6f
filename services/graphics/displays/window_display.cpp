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

int window_scale(int usable_width, int usable_height) {
  return std::max(1, std::min(usable_width / kScreenWidth, usable_height / kScreenHeight));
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
      SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
      if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
      const int scale = window_scale(usable.w, usable.h);
      window_ = SDL_CreateWindow(program_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_SHOWN);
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
    const std::string title = window_title(program_, screen, host_.cp866_to_utf8);
    const std::vector<std::uint8_t>& pixels = screen.raster.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const Rgb c = host_.palette_rgb(pixels[i]);
      rgb_[i * 3] = c.r;
      rgb_[i * 3 + 1] = c.g;
      rgb_[i * 3 + 2] = c.b;
    }
    const bool shown = video_calls([this, &title] {
      SDL_SetWindowTitle(window_, title.c_str());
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

  // The picture into the window; only within video_calls.
  void present() {
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kScreenWidth * 3);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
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
            break;
          case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SHOWN ||
                event.window.event == SDL_WINDOWEVENT_RESTORED ||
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
  bool skip_wait_ = false;                   // the server went away before this chart's wait
  static inline bool window_shown_ = false;  // a window opened earlier in this run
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
