#include "services/graphics/displays/window_display.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

TEST(WindowScale, LargestWholeFactorThatFitsAtLeastOne) {
  struct Case {
    int width, height, expected;
  };
  const Case cases[] = {
      {1600, 1200, 2}, {1920, 1080, 2}, {1280, 960, 2}, {1279, 960, 1},
      {3840, 2160, 4}, {800, 600, 1},   {600, 400, 1},  {0, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_scale(c.width, c.height), c.expected) << c.width << "x" << c.height;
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
