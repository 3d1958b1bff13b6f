// The PNG module: a picture's rows deflated by ISA-L a band at a time, in IDAT chunks that
// libpng frames. A chart is long runs of a few colours; ISA-L's fastest level deflates
// it several times as fast as zlib's fastest run-length matching, in fewer bytes. Rows
// go in unfiltered (filter 0, as palette rows want): an enlarged screen repeats each row
// within deflate's window, and the print style is mostly runs of white.

#include <isa-l/igzip_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "services/graphics/chart_encoders.hpp"

namespace numlab::graphics {
namespace {

// Rows are asked for in bands of about this many bytes: few enough to be still in the
// core's own cache when they are deflated.
constexpr std::size_t kBandBytes = 256 << 10;
// Deflated data goes out in IDAT chunks of at most this many bytes.
constexpr std::size_t kChunkBytes = 1 << 18;

// Where libpng's output and its reason for failing go.
struct PngSink {
  std::string* bytes;
  char reason[160];
};

// libpng stops by longjmp from here; its message is kept for the error, never printed.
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

// The functions that call libpng keep only plain locals across their setjmp, so nothing
// is skipped when it jumps; the rows and the compressor are worked outside them.

// The signature, the header and the palette.
bool write_png_header(png_structp png, png_infop info, const PngPicture& picture) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               8, picture.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (picture.palette) {
    png_color colours[256];
    for (int i = 0; i < picture.palette_size; ++i)
      colours[i] = png_color{picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
    png_set_PLTE(png, info, colours, picture.palette_size);
  }
  png_write_info(png, info);
  return true;
}

// One chunk as it stands (png_write_end would look for rows libpng deflated itself).
bool write_png_chunk(png_structp png, const char* name, const std::uint8_t* data, std::size_t size) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_chunk(png, reinterpret_cast<png_const_bytep>(name), data, size);
  return true;
}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, &info);
  }
};

// ISA-L's stream, whose output goes out in IDAT chunks as its buffer fills.
class IdatStream {
 public:
  IdatStream(png_structp png, PngSink& sink) : png_(png), sink_(sink) {}

  // false, with why, when the buffers cannot be had.
  bool start(std::string& why) {
    try {
      out_.resize(kChunkBytes);
      level_buffer_.resize(ISAL_DEF_LVL1_SMALL);
    } catch (const std::bad_alloc&) {
      why = "out of memory";
      return false;
    }
    isal_deflate_init(&stream_);
    stream_.gzip_flag = IGZIP_ZLIB;
    stream_.level = 1;
    stream_.level_buf = level_buffer_.data();
    stream_.level_buf_size = ISAL_DEF_LVL1_SMALL;
    stream_.flush = NO_FLUSH;
    reset_output();
    return true;
  }

  // Deflates size bytes; the last call ends the stream and writes what is left.
  bool add(std::uint8_t* data, std::size_t size, bool last, std::string& why) {
    stream_.next_in = data;
    stream_.avail_in = static_cast<std::uint32_t>(size);
    stream_.end_of_stream = last ? 1 : 0;
    for (;;) {
      if (isal_deflate(&stream_) != COMP_OK) {
        why = "the image data could not be compressed";
        return false;
      }
      const bool done = last ? stream_.internal_state.state == ZSTATE_END : stream_.avail_in == 0;
      if (stream_.avail_out == 0 || (done && last)) {
        const std::size_t size_out = out_.size() - stream_.avail_out;
        if (size_out > 0 && !write_png_chunk(png_, "IDAT", out_.data(), size_out)) {
          why = sink_.reason;
          return false;
        }
        reset_output();
      }
      if (done) return true;
    }
  }

 private:
  void reset_output() {
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<std::uint32_t>(out_.size());
  }

  png_structp png_;
  PngSink& sink_;
  isal_zstream stream_{};
  std::vector<std::uint8_t> out_, level_buffer_;
};

// The rows, a band at a time, through the stream.
bool write_rows(const PngPicture& picture, IdatStream& stream, std::string& why) {
  const std::size_t pixel_bytes = picture.palette ? 1 : 3;
  const std::size_t stride = 1 + pixel_bytes * static_cast<std::size_t>(picture.width);
  const int band = static_cast<int>(std::clamp<std::size_t>(kBandBytes / stride, 1, picture.height));
  std::vector<std::uint8_t> rows;
  try {
    rows.resize(stride * static_cast<std::size_t>(band));
  } catch (const std::bad_alloc&) {
    why = "out of memory";
    return false;
  }
  for (int y = 0; y < picture.height; y += band) {
    const int count = std::min(band, picture.height - y);
    if (!picture.rows(picture.context, y, count, rows.data(), stride, why)) return false;
    for (int k = 0; k < count; ++k) rows[static_cast<std::size_t>(k) * stride] = 0;
    if (!stream.add(rows.data(), stride * static_cast<std::size_t>(count), y + count == picture.height, why))
      return false;
  }
  return true;
}

bool encode(const PngPicture& picture, std::string& png, std::string& error) {
  png.clear();
  if (picture.width <= 0 || picture.height <= 0 || !picture.rows ||
      (picture.palette && (picture.palette_size < 1 || picture.palette_size > 256))) {
    error = "PNG: no picture";
    return false;
  }
  PngSink sink{&png, "libpng could not start"};
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
  if (writer.png) writer.info = png_create_info_struct(writer.png);
  if (!writer.info) {
    error = "PNG: libpng could not start";
    return false;
  }
  png_set_write_fn(writer.png, &sink, on_png_write, on_png_flush);
  std::string why;
  IdatStream stream(writer.png, sink);
  bool made = write_png_header(writer.png, writer.info, picture);
  if (!made) why = sink.reason;
  made = made && stream.start(why) && write_rows(picture, stream, why);
  if (made && !write_png_chunk(writer.png, "IEND", nullptr, 0)) {
    why = sink.reason;
    made = false;
  }
  if (made) return true;
  error = "PNG: " + why;
  png.clear();
  return false;
}

constexpr PngEncoder kEncoder{.encode = &encode};

}  // namespace
}  // namespace numlab::graphics

extern "C" {

const std::uint32_t numlab_chart_encoder_interface_version = numlab::graphics::kChartEncoderInterfaceVersion;
[[gnu::used, gnu::section(".note.numlab")]] alignas(4) const numlab::graphics::ChartEncoderNote
    numlab_chart_encoder_interface_note{};

const numlab::graphics::PngEncoder* numlab_png_encoder_entry() {
  return &numlab::graphics::kEncoder;
}
}
