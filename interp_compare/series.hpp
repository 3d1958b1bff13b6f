#pragma once
// How the table's columns and the charts' curves are named and coloured: one entry a
// method, in the order of Method, and the two series of the last chart that are no
// method. Every name and colour of the program comes from here.

#include <array>
#include <cstdint>
#include <string_view>

#include "interp_compare/convergence.hpp"

namespace numlab {

struct SeriesStyle {
  std::string_view name;  // the table's column and the legend's entry
  std::uint16_t colour;   // palette number on the screen
};

// Okabe-Ito sky blue, orange, reddish purple and blue, then yellow and light green.
inline constexpr std::array<SeriesStyle, kMethodCount> kMethodStyles = {{
    {"natural", 28},
    {"clamped", 29},
    {"degree 1", 30},
    {"degree 2", 31},
    {"degree 3", 14},
    {"global", 10},
}};

inline constexpr SeriesStyle kFunctionStyle{"f", 15};
inline constexpr SeriesStyle kNodesStyle{"nodes", 15};

inline const SeriesStyle& style_of(Method m) {
  return kMethodStyles[static_cast<std::size_t>(m)];
}

}  // namespace numlab
