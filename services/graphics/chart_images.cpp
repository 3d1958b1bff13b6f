#include "services/graphics/chart_images.hpp"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>

#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

// libpng reports errors by longjmp: this function keeps only plain locals across the
// setjmp, so nothing is skipped when it jumps.
bool write_png_file(std::FILE* file, const std::uint8_t* pixels, const png_color* palette) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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
  png_init_io(png, file);
  // A chart is long runs of one colour: run-length matching at the fastest level encodes
  // it nearly three times as fast as the default, for about 1.6 times the bytes. Palette
  // rows go unfiltered (filtering them only costs time here).
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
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

// Every Real is exactly a double (40-bit significand, exponent within double's normal
// range), built here from its bits. Text: the shortest of fixed and scientific with 12
// significant digits, trailing zeros dropped, as printf's %.12g.
double exact_double(Real value) {
  if (value.is_zero()) return 0.0;
  const std::uint64_t sign = value.is_negative() ? 1 : 0;
  const std::uint64_t exponent = static_cast<std::uint64_t>(value.exponent_byte() - 129 + 1023);
  const std::uint64_t fraction = value.significand() & ((1ull << 39) - 1);
  return std::bit_cast<double>(sign << 63 | exponent << 52 | fraction << (52 - 39));
}

void append_number(std::string& out, Real value) {
  char buf[32];
  const auto end =
      std::to_chars(buf, buf + sizeof buf, exact_double(value), std::chars_format::general, 12).ptr;
  out.append(buf, end);
}

void append_count(std::string& out, std::size_t n) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

}  // namespace

bool write_png(const std::filesystem::path& path, const Raster& raster, std::string& error) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb c = palette_rgb(static_cast<std::uint8_t>(i));
    palette[i] = png_color{c.r, c.g, c.b};
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = write_png_file(file, raster.pixels().data(), palette);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = path.string() + ": write failed";
    return false;
  }
  return true;
}

std::string chart_csv(const std::vector<PointSet>& point_sets) {
  std::string out = "title,series,i,x,y\n";
  for (std::size_t s = 0; s < point_sets.size(); ++s) {
    const PointSet& set = point_sets[s];
    const std::string title = csv_field(cp866_to_utf8(set.title));
    const std::size_t n = std::min(set.xs.size(), set.ys.size());
    out.reserve(out.size() + n * (title.size() + 48));
    for (std::size_t i = 0; i < n; ++i) {
      out += title;
      out += ',';
      append_count(out, s + 1);
      out += ',';
      append_count(out, i + 1);
      out += ',';
      append_number(out, set.xs[i]);
      out += ',';
      append_number(out, set.ys[i]);
      out += '\n';
    }
  }
  return out;
}

ChartImageFiles::ChartImageFiles(std::filesystem::path dir, std::string program_name)
    : dir_(std::move(dir)), program_(program_name.empty() ? "numlab" : std::move(program_name)) {}

void ChartImageFiles::save(const ScreenView& screen) {
  const int n = ++screens_;
  const std::string stem = program_ + "-" + std::to_string(n);
  std::string error;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    error = dir_.string() + ": " + ec.message();
  } else if (write_png(dir_ / (stem + ".png"), screen.raster, error)) {
    const auto csv_path = dir_ / (stem + ".csv");
    std::ofstream csv(csv_path, std::ios::binary);
    csv << chart_csv(screen.point_sets);
    csv.close();
    if (!csv) error = csv_path.string() + ": write failed";
  }
  if (!error.empty() && !warned_) {
    warned_ = true;
    std::cerr << "numlab: cannot save chart images (" << error << "); going on without them\n";
  }
}

}  // namespace numlab::graphics
