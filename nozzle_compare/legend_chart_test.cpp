#include "nozzle_compare/legend_chart.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "services/graphics/series_styles.hpp"
#include "services/graphics/testing/recording_device.hpp"

namespace numlab {
namespace {

using graphics::RecordingDevice;

std::vector<Real> reals(std::initializer_list<long double> values) {
  std::vector<Real> out;
  for (long double v : values) out.push_back(Real(v));
  return out;
}

std::vector<std::optional<Real>> maybe(std::initializer_list<long double> values) {
  std::vector<std::optional<Real>> out;
  for (long double v : values) out.push_back(v < 0 ? std::nullopt : std::optional<Real>(Real(v)));
  return out;  // a negative value stands for a point without one
}

std::size_t count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

TEST(LegendChart, DrawsEachCurveInItsColourBreaksAtGapsAndNamesThemUnderTheFrame) {
  // X 0..4 and Y 0..10 map to the box (51, 31)-(570, 420): x = 51 + 129.75 x, y = 420 - 38.9 y.
  const LegendCurve curves[] = {
      {"one", 28, reals({0, 1, 2, 3, 4}), maybe({0, 10, -1, 5, 5})},
      {"two", 14, reals({0, 1, 2}), maybe({-1, 2, -1})},
  };
  RecordingDevice device;
  plot_legend_chart(device, curves, "X", "Y", "T");
  const std::vector<std::string>& calls = device.calls();
  const auto at = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  // Curve one: joined from 0 to 1 and from 3 to 4, not across the gap at 2.
  EXPECT_EQ(count(calls, "Line(51,420,181,31)"), 1u);
  EXPECT_EQ(count(calls, "Line(440,226,570,226)"), 1u);
  EXPECT_EQ(count(calls, "Line(181,31,440,226)"), 0u);
  // Curve two has one point alone: a circle, in its colour.
  EXPECT_EQ(count(calls, "Circle(181,342,2)"), 1u);
  EXPECT_LT(at("SetColor(28)"), at("Line(51,420,181,31)"));
  EXPECT_LT(at("SetColor(14)"), at("Circle(181,342,2)"));
  // The legend: a stroke and the name in each colour, side by side under the frame.
  EXPECT_EQ(count(calls, "Line(8,461,24,461)"), 1u);
  EXPECT_EQ(count(calls, "OutTextXY(28,458,one)"), 1u);
  EXPECT_EQ(count(calls, "Line(66,461,82,461)"), 1u);
  EXPECT_EQ(count(calls, "OutTextXY(86,458,two)"), 1u);
  // The points with a value are kept, a set a curve, then the wait.
  EXPECT_EQ(count(calls, "AttachPoints(T,4,4)"), 1u);
  EXPECT_EQ(count(calls, "AttachPoints(T,1,1)"), 1u);
  EXPECT_LT(at("AttachPoints(T,4,4)"), at("AttachPoints(T,1,1)"));
  EXPECT_EQ(calls.back(), "CloseGraph");
}

// A curve of markers: a circle at every point, never a line between them, a circle in
// place of the legend's stroke, and its set kept as markers, so that the print style's
// legend shows markers too. The line curve beside it is drawn as before.
TEST(LegendChart, ACurveOfMarkersIsCirclesInTheChartTheLegendAndThePrintStyle) {
  const LegendCurve curves[] = {
      {"line", 28, reals({0, 4}), maybe({0, 10})},
      {"dots", 10, reals({0, 1, 3}), maybe({0, 10, 5}), true},
  };
  RecordingDevice device;
  plot_legend_chart(device, curves, "X", "Y", "T");
  const std::vector<std::string>& calls = device.calls();
  EXPECT_EQ(count(calls, "Line(51,420,570,31)"), 1u);
  for (const char* call : {"Circle(51,420,2)", "Circle(181,31,2)", "Circle(440,226,2)"})
    EXPECT_EQ(count(calls, call), 1u) << call;
  EXPECT_EQ(count(calls, "Line(51,420,181,31)"), 0u);
  EXPECT_EQ(count(calls, "Line(181,31,440,226)"), 0u);
  // The legend: the line's stroke at 8, the dots' circle in the middle of where its
  // stroke would be (from 74 to 90), no stroke.
  EXPECT_EQ(count(calls, "Line(8,461,24,461)"), 1u);
  EXPECT_EQ(count(calls, "Circle(82,461,2)"), 1u);
  EXPECT_EQ(count(calls, "Line(74,461,90,461)"), 0u);
  EXPECT_EQ(count(calls, "OutTextXY(94,458,dots)"), 1u);
  ASSERT_EQ(device.point_sets().size(), 2u);
  EXPECT_FALSE(device.point_sets()[0].markers);
  EXPECT_TRUE(device.point_sets()[1].markers);
  EXPECT_EQ(device.point_sets()[1].xs.size(), 3u);
  EXPECT_EQ(device.point_sets()[1].color, 10);
}

TEST(LegendChart, AFlatOrEmptyChartStillHasAScale) {
  const LegendCurve flat[] = {{"flat", 29, reals({1, 2}), maybe({3, 3})}};
  const LegendCurve none[] = {{"none", 30, {}, {}}};
  for (const auto& curves : {std::span<const LegendCurve>(flat), std::span<const LegendCurve>(none)}) {
    RecordingDevice device;
    plot_legend_chart(device, curves, "X", "Y", "T");
    EXPECT_EQ(device.calls().back(), "CloseGraph");
  }
  RecordingDevice device;
  plot_legend_chart(device, flat, "X", "Y", "T");
  // Y from 2 to 4: the flat curve runs through the middle of the box, over the middle
  // grid line.
  const std::vector<std::string>& calls = device.calls();
  const auto colour = std::find(calls.begin(), calls.end(), "SetColor(29)");
  ASSERT_NE(colour, calls.end());
  EXPECT_NE(std::find(colour, calls.end(), "Line(51,226,570,226)"), calls.end());
}

TEST(LegendChart, SaysWhereItsBoxIsAndWrapsALegendTooLongForARow) {
  // Six names of 12 characters: entries 130 pixels apart from x = 8; the fifth would end
  // at 644, past the screen, and starts the second row.
  std::vector<LegendCurve> curves;
  const char* names[] = {"curve number", "second curve", "third  curve",
                         "fourth curve", "fifth  curve", "sixth  curve"};
  for (std::size_t k = 1; k <= 6; ++k)
    curves.push_back({names[k - 1], graphics::series_style(k).colour, reals({0, 1}),
                      maybe({0, static_cast<long double>(k)})});
  RecordingDevice device;
  plot_legend_chart(device, curves, "step", "lg err", "T", {true, false});
  const std::vector<std::string>& calls = device.calls();
  for (const char* call :
       {"OutTextXY(28,458,curve number)", "OutTextXY(418,458,fourth curve)", "Line(8,472,24,472)",
        "OutTextXY(28,469,fifth  curve)", "OutTextXY(158,469,sixth  curve)"})
    EXPECT_EQ(count(calls, call), 1u) << call;
  // Every set carries the panel it was drawn in: the frame, the box and the range on it.
  ASSERT_EQ(device.point_sets().size(), 6u);
  for (const graphics::PointSet& set : device.point_sets()) {
    ASSERT_TRUE(set.panel.has_value());
    const graphics::PlotPanel& p = *set.panel;
    EXPECT_EQ((std::array{p.left, p.top, p.right, p.bottom}), (std::array<std::int16_t, 4>{1, 1, 600, 450}));
    EXPECT_EQ((std::array{p.box_left, p.box_top, p.box_right, p.box_bottom}),
              (std::array<std::int16_t, 4>{51, 31, 570, 420}));
    EXPECT_EQ(p.xmin, Real(0.0L));
    EXPECT_EQ(p.xmax, Real(1.0L));
    EXPECT_EQ(p.ymax, Real(6.0L));
    EXPECT_TRUE(p.whole_x);
    EXPECT_FALSE(p.whole_y);
  }
}

}  // namespace
}  // namespace numlab
