#include "services/graphics/chart_images.hpp"

#include <isa-l/igzip_lib.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "services/console/write_all.hpp"
#include "services/graphics/chart_exports.hpp"
#include "services/graphics/encode_png.hpp"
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

// The image data of a PNG: each row behind its filter byte (0: none, as palette rows
// want), as one zlib stream. A chart is long runs of a few colours; ISA-L's fastest
// level deflates it about seven times as fast as zlib's fastest run-length matching,
// in fewer bytes. Empty if the compressor fails.
std::vector<std::uint8_t> deflated_rows(const std::uint8_t* pixels) {
  constexpr std::size_t kRowBytes = 1 + kScreenWidth;
  constexpr std::size_t kBytes = kRowBytes * kScreenHeight;
  const auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(kBytes);
  for (std::size_t y = 0; y < kScreenHeight; ++y) {
    rows[y * kRowBytes] = 0;
    std::memcpy(&rows[y * kRowBytes + 1], pixels + y * kScreenWidth, kScreenWidth);
  }
  const auto level_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(ISAL_DEF_LVL1_SMALL);
  isal_zstream stream;
  isal_deflate_init(&stream);
  stream.gzip_flag = IGZIP_ZLIB;
  stream.level = 1;
  stream.level_buf = level_buffer.get();
  stream.level_buf_size = ISAL_DEF_LVL1_SMALL;
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  stream.next_in = rows.get();
  stream.avail_in = kBytes;
  // A chart deflates to a few per cent of its bytes; the buffer grows if one does not.
  std::vector<std::uint8_t> out(kBytes / 16);
  for (;;) {
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<std::uint32_t>(out.size() - stream.total_out);
    if (isal_deflate(&stream) != COMP_OK) return {};
    if (stream.internal_state.state == ZSTATE_END) break;
    out.resize(out.size() * 2);
  }
  out.resize(stream.total_out);
  return out;
}

// libpng writes the signature, the header, the palette and the chunk frames (the image
// data goes in one IDAT chunk as it stands; png_write_end would look for rows it
// deflated itself, so the closing chunk is written the same way). It reports errors by
// longjmp: this function keeps only plain locals across the setjmp, so nothing is
// skipped when it jumps.
bool write_png_chunks(PngSink* sink, const png_color* palette, const std::uint8_t* data, std::size_t size) {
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
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data, size);
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool encode_png(const Raster& raster, std::string& png, std::string& error) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb c = palette_rgb(static_cast<std::uint8_t>(i));
    palette[i] = png_color{c.r, c.g, c.b};
  }
  png.clear();
  const std::vector<std::uint8_t> data = deflated_rows(raster.pixels().data());
  if (data.empty()) {
    error = "PNG: the image data could not be compressed";
    return false;
  }
  PngSink sink{&png, "libpng could not start"};
  if (write_png_chunks(&sink, palette, data.data(), data.size())) return true;
  error = std::string("PNG: ") + sink.reason;
  png.clear();
  return false;
}

ChartImageFiles::ChartImageFiles(std::filesystem::path dir, std::string program_name, WriteFunction write,
                                 ChartFileOptions options)
    : dir_(dir),
      files_(std::move(dir), program_name.empty() ? "numlab" : std::move(program_name), std::move(write)),
      options_(options) {
  files_.count_also(chart_file_suffixes());
}

void ChartImageFiles::save(const ScreenView& screen) {
  last_saved_.clear();
  if (!options_.any()) return;
  std::vector<ChartFile> made;
  std::string error;
  if (!make_chart_files(screen, options_, made, error)) {
    warn(error);
    return;
  }
  std::vector<NewFile> set;
  set.reserve(made.size());
  for (const ChartFile& file : made) set.push_back({file.suffix, file.bytes});
  const SaveOutcome outcome = files_.save(set);
  if (outcome.number == 0) {
    warn(outcome.file + ": " + outcome.reason());
    return;
  }
  last_saved_ = (dir_ / files_.name(outcome.number, set.front().suffix)).string();
  ++saved_;
}

void ChartImageFiles::warn(const std::string& what) {
  if (warned_) return;
  warned_ = true;
  write_all(STDERR_FILENO, "numlab: cannot save a chart (" + shown_text(what, 300) + "); the run goes on\n");
}

}  // namespace numlab::graphics
