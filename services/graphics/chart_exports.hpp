#pragma once
// The files of one chart screen in the formats, style and scale asked for: the PNG, SVG,
// PDF and CSV, in that order, each with the end of its name.

#include <string>
#include <vector>

#include "services/graphics/chart_settings.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

struct ChartFile {
  std::string suffix;  // ".png", ".svg", ".pdf", ".csv"
  std::string bytes;
};

// Every name end a chart file may have: a run numbers its screens above all of them.
inline const std::vector<std::string>& chart_file_suffixes() {
  static const std::vector<std::string> suffixes = {".png", ".svg", ".pdf", ".csv"};
  return suffixes;
}

// false, with the reason in error, when one of them cannot be made (then none is made).
bool make_chart_files(const ScreenView& screen, const ChartFileOptions& options,
                      std::vector<ChartFile>& files, std::string& error);

}  // namespace numlab::graphics
