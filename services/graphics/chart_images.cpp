#include "services/graphics/chart_images.hpp"

#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "services/console/write_all.hpp"
#include "services/graphics/chart_exports.hpp"
#include "services/text/cp866.hpp"
#include "services/text/shown_text.hpp"

namespace numlab::graphics {
namespace {

// Where libpng's output and its reason for failing go.
struct PngSink {
  std::string* bytes;
  char reason[160];
};

// libpng stops by longjmp from here; its message is kept for the warning, never printed.
void on_png_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->reason, sizeof sink->reason, "%s", message ? message : "libpng failed");
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool full = false;
  try {
    sink->bytes->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  if (full) png_error(png, "out of memory");
}

void on_png_flush(png_structp) {}

// libpng reports errors by longjmp: this function keeps only plain locals across the
// setjmp, so nothing is skipped when it jumps.
bool encode_png_rows(PngSink* sink, const std::uint8_t* pixels, const png_color* palette) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, on_png_write, on_png_flush);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y)
    png_write_row(png, pixels + static_cast<std::size_t>(y) * kScreenWidth);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string number_text(Real value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12Lg", value.to_long_double());
  return buf;
}

}  // namespace

bool encode_png(const Raster& raster, std::string& png, std::string& error) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb c = palette_rgb(static_cast<std::uint8_t>(i));
    palette[i] = png_color{c.r, c.g, c.b};
  }
  png.clear();
  PngSink sink{&png, "libpng could not start"};
  if (encode_png_rows(&sink, raster.pixels().data(), palette)) return true;
  error = std::string("PNG: ") + sink.reason;
  png.clear();
  return false;
}

std::string chart_csv(const std::vector<PointSet>& point_sets) {
  std::string out = "title,series,i,x,y,series_name,x_name,y_name\n";
  for (std::size_t s = 0; s < point_sets.size(); ++s) {
    const PointSet& set = point_sets[s];
    const std::string title = csv_field(cp866_to_utf8(set.title));
    const std::string names = ',' + csv_field(set.name) + ',' + csv_field(cp866_to_utf8(set.x_name)) + ',' +
                              csv_field(cp866_to_utf8(set.y_name)) + '\n';
    const std::size_t n = std::min(set.xs.size(), set.ys.size());
    for (std::size_t i = 0; i < n; ++i) {
      out += title;
      out += ',' + std::to_string(s + 1) + ',' + std::to_string(i + 1) + ',';
      out += number_text(set.xs[i]) + ',' + number_text(set.ys[i]) + names;
    }
  }
  return out;
}

ChartImageFiles::ChartImageFiles(std::filesystem::path dir, std::string program_name, WriteFunction write,
                                 ChartFileOptions options)
    : files_(std::move(dir), program_name.empty() ? "numlab" : std::move(program_name), std::move(write)),
      options_(options) {
  files_.count_also(chart_file_suffixes());
}

void ChartImageFiles::save(const ScreenView& screen) {
  if (!options_.any()) return;
  std::vector<ChartFile> made;
  std::string error;
  if (!make_chart_files(screen, options_, made, error)) {
    warn(error);
    return;
  }
  std::vector<NewFile> set;
  for (const ChartFile& file : made) set.push_back({file.suffix, file.bytes});
  const SaveOutcome outcome = files_.save(set);
  if (outcome.number == 0) {
    warn(outcome.file + ": " + std::strerror(outcome.error));
    return;
  }
  ++saved_;
}

void ChartImageFiles::warn(const std::string& what) {
  if (warned_) return;
  warned_ = true;
  write_all(STDERR_FILENO, "numlab: cannot save a chart (" + shown_text(what, 300) + "); the run goes on\n");
}

}  // namespace numlab::graphics
