#include "services/graphics/chart_images.hpp"

#include <isa-l/igzip_lib.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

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
// range), built here from its bits.
double exact_double(Real value) {
  if (value.is_zero()) return 0.0;
  const std::uint64_t sign = value.is_negative() ? 1 : 0;
  const std::uint64_t exponent = static_cast<std::uint64_t>(value.exponent_byte()) - 129 + 1023;
  const std::uint64_t fraction = value.significand() & ((1ull << 39) - 1);
  return std::bit_cast<double>(sign << 63 | exponent << 52 | fraction << (52 - 39));
}

__extension__ typedef unsigned __int128 u128;
constexpr int kDigits = 12;

// 10^0 ... 10^38, all below 2^127.
constexpr auto kPowersOfTen = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (std::size_t n = 1; n < p.size(); ++n) p[n] = p[n - 1] * 10;
  return p;
}();
constexpr u128 power_of_ten(int n) {
  return kPowersOfTen[static_cast<std::size_t>(n)];
}

// The value m * 2^q (m below 2^40) times 10^k, rounded to an integer, ties to even, when
// every step fits 128 bits; 0 when one would not.
u128 scaled_and_rounded(std::uint64_t m, int q, int k) {
  u128 numerator = m;
  int shift = 0;  // the denominator's power of two
  if (k > 0) {
    if (k > 26) return 0;  // m * 10^k < 2^127
    numerator *= power_of_ten(k);
  }
  if (q > 0) {
    if (q > 87) return 0;
    numerator <<= q;  // m * 2^q < 2^127 (k is then at most 0)
  } else {
    shift = -q;
  }
  u128 quotient, remainder, half;
  bool tie_possible;
  if (k >= 0) {
    if (shift > 126) return 0;
    quotient = numerator >> shift;
    remainder = numerator & ((u128{1} << shift) - 1);
    half = shift == 0 ? 0 : u128{1} << (shift - 1);
    tie_possible = shift > 0;
  } else {
    if (-k > 38 || shift > 0) return 0;  // 10^38 < 2^127; q <= 0 with k < 0 cannot hold 12 digits
    const u128 divisor = power_of_ten(-k);
    quotient = numerator / divisor;
    remainder = numerator % divisor;
    half = divisor / 2;  // 10^n is even
    tie_possible = true;
  }
  if (tie_possible && (remainder > half || (remainder == half && (quotient & 1) != 0))) ++quotient;
  return quotient;
}

// The twelve significant digits of the exact value, rounded to nearest with ties to
// even, and the decimal exponent of the first; false for values outside what 128-bit
// steps reach (below about 10^-15 in magnitude), which take the general path.
bool twelve_digits(Real value, std::uint64_t& digits, int& exponent) {
  const std::uint64_t m = value.significand();
  const int q = value.exponent_byte() - 129 - 39;
  // floor(log10 2^(q + 39)): the decimal exponent, or one less than it.
  int e10 = ((q + 39) * 78913) >> 18;
  constexpr u128 kLow = power_of_ten(kDigits - 1), kHigh = power_of_ten(kDigits);
  for (int attempt = 0; attempt < 2; ++attempt, ++e10) {
    const u128 d = scaled_and_rounded(m, q, kDigits - 1 - e10);
    if (d < kLow) return false;  // out of reach
    if (d > kHigh) continue;     // the exponent was one too small
    if (d == kHigh) {            // rounded up to the next power of ten
      digits = static_cast<std::uint64_t>(kLow);
      exponent = e10 + 1;
    } else {
      digits = static_cast<std::uint64_t>(d);
      exponent = e10;
    }
    return true;
  }
  return false;
}

// Text of a CSV number: printf's %.12g of the exact value (12 significant digits,
// fixed notation for decimal exponents -4 to 11 and scientific otherwise, trailing zeros
// and a bare point dropped).
void append_number(std::string& out, Real value) {
  std::uint64_t digits = 0;
  int exponent = 0;
  if (value.is_zero() || value.exponent_byte() == 0 || !twelve_digits(value, digits, exponent)) {
    char buf[32];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, exact_double(value), std::chars_format::general, kDigits).ptr;
    out.append(buf, end);
    return;
  }
  char text[kDigits];
  for (int i = kDigits - 1; i >= 0; --i, digits /= 10) text[i] = static_cast<char>('0' + digits % 10);
  int used = kDigits;
  while (used > 1 && text[used - 1] == '0') --used;  // the zeros that would be dropped
  if (value.is_negative()) out += '-';
  if (exponent < -4 || exponent >= kDigits) {
    out += text[0];
    if (used > 1) {
      out += '.';
      out.append(text + 1, static_cast<std::size_t>(used - 1));
    }
    out += exponent < 0 ? "e-" : "e+";
    const int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100) out += static_cast<char>('0' + e / 100);
    out += static_cast<char>('0' + e / 10 % 10);
    out += static_cast<char>('0' + e % 10);
  } else if (exponent >= 0) {
    const int whole = exponent + 1;
    out.append(text, static_cast<std::size_t>(whole));
    if (used > whole) {
      out += '.';
      out.append(text + whole, static_cast<std::size_t>(used - whole));
    }
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(text, static_cast<std::size_t>(used));
  }
}

void append_count(std::string& out, std::size_t n) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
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

std::string chart_csv(const std::vector<PointSet>& point_sets) {
  std::string out = "title,series,i,x,y,series_name,x_name,y_name\n";
  for (std::size_t s = 0; s < point_sets.size(); ++s) {
    const PointSet& set = point_sets[s];
    const std::string title = csv_field(cp866_to_utf8(set.title));
    const std::string names = ',' + csv_field(set.name) + ',' + csv_field(cp866_to_utf8(set.x_name)) + ',' +
                              csv_field(cp866_to_utf8(set.y_name)) + '\n';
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
      out += names;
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
  set.reserve(made.size());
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
