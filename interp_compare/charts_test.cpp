// interp_compare's charts as the print style lays them out, for each function with the
// table's largest node count of a class (80): no text touches another, the plotting box
// or the frame; one legend names every series once, in its style; and the nodes are
// markers in the chart and in the legend.

#include "interp_compare/charts.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interp_compare/series.hpp"
#include "services/graphics/print_log.hpp"
#include "services/graphics/series_styles.hpp"
#include "services/graphics/testing/captured_screens.hpp"

namespace numlab {
namespace {

using graphics::CapturedScreen;
using graphics::PrintBox;
using graphics::PrintedRole;

PrintBox grown(const PrintBox& b, double by) {
  return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by};
}

TEST(InterpCompareCharts, LayOutCleanlyInPrintWithOneLegendInTheSeriesStyles) {
  for (const TestFunction& f : test_functions()) {
    const Study study = run_study(f, 80);
    auto screens = std::make_shared<std::vector<CapturedScreen>>();
    const auto device = graphics::capturing_device(screens);
    plot_interp_chart(*device, error_against_h(study));
    plot_interp_chart(*device, error_along_x(study));
    plot_interp_chart(*device, function_and_interpolants(study, 1));  // 10 nodes
    ASSERT_EQ(screens->size(), 3u);
    for (std::size_t c = 0; c < screens->size(); ++c) {
      const CapturedScreen& screen = (*screens)[c];
      const std::string where = "function " + std::to_string(f.number) + " chart " + std::to_string(c + 1);
      graphics::PrintLog log;
      ASSERT_TRUE(graphics::print_layout(screen.view(), log)) << where;
      ASSERT_EQ(log.panels.size(), 1u) << where;
      const graphics::PrintedPanel& panel = log.panels[0];
      for (std::size_t i = 0; i < log.texts.size(); ++i) {
        const graphics::PrintedText& t = log.texts[i];
        EXPECT_TRUE(t.ink.inside(grown(panel.frame, -2)))
            << where << ": \"" << t.text << "\" crosses the frame";
        EXPECT_FALSE(t.ink.meets(grown(panel.box, 1.5))) << where << ": \"" << t.text << "\" touches the box";
        for (std::size_t j = i + 1; j < log.texts.size(); ++j)
          EXPECT_FALSE(grown(t.ink, 1).meets(log.texts[j].ink))
              << where << ": \"" << t.text << "\" touches \"" << log.texts[j].text << "\"";
      }

      // The series: the methods in their styles 1 to 6 (at 80 nodes the global polynomial
      // has no errors along x; the last chart shows it and the natural spline), the
      // function in style 7, the nodes as markers.
      std::vector<std::string> names;
      std::vector<std::uint8_t> colours;
      if (c < 2) {
        for (const InterpSeries& s : kMethodSeries) names.emplace_back(s.name), colours.push_back(s.colour);
        if (c == 1) names.pop_back(), colours.pop_back();
      } else {
        names = {"f", "global", "natural", "nodes"};
        colours = {graphics::series_style(7).colour, graphics::series_style(6).colour,
                   graphics::series_style(1).colour, 10};
      }
      EXPECT_EQ(panel.legend, names) << where;
      EXPECT_EQ(panel.legend_colours, colours) << where;
      std::vector<std::string> legend_texts;
      for (const graphics::PrintedText& t : log.texts)
        if (t.role == PrintedRole::legend) legend_texts.push_back(t.text);
      EXPECT_EQ(legend_texts, names) << where;
      for (const graphics::PointSet& set : screen.point_sets) {
        EXPECT_NE(graphics::style_of_colour(set.color), nullptr) << where << " " << set.name;
        EXPECT_EQ(set.markers, set.name == "nodes") << where << " " << set.name;
      }
    }
  }
}

}  // namespace
}  // namespace numlab
