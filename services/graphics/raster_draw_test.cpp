#include "services/graphics/raster_draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "services/graphics/font.hpp"

namespace numlab::graphics {
namespace {

using Pixel = std::pair<int, int>;

std::set<Pixel> lit(const Raster& r) {
  std::set<Pixel> s;
  for (int y = 0; y < Raster::height(); ++y)
    for (int x = 0; x < Raster::width(); ++x)
      if (r.at(x, y) != 0) s.insert({x, y});
  return s;
}

TEST(RasterLine, SolidLinesJoinBothEndPointsWithOnePixelPerStep) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {10, 5, 20, 5}, {20, 5, 10, 5},     {7, 3, 7, 40},    {3, 4, 50, 21},
      {50, 21, 3, 4}, {100, 10, 90, 200}, {0, 479, 639, 0}, {300, 300, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    Raster r;
    draw_line(r, c.x1, c.y1, c.x2, c.y2, 15);
    const auto px = lit(r);
    EXPECT_TRUE(px.count({c.x1, c.y1}));
    EXPECT_TRUE(px.count({c.x2, c.y2}));
    const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    EXPECT_EQ(px.size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
    // Every pixel lies within half a pixel of the ideal line across its major axis.
    for (const auto& [x, y] : px) {
      if (dx >= dy && dx > 0) {
        const double ideal = c.y1 + double(c.y2 - c.y1) * (x - c.x1) / (c.x2 - c.x1);
        EXPECT_LE(std::abs(y - ideal), 0.5) << x << "," << y;
      } else if (dy > 0) {
        const double ideal = c.x1 + double(c.x2 - c.x1) * (y - c.y1) / (c.y2 - c.y1);
        EXPECT_LE(std::abs(x - ideal), 0.5) << x << "," << y;
      }
    }
  }
}

TEST(RasterLine, DottedPatternRunsFromTheFirstEndPoint) {
  // 0xCCCC: two on, two off, counted in steps from (x1, y1) even where that point is
  // off the screen.
  struct Case {
    int x1, x2, first_step_x;
  };
  const Case cases[] = {{0, 31, 0}, {31, 0, 31}, {-3, 20, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    Raster r;
    draw_line(r, c.x1, 7, c.x2, 7, 12, LineStyle{kDottedPattern, 1});
    for (int x = std::max(0, std::min(c.x1, c.x2)); x <= std::max(c.x1, c.x2); ++x) {
      const int step = std::abs(x - c.first_step_x);
      EXPECT_EQ(r.at(x, 7), step % 4 < 2 ? 12 : 0) << "x=" << x;
    }
    for (const auto& p : lit(r)) EXPECT_EQ(p.second, 7);
  }
}

// Walks every step of the line, however long, and keeps those on the screen: what the
// clipped drawing must produce.
std::set<Pixel> brute_force_line(long x1, long y1, long x2, long y2) {
  std::set<Pixel> s;
  const long dx = std::labs(x2 - x1), dy = std::labs(y2 - y1);
  const long sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const long n = std::max(dx, dy);
  for (long i = 0; i <= n; ++i) {
    long x, y;
    if (dx >= dy) {
      x = x1 + sx * i;
      y = y1 + sy * (dx == 0 ? 0 : (2 * i * dy + dx) / (2 * dx));
    } else {
      y = y1 + sy * i;
      x = x1 + sx * ((2 * i * dx + dy) / (2 * dy));
    }
    if (x >= 0 && y >= 0 && x < Raster::width() && y < Raster::height()) s.insert({int(x), int(y)});
  }
  return s;
}

TEST(RasterLine, FarAwayEndPointsAreClippedToTheSamePixels) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-32768, -32768, 32767, 32767}, {-32768, 240, 32767, 240}, {320, -32768, 320, 32767},
      {-32768, 32767, 32767, -32768}, {-30000, 100, 30000, 380}, {639, -32768, 0, 32767},
      {-32768, -1, 32767, -1},        {640, 0, 32767, 479},      {-5000, 470, 5000, 490},
      {32767, 32767, 32767, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    Raster r;
    draw_line(r, c.x1, c.y1, c.x2, c.y2, 15);
    EXPECT_EQ(lit(r), brute_force_line(c.x1, c.y1, c.x2, c.y2));
  }
}

// Random lines, short ones as a polyline draws them and long ones with either end on or
// off the screen: exactly the pixels of the step-by-step walk. A tenth of them (the first
// ones, the same seed) where the long scans are not asked for.
TEST(RasterLine, RandomLinesAreTheStepByStepWalk) {
  constexpr int kLines = NUMLAB_LONG_SCANS ? 3000 : 300;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> x_near(-100, 739), y_near(-100, 579), short_step(-6, 6);
  Raster r;
  int wrong = 0;
  for (int n = 0; n < kLines; ++n) {
    const int x1 = x_near(rng), y1 = y_near(rng);
    const bool short_line = n % 2 == 0;
    const int x2 = short_line ? x1 + short_step(rng) : x_near(rng);
    const int y2 = short_line ? y1 + short_step(rng) : y_near(rng);
    draw_line(r, x1, y1, x2, y2, 15);
    const auto expected = brute_force_line(x1, y1, x2, y2);
    bool same = true;
    for (const auto& [x, y] : expected) {
      same = same && r.at(x, y) == 15;
      r.plot(x, y, 0);
    }
    same = same && std::all_of(r.pixels().begin(), r.pixels().end(), [](std::uint8_t c) { return c == 0; });
    if (!same && ++wrong <= 5) ADD_FAILURE() << x1 << "," << y1 << " -> " << x2 << "," << y2;
    r.clear();
  }
  EXPECT_EQ(wrong, 0);
}

TEST(RasterLine, RectangleIsFourLinesAndThickLinesAreThreeWide) {
  Raster r;
  draw_rectangle(r, 51, 31, 570, 420, 15);
  EXPECT_EQ(r.at(51, 31), 15);
  EXPECT_EQ(r.at(570, 420), 15);
  EXPECT_EQ(r.at(300, 31), 15);
  EXPECT_EQ(r.at(51, 200), 15);
  EXPECT_EQ(r.at(300, 200), 0);
  EXPECT_EQ(lit(r).size(), 2u * (570 - 51 + 1) + 2u * (420 - 31 - 1));

  Raster t;
  draw_line(t, 10, 10, 100, 10, 14, LineStyle{0xFFFF, 3});
  EXPECT_EQ(t.at(50, 9), 14);
  EXPECT_EQ(t.at(50, 10), 14);
  EXPECT_EQ(t.at(50, 11), 14);
  EXPECT_EQ(t.at(50, 12), 0);
}

TEST(RasterCircle, SmallCircleIsTheMidpointOutline) {
  Raster r;
  draw_circle(r, 10, 10, 2, 10);
  const std::set<Pixel> expected = {{12, 10}, {8, 10}, {10, 12}, {10, 8}, {12, 11}, {12, 9},
                                    {8, 11},  {8, 9},  {11, 12}, {9, 12}, {11, 8},  {9, 8}};
  EXPECT_EQ(lit(r), expected);
  EXPECT_EQ(r.at(10, 10), 0);
}

TEST(RasterCircle, LargeCircleStaysOnItsRadiusAndClips) {
  Raster r;
  draw_circle(r, 320, 240, 100, 15);
  const auto px = lit(r);
  ASSERT_FALSE(px.empty());
  for (const auto& [x, y] : px) {
    EXPECT_NEAR(std::hypot(x - 320, y - 240), 100.0, 0.75);
    EXPECT_TRUE(px.count({640 - x, y}) && px.count({x, 480 - y}));  // symmetric
  }
  for (const Pixel& p : {Pixel{420, 240}, Pixel{220, 240}, Pixel{320, 140}, Pixel{320, 340}})
    EXPECT_TRUE(px.count(p));

  Raster edge;
  draw_circle(edge, 0, 0, 10, 15);
  EXPECT_EQ(edge.at(10, 0), 15);
  EXPECT_EQ(edge.at(0, 10), 15);
  Raster far;
  draw_circle(far, -1000, 240, 1100, 15);  // only an arc of it crosses the screen
  EXPECT_EQ(far.at(100, 240), 15);
  EXPECT_EQ(far.at(99, 240), 0);
  Raster off;
  draw_circle(off, 32767, -32768, 2, 15);
  draw_circle(off, -32768, 32767, 65535, 15);  // the screen lies wholly inside it
  EXPECT_TRUE(lit(off).empty());
}

TEST(RasterText, GlyphPixelsInTheCurrentColourOverWhatIsThere) {
  Raster r;
  draw_line(r, 100, 53, 120, 53, 4);  // under the text
  draw_text(r, 100, 50, "AB", 14);
  for (int cell = 0; cell < 2; ++cell) {
    const auto& g = glyph(cell == 0 ? 'A' : 'B');
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const bool set = (g[row] >> (7 - col)) & 1;
        const int x = 100 + 8 * cell + col, y = 50 + row;
        EXPECT_EQ(r.at(x, y), set ? 14 : (y == 53 ? 4 : 0)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(r.at(116, 53), 4);  // just right of the second cell

  Raster clipped;
  draw_text(clipped, 636, 476, "A", 15);
  draw_text(clipped, -4, -4, "A", 15);
  draw_text(clipped, -32768, -32768, "AAAA", 15);
  draw_text(clipped, 32767, 100, "A", 15);
  const auto& a = glyph('A');
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      EXPECT_EQ(clipped.at(636 + col, 476 + row), ((a[row] >> (7 - col)) & 1) ? 15 : 0);
      EXPECT_EQ(clipped.at(col, row), ((a[row + 4] >> (3 - col)) & 1) ? 15 : 0);
    }
  }
}

bool blank(const std::array<std::uint8_t, 8>& g) {
  return std::all_of(g.begin(), g.end(), [](auto b) { return b == 0; });
}

TEST(Font, CodePage866GlyphsComeThroughTheUnicodeTable) {
  EXPECT_TRUE(blank(glyph(' ')));
  EXPECT_FALSE(blank(glyph('A')));
  // Б and Я have no Latin twin; they must not be the Latin letters at the same places
  // of a Latin font.
  EXPECT_FALSE(blank(glyph(0x81)));
  EXPECT_NE(glyph(0x81), glyph('B'));
  EXPECT_NE(glyph(0x9F), glyph('R'));
  // All capitals, and all small letters, are told apart.
  for (int a = 0x80; a <= 0x9F; ++a)
    for (int b = a + 1; b <= 0x9F; ++b) EXPECT_NE(glyph(a), glyph(b)) << std::hex << a << " " << b;
  std::vector<int> small;
  for (int c = 0xA0; c <= 0xAF; ++c) small.push_back(c);
  for (int c = 0xE0; c <= 0xEF; ++c) small.push_back(c);
  for (std::size_t i = 0; i < small.size(); ++i)
    for (std::size_t j = i + 1; j < small.size(); ++j) EXPECT_NE(glyph(small[i]), glyph(small[j]));
  // No letter borrows a box-drawing glyph, and double lines are not single ones.
  for (int letter = 0x80; letter <= 0xAF; ++letter)
    for (int box = 0xB0; box <= 0xDF; ++box) EXPECT_NE(glyph(letter), glyph(box)) << std::hex << letter;
  EXPECT_NE(glyph(0xCD), glyph(0xC4));  // ═ ─
  EXPECT_NE(glyph(0xBA), glyph(0xB3));  // ║ │
  EXPECT_NE(glyph(0xC9), glyph(0xDA));  // ╔ ┌
  // Box drawing: ─ is a full row, │ a column through every row, █ every pixel.
  const auto& h = glyph(0xC4);
  EXPECT_EQ(std::count(h.begin(), h.end(), 0xFF), 1);
  const auto& v = glyph(0xB3);
  EXPECT_TRUE(std::all_of(v.begin(), v.end(), [&](auto b) { return b != 0 && b == v[0]; }));
  const auto& full = glyph(0xDB);
  EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](auto b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace numlab::graphics
