// The two panels against a device that logs its calls.

#include "spline_study/panels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/graphics/testing/recording_device.hpp"
#include "services/real/fault.hpp"
#include "services/real/real_array.hpp"
#include "services/real/testing/real_arrays.hpp"

namespace numlab {
namespace {

using graphics::logged_call;
using graphics::RecordingDevice;
using graphics::text_call;
using graphics::with_prefix;
using Calls = std::vector<std::string>;

// These tests run both spline panels against a device that records each drawing call as text, then
// compare the log with pixel positions worked out by hand. The helpers cut the log into pieces:
// its head, the calls with one prefix, or the place of a single call. The lower panel needs the
// screen that the upper one opens, so its tests draw the upper panel first. Two tests cover runs
// that end in a Fault, and check how far the log got by then.
constexpr std::size_t kCap = 8;
using Array = RealArray<kCap>;

// Position of a call in the log, or -1.
long index_of(const Calls& calls, const std::string& c, long from = 0) {
  // The search may start at from, but the result still counts from the start of the log, so it can
  // index calls directly.
  const auto it = std::find(calls.begin() + from, calls.end(), c);
  return it == calls.end() ? -1 : static_cast<long>(it - calls.begin());
}

// The first n calls of a log, or all of them when there are fewer.
Calls head_of(const Calls& calls, std::size_t n) {
  // The min keeps a short log from being read past its end; the comparison then fails on length
  // instead.
  return Calls(calls.begin(), calls.begin() + static_cast<long>(std::min(n, calls.size())));
}

// Eleven ticks split the box from x = 51 to 570 into ten steps of 51.9, each rounded to a pixel:
// 51 + 5 * 51.9 = 310.5 gives 311.
const std::vector<int> kGridX = {51, 103, 155, 207, 259, 311, 362, 414, 466, 518, 570};

// Nodes 0..10 with values 0..1 (set 1); points inside 2..8 (set 2).
struct Fixture {
  Array xs1 = array_of<kCap>({0.0L, 5.0L, 10.0L});
  Array ys1 = array_of<kCap>({0.0L, 1.0L, 0.5L});
  Array xs2 = array_of<kCap>({2.0L, 4.0L, 8.0L});
  Array ys2 = array_of<kCap>({0.2L, 0.9L, 0.6L});
  // The largest error stands in the middle, so a range taken from the end points alone would be
  // wrong.
  Array errs = array_of<kCap>({1.0L, 3.0L, 2.0L});
};

// The counts can be smaller than the three stored elements, which lets a test leave points out
// without changing the data.
void first_panel(RecordingDevice& d, const Fixture& f, std::int16_t count1 = 3, std::int16_t count2 = 3) {
  plot_first_panel(d, count1, count2, 1, 1, 600, 225, f.xs1.all(), f.ys1.all(), f.xs2.all(), f.ys2.all(), 11,
                   11, "X", "Y", "Y(X)");
}
void last_panel(RecordingDevice& d, const Fixture& f, const Array& ys, std::int16_t count = 3) {
  plot_last_panel(d, count, 1, 230, 600, 450, f.xs2.all(), ys.all(), 11, 11, "X", "Eps", "Eps(Xi)");
}

TEST(FirstPanel, UpperLayoutPolylineThenMarkersAndScreenLeftOpen) {
  RecordingDevice d;
  const Fixture f;
  first_panel(d, f);
  const Calls& c = d.calls();
  const Calls head = {"InitGraph(0,)",
                      "GraphResult",
                      logged_call("Rectangle", {1, 1, 600, 225}),
                      logged_call("Rectangle", {51, 31, 570, 195}),
                      text_call(585, 193, "X"),
                      text_call(46, 11, "Y"),
                      text_call(301, 16, "Y(X)"),
                      "SetLineStyle(1,0,0)"};
  EXPECT_EQ(head_of(c, head.size()), head);

  Calls grid_lines;
  for (int gx : kGridX) grid_lines.push_back(logged_call("Line", {gx, 31, gx, 195}));
  for (int gy : {31, 47, 64, 80, 97, 113, 129, 146, 162, 179, 195})
    grid_lines.push_back(logged_call("Line", {51, gy, 570, gy}));
  Calls drawn_lines = with_prefix(c, "Line(");
  ASSERT_GE(drawn_lines.size(), grid_lines.size());
  // The log also holds the two polyline segments as Line calls, so only the first 22 are compared:
  // 11 vertical, then 11 horizontal.
  EXPECT_EQ(Calls(drawn_lines.begin(), drawn_lines.begin() + 22), grid_lines);
  // X labels below the box, at y = 205, spanning the nodes 0..10.
  EXPECT_GE(index_of(c, text_call(21, 205, "  0.00")), 0);
  // X labels start 30 pixels left of their grid line, 570 - 30 = 540, and 10 below the box. Y
  // labels start 3 above theirs, 31 - 3 = 28.
  EXPECT_GE(index_of(c, text_call(540, 205, " 10.00")), 0);
  EXPECT_GE(index_of(c, text_call(1, 28, "  1.00")), 0);

  // Red polyline through the nodes on the common scale, then green markers.
  const long red = index_of(c, "SetColor(12)");
  const long green = index_of(c, "SetColor(10)");
  ASSERT_GT(red, 0);
  ASSERT_GT(green, red);
  EXPECT_EQ(c[static_cast<std::size_t>(red - 1)], "SetLineStyle(0,1,1)");
  // Taking everything between the two colour changes means that an extra call there fails the
  // test, as a missing segment does.
  const Calls polyline(c.begin() + red + 1, c.begin() + green);
  EXPECT_EQ(polyline,
            (Calls{logged_call("Line", {51, 195, 311, 31}), logged_call("Line", {311, 31, 570, 113})}));
  // x 2, 4, 8 -> 51 + 519 * 0.2, 0.4, 0.8; y 0.2, 0.9, 0.6 -> 31 + 164 * (1 - y)
  EXPECT_EQ(with_prefix(c, "Circle("),
            (Calls{logged_call("Circle", {155, 162, 2}), logged_call("Circle", {259, 47, 2}),
                   logged_call("Circle", {466, 97, 2})}));

  EXPECT_EQ(with_prefix(c, "AttachPoints("), (Calls{"AttachPoints(Y(X),3,3)", "AttachPoints(Y(X),3,3)"}));
  // With no wait and no closing logged, the lower panel can still draw on this screen.
  EXPECT_EQ(index_of(c, "WaitForEnter"), -1);
  EXPECT_EQ(index_of(c, "CloseGraph"), -1);
  EXPECT_EQ(with_prefix(c, "InitGraph").size(), 1u);
}

TEST(FirstPanel, RangeSpansBothSetsAndOneMarkerAlwaysDrawn) {
  const Fixture f;
  {
    // One node at (0, 0) and one point at (2, 0.2): the markers widen the range, so the
    // node sits at the bottom-left and the marker at the top-right corner of the box.
    RecordingDevice d;
    first_panel(d, f, 1, 1);
    // The range is now x 0..2 and y 0..0.2, so the point (2, 0.2) lands on the corner (570, 31).
    EXPECT_EQ(with_prefix(d.calls(), "Circle("), (Calls{logged_call("Circle", {570, 31, 2})}));
    EXPECT_GE(index_of(d.calls(), text_call(540, 205, "  2.00")), 0);
    EXPECT_GE(index_of(d.calls(), text_call(1, 28, "  0.20")), 0);
  }
  {
    // count2 = 0: set 2 takes no part in the range, yet the marker of element 1 is drawn.
    RecordingDevice d;
    first_panel(d, f, 3, 0);
    // Set 2 lies inside the range of set 1, so its first marker keeps the pixel it has with all
    // three points.
    EXPECT_EQ(with_prefix(d.calls(), "Circle("), (Calls{logged_call("Circle", {155, 162, 2})}));
    EXPECT_EQ(with_prefix(d.calls(), "AttachPoints("),
              (Calls{"AttachPoints(Y(X),3,3)", "AttachPoints(Y(X),1,1)"}));
  }
}

TEST(FirstPanel, ScreenThatCannotOpenEndsWithExitOneAndDrawsNothing) {
  RecordingDevice d(-2);
  const Fixture f;
  try {
    first_panel(d, f);
    // FAIL returns from the test, so a call that ends normally cannot reach the check of the log
    // below.
    FAIL() << "no exit";
  } catch (const Fault& e) {
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_EQ(d.calls(), (Calls{"InitGraph(0,)", "GraphResult"}));
}

TEST(LastPanel, LowerLayoutYellowMarkersThenWaitAndClose) {
  RecordingDevice d;
  const Fixture f;
  first_panel(d, f);
  const std::size_t start = d.calls().size();
  last_panel(d, f, f.errs);
  // Copying only the calls made after start keeps the upper panel's identical calls, such as its
  // colours and circles, out of the searches.
  const Calls c(d.calls().begin() + static_cast<long>(start), d.calls().end());
  const Calls head = {"SetColor(15)",
                      logged_call("Rectangle", {1, 230, 600, 450}),
                      logged_call("Rectangle", {51, 260, 570, 420}),
                      text_call(585, 418, "X"),
                      text_call(46, 240, "Eps"),
                      text_call(301, 245, "Eps(Xi)"),
                      "SetLineStyle(1,0,0)"};
  EXPECT_EQ(head_of(c, head.size()), head);
  EXPECT_EQ(index_of(c, "InitGraph(0,)"), -1);

  Calls horizontal;
  // The lower box is 160 pixels high, so ten steps of 16 need no rounding.
  for (int gy = 260; gy <= 420; gy += 16) horizontal.push_back(logged_call("Line", {51, gy, 570, gy}));
  const Calls lines = with_prefix(c, "Line(");
  ASSERT_EQ(lines.size(), 22u);  // grid only: markers are circles
  EXPECT_EQ(Calls(lines.begin() + 11, lines.end()), horizontal);
  EXPECT_EQ(lines[0], logged_call("Line", {51, 260, 51, 420}));
  EXPECT_EQ(lines[10], logged_call("Line", {570, 260, 570, 420}));
  // Range from the first point: x 2..8, errors 1..3.
  EXPECT_GE(index_of(c, text_call(21, 430, "  2.00")), 0);
  EXPECT_GE(index_of(c, text_call(540, 430, "  8.00")), 0);
  EXPECT_GE(index_of(c, text_call(1, 257, "  3.00")), 0);
  EXPECT_GE(index_of(c, text_call(1, 417, "  1.00")), 0);

  const long yellow = index_of(c, "SetColor(14)");
  ASSERT_GT(yellow, 0);
  EXPECT_EQ(c[static_cast<std::size_t>(yellow - 1)], "SetLineStyle(0,1,1)");
  // Over x 2..8 the point 4 lies a third of the way, 51 + 519 / 3 = 224. Over errors 1..3 the
  // value 2 falls halfway between 420 and 260, at 340.
  EXPECT_EQ(with_prefix(c, "Circle("),
            (Calls{logged_call("Circle", {51, 420, 2}), logged_call("Circle", {224, 260, 2}),
                   logged_call("Circle", {570, 340, 2})}));
  // The points are attached before the wait, and the screen closes only after it.
  const Calls tail(c.end() - 3, c.end());
  EXPECT_EQ(tail, (Calls{"AttachPoints(Eps(Xi),3,3)", "WaitForEnter", "CloseGraph"}));
}

TEST(LastPanel, EqualErrorsStopWithDivisionByZeroAfterTheGrid) {
  RecordingDevice d;
  const Fixture f;
  // Equal errors give a range of zero height, and placing a marker divides by that height.
  const Array zeros;
  first_panel(d, f);
  try {
    last_panel(d, f, zeros);
    FAIL() << "no fault";
  } catch (const Fault& e) {
    EXPECT_EQ(e.code(), 200);
  }
  const Calls& c = d.calls();
  // The lower grid is complete, no marker of the lower panel, no wait, no closing.
  EXPECT_EQ(c.back(), "SetColor(14)");
  EXPECT_GE(index_of(c, logged_call("Line", {51, 420, 570, 420})), 0);
  // These three circles are the upper panel's.
  EXPECT_EQ(with_prefix(c, "Circle(").size(), 3u);
  EXPECT_EQ(index_of(c, "CloseGraph"), -1);
}

}  // namespace
}  // namespace numlab
