#include "services/graphics/chart_exports.hpp"

#include "services/graphics/chart_csv.hpp"
#include "services/graphics/chart_vector.hpp"
#include "services/graphics/encode_png.hpp"

namespace numlab::graphics {

bool make_chart_files(const ScreenView& screen, const ChartFileOptions& options,
                      std::vector<ChartFile>& files, std::string& error) {
  files.clear();
  std::string bytes;
  if (options.png) {
    // The screen at its own size is the raster itself, in the palette's colours.
    const bool made = options.style == ChartStyle::screen && options.scale == 1
                          ? encode_png(screen.raster, bytes, error)
                          : render_png(screen, options.style, options.scale, bytes, error);
    if (!made) return false;
    files.push_back({".png", std::move(bytes)});
  }
  if (options.svg) {
    if (!render_svg(screen, options.style, bytes, error)) return false;
    files.push_back({".svg", std::move(bytes)});
  }
  if (options.pdf) {
    if (!render_pdf(screen, options.style, bytes, error)) return false;
    files.push_back({".pdf", std::move(bytes)});
  }
  if (options.csv) files.push_back({".csv", chart_csv(screen.point_sets)});
  return true;
}

}  // namespace numlab::graphics
