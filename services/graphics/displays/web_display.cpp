#include "services/graphics/displays/web_display.hpp"

#include <emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "services/console/console.hpp"
#include "services/console/web_page.hpp"
#include "services/graphics/chart_csv.hpp"
#include "services/graphics/displays/window_title.hpp"
#include "services/graphics/raster.hpp"
#include "services/graphics/raster_device.hpp"
#include "services/graphics/select_display.hpp"
#include "services/graphics/web_svg/print_svg.hpp"
#include "services/text/cp866.hpp"

// clang-format off
EM_JS(void, numlab_page_show_chart, (const std::uint8_t* rgba, const char* title, int title_size,
                                     const char* csv, int csv_size, const char* svg, int svg_size), {
  const decode = (p, n) => new TextDecoder().decode(HEAPU8.subarray(p, p + n));
  Module.numlabPage.showChart(HEAPU8.slice(rgba, rgba + 640 * 480 * 4), decode(title, title_size),
                              decode(csv, csv_size), decode(svg, svg_size));
});
EM_JS(void, numlab_page_chart_done, (), {
  Module.numlabPage.chartDone();
});
// clang-format on

namespace numlab::graphics {
namespace {

// The palette is looked up once a chart and the pixels written in place: in the browser
// every call that may throw, made where a destructor waits, goes out to JavaScript and back.
// The buffer is left uninitialized, as every byte of it is written.
std::unique_ptr<std::uint8_t[]> rgba_pixels(const Raster& raster) {
  std::array<Rgb, 256> palette;
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = palette_rgb(static_cast<std::uint8_t>(i));
  std::unique_ptr<std::uint8_t[]> rgba(new std::uint8_t[raster.pixels().size() * 4]);
  std::uint8_t* out = rgba.get();
  for (const std::uint8_t color : raster.pixels()) {
    const Rgb rgb = palette[color];
    out[0] = rgb.r;
    out[1] = rgb.g;
    out[2] = rgb.b;
    out[3] = 255;
    out += 4;
  }
  return rgba;
}

class WebDisplay final : public Display {
 public:
  explicit WebDisplay(std::string_view program_name) : program_(program_name) {}

  bool open() override { return true; }

  void show_and_wait(const ScreenView& screen) override {
    web::pending_text().send();
    const std::unique_ptr<std::uint8_t[]> rgba = rgba_pixels(screen.raster);
    const std::string title = window_title(program_, screen, &cp866_to_utf8);
    const std::string csv = chart_csv(screen.point_sets);
    // The print style's figure is made now, while the chart's drawing calls are at hand.
    const std::string svg = print_style_svg(screen);
    numlab_page_show_chart(rgba.get(), title.data(), static_cast<int>(title.size()), csv.data(),
                           static_cast<int>(csv.size()), svg.data(), static_cast<int>(svg.size()));
    // The page's Continue ends the wait like Enter on the console.
    WaitOptions options;
    options.tick = [] { return true; };
    numlab::wait_enter(options);
    numlab_page_chart_done();
  }

  void close() override {}

 private:
  std::string program_;
};

}  // namespace

std::unique_ptr<Display> make_web_display(std::string_view program_name) {
  return std::make_unique<WebDisplay>(program_name);
}

// In the browser every chart goes to the page.
std::unique_ptr<GraphicsDevice> make_graphics_device(std::string_view program_name) {
  return std::make_unique<RasterDevice>(make_web_display(program_name));
}

}  // namespace numlab::graphics
