// The series-style table, and every output checked against it: the raster and the
// palette the displays show it with, the screen PNG, the print PNG and SVG, the CSV.

#include "services/graphics/series_styles.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "services/graphics/chart_csv.hpp"
#include "services/graphics/chart_encoder_modules.hpp"
#include "services/graphics/chart_vector.hpp"
#include "services/graphics/encode_png.hpp"
#include "services/graphics/print_log.hpp"
#include "services/graphics/testing/captured_screens.hpp"

namespace numlab::graphics {
namespace {

TEST(SeriesStyles, EightDistinctStylesTheFirstFourTheDesignsCurves) {
  ASSERT_EQ(series_styles().size(), 8u);
  std::set<int> colours;
  std::set<std::vector<int>> screens, inks;
  std::set<std::vector<double>> dashes;
  for (std::size_t k = 1; k <= kSeriesStyles; ++k) {
    const SeriesStyle& s = series_style(k);
    EXPECT_EQ(s.colour, 27 + k) << k;
    colours.insert(s.colour);
    screens.insert({s.screen.r, s.screen.g, s.screen.b});
    inks.insert({s.ink.r, s.ink.g, s.ink.b});
    dashes.insert({s.dash.dashes().begin(), s.dash.dashes().end()});
    EXPECT_EQ(palette_rgb(s.colour), s.screen) << k;
    EXPECT_EQ(style_of_colour(s.colour), &s) << k;
    // Nothing drawn in a series colour may be taken for the black ground or the frame.
    EXPECT_NE(s.screen, palette_rgb(0)) << k;
    EXPECT_NE(s.screen, palette_rgb(15)) << k;
    EXPECT_NE(s.ink, (Rgb{255, 255, 255})) << k;
  }
  EXPECT_EQ(colours.size(), 8u);
  EXPECT_EQ(screens.size(), 8u);
  EXPECT_EQ(inks.size(), 8u);
  EXPECT_EQ(dashes.size(), 8u);
  // The design's four curves keep their screen colours (README names them).
  EXPECT_EQ(series_style(1).screen, (Rgb{0x56, 0xB4, 0xE9}));
  EXPECT_EQ(series_style(2).screen, (Rgb{0xE6, 0x9F, 0x00}));
  EXPECT_EQ(series_style(3).screen, (Rgb{0xCC, 0x79, 0xA7}));
  EXPECT_EQ(series_style(4).screen, (Rgb{0x3D, 0x7E, 0xD6}));
  // The design's own colours are the PC palette's, and are no series colour.
  for (const SeriesStyle& d : design_styles()) {
    EXPECT_EQ(palette_rgb(d.colour), d.screen) << int{d.colour};
    EXPECT_EQ(style_of_colour(d.colour), &d);
    EXPECT_EQ(colours.count(d.colour), 0u);
  }
  EXPECT_EQ(style_of_colour(15), nullptr);
  EXPECT_EQ(style_of_colour(0), nullptr);
}

// Eight series, each a polyline in its colour through one panel, its points attached with
// the panel's description, as a chart draws them.
CapturedScreen eight_series() {
  auto screens = std::make_shared<std::vector<CapturedScreen>>();
  const auto device = capturing_device(screens);
  std::int16_t driver = 0, mode = 0;
  device->InitGraph(driver, mode, "");
  device->Rectangle(1, 1, 600, 450);
  device->Rectangle(51, 31, 570, 420);
  const PlotPanel panel{1, 1, 600, 450, 51, 31, 570, 420, Real(0.0L), Real(10.0L), Real(0.0L), Real(8.0L)};
  const std::vector<Real> xs = {Real(0.0L), Real(10.0L)};
  for (std::size_t k = 1; k <= kSeriesStyles; ++k) {
    const SeriesStyle& s = series_style(k);
    device->SetColor(s.colour);
    const auto y = static_cast<std::int16_t>(420 - 45 * k);
    device->Line(51, y, 570, y);
    const std::vector<Real> ys(2, Real::from_int(static_cast<std::int64_t>(k)));
    const std::string name = "series " + std::to_string(k);
    device->AttachPoints("eight", xs, ys, {name, "X", "Y", s.colour, false, panel});
  }
  device->WaitForEnter();
  device->CloseGraph();
  return screens->at(0);
}

std::vector<Rgb> decoded(const std::string& png, int& width) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<Rgb> pixels;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return pixels;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pixels;
  width = static_cast<int>(image.width);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return pixels;
}

TEST(SeriesStyles, EveryOutputShowsEachSeriesInItsStyle) {
  const CapturedScreen screen = eight_series();
  std::string png, error;

  // The raster holds each colour number on its own line; the screen PNG (and the
  // terminal and window, which show the raster through the palette) its screen colour.
  ASSERT_TRUE(encode_png(screen.raster, png, error)) << error;
  int width = 0;
  const std::vector<Rgb> shown = decoded(png, width);
  ASSERT_EQ(width, 640);
  for (std::size_t k = 1; k <= kSeriesStyles; ++k) {
    const int y = 420 - 45 * static_cast<int>(k);
    EXPECT_EQ(screen.raster.at(300, y), series_style(k).colour) << k;
    EXPECT_EQ(shown[static_cast<std::size_t>(y) * 640 + 300], series_style(k).screen) << k;
  }

  // The print PNG: each series' line in its ink.
  std::string why;
  const PngEncoder* encoder = png_encoder(why);
  ASSERT_NE(encoder, nullptr) << why;
  ASSERT_TRUE(render_print_png(screen.view(), 2, *encoder, png, error)) << error;
  const std::vector<Rgb> printed = decoded(png, width);
  ASSERT_EQ(width, 1280);
  std::map<std::vector<int>, int> counts;
  for (const Rgb& c : printed) ++counts[{c.r, c.g, c.b}];
  for (std::size_t k = 1; k <= kSeriesStyles; ++k) {
    const Rgb ink = series_style(k).ink;
    EXPECT_GT((counts[{ink.r, ink.g, ink.b}]), 200) << k;
  }

  // The print SVG: one stroke style for each ink, with the dash pattern of its series.
  std::string svg;
  ASSERT_TRUE(render_svg(screen.view(), ChartStyle::print, svg, error)) << error;
  std::set<std::string> styles;
  for (std::size_t at = svg.find("style=\""); at != std::string::npos; at = svg.find("style=\"", at + 1))
    styles.insert(svg.substr(at + 7, svg.find('"', at + 7) - at - 7));
  const auto percent = [](std::uint8_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%f", v * 100.0 / 255.0);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s + "%";
  };
  for (std::size_t k = 1; k <= kSeriesStyles; ++k) {
    const SeriesStyle& s = series_style(k);
    const std::string stroke =
        "stroke:rgb(" + percent(s.ink.r) + "," + percent(s.ink.g) + "," + percent(s.ink.b) + ")";
    std::string dashes;
    for (double d : s.dash.dashes()) {
      std::ostringstream one;
      one << d;
      if (!dashes.empty()) dashes += ',';
      dashes += one.str();
    }
    bool found = false;
    for (const std::string& style : styles) {
      if (style.find(stroke) == std::string::npos || style.find("stroke-width:2;") == std::string::npos)
        continue;
      const bool dashed = style.find("stroke-dasharray:") != std::string::npos;
      found = found || (dashes.empty() ? !dashed
                                       : style.find("stroke-dasharray:" + dashes + ";") != std::string::npos);
    }
    std::string seen;
    for (const std::string& style : styles)
      if (style.find(stroke) != std::string::npos) seen += "\n" + style;
    EXPECT_TRUE(found) << k << ": " << stroke << " " << dashes << seen;
  }

  // The legend names every series once, in series order, in its colour.
  PrintLog log;
  ASSERT_TRUE(print_layout(screen.view(), log));
  ASSERT_EQ(log.panels.size(), 1u);
  ASSERT_EQ(log.panels[0].legend.size(), kSeriesStyles);
  for (std::size_t k = 1; k <= kSeriesStyles; ++k) {
    EXPECT_EQ(log.panels[0].legend[k - 1], "series " + std::to_string(k));
    EXPECT_EQ(log.panels[0].legend_colours[k - 1], series_style(k).colour);
  }

  // The CSV: series k under its name.
  std::istringstream csv(chart_csv(screen.point_sets));
  std::string row;
  std::getline(csv, row);
  std::map<std::string, std::string> names;
  while (std::getline(csv, row)) {
    std::vector<std::string> fields;
    std::stringstream cells(row);
    for (std::string f; std::getline(cells, f, ',');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 8u) << row;
    names[fields[1]] = fields[5];
  }
  ASSERT_EQ(names.size(), kSeriesStyles);
  for (std::size_t k = 1; k <= kSeriesStyles; ++k)
    EXPECT_EQ(names[std::to_string(k)], "series " + std::to_string(k));
}

}  // namespace
}  // namespace numlab::graphics
