/*
 * Runs the device against fake displays that count open, show and close calls, so the tests can
 * check both the pixels drawn and how the display is driven. They cover the reset done by
 * InitGraph, colour and line style, what WaitForEnter hands over, a display that fails to open,
 * and closing on destruction.
 */
#include "services/graphics/raster_device.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace numlab::graphics {
namespace {

// Counts the calls and keeps a copy of what it was shown.
struct FakeDisplay final : Display {
  bool opens = true;
  int opened = 0, shown = 0, closed = 0;
  // Copies, because a ScreenView only refers to the device's own raster and lists, which later
  // calls change.
  std::vector<std::uint8_t> shown_pixels;
  std::vector<TextRun> shown_texts;
  std::vector<PointSet> shown_sets;
  bool open() override {
    ++opened;
    return opens;
  }
  void show_and_wait(const ScreenView& s) override {
    ++shown;
    shown_pixels = s.raster.pixels();
    shown_texts = s.texts;
    shown_sets = s.point_sets;
  }
  void close() override { ++closed; }
};

struct Fixture {
  // Points into the display that device owns, so it is valid only as long as device is.
  FakeDisplay* display;
  std::unique_ptr<RasterDevice> device;
  explicit Fixture(bool opens = true) {
    auto d = std::make_unique<FakeDisplay>();
    d->opens = opens;
    display = d.get();
    device = std::make_unique<RasterDevice>(std::move(d));
  }
  void init() {
    std::int16_t driver = 0, mode = 0;
    device->InitGraph(driver, mode, "");
  }
};

bool all_black(const Raster& r) {
  return std::all_of(r.pixels().begin(), r.pixels().end(), [](auto v) { return v == 0; });
}

TEST(RasterDevice, EveryInitGraphStartsABlankScreenWithTheDefaults) {
  Fixture f;
  std::int16_t driver = 0, mode = -1;
  f.device->InitGraph(driver, mode, "");
  EXPECT_EQ(f.device->GraphResult(), 0);
  EXPECT_NE(driver, 0);  // detected
  EXPECT_EQ(f.device->color(), 15);
  EXPECT_EQ(f.device->line_style().pattern, 0xFFFF);
  EXPECT_EQ(f.device->line_style().thickness, 1);

  // Changes every piece of state that InitGraph has to reset: colour, style, pixels, texts and
  // point sets.
  f.device->SetColor(12);
  f.device->SetLineStyle(kDottedLine, 0, 3);
  f.device->Line(0, 0, 100, 0);
  f.device->OutTextXY(5, 5, "x");
  const Real v[] = {Real(1.0L)};
  f.device->AttachPoints("t", v, v, {});
  f.device->CloseGraph();

  f.init();
  EXPECT_EQ(f.device->color(), 15);
  EXPECT_EQ(f.device->line_style().pattern, 0xFFFF);
  EXPECT_EQ(f.device->line_style().thickness, 1);
  EXPECT_TRUE(all_black(f.device->raster()));
  EXPECT_TRUE(f.device->texts().empty());
  EXPECT_TRUE(f.device->point_sets().empty());
  EXPECT_EQ(f.display->opened, 2);
  // CloseGraph made the one close; the second InitGraph found the screen already closed and did
  // not close it again.
  EXPECT_EQ(f.display->closed, 1);
}

TEST(RasterDevice, DrawsInTheCurrentColourAndStyle) {
  Fixture f;
  f.init();
  f.device->Line(0, 10, 15, 10);              // default white, solid
  f.device->SetLineStyle(kDottedLine, 0, 0);  // grid: dotted, thickness 0 drawn thin
  f.device->SetColor(28);
  f.device->Line(0, 20, 15, 20);
  f.device->SetLineStyle(kSolidLine, 1, 1);
  f.device->SetColor(14);
  f.device->Rectangle(100, 100, 110, 105);
  f.device->Circle(200, 200, 2);
  const Raster& r = f.device->raster();
  for (int x = 0; x <= 15; ++x) {
    EXPECT_EQ(r.at(x, 10), 15);
    // The line starts at x = 0, so the pattern step equals x: pixels 0, 1, 4 and 5 are lit, 2, 3,
    // 6 and 7 stay black. The raster holds the raw colour number 28, not an RGB value. Black rows
    // 19 and 21 show that thickness 0 was not widened to three lines.
    EXPECT_EQ(r.at(x, 20), x % 4 < 2 ? 28 : 0) << x;
    EXPECT_EQ(r.at(x, 19), 0);
    EXPECT_EQ(r.at(x, 21), 0);
  }
  EXPECT_EQ(r.at(100, 100), 14);
  EXPECT_EQ(r.at(110, 105), 14);
  // The circle's rightmost point: centre 200 plus radius 2.
  EXPECT_EQ(r.at(202, 200), 14);
}

TEST(RasterDevice, ShowsTextsAndPointSetsAndClosesTheDisplay) {
  Fixture f;
  f.init();
  f.device->SetColor(10);
  // The byte 0x80 lies outside ASCII and must reach the display unchanged, as code page 866 text.
  f.device->OutTextXY(301, 16, "Title \x80");
  const Real xs[] = {Real(1.0L), Real(2.0L)}, ys[] = {Real(3.0L), Real(4.0L)};
  f.device->AttachPoints("Title \x80", xs, ys, {"series", "X", "Y", 14, false});
  f.device->WaitForEnter();
  ASSERT_EQ(f.display->shown, 1);
  ASSERT_EQ(f.display->shown_texts.size(), 1u);
  EXPECT_EQ(f.display->shown_texts[0].x, 301);
  EXPECT_EQ(f.display->shown_texts[0].y, 16);
  EXPECT_EQ(f.display->shown_texts[0].color, 10);
  EXPECT_EQ(f.display->shown_texts[0].text, "Title \x80");
  ASSERT_EQ(f.display->shown_sets.size(), 1u);
  EXPECT_EQ(f.display->shown_sets[0].ys[1], Real(4.0L));
  EXPECT_EQ(f.display->shown_pixels, f.device->raster().pixels());
  EXPECT_FALSE(all_black(f.device->raster()));

  f.device->CloseGraph();
  // The second call finds the screen closed and does nothing, so the count stays at 1.
  f.device->CloseGraph();
  EXPECT_EQ(f.display->closed, 1);
  f.device->Line(0, 0, 639, 479);  // closed: ignored
  f.device->WaitForEnter();
  EXPECT_EQ(f.display->shown, 1);
}

TEST(RasterDevice, ScreenThatCannotOpenFailsAndIgnoresDrawing) {
  Fixture f(/*opens=*/false);
  f.init();
  EXPECT_NE(f.device->GraphResult(), 0);
  f.device->Rectangle(1, 1, 600, 450);
  f.device->OutTextXY(1, 1, "x");
  f.device->Circle(10, 10, 3);
  f.device->WaitForEnter();
  f.device->CloseGraph();
  EXPECT_TRUE(all_black(f.device->raster()));
  EXPECT_TRUE(f.device->texts().empty());
  EXPECT_EQ(f.display->shown, 0);
  // A display that failed to open is not closed, even though CloseGraph was called.
  EXPECT_EQ(f.display->closed, 0);
}

TEST(RasterDevice, DestroyingAnOpenScreenClosesItsDisplay) {
  // Declared outside the inner block because the device destroys its display along with itself;
  // the count must outlive both to be checked.
  int closed = 0;
  struct CountingDisplay final : Display {
    int* closed;
    explicit CountingDisplay(int* c) : closed(c) {}
    bool open() override { return true; }
    void show_and_wait(const ScreenView&) override {}
    void close() override { ++*closed; }
  };
  {
    RasterDevice device(std::make_unique<CountingDisplay>(&closed));
    std::int16_t driver = 0, mode = 0;
    device.InitGraph(driver, mode, "");
  }
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace numlab::graphics
