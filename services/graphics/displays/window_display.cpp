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

}  // namespace

std::vector<std::uint8_t> shrink_by_area(const std::vector<std::uint8_t>& colors, int width, int height,
                                         PaletteRgb palette) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0);
  std::vector<int> tally(256);
  for (int oy = 0; oy < height; ++oy) {
    const int y1 = oy * kScreenHeight / height, y2 = std::max(y1 + 1, (oy + 1) * kScreenHeight / height);
    for (int ox = 0; ox < width; ++ox) {
      const int x1 = ox * kScreenWidth / width, x2 = std::max(x1 + 1, (ox + 1) * kScreenWidth / width);
      std::fill(tally.begin(), tally.end(), 0);
      int chosen = 0;
      for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
          const std::uint8_t c = colors[static_cast<std::size_t>(y) * kScreenWidth + x];
          if (c != 0 && ++tally[c] > tally[chosen]) chosen = c;
        }
      }
      const Rgb p = palette(static_cast<std::uint8_t>(chosen));
      const std::size_t at = (static_cast<std::size_t>(oy) * width + ox) * 3;
      rgb[at] = p.r;
      rgb[at + 1] = p.g;
      rgb[at + 2] = p.b;
    }
  }
  return rgb;
}

namespace {

class WindowDisplay final : public Display {
 public:
  WindowDisplay(const DisplayHost& host, std::string_view program) : host_(host), program_(program) {}
  ~WindowDisplay() override { close(); }
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  bool open() override {
    close();
    skip_wait_ = false;
    shown_at_ = 0;                           // no key goes on before the chart is shown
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
      // Smaller, the screen's one-pixel lines would be lost; a desktop that makes it
      // smaller all the same gets the picture shrunk by area (present()).
      SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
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
    colors_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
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
    colors_ = pixels;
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
      // Only a key pressed from now on goes on: not one typed at the chart before, nor
      // the repeats of one still held.
      shown_at_ = SDL_GetTicks();
    });
    if (!shown) {
      server_went_away();
      skip_wait_ = false;
      return;  // as if Enter had been pressed
    }
    options.tick = [this] { return pump(); };
    enter_down_ = false;
    host_.wait_enter(options);
    skip_wait_ = false;  // a server gone meanwhile has ended this wait
    // Enter held down would go on in the next chart's window, where it is new: the chart
    // stays until it is let go (for a few seconds at the most).
    const std::uint32_t pressed = SDL_GetTicks();
    while (enter_down_ && texture_ && SDL_GetTicks() - pressed < kMostHold) {
      if (pump() && !enter_down_) break;
      SDL_Delay(10);
    }
  }

  void close() override {
    if (display_server_gone()) {
      abandon();
      return;
    }
    if (!window_) return;
    video_calls([this] {
      remember_size();
      if (small_) SDL_DestroyTexture(small_);
      if (texture_) SDL_DestroyTexture(texture_);
      if (renderer_) SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
    });
    small_ = nullptr;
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
    small_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  static std::vector<SDL_Window*>& abandoned_windows() {
    static std::vector<SDL_Window*> windows;
    return windows;
  }

  static bool is_enter(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER || key.keysym.sym == SDLK_RETURN2;
  }

  // The picture into the window at whatever size it has now, black around it; only
  // within video_calls. Smaller than the screen it is shrunk by area, so that no line
  // is lost between the pixels that scaling would keep.
  void present() {
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kScreenWidth * 3);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
      SDL_GetWindowSize(window_, &width, &height);
    const WindowArea area = letterbox(width, height);
    const SDL_Rect target{area.x, area.y, area.width, area.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Texture* shown = texture_;
    if (area.width > 0 && area.height > 0 && (area.width < kScreenWidth || area.height < kScreenHeight)) {
      if (!small_ || small_area_.width != area.width || small_area_.height != area.height) {
        if (small_) SDL_DestroyTexture(small_);
        small_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, area.width,
                                   area.height);
        small_area_ = area;
      }
      if (small_) {
        const std::vector<std::uint8_t> rgb =
            shrink_by_area(colors_, area.width, area.height, host_.palette_rgb);
        SDL_UpdateTexture(small_, nullptr, rgb.data(), area.width * 3);
        shown = small_;
      }
    }
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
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
            if (is_enter(event.key) && event.key.repeat == 0 &&
                event.key.windowID == SDL_GetWindowID(window_) &&
                SDL_TICKS_PASSED(event.key.timestamp, shown_at_) && shown_at_ != 0) {
              done = true;
              enter_down_ = true;
            }
            if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) toggle_fullscreen();
            break;
          case SDL_KEYUP:
            if (is_enter(event.key)) enter_down_ = false;
            break;
          case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
              enter_down_ = false;  // no key-up will come to this window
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
  SDL_Texture* small_ = nullptr;  // the picture shrunk to a window smaller than the screen
  WindowArea small_area_;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> colors_;                // the screen's colour numbers
  std::uint32_t shown_at_ = 0;                      // SDL's ticks when the chart was shown; 0 before
  bool enter_down_ = false;                         // Enter went on and has not been let go
  static constexpr std::uint32_t kMostHold = 3000;  // ms a chart waits for Enter to be let go
  bool skip_wait_ = false;                          // the server went away before this chart's wait
  static inline bool window_shown_ = false;         // a window opened earlier in this run
  static inline WindowArea last_size_;              // of the window last closed; none yet when 0
  static inline std::uint32_t last_state_ = 0;      // whether it was maximised or fullscreen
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
