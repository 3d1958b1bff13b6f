#pragma once
// How the table's columns and the charts' curves are named and which series style each
// takes (services/graphics/series_styles.hpp): one entry a method, in the order of
// Method, and the two series of the last chart that are no method. A series keeps its
// style in every chart, so the global polynomial of the last chart looks as it does in
// the first two, on the screen, in print and in the saved data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interp_compare/convergence.hpp"
#include "services/graphics/series_styles.hpp"

namespace numlab {

struct InterpSeries {
  std::string_view name;  // the table's column and the legend's entry
  std::size_t style;      // series style 1 to 8
  std::uint16_t colour() const { return graphics::series_style(style).colour; }
};

inline constexpr std::array<InterpSeries, kMethodCount> kMethodSeries = {{
    {"natural", 1},
    {"clamped", 2},
    {"degree 1", 3},
    {"degree 2", 4},
    {"degree 3", 5},
    {"global", 6},
}};

inline constexpr InterpSeries kFunctionSeries{"f", 7};
inline constexpr InterpSeries kNodesSeries{"nodes", 8};

inline const InterpSeries& series_of(Method m) {
  return kMethodSeries[static_cast<std::size_t>(m)];
}

}  // namespace numlab
