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

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The screen style's lines of one look are one path: the two white rectangles, the
// dotted grid, each curve of 200 segments, the circles. Its texts are texts, each where
// the screen has it, in the 8 x 8 cell's monospace font; no glyph outlines.
TEST(ScreenStyleSvg, LinesOfOneLookAreOnePathAndTextsAreText) {
  const Chart chart;
  std::string svg, error;
  ASSERT_TRUE(render_svg(chart.view(), ChartStyle::screen, svg, error)) << error;
  EXPECT_EQ(count(svg, "<path"), 5u) << svg;
  EXPECT_EQ(count(svg, "<text "), chart.device.texts().size());
  EXPECT_EQ(count(svg, "<symbol"), 0u);
  EXPECT_NE(svg.find("font-family=\"DejaVu Sans Mono\" font-size=\"9.5\" fill=\"#FFFFFF\" "
                     "transform=\"translate(200 17) scale("),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find(">Gas-dynamic functions</text>"), std::string::npos);
  // Markup in a text is escaped.
  Chart marked;
  marked.device.OutTextXY(10, 460, "a<b & \"c\"");
  ASSERT_TRUE(render_svg(marked.view(), ChartStyle::screen, svg, error)) << error;
  EXPECT_NE(svg.find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos) << svg;
}

// The print style's texts are texts too, legends' names among them, in its proportional
// font; the PDF keeps cairo's searchable text.
TEST(PrintStyleSvg, TextsAreTextInTheProportionalFont) {
  const Chart chart;
  std::string svg, error;
  ASSERT_TRUE(render_svg(chart.view(), ChartStyle::print, svg, error)) << error;
  EXPECT_EQ(count(svg, "<symbol"), 0u);
  EXPECT_NE(svg.find("font-family=\"Liberation Sans\" font-size=\"14\""), std::string::npos) << svg;
  // A screen that describes no panel is its calls again on white: its texts, no legend.
  for (const char* text : {">Gas-dynamic functions</text>", ">  0.25</text>"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace numlab::graphics
