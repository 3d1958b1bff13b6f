// The screen style's vector files gather their lines into few paths.

#include "services/graphics/chart_vector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "services/graphics/raster_device.hpp"

namespace numlab::graphics {
namespace {

class ImmediateDisplay final : public Display {
 public:
  bool open() override { return true; }
  void show_and_wait(const ScreenView&) override {}
  void close() override {}
};

// A chart as the plotters draw one: frame and box, a dotted grid, labels and a title,
// two curves of many short segments with their sets, and a set of circle markers.
struct Chart {
  RasterDevice device{std::make_unique<ImmediateDisplay>()};
  Chart() {
    std::int16_t driver = 0, mode = 0;
    device.InitGraph(driver, mode, "");
    device.Rectangle(1, 1, 600, 450);
    device.Rectangle(51, 31, 570, 420);
    device.SetLineStyle(kDottedLine, 0, 0);
    for (int x = 51; x <= 570; x += 52)
      device.Line(static_cast<std::int16_t>(x), 31, static_cast<std::int16_t>(x), 420);
    for (int y = 31; y <= 420; y += 39)
      device.Line(51, static_cast<std::int16_t>(y), 570, static_cast<std::int16_t>(y));
    device.SetLineStyle(kSolidLine, 1, 1);
    for (int x = 51; x <= 570; x += 52) device.OutTextXY(static_cast<std::int16_t>(x - 16), 425, "  0.25");
    device.OutTextXY(200, 10, "Gas-dynamic functions");
    std::vector<Real> xs, ys;
    for (int curve = 0; curve < 2; ++curve) {
      device.SetColor(static_cast<std::uint16_t>(28 + curve));
      int last_x = 52, last_y = 40;
      for (int i = 1; i <= 200; ++i) {
        const int x = 52 + i * 517 / 200;
        const int y = 40 + static_cast<int>(370 * (1 - std::exp(-i / (30.0 + 40 * curve))));
        device.Line(static_cast<std::int16_t>(last_x), static_cast<std::int16_t>(last_y),
                    static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        last_x = x;
        last_y = y;
      }
      device.AttachPoints(
          "Gas-dynamic functions", xs, ys,
          SeriesInfo{curve == 0 ? "p/p₀" : "ρ/ρ₀", "M", "GF", static_cast<std::uint16_t>(28 + curve)});
    }
    device.SetColor(10);
    for (int i = 0; i < 40; ++i)
      device.Circle(static_cast<std::int16_t>(60 + 12 * i), static_cast<std::int16_t>(300 - 3 * i), 2);
    device.AttachPoints("Gas-dynamic functions", xs, ys, SeriesInfo{"markers", "M", "GF", 10, true});
  }
  ScreenView view() const {
    return ScreenView{device.raster(), device.texts(), device.point_sets(), device.strokes()};
  }
};

// The curves of the screen style are one path each, and all the dotted grid lines of
// a colour one path: a few dozen paths, not one for each of the 400 segments.
TEST(ScreenStyleFiles, LinesOfOneLookAreOnePath) {
  const Chart chart;
  std::string svg, error;
  ASSERT_TRUE(render_svg(chart.view(), ChartStyle::screen, svg, error)) << error;
  std::size_t paths = 0;
  for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
  // Glyphs are paths too: the texts use at most 40 different characters.
  EXPECT_LT(paths, 60u);
  EXPECT_GT(paths, 4u);
}

}  // namespace
}  // namespace numlab::graphics
