/*
 * Turns one chart screen into the bytes of its PNG, SVG, PDF and CSV files, held in memory for the
 * caller to write. Encoder modules are fetched only for the formats asked for, and a module that
 * cannot be had drops its formats with a note, while an encoder that fails ends the whole call.
 * The screen-style PNG is pulled by the encoder through a row callback, so the enlarged picture is
 * never built here; CSV needs no module.
 */
#include "services/graphics/chart_exports.hpp"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "services/graphics/chart_csv.hpp"
#include "services/graphics/chart_encoder_modules.hpp"
#include "services/graphics/chart_images.hpp"

namespace numlab::graphics {
namespace {

const std::array<Rgb, 256>& palette() {
  // Built on the first call and kept, so the pointer a picture takes to it stays valid.
  static const std::array<Rgb, 256> colours = [] {
    std::array<Rgb, 256> all;
    for (int i = 0; i < 256; ++i) all[i] = palette_rgb(static_cast<std::uint8_t>(i));
    return all;
  }();
  return colours;
}

// What the row callback needs, passed through the encoder as an untyped pointer; scale must be at
// least 1, since rows are divided by it.
struct ScreenRows {
  const Raster* raster;
  int scale;
};

// Each row of the raster, its pixels widened to scale, given scale times over.
bool screen_rows(void* context, int y, int count, std::uint8_t* out, std::size_t stride, std::string&) {
  const auto& [raster, scale] = *static_cast<const ScreenRows*>(context);
  const std::uint8_t* pixels = raster->pixels().data();
  for (int k = 0; k < count; ++k) {
    std::uint8_t* row = out + 1 + static_cast<std::size_t>(k) * stride;
    const int from = (y + k) / scale;
    // Output rows of one raster row are alike, so later ones are copied from the row above. At
    // scale 3 a band from y = 4 has rows 4 and 5 from raster row 1, then 6 from row 2. The first
    // row of a band is expanded anew, as the row before it is not in out.
    if (k > 0 && (y + k - 1) / scale == from) {
      // One byte less than the stride, which stops short of the next row's filter byte.
      std::memcpy(row, row - stride, stride - 1);
      continue;
    }
    const std::uint8_t* source = pixels + static_cast<std::size_t>(from) * kScreenWidth;
    if (scale == 1) {
      std::memcpy(row, source, kScreenWidth);
      continue;
    }
    for (int x = 0; x < kScreenWidth; ++x)
      std::memset(row + static_cast<std::size_t>(x) * scale, source[x], scale);
  }
  return true;
}

// One format left out: its name and why, after any others.
void leave_out(std::string* left_out, const std::string& formats, const std::string& why) {
  if (!left_out) return;
  if (!left_out->empty()) *left_out += "; ";
  *left_out += formats + " files (" + why + ")";
}

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// The picture keeps the address of context, which must therefore outlive the encode call.
PngPicture screen_picture(ScreenRows& context) {
  return PngPicture{kScreenWidth * context.scale,
                    kScreenHeight * context.scale,
                    palette().data(),
                    256,
                    &screen_rows,
                    &context};
}

}  // namespace

// Here a missing module is a failure, not a format left out.
bool encode_screen_png(const Raster& raster, int scale, std::string& png, std::string& error) {
  png.clear();
  std::string why;
  const PngEncoder* encoder = png_encoder(why);
  if (!encoder) {
    error = "PNG: " + why;
    return false;
  }
  ScreenRows context{&raster, scale};
  return encoder->encode(screen_picture(context), png, error);
}

bool make_chart_files(const ScreenView& screen, const ChartFileOptions& options,
                      std::vector<ChartFile>& files, std::string& error, std::string* left_out) {
  files.clear();
  if (left_out) left_out->clear();
  std::string bytes, png_why, vector_why;
  const PngEncoder* png = options.png ? png_encoder(png_why) : nullptr;
  // A print-style PNG needs both modules: the vector one draws it and the PNG one encodes it.
  const bool need_vector = options.svg || options.pdf || (options.png && options.style == ChartStyle::print);
  const VectorEncoder* vector = need_vector ? vector_encoder(vector_why) : nullptr;
  // The formats that want the vector module, told of once with its reason.
  std::vector<std::string> without_vector;
  if (options.png) {
    if (!png) {
      leave_out(left_out, "PNG", png_why);
    } else if (options.style == ChartStyle::print && !vector) {
      without_vector.emplace_back("print-style PNG");
    } else {
      bool made = false;
      if (options.style == ChartStyle::print) {
        made = vector->print_png(screen, options.scale, *png, bytes, error);
      } else {
        ScreenRows context{&screen.raster, options.scale};
        made = png->encode(screen_picture(context), bytes, error);
      }
      if (!made) return false;
      files.push_back({".png", std::move(bytes)});
    }
  }
  // The else branch also runs with no vector module when neither format is asked for; the tests
  // inside then keep the null pointer unused.
  if ((options.svg || options.pdf) && !vector) {
    if (options.svg) without_vector.emplace_back("SVG");
    if (options.pdf) without_vector.emplace_back("PDF");
  } else {
    if (options.svg) {
      std::string svg;
      if (!vector->svg(screen, options.style, svg, error)) return false;
      files.push_back({".svg", std::move(svg)});
    }
    if (options.pdf) {
      std::string pdf;
      if (!vector->pdf(screen, options.style, pdf, error)) return false;
      files.push_back({".pdf", std::move(pdf)});
    }
  }
  if (!without_vector.empty()) leave_out(left_out, listed(without_vector), vector_why);
  if (options.csv) files.push_back({".csv", chart_csv(screen.point_sets)});
  return true;
}

}  // namespace numlab::graphics
