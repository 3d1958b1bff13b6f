/*
 * Checks the chart output from the encoders up to the display wrapper. PNG files are written to a
 * temporary folder, decoded again and compared pixel by pixel with the raster and palette, while
 * CSV text is compared with literal rows or with printf. The last tests put a spy display inside
 * the saving wrapper, so they can look at the folder at the moment a screen would be waiting for
 * the user.
 */
#include "services/graphics/chart_images.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "services/graphics/chart_csv.hpp"
#include "services/graphics/encode_png.hpp"
#include "services/graphics/raster_device.hpp"
#include "services/graphics/raster_draw.hpp"
#include "tests/support/files.hpp"

namespace numlab::graphics {
namespace {

namespace fs = std::filesystem;
using numlab::testing::read_file;
using numlab::testing::read_png;
using numlab::testing::RgbImage;
using numlab::testing::TempDir;

// The pixels read are both corners of the rectangle, a point inside the line, the last pixel of
// the screen and one never drawn, which must be colour 0, black. A shifted row, swapped axes or a
// lost edge would show in at least one of them.
TEST(ChartPng, WritesTheScreenInPaletteColours) {
  TempDir dir;
  Raster r;
  draw_rectangle(r, 51, 31, 570, 420, 15);
  draw_line(r, 60, 100, 200, 100, 28);
  r.plot(639, 479, 12);
  r.plot(300, 300, 31);
  std::string png, error;
  ASSERT_TRUE(encode_png(r, png, error)) << error;
  std::ofstream(dir.path / "a.png", std::ios::binary) << png;
  const RgbImage d = read_png(dir.path / "a.png");
  ASSERT_EQ(d.width, 640);
  ASSERT_EQ(d.height, 480);
  EXPECT_EQ(d.at(51, 31), (Rgb{255, 255, 255}));
  EXPECT_EQ(d.at(570, 420), (Rgb{255, 255, 255}));
  EXPECT_EQ(d.at(100, 100), palette_rgb(28));
  EXPECT_EQ(d.at(639, 479), (Rgb{255, 85, 85}));
  EXPECT_EQ(d.at(300, 300), palette_rgb(31));
  EXPECT_EQ(d.at(0, 0), (Rgb{0, 0, 0}));
}

// Every pixel reads back as its colour, for a screen of a few long runs and for one of
// noise in every colour number, which does not compress (its image data outgrows the
// buffer the encoder starts with).
TEST(ChartPng, EveryPixelReadsBackWhetherTheScreenCompressesOrNot) {
  Raster chart;
  draw_rectangle(chart, 0, 0, 639, 479, 15);
  // The curve is a sawtooth from y 192 (x = 97, remainder 0) to y 288 (x = 96, remainder 96), and
  // x % 4 takes it through colours 28 to 31.
  for (int x = 1; x < 639; ++x) chart.plot(x, 240 + (x % 97) - 48, static_cast<std::uint8_t>(28 + x % 4));
  Raster noise;
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) noise.plot(x, y, static_cast<std::uint8_t>(rng()));
  }
  TempDir dir;
  for (const Raster* r : {&chart, &noise}) {
    std::string png, error;
    ASSERT_TRUE(encode_png(*r, png, error)) << error;
    std::ofstream(dir.path / "c.png", std::ios::binary) << png;
    const RgbImage d = read_png(dir.path / "c.png");
    ASSERT_EQ(d.width, kScreenWidth);
    ASSERT_EQ(d.height, kScreenHeight);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      // Compared with what the raster holds, not with the number passed to plot. Mismatches are
      // counted, so a broken encoder gives one failure and not one for each pixel.
      for (int x = 0; x < kScreenWidth; ++x) wrong += d.at(x, y) != palette_rgb(r->at(x, y));
    }
    EXPECT_EQ(wrong, 0) << (r == &noise ? "noise" : "chart");
    // Removed so that the second round cannot read the first round's picture if its own write
    // fails.
    fs::remove(dir.path / "c.png");
  }
}

TEST(ChartPalette, CurveColoursStandApartFromEachOtherAndTheChartColours) {
  EXPECT_EQ(palette_rgb(10), (Rgb{85, 255, 85}));
  EXPECT_EQ(palette_rgb(14), (Rgb{255, 255, 85}));
  // The curve colours are in this list too, so they are compared with one another as well as with
  // the other chart colours; the loop skips a colour paired with itself.
  const std::uint8_t others[] = {0, 10, 12, 14, 15, 28, 29, 30, 31};
  for (std::uint8_t a : {28, 29, 30, 31}) {
    for (std::uint8_t b : others) {
      if (a == b) continue;
      const Rgb x = palette_rgb(a), y = palette_rgb(b);
      // The distance is the sum of the three channel differences. Against colour 0, which is
      // black, it is simply the sum of the curve colour's own channels, and that must be above 90.
      const int dist = std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
      EXPECT_GT(dist, 90) << int(a) << " vs " << int(b);
    }
  }
}

// Titles and axis names go in as code page 866 and come out as UTF-8, while the series name here
// is UTF-8 already and must pass unchanged. A comma or quote puts the field in quotes with inner
// quotes doubled, series and i count from 1, and unset names leave empty fields.
TEST(ChartCsv, LongFormRowsWithUtf8TitlesAndTwelveDigits) {
  std::vector<PointSet> sets(2);
  sets[0].title = "Mach, \"M\"";
  sets[0].xs = {Real(0.1L), Real(2.0L)};
  sets[0].ys = {Real(1.0L) / Real(3.0L), Real(-1180591620717411303424.0L)};  // -2^70, exact
  sets[0].name = "p/p₀, static";
  sets[0].x_name = "M";
  sets[0].y_name = "GF";
  sets[1].title = "\x8C\xA0\xE5";  // Мах in code page 866
  sets[1].xs = {Real(0.0L)};
  // Fifteen digits, of which twelve are kept: 1.23456789012e+14.
  sets[1].ys = {Real(123456789012345.0L)};
  sets[1].x_name = "\x95";  // Х
  EXPECT_EQ(chart_csv(sets),
            "title,series,i,x,y,series_name,x_name,y_name\n"
            "\"Mach, \"\"M\"\"\",1,1,0.1,0.333333333333,\"p/p₀, static\",M,GF\n"
            "\"Mach, \"\"M\"\"\",1,2,2,-1.18059162072e+21,\"p/p₀, static\",M,GF\n"
            "\xD0\x9C\xD0\xB0\xD1\x85,2,1,0,1.23456789012e+14,,Х,\n");
  // No sets still give the header row.
  EXPECT_EQ(chart_csv({}), "title,series,i,x,y,series_name,x_name,y_name\n");
}

// The numbers of the files read back as they always were: printf's %.12Lg of the exact
// value. Random bit patterns over the whole range, and values whose 13th digit is an
// exact 5 (halfway cases, rounded to even) or just beside one, that round up to the
// next power of ten, or that stand where fixed notation gives way to scientific.
TEST(ChartCsv, NumbersAreTwelveDigitPrintfTextOverTheWholeRange) {
  PointSet set;
  set.title = "t";
  std::mt19937_64 rng(14);
  for (int i = 0; i < 200000; ++i) {
    const Real r = Real::from_bits(rng() | 1);  // exponent byte never 0
    set.xs.push_back(r);
    set.ys.push_back(-r);
  }
  // With twelve digits kept, 1000000000015 lies halfway between two results and goes to the even
  // one, 1.00000000002e+12, while 999999999999.5 rounds up to 1e+12.
  const long double edges[] = {
      // halfway cases, ties to even, and roundings up to the next power of ten
      1000000000005.0L, 1000000000015.0L, 1000000000025.0L, 999999999995.0L, 123456789012.5L, 123456789013.5L,
      999999999999.5L, 99999999999.95L, 1099511627775.0L, 1e12L,
      // where fixed notation gives way to scientific, and the far ends of the range
      0.5L, 0.1L, 0.0001L, 0.00001L, 1e-5L, 0.000123456789012345L, 1e-15L, 1e-16L, 1e30L, 1e38L, 1e-38L};
  for (long double v : edges) {
    // Each edge is tried as it is, a little above and a little below, with its reciprocal as y, so
    // a tie broken the wrong way and a plain rounding slip both show.
    for (const Real near : {Real(v), Real(v) * Real(1.0000000001L), Real(v) / Real(1.0000000001L)}) {
      set.xs.push_back(near);
      set.ys.push_back(Real(1.0L) / near);
    }
  }
  const auto text = [](Real r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12Lg", r.to_long_double());
    return std::string(buf);
  };
  std::istringstream rows(chart_csv({set}));
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row, "title,series,i,x,y,series_name,x_name,y_name");
  int wrong = 0;
  for (std::size_t i = 0; i < set.xs.size(); ++i) {
    const std::string expected =
        "t,1," + std::to_string(i + 1) + "," + text(set.xs[i]) + "," + text(set.ys[i]) + ",,,";
    // A missing row becomes a text that matches no expected row, so the loop goes on and counts it
    // as wrong.
    if (!std::getline(rows, row)) row = "(missing)";
    // The counter rises on each mismatch, but only the first five are printed.
    if (row != expected && ++wrong <= 5) ADD_FAILURE() << row << " instead of " << expected;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(std::getline(rows, row)) << "a row too many: " << row;
}

// Counts the screens shown and runs a hook inside the wait. The count rises before the hook runs,
// so the hook sees 1 for the first screen, the same number its files should carry.
struct ShowSpy final : Display {
  std::function<void()> on_show;
  int shown = 0;
  bool open() override { return true; }
  void show_and_wait(const ScreenView&) override {
    ++shown;
    if (on_show) on_show();
  }
  void close() override {}
};

TEST(ChartImageFiles, EveryScreenShownIsSavedInOrderBeforeTheWait) {
  TempDir dir;
  auto spy = std::make_unique<ShowSpy>();
  // The unique_ptr is moved away below, so this plain pointer is the way to reach the spy; it
  // holds only while the display that owns the spy lives.
  ShowSpy* s = spy.get();
  std::vector<bool> files_there_during_wait;
  s->on_show = [&] {
    const int n = s->shown;
    files_there_during_wait.push_back(fs::exists(dir.path / ("prog-" + std::to_string(n) + ".png")) &&
                                      fs::exists(dir.path / ("prog-" + std::to_string(n) + ".csv")));
  };
  // Shared, so the test can still ask for the count after the display has taken its own reference.
  auto files = std::make_shared<ChartImageFiles>(dir.path, "prog");
  RasterDevice device(std::make_unique<SavingDisplay>(std::move(spy), files));
  std::int16_t driver = 0, mode = 0;
  const Real xs[] = {Real(1.0L), Real(2.0L)}, ys[] = {Real(5.0L), Real(6.0L)};

  device.InitGraph(driver, mode, "");
  device.AttachPoints("first", xs, ys, {});
  device.WaitForEnter();
  device.CloseGraph();
  // A second opening of the graph with the same ChartImageFiles: numbering must go on to 2, not
  // start again.
  device.InitGraph(driver, mode, "");
  device.SetColor(12);
  device.Line(0, 0, 10, 0);
  device.AttachPoints("second", xs, ys, {});
  device.WaitForEnter();
  device.CloseGraph();

  EXPECT_EQ(files_there_during_wait, (std::vector<bool>{true, true}));
  EXPECT_EQ(files->saved_screens(), 2);
  EXPECT_EQ(read_file(dir.path / "prog-2.csv"),
            "title,series,i,x,y,series_name,x_name,y_name\nsecond,1,1,1,5,,,\nsecond,1,2,2,6,,,\n");
  const RgbImage d = read_png(dir.path / "prog-2.png");
  ASSERT_EQ(d.width, 640);
  // The far end of the line drawn in colour 12 on the second screen only; the same pixel in the
  // first file must be black.
  EXPECT_EQ(d.at(10, 0), (Rgb{255, 85, 85}));
  EXPECT_EQ(read_png(dir.path / "prog-1.png").at(10, 0), (Rgb{0, 0, 0}));
}

TEST(ChartImageFiles, UnwritableFolderWarnsOnceAndTheScreenIsStillShown) {
  TempDir dir;
  // A plain file stands where a parent folder is needed, so the folder cannot be made whatever the
  // user's permissions.
  std::ofstream(dir.path / "plain-file") << "x";
  auto spy = std::make_unique<ShowSpy>();
  ShowSpy* s = spy.get();
  SavingDisplay display(std::move(spy),
                        std::make_shared<ChartImageFiles>(dir.path / "plain-file" / "charts", "prog"));
  Raster r;
  std::vector<TextRun> texts;
  std::vector<PointSet> sets;
  ::testing::internal::CaptureStderr();
  display.show_and_wait(ScreenView{r, texts, sets});
  display.show_and_wait(ScreenView{r, texts, sets});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s->shown, 2);
  // Two screens failed to save, yet one line end means one warning.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("plain-file"), std::string::npos) << err;
}

}  // namespace
}  // namespace numlab::graphics
