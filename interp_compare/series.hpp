#pragma once
// How the table's columns and the charts' curves are named and which style each is drawn
// in (services/graphics/series_styles.hpp): one entry a method, in the order of Method,
// and the two series of the last chart that are no method. A series keeps its style in
// every chart, so the global polynomial of the last chart looks as it does in the first
// two, on the screen, in print and in the saved data.

#include <array>
#include <cstdint>
#include <string_view>

#include "interp_compare/convergence.hpp"
#include "services/graphics/series_styles.hpp"

namespace numlab {

struct InterpSeries {
  std::string_view name;  // the table's column and the legend's entry
  std::uint8_t colour;    // the screen colour its style is known by
};

// The methods are series 1 to 6, the function series 7.
inline constexpr std::array<InterpSeries, kMethodCount> kMethodSeries = {{
    {"natural", graphics::series_style(1).colour},
    {"clamped", graphics::series_style(2).colour},
    {"degree 1", graphics::series_style(3).colour},
    {"degree 2", graphics::series_style(4).colour},
    {"degree 3", graphics::series_style(5).colour},
    {"global", graphics::series_style(6).colour},
}};
inline constexpr InterpSeries kFunctionSeries{"f", graphics::series_style(7).colour};

// The nodes are markers in the spline study's marker style (light green, printed bluish
// green): series 8 prints in yellow, which a circle on white paper barely shows.
inline constexpr InterpSeries kNodesSeries{"nodes", graphics::design_styles()[2].colour};
static_assert(kNodesSeries.colour == 10);

inline const InterpSeries& series_of(Method m) {
  return kMethodSeries[static_cast<std::size_t>(m)];
}

}  // namespace numlab
