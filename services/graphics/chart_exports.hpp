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
// A format whose encoder module cannot be had (chart_encoders.hpp) is left out and the
// others made: left_out, when given, then names those formats and why, in a few words.
bool make_chart_files(const ScreenView& screen, const ChartFileOptions& options,
                      std::vector<ChartFile>& files, std::string& error, std::string* left_out = nullptr);

// The screen style's PNG: every pixel of the raster a scale x scale square of its colour
// number, under the palette. false, with the reason in error, when it cannot be made
// (the PNG module among the reasons).
bool encode_screen_png(const Raster& raster, int scale, std::string& png, std::string& error);

}  // namespace numlab::graphics
