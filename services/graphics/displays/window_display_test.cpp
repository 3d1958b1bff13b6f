#include "services/graphics/displays/window_display.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "services/graphics/raster.hpp"
#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

TEST(FirstWindowSize, QuarterStepsWithinTheDesktopAtLeastTheScreen) {
  struct Case {
    int width, height, expected_width;
  };
  const Case cases[] = {
      {1600, 1200, 1440},  // 2.25: 1600 x 1200 would leave no room for the frame
      {1920, 1080, 1280},  // 2, the height decides
      {1366, 741, 800},    // 1.25 below a panel
      {1440, 900, 1120},   // 1.75
      {3840, 2160, 2720},  // 4.25
      {800, 600, 640},     // 1.1875 rounds down to 1
      {600, 400, 640},     // smaller than the screen: the screen as it is
      {0, 0, 640},
  };
  for (const Case& c : cases) {
    const WindowArea size = first_window_size(c.width, c.height);
    EXPECT_EQ(size.width, c.expected_width) << c.width << "x" << c.height;
    EXPECT_EQ(size.height * 4, size.width * 3) << c.width << "x" << c.height;
  }
}

TEST(Letterbox, LargestCentredFourByThreeArea) {
  struct Case {
    int width, height;
    WindowArea expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1000, 480, {180, 0, 640, 480}},  // bars left and right
      {640, 1000, {0, 260, 640, 480}},  // bars above and below
      {1001, 700, {34, 0, 933, 700}},   // 933.3 wide: rounded, the bars differ by one
      {333, 250, {0, 0, 333, 250}},     // 249.75 high: rounded to the window's height
      {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},
      {1920, 1080, {240, 0, 1440, 1080}},
  };
  for (const Case& c : cases) {
    const WindowArea area = letterbox(c.width, c.height);
    EXPECT_EQ(area, c.expected) << c.width << "x" << c.height << ": " << area.x << "," << area.y << " "
                                << area.width << "x" << area.height;
    EXPECT_LE(area.x + area.width, c.width);
    EXPECT_LE(area.y + area.height, c.height);
  }
}

TEST(ShrinkByArea, EveryOnePixelLineKeepsItsColour) {
  // A frame line at x = 1, a line of another colour at y = 450 and a dot at (301, 17): at
  // any smaller size each still has pixels of its colour, and the rest stays black.
  std::vector<std::uint8_t> colors(std::size_t{640} * 480, 0);
  for (int y = 0; y < 480; ++y) colors[static_cast<std::size_t>(y) * 640 + 1] = 15;
  for (int x = 100; x < 640; ++x) colors[std::size_t{450} * 640 + static_cast<std::size_t>(x)] = 14;
  colors[17 * 640 + 301] = 10;
  for (const std::pair<int, int>& size : {std::pair{320, 240}, {213, 160}, {400, 300}, {64, 48}}) {
    const int w = size.first, h = size.second;
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::vector<std::uint8_t> rgb = shrink_by_area(colors, w, h, &palette_rgb);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(w) * h * 3);
    auto at = [&](int x, int y) {
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
      return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    int white = 0, yellow = 0, green = 0, black = 0;
    for (int y = 0; y < h; ++y) {
      int in_row = 0;
      for (int x = 0; x < w; ++x) {
        const Rgb c = at(x, y);
        in_row += c == palette_rgb(15);
        yellow += c == palette_rgb(14);
        green += c == palette_rgb(10);
        black += c == Rgb{};
      }
      EXPECT_EQ(in_row, 1) << "row " << y;  // the line at x = 1, whole
      white += in_row;
    }
    EXPECT_GE(yellow, w * 540 / 640 - 1);  // the line at y = 450, from x = 100 on
    EXPECT_EQ(green, 1);
    EXPECT_EQ(black + white + yellow + green, w * h);
  }
}

TEST(WindowTitle, ProgramAndChartTitle) {
  const Raster raster;
  const std::vector<TextRun> texts = {{585, 418, 15, "X"}, {46, 11, 15, "Y"}, {301, 16, 15, "Title "}};
  const std::vector<PointSet> sets = {{"Profile of the Nozzle ", {}, {}}, {"second", {}, {}}};
  const std::vector<PointSet> russian = {{"\x8F\xE0\xAE\xE4\xA8\xAB\xEC \xE1\xAE\xAF\xAB\xA0", {}, {}}};
  const std::vector<PointSet> none;
  const std::vector<TextRun> no_texts;
  const std::vector<PointSet> blank = {{"   ", {}, {}}};
  EXPECT_EQ(window_title("nozzle_study", {raster, texts, sets}, &cp866_to_utf8),
            "nozzle_study \u2014 Profile of the Nozzle");
  EXPECT_EQ(window_title("nozzle_bisect", {raster, texts, russian}, &cp866_to_utf8),
            "nozzle_bisect \u2014 Профиль сопла");
  EXPECT_EQ(window_title("p", {raster, texts, none}, &cp866_to_utf8),
            "p \u2014 X");  // no data: the first text
  EXPECT_EQ(window_title("p", {raster, no_texts, none}, &cp866_to_utf8), "p");
  EXPECT_EQ(window_title("p", {raster, no_texts, blank}, &cp866_to_utf8), "p");
}

}  // namespace
}  // namespace numlab::graphics
