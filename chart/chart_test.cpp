// Chart layout against a device that logs its calls.

#include "chart/chart.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_layout.hpp"
#include "services/graphics/testing/recording_device.hpp"
#include "services/real/fault.hpp"
#include "services/real/real_array.hpp"
#include "services/real/testing/real_arrays.hpp"

namespace numlab {
namespace {

using graphics::RecordingDevice;
using Calls = std::vector<std::string>;

constexpr std::size_t kCap = 8;  // a small capacity keeps the fixtures short

using graphics::text_call;
using graphics::with_prefix;

// Builds the expected log entry through the recorder's own formatter, so the tests do not repeat
// its format.
std::string line_call(int x1, int y1, int x2, int y2) {
  return graphics::logged_call("Line", {x1, y1, x2, y2});
}

// Grid lines of a log, by position: vertical ones by x, horizontal ones by y.
struct GridLines {
  // Holds one coordinate per line, in the order drawn; a line's extent is not kept.
  std::vector<int> vertical, horizontal;
};
// The ends x1, y1, x2, y2 of a "Line(x1,y1,x2,y2)" call; a call of another form fails the test.
std::array<int, 4> line_ends(std::string_view call) {
  std::array<int, 4> ends{};
  constexpr std::string_view kOpen = "Line(";
  bool ok = call.starts_with(kOpen);
  const char* const end = call.data() + call.size();
  // Without the prefix the cursor goes straight to the end and the loop is skipped; the final
  // check still fails the test because ok is false.
  const char* at = ok ? call.data() + kOpen.size() : end;
  for (std::size_t i = 0; ok && i < ends.size(); ++i) {
    const auto [next, error] = std::from_chars(at, end, ends[i]);
    // A comma must follow the first three numbers and a closing bracket the fourth. The end is
    // tested before the character is read, so a call cut short is not read past its end.
    ok = error == std::errc() && next != end && *next == (i + 1 < ends.size() ? ',' : ')');
    if (ok) at = next + 1;
  }
  // Both conditions count: the four numbers were read, and nothing follows the closing bracket.
  EXPECT_TRUE(ok && at == end) << call;
  return ends;
}

GridLines grid_lines(const Calls& lines) {
  GridLines g;
  for (const auto& l : lines) {
    // Sorted by equal ends. A slanted curve segment falls in neither list, but a level one would
    // be taken for a horizontal grid line, so logs holding such segments should not be passed
    // here.
    const auto [x1, y1, x2, y2] = line_ends(l);
    if (x1 == x2) g.vertical.push_back(x1);
    if (y1 == y2) g.horizontal.push_back(y1);
  }
  return g;
}

// 51 plus the rounded tenths of the width 519: 51.9 gives 103, and the fifth, 259.5, rounds up to
// 260 and gives 311.
const std::vector<int> kGridX = {51, 103, 155, 207, 259, 311, 362, 414, 466, 518, 570};
// 31 plus the rounded tenths of the height 389: 38.9 gives 70, and the middle one, 194.5, rounds
// up to 195 and gives 226.
const std::vector<int> kGridY = {31, 70, 109, 148, 187, 226, 264, 303, 342, 381, 420};

// Frame, box, texts, grid and labels of a full-screen chart whose range is x 0..10, y 0..1.
Calls full_screen_layout(const std::string& x_name, const std::string& y_name, const std::string& title) {
  // For the frame (1, 1)-(600, 450). The title stands at 601 / 2 = 300.5, rounded to 301, and at
  // (1 + 31) / 2 = 16. The Y name stands at (1 + 51) / 2 + 20 = 46.
  Calls c = {"InitGraph(0,)",
             "GraphResult",
             "Rectangle(1,1,600,450)",
             "Rectangle(51,31,570,420)",
             text_call(585, 418, x_name),
             text_call(46, 11, y_name),
             text_call(301, 16, title),
             "SetLineStyle(1,0,0)"};
  const std::vector<std::string> x_labels = {"  0.00", "  1.00", "  2.00", "  3.00", "  4.00", "  5.00",
                                             "  6.00", "  7.00", "  8.00", "  9.00", " 10.00"};
  // Listed from the top line down, so the largest value comes first.
  const std::vector<std::string> y_labels = {"  1.00", "  0.90", "  0.80", "  0.70", "  0.60", "  0.50",
                                             "  0.40", "  0.30", "  0.20", "  0.10", "  0.00"};
  // A label follows its own line directly, and the vertical lines are finished before the
  // horizontal ones begin. The comparison of whole logs depends on this order.
  for (std::size_t j = 0; j < kGridX.size(); ++j) {
    c.push_back(line_call(kGridX[j], 31, kGridX[j], 420));
    c.push_back(text_call(kGridX[j] - 30, 430, x_labels[j]));
  }
  for (std::size_t j = 0; j < kGridY.size(); ++j) {
    c.push_back(line_call(51, kGridY[j], 570, kGridY[j]));
    c.push_back(text_call(1, kGridY[j] - 3, y_labels[j]));
  }
  return c;
}

// Compares the whole log, so an added, lost or reordered device call fails here.
TEST(PlotCurve, DrawsTheWholeChartInOrder) {
  RecordingDevice device;
  // Falling X in the second segment: the points are joined in index order.
  const auto xs = array_of<kCap>({0, 10, 5});
  const auto ys = array_of<kCap>({0, 1, 0.5L});
  plot_curve(device, 3, 1, 1, 600, 450, xs, ys, 11, 11, "X", "Y", "Profile of the Nozzle ");

  Calls expected = full_screen_layout("X", "Y", "Profile of the Nozzle ");
  // (5, 0.5) lands on 259.5 and 194.5 from the box corner, both rounded up.
  for (const std::string& c :
       {std::string("SetLineStyle(0,1,1)"), std::string("SetColor(14)"), line_call(51, 420, 570, 31),
        line_call(570, 31, 311, 226), std::string("AttachPoints(Profile of the Nozzle ,3,3)"),
        std::string("WaitForEnter"), std::string("CloseGraph")}) {
    expected.push_back(c);
  }
  EXPECT_EQ(device.calls(), expected);
}

// X runs from -150 to 1850 in steps of 200, so the sixth label is 850, on the line x = 311, and
// starts at 311 - 30 = 281. Texts wider than six characters keep the same start point; they grow
// to the right and are not cut.
TEST(PlotCurve, LongLabelsStartWhereTheShortOnesDo) {
  RecordingDevice device;
  const auto xs = array_of<kCap>({-150, 1850});
  const auto ys = array_of<kCap>({-100.5L, 1234.567L});
  plot_curve(device, 2, 1, 1, 600, 450, xs, ys, 11, 11, "X", "Y", "T");
  const Calls texts = with_prefix(device.calls(), "OutTextXY");
  auto has = [&](const std::string& c) { return std::find(texts.begin(), texts.end(), c) != texts.end(); };
  EXPECT_TRUE(has(text_call(21, 430, "-150.00")));
  EXPECT_TRUE(has(text_call(281, 430, "850.00")));
  EXPECT_TRUE(has(text_call(540, 430, "1850.00")));
  EXPECT_TRUE(has(text_call(1, 28, "1234.57")));  // half up at the second decimal
  EXPECT_TRUE(has(text_call(1, 417, "-100.50")));
}

TEST(PlotCurve, TicksOfZeroOrLessDrawNoGridForThatAxis) {
  struct Case {
    std::int16_t x_ticks, y_ticks;
    std::size_t vertical, horizontal;
  };
  // The last case shows that unequal tick counts are kept apart: two vertical lines and three
  // horizontal ones.
  for (const Case& tc : {Case{0, 11, 0, 11}, Case{11, -3, 11, 0}, Case{-1, 0, 0, 0}, Case{2, 3, 2, 3}}) {
    SCOPED_TRACE(std::to_string(tc.x_ticks) + "/" + std::to_string(tc.y_ticks));
    RecordingDevice device;
    const auto xs = array_of<kCap>({0, 10});
    const auto ys = array_of<kCap>({0, 1});
    plot_curve(device, 2, 1, 1, 600, 450, xs, ys, tc.x_ticks, tc.y_ticks, "X", "Y", "T");
    const Calls lines = with_prefix(device.calls(), "Line(");
    // The log still holds the curve's one segment, but it is slanted, so grid_lines leaves it out
    // of both counts.
    const GridLines grid = grid_lines(lines);
    EXPECT_EQ(grid.vertical.size(), tc.vertical);
    EXPECT_EQ(grid.horizontal.size(), tc.horizontal);
    // Three texts for the names and the title, then one label per grid line.
    EXPECT_EQ(with_prefix(device.calls(), "OutTextXY").size(), 3 + tc.vertical + tc.horizontal);
    EXPECT_EQ(device.calls().back(), "CloseGraph");
    // The curve is drawn even when neither axis has a grid.
    EXPECT_EQ(lines.back(), line_call(51, 420, 570, 31));
  }
}

// With two ticks the divisor is 1 and the steps are 0 and 1, so the lines fall on x = 51 and 570
// and on y = 31 and 420. The fifth call is the curve itself.
TEST(PlotCurve, TwoTicksPutTheGridOnTheBoxEdges) {
  RecordingDevice device;
  const auto xs = array_of<kCap>({0, 10});
  const auto ys = array_of<kCap>({0, 1});
  plot_curve(device, 2, 1, 1, 600, 450, xs, ys, 2, 2, "X", "Y", "T");
  const Calls lines = with_prefix(device.calls(), "Line(");
  EXPECT_EQ(lines,
            (Calls{line_call(51, 31, 51, 420), line_call(570, 31, 570, 420), line_call(51, 31, 570, 31),
                   line_call(51, 420, 570, 420), line_call(51, 420, 570, 31)}));
}

// What each failing chart has drawn when it stops.
TEST(PlotCurve, FaultsStopAtTheStepTheyArise) {
  struct Case {
    const char* name;
    std::int16_t count;
    std::initializer_list<long double> xs, ys;
    std::int16_t x_ticks, y_ticks;
    std::size_t lines_drawn;  // grid lines before the stop; no curve segment
    std::string last_call;    // the last call before the fault
  };
  // The 22 lines are the full grid, 11 for each axis. Equal values, or a count of 1 or 0, give a
  // range of zero width, which draws a grid with equal labels on that axis and fails when point 1
  // is mapped, after the colour is set. A single tick fails earlier, in the grid: on X before any
  // line, on Y after the 11 vertical lines and the last X label.
  const Case cases[] = {
      {"equal X values", 3, {2, 2, 2}, {0, 1, 2}, 11, 11, 22, "SetColor(14)"},
      {"equal Y values", 3, {0, 1, 2}, {5, 5, 5}, 11, 11, 22, "SetColor(14)"},
      {"one point", 1, {0, 1}, {0, 1}, 11, 11, 22, "SetColor(14)"},
      {"no points", 0, {0, 1}, {0, 1}, 11, 11, 22, "SetColor(14)"},
      {"one vertical tick", 2, {0, 1}, {0, 1}, 1, 11, 0, "SetLineStyle(1,0,0)"},
      {"one horizontal tick", 2, {0, 10}, {0, 1}, 11, 1, 11, text_call(540, 430, " 10.00")},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    RecordingDevice device;
    const auto xs = array_of<kCap>(tc.xs);
    const auto ys = array_of<kCap>(tc.ys);
    try {
      plot_curve(device, tc.count, 1, 1, 600, 450, xs, ys, tc.x_ticks, tc.y_ticks, "X", "Y", "T");
      // Reached only if the chart finishes; without it a missing fault would pass the catch block
      // unnoticed.
      ADD_FAILURE() << "no fault";
    } catch (const Fault& e) {
      EXPECT_EQ(e.code(), 200);
    }
    const Calls& calls = device.calls();
    // Two opening calls, two rectangles and three texts make seven, so the title has index 6. The
    // assertion guards that access.
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls[6], text_call(301, 16, "T"));  // frame and texts came first
    EXPECT_EQ(with_prefix(calls, "Line(").size(), tc.lines_drawn);
    EXPECT_EQ(calls.back(), tc.last_call);
  }
}

TEST(Charts, ScreenThatCannotOpenEndsWithExitOneAndDrawsNothing) {
  const auto xs = array_of<kCap>({0, 1});
  CurveBlock<kCap> ys;
  const Calls opened_only = {"InitGraph(0,)", "GraphResult"};
  {
    // This recorder reports a failed start, so GraphResult is not 0 and open_screen throws.
    RecordingDevice device(-2);
    try {
      plot_curve(device, 2, 1, 1, 600, 450, xs, xs, 11, 11, "X", "Y", "T");
      ADD_FAILURE() << "plot_curve went on";
    } catch (const Fault& e) {
      EXPECT_EQ(e.code(), 1);
    }
    // The log ends after the query: no frame, no wait for Enter and no CloseGraph for a screen
    // that did not open.
    EXPECT_EQ(device.calls(), opened_only);
  }
  {
    // The same for several curves: the row check passes with four rows, so the stop comes from the
    // screen.
    RecordingDevice device(-2);
    try {
      plot_curves(device, 4, 2, 1, 1, 600, 450, xs, ys, 11, 11, "M", "GF", "T");
      ADD_FAILURE() << "plot_curves went on";
    } catch (const Fault& e) {
      EXPECT_EQ(e.code(), 1);
    }
    EXPECT_EQ(device.calls(), opened_only);
  }
}

TEST(ChartLayout, CornersOfTheRangeMapToCornersOfTheBox) {
  const chart::ChartBox box = chart::chart_box(1, 1, 600, 450);
  // A range that starts at neither 0 nor 1, so leaving out the subtraction of xmin or the division
  // by the span would show.
  const chart::ChartRange range{Real(-2.0L), Real(6.0L), Real(0.25L), Real(0.75L)};
  struct Case {
    long double x, y;
    chart::ScreenPoint expected;
  };
  // The last case is the centre: (2 + 2) / 8 * 519 = 259.5 goes up to 260, x = 311, and 0.25 / 0.5
  // * 389 = 194.5 goes up to 195, y = 226.
  for (const Case& tc : {Case{-2, 0.75L, {51, 31}}, Case{6, 0.25L, {570, 420}}, Case{-2, 0.25L, {51, 420}},
                         Case{6, 0.75L, {570, 31}}, Case{2, 0.5L, {311, 226}}}) {
    const chart::ScreenPoint p = chart::map_point(box, range, Real(tc.x), Real(tc.y));
    EXPECT_EQ(p, tc.expected) << tc.x << "," << tc.y << " -> " << p.x << "," << p.y;
  }
}

// The quotient is rounded before it is scaled: 389 / 1038 * 519 falls just below the
// tie 194.5 (scaling first would give the tie exactly and round up), likewise 7 / 778 * 389.
TEST(ChartLayout, MappingDividesBeforeItScales) {
  // The box is 519 by 389, half of each range, so odd distances from the range's edge land on half
  // pixels.
  const chart::ChartBox box = chart::chart_box(1, 1, 600, 450);
  const chart::ChartRange range{Real(0.0L), Real(1038.0L), Real(0.0L), Real(778.0L)};
  // Just below the ties, the offsets are 194 and 3: x = 51 + 194 = 245 and y = 31 + 3 = 34.
  EXPECT_EQ(chart::map_point(box, range, Real(389.0L), Real(771.0L)), (chart::ScreenPoint{245, 34}));
  // Even distances give whole pixels, 195 and 1, and do not depend on the order of the operations.
  EXPECT_EQ(chart::map_point(box, range, Real(390.0L), Real(776.0L)), (chart::ScreenPoint{246, 32}));
}

// The upper and lower halves of a two-panel screen. The upper box is 195 - 31 = 164 high, so its
// lines are 16.4 apart before rounding; the lower one is 160 high with lines exactly 16 apart. The
// X positions are those of the full-screen chart, as left and right are the same.
TEST(ChartLayout, PanelFramesPlaceBoxTextsAndGrid) {
  struct Case {
    std::int16_t top, bottom;
    Calls frame_and_texts;
    std::vector<int> grid_y;
  };
  const Case cases[] = {
      {1,
       225,
       {"Rectangle(1,1,600,225)", "Rectangle(51,31,570,195)", text_call(585, 193, "X"),
        text_call(46, 11, "Y"), text_call(301, 16, "Y(X)")},
       {31, 47, 64, 80, 97, 113, 129, 146, 162, 179, 195}},
      {230,
       450,
       {"Rectangle(1,230,600,450)", "Rectangle(51,260,570,420)", text_call(585, 418, "X"),
        text_call(46, 240, "Y"), text_call(301, 245, "Y(X)")},
       {260, 276, 292, 308, 324, 340, 356, 372, 388, 404, 420}},
  };
  for (const Case& tc : cases) {
    RecordingDevice device;
    const chart::ChartBox box =
        chart::draw_frame_and_texts(device, 1, tc.top, 600, tc.bottom, "X", "Y", "Y(X)");
    EXPECT_EQ(device.calls(), tc.frame_and_texts);

    // A second recorder, so this log holds the grid alone and its first text is the first X label.
    RecordingDevice grid;
    chart::draw_grid_and_labels(grid, box, {Real(0.0L), Real(1.0L), Real(0.0L), Real(1.0L)}, 11, 11);
    const GridLines lines = grid_lines(with_prefix(grid.calls(), "Line("));
    EXPECT_EQ(lines.vertical, kGridX);
    EXPECT_EQ(lines.horizontal, tc.grid_y);
    // The box ends 30 above the frame's bottom and the label stands 10 below the box, hence bottom
    // - 20.
    EXPECT_EQ(with_prefix(grid.calls(), "OutTextXY")[0], text_call(21, tc.bottom - 20, "  0.00"));
  }
}

TEST(ChartLayout, MarkersStartAtPointOneWhateverTheCount) {
  const chart::ChartBox box = chart::chart_box(1, 1, 600, 450);
  const chart::ChartRange range{Real(0.0L), Real(10.0L), Real(0.0L), Real(1.0L)};
  const auto xs = array_of<kCap>({0, 10, 5});
  const auto ys = array_of<kCap>({1, 0, 0.5L});
  struct Case {
    std::int32_t count;
    Calls expected;
  };
  // Counts 1, 0 and -4 give the same single circle, since point 1 is drawn before the loop looks
  // at the count.
  for (const Case& tc :
       {Case{3, {"Circle(51,31,2)", "Circle(570,420,2)", "Circle(311,226,2)"}}, Case{1, {"Circle(51,31,2)"}},
        Case{0, {"Circle(51,31,2)"}}, Case{-4, {"Circle(51,31,2)"}}}) {
    RecordingDevice device;
    chart::draw_markers(device, box, range, xs.all(), ys.all(), tc.count);
    EXPECT_EQ(device.calls(), tc.expected) << tc.count;
  }
}

TEST(ChartLayout, RangeOverSeveralPointSets) {
  // The nodes reach beyond the evaluation points and widen the common range.
  const auto nodes_x = array_of<kCap>({-1, 3, 8});
  const auto nodes_y = array_of<kCap>({2, 7, 4});
  const auto points_x = array_of<kCap>({0, 6});
  const auto points_y = array_of<kCap>({1, 9});
  // The start values let the sets be added in any order, with no set supplying a first point.
  chart::ChartRange r = chart::range_from_start_values();
  chart::widen_range(r, nodes_x.all(), nodes_y.all(), 1, 3);
  chart::widen_range(r, points_x.all(), points_y.all(), 1, 2);
  // The X limits come from the nodes, -1 and 8, and the Y limits from the points, 1 and 9.
  EXPECT_EQ(r.xmin, Real(-1.0L));
  EXPECT_EQ(r.xmax, Real(8.0L));
  EXPECT_EQ(r.ymin, Real(1.0L));
  EXPECT_EQ(r.ymax, Real(9.0L));

  // One point, or none: the range of point 1 alone, nothing else scanned.
  for (const std::int32_t count : {1, 0}) {
    const chart::ChartRange first = chart::range_of_points(nodes_x.all(), nodes_y.all(), count);
    EXPECT_EQ(first.xmin, Real(-1.0L)) << count;
    EXPECT_EQ(first.xmax, Real(-1.0L)) << count;
  }
  // Index 9 in arrays of capacity 8: the scan reads the eight elements and point_at throws at the
  // ninth.
  EXPECT_THROW(chart::widen_range(r, nodes_x.all(), nodes_y.all(), 1, kCap + 1), std::out_of_range);
}

TEST(PlotCurves, EmptyChartsKeepTheStartRange) {
  struct Case {
    std::int16_t curve_count, count;
    Calls after_grid;
  };
  // Without points the four curves still set their colours, but add no segments and attach no
  // sets. Without curves no colour is set and the five X values are not scanned, as the scan
  // belongs to the loop over the curves.
  const Case cases[] = {
      {4,
       0,
       {"SetLineStyle(0,1,1)", "SetColor(28)", "SetColor(29)", "SetColor(30)", "SetColor(31)", "WaitForEnter",
        "CloseGraph"}},
      {0, 5, {"SetLineStyle(0,1,1)", "WaitForEnter", "CloseGraph"}},
  };
  for (const Case& tc : cases) {
    RecordingDevice device;
    const auto xs = array_of<kCap>({5000, 6000, 7000, 8000, 9000});  // would widen the range if scanned
    CurveBlock<kCap> ys;
    // Curve 1 has values far outside the start range. Its point 1 is still mapped when count is 0,
    // which succeeds because the crossed range is -2000 wide, not zero.
    ys[1] = xs;
    plot_curves(device, tc.curve_count, tc.count, 1, 1, 600, 450, xs, ys, 11, 11, "M", "GF", "T");
    const Calls texts = with_prefix(device.calls(), "OutTextXY");
    // Texts 0 to 2 are the names and the title, 3 to 13 the X labels and 14 to 24 the Y labels.
    ASSERT_EQ(texts.size(), 25u);
    // The crossed limits appear on the axes: X runs from 1000 on the left to -1000 on the right,
    // with 0 in the middle, and Y has -1000 at the top.
    EXPECT_EQ(texts[3], text_call(21, 430, "1000.00"));
    EXPECT_EQ(texts[8], text_call(281, 430, "  0.00"));
    EXPECT_EQ(texts[13], text_call(540, 430, "-1000.00"));
    EXPECT_EQ(texts[14], text_call(1, 28, "-1000.00"));
    EXPECT_EQ(texts[24], text_call(1, 417, "1000.00"));
    const Calls& calls = device.calls();
    // Takes as many calls from the end of the log as the case expects, which skips the long grid
    // part.
    const Calls tail(calls.end() - static_cast<std::ptrdiff_t>(tc.after_grid.size()), calls.end());
    EXPECT_EQ(tail, tc.after_grid);
    // The grid's 11 + 11 lines and nothing more, so no curve segment was drawn.
    EXPECT_EQ(with_prefix(calls, "Line(").size(), 22u);
  }
}

TEST(PlotCurves, FourCurvesShareOneRangeAndDrawInColourOrder) {
  RecordingDevice device;
  const auto xs = array_of<kCap>({0, 0.125L, 0.25L});
  CurveBlock<kCap> ys;
  // Binary fractions keep the rounding ties exact.
  ys[1] = array_of<kCap>({0.5L, 0.5L, 0.5L});
  // The lowest and highest values lie in different curves, neither of them the first or the last,
  // so a range taken from one curve would move the others.
  ys[2] = array_of<kCap>({0.25L, 0.125L, 0.375L});   // holds the smallest value
  ys[3] = array_of<kCap>({0.375L, 0.875L, 0.625L});  // holds the largest value
  ys[4] = array_of<kCap>({0.75L, 0.5L, 0.25L});
  // If it were scanned, ymin would be -50 and the bottom label and all the curves would move.
  ys[4][4] = Real(-50.0L);  // beyond count: not read
  plot_curves(device, 4, 3, 1, 1, 600, 450, xs, ys, 11, 11, "M", "GF",
              "Gasdynamic function,s from Mach number");

  const Calls texts = with_prefix(device.calls(), "OutTextXY");
  EXPECT_EQ(texts[3], text_call(21, 430, "  0.00"));
  EXPECT_EQ(texts[13], text_call(540, 430, "  0.25"));
  EXPECT_EQ(texts[14], text_call(1, 28, "  0.88"));  // 0.875, a tie, rounds up
  // The lower limit, 0.125, is a tie as well and rounds up.
  EXPECT_EQ(texts[24], text_call(1, 417, "  0.13"));

  // After the grid: each colour, then its curve's two segments, curve 4 last.
  const Calls& calls = device.calls();
  // The solid style is set as the last step of the grid, so the calls after it belong to the
  // curves.
  const auto style = std::find(calls.begin(), calls.end(), "SetLineStyle(0,1,1)");
  ASSERT_NE(style, calls.end());
  const Calls curves(style + 1, calls.end());
  // py = 31 + Round((0.875 - y) / 0.75 * 389): 0.875 -> 31, 0.75 -> 96 (64.83), 0.625 -> 161 (129.67),
  // 0.5 -> 226 (194.5), 0.375 -> 290 (259.33), 0.25 -> 355 (324.17), 0.125 -> 420;
  // px = 51, 311 (259.5), 570.
  const Calls expected = {"SetColor(28)",
                          line_call(51, 226, 311, 226),
                          line_call(311, 226, 570, 226),
                          "SetColor(29)",
                          line_call(51, 355, 311, 420),
                          line_call(311, 420, 570, 290),
                          "SetColor(30)",
                          line_call(51, 290, 311, 31),
                          line_call(311, 31, 570, 161),
                          "SetColor(31)",
                          line_call(51, 96, 311, 226),
                          line_call(311, 226, 570, 355),
                          "AttachPoints(Gasdynamic function,s from Mach number,3,3)",
                          "AttachPoints(Gasdynamic function,s from Mach number,3,3)",
                          "AttachPoints(Gasdynamic function,s from Mach number,3,3)",
                          "AttachPoints(Gasdynamic function,s from Mach number,3,3)",
                          "WaitForEnter",
                          "CloseGraph"};
  EXPECT_EQ(curves, expected);
}

// The names go with the data and the legends only: the screen gets the same calls.
TEST(PlotCurves, CurveNamesGoWithTheSetsAndLeaveTheCallsAsTheyWere) {
  const auto xs = array_of<kCap>({0, 0.125L, 0.25L});
  CurveBlock<kCap> ys;
  // The second values are 0.25, 0.5, 0.75 and 1, so the curves differ and curve 1 supplies the
  // common minimum.
  for (std::size_t k = 1; k <= 4; ++k) ys[k] = array_of<kCap>({0.5L, 0.25L * static_cast<long double>(k), 1});
  const std::string_view names[] = {"p/p₀", "ρ/ρ₀"};  // curves 3 and 4 unnamed
  // The same chart with and without names, on two recorders.
  RecordingDevice named, plain;
  plot_curves(named, 4, 3, 1, 1, 600, 450, xs, ys, 11, 11, "M", "GF", "T", names);
  plot_curves(plain, 4, 3, 1, 1, 600, 450, xs, ys, 11, 11, "M", "GF", "T");
  EXPECT_EQ(named.calls(), plain.calls());
  const auto& sets = named.point_sets();
  ASSERT_EQ(sets.size(), 4u);
  // The list of names may be shorter than the number of curves; the missing ones arrive as empty
  // text.
  const char* expected[] = {"p/p₀", "ρ/ρ₀", "", ""};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(sets[k].name, expected[k]) << k;
    // k counts from 0 here, so curve 1 has colour 28 and curve 4 has 31, the colours of the drawn
    // lines.
    EXPECT_EQ(sets[k].color, 28 + k) << k;
    EXPECT_EQ(sets[k].x_name, "M");
    EXPECT_EQ(sets[k].y_name, "GF");
    EXPECT_FALSE(sets[k].markers);
  }

  RecordingDevice single;
  // One curve gives one set, named by series_name and in the single-curve colour.
  plot_curve(single, 3, 1, 1, 600, 450, xs, ys[1], 11, 11, "X", "M", "Mach", "Mach number");
  ASSERT_EQ(single.point_sets().size(), 1u);
  EXPECT_EQ(single.point_sets()[0].name, "Mach number");
  EXPECT_EQ(single.point_sets()[0].color, chart::kCurveColor);
  EXPECT_EQ(single.point_sets()[0].y_name, "M");

  // Every set says where it was drawn: the frame, the box and the range on its edges
  // (the multi-curve range spans all four curves: Y from 0.25 to 1).
  const graphics::PlotPanel expected_panel{1,   1,   600,        450,         51,          31,
                                           570, 420, Real(0.0L), Real(0.25L), Real(0.25L), Real(1.0L)};
  for (const graphics::PointSet& set : sets) EXPECT_EQ(set.panel, expected_panel);
  graphics::PlotPanel single_panel = expected_panel;
  // The third value becomes 2, beyond the maximum of the four curves, so this panel cannot match
  // theirs by chance.
  ys[1] = array_of<kCap>({0.5L, 0.25L, 2});
  RecordingDevice again;
  plot_curve(again, 3, 1, 1, 600, 450, xs, ys[1], 11, 11, "X", "M", "Mach", "Mach number");
  single_panel.ymin = Real(0.25L);  // the single-curve range: from point 1, Y 0.25 to 2
  single_panel.ymax = Real(2.0L);
  EXPECT_EQ(again.point_sets().at(0).panel, single_panel);
}

TEST(PlotCurves, RangeBeyondTheStartValues) {
  struct Case {
    const char* name;
    std::int16_t count;
    std::initializer_list<long double> xs;
    std::string left_label, right_label;  // X labels at the box edges; 0 when the chart stops
    bool stops;
  };
  // A limit moves only when a point lies strictly beyond its start value. At 250 both move and the
  // width is zero. At -1000 the minimum moves and the maximum already equals the point, again
  // zero. Three equal values of 1500 leave xmin at 1000, so the width is 500 and the chart is
  // finished, unlike the single-curve chart with equal X values.
  const Case cases[] = {
      {"one point inside +-1000", 1, {250}, "250.00", "250.00", true},
      {"one point at -1000", 1, {-1000}, "-1000.00", "-1000.00", true},
      {"equal X above 1000", 3, {1500, 1500, 1500}, "1000.00", "1500.00", false},
      {"all X above 1000", 2, {2000, 3000}, "1000.00", "3000.00", false},
      {"all X below -1000", 2, {-3000, -2000}, "-3000.00", "-1000.00", false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    RecordingDevice device;
    const auto xs = array_of<kCap>(tc.xs);
    CurveBlock<kCap> ys;
    ys[1] = array_of<kCap>({0, 1, 0.5L});
    bool stopped = false;
    try {
      plot_curves(device, 1, tc.count, 1, 1, 600, 450, xs, ys, 11, 11, "M", "GF", "T");
    } catch (const Fault& e) {
      EXPECT_EQ(e.code(), 200);
      stopped = true;
    }
    // Recorded in a flag because some cases must fault and others must not.
    EXPECT_EQ(stopped, tc.stops);
    const Calls texts = with_prefix(device.calls(), "OutTextXY");
    // Three texts and eleven X labels are drawn even in the cases that stop, since the grid comes
    // before the first mapped point.
    ASSERT_GE(texts.size(), 14u);
    EXPECT_EQ(texts[3], text_call(21, 430, tc.left_label));
    EXPECT_EQ(texts[13], text_call(540, 430, tc.right_label));
    if (tc.stops) {
      EXPECT_EQ(device.calls().back(), "SetColor(28)");  // no segment of curve 1
    }
  }
}

}  // namespace
}  // namespace numlab
