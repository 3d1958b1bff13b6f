#pragma once
// How every series of every chart looks: one table, read by every display and every file.
//
// A style is known everywhere by its screen colour number. The chart draws a series with
// SetColor(style.colour) and attaches its points with that colour in SeriesInfo; the
// raster then holds the number, the palette (palette_rgb) turns it into style.screen for
// the terminal, the window, the web page and the PNG, and the print style of the SVG, PDF
// and print PNG looks the same number up here for its ink and dash pattern.
//
// Using it from a chart with several series (a legend chart, say, of up to 8 curves):
//
//   for (std::size_t k = 1; k <= curves; ++k) {
//     const graphics::SeriesStyle& style = graphics::series_style(k);  // k from 1 to 8
//     device.SetColor(style.colour);
//     ... draw curve k ...
//     device.AttachPoints(title, xs, ys, {name_k, x_name, y_name, style.colour, markers, panel});
//   }
//
// or, with the legend chart of nozzle_compare, LegendCurve{name_k, series_style(k).colour,
// xs, ys}. Series k always gets style k, so the same series looks the same in every chart
// and every format. The eight series styles use the eight Okabe-Ito colours, which stay
// apart under the common colour-vision deficiencies; their print dash patterns keep them
// apart on a grey-scale printer too.
//
// The charts of the design keep their own colours (the single curve in yellow, the spline
// study's light red, light green and yellow): design_styles() lists them with their print
// inks. style_of_colour finds either kind; colours that are in neither (white, black) are
// the frame, the grid and the texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// A dash pattern in units of the 640-unit print page: lengths of dash, gap, dash, gap...
// The print style draws curves with round caps, which lengthen each dash by the line's
// width: a dash of almost nothing is a round dot (a dash of 0 would be dropped by SVG).
struct DashPattern {
  std::array<double, 6> lengths{};
  std::size_t count = 0;  // 0: solid
  std::span<const double> dashes() const { return {lengths.data(), count}; }
};

struct SeriesStyle {
  std::uint8_t colour = 0;       // the screen colour number
  std::string_view screen_name;  // what the screen colour is called
  Rgb screen;                    // how the screen shows it
  std::string_view ink_name;     // the print ink
  Rgb ink;                       // its RGB on the white page
  std::string_view dash_name;    // "solid", "dashed", ...
  DashPattern dash;
};

inline constexpr std::size_t kSeriesStyles = 8;

// Series 1 to 8: colours 28 to 35. 28 to 31 are the four curves of the design's
// multi-curve charts (the blue of 31 lightened from #0072B2 to show on black).
inline constexpr std::array<SeriesStyle, kSeriesStyles> kSeriesStyleTable = {{
    {28, "sky blue", {0x56, 0xB4, 0xE9}, "blue", {0x00, 0x72, 0xB2}, "solid", {}},
    {29, "orange", {0xE6, 0x9F, 0x00}, "vermillion", {0xD5, 0x5E, 0x00}, "dashed", {{7, 3}, 2}},
    {30,
     "reddish purple",
     {0xCC, 0x79, 0xA7},
     "bluish green",
     {0x00, 0x9E, 0x73},
     "dash-dot",
     {{9, 3, 2, 3}, 4}},
    {31, "blue", {0x3D, 0x7E, 0xD6}, "black", {0x00, 0x00, 0x00}, "dotted", {{2, 2.5}, 2}},
    {32,
     "bluish green",
     {0x00, 0x9E, 0x73},
     "reddish purple",
     {0xCC, 0x79, 0xA7},
     "long dashes",
     {{12, 5}, 2}},
    {33,
     "yellow",
     {0xF0, 0xE4, 0x42},
     "orange",
     {0xE6, 0x9F, 0x00},
     "dash-dot-dot",
     {{9, 3, 0.1, 3, 0.1, 3}, 6}},
    {34, "vermillion", {0xD5, 0x5E, 0x00}, "sky blue", {0x56, 0xB4, 0xE9}, "short dashes", {{3, 4}, 2}},
    {35,
     "light grey",
     {0xBB, 0xBB, 0xBB},
     "yellow",
     {0xF0, 0xE4, 0x42},
     "long dash-dot",
     {{14, 4, 0.1, 4}, 4}},
}};

// The design's own curve and marker colours, as every chart of the design draws them.
inline constexpr std::array<SeriesStyle, 3> kDesignStyleTable = {{
    {14, "yellow", {0xFF, 0xFF, 0x55}, "blue", {0x00, 0x72, 0xB2}, "solid", {}},
    {12, "light red", {0xFF, 0x55, 0x55}, "vermillion", {0xD5, 0x5E, 0x00}, "solid", {}},
    {10, "light green", {0x55, 0xFF, 0x55}, "bluish green", {0x00, 0x9E, 0x73}, "solid", {}},
}};

// Series k, from 1 to kSeriesStyles; a k beyond them wraps round (series 9 looks like 1).
constexpr const SeriesStyle& series_style(std::size_t k) {
  return kSeriesStyleTable[(k == 0 ? 0 : k - 1) % kSeriesStyles];
}

constexpr std::span<const SeriesStyle> series_styles() {
  return kSeriesStyleTable;
}
constexpr std::span<const SeriesStyle> design_styles() {
  return kDesignStyleTable;
}

// The style drawn in a screen colour, or nullptr for the frame and text colours.
constexpr const SeriesStyle* style_of_colour(std::uint8_t colour) {
  for (const SeriesStyle& s : kSeriesStyleTable)
    if (s.colour == colour) return &s;
  for (const SeriesStyle& s : kDesignStyleTable)
    if (s.colour == colour) return &s;
  return nullptr;
}

}  // namespace numlab::graphics
