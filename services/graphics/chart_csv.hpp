#pragma once
// The data of a chart screen as CSV text.

#include <string>
#include <vector>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// Long-form data of a screen: header "title,series,i,x,y,series_name,x_name,y_name", one
// row per point; texts in UTF-8 (quoted when they hold a comma, quote or line end), series
// and i from 1, x and y with 12 significant digits.
std::string chart_csv(const std::vector<PointSet>& point_sets);

}  // namespace numlab::graphics
