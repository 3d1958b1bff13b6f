// One chart of four curves of 200 points (the size of nozzle_bisect's function charts):
// drawing it into the raster, and encoding the finished screen as PNG.

#include <benchmark/benchmark.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/chart.hpp"
#include "services/graphics/chart_csv.hpp"
#include "services/graphics/chart_images.hpp"
#include "services/graphics/encode_png.hpp"
#include "services/graphics/raster_device.hpp"
#include "services/real/real.hpp"

namespace {

using numlab::Real;
namespace graphics = numlab::graphics;

constexpr std::int16_t kPoints = 200;
constexpr std::int16_t kCurves = 4;

// The screen is shown to nobody: the wait for Enter returns at once.
class ImmediateDisplay final : public graphics::Display {
 public:
  bool open() override { return true; }
  void show_and_wait(const graphics::ScreenView&) override {}
  void close() override {}
};

// Four falling curves over one X array, shaped like the gas-dynamic functions of the
// nozzle study (values between 0 and 1, steep near the start).
struct ChartData {
  std::vector<Real> xs;
  std::array<std::vector<Real>, kCurves> ys;

  ChartData() {
    const Real last = Real::from_int(kPoints - 1);
    for (int i = 0; i < kPoints; ++i) {
      const Real x = Real(0.25L) * Real::from_int(i) / last;
      xs.push_back(x);
      for (int k = 0; k < kCurves; ++k)
        ys[k].push_back(numlab::exp(-(Real::from_int(k + 1) * Real(4.0L)) * x));
    }
  }

  std::array<std::span<const Real>, kCurves> rows() const {
    std::array<std::span<const Real>, kCurves> r;
    for (int k = 0; k < kCurves; ++k) r[k] = ys[k];
    return r;
  }
};

void draw(graphics::RasterDevice& device, const ChartData& data) {
  const auto rows = data.rows();
  numlab::plot_curves(device, kCurves, kPoints, 1, 1, 600, 450, data.xs, rows, 11, 11, "X", "GF",
                      "Gas-dynamic functions");
}

void BM_draw_plot_curves(benchmark::State& state) {
  const ChartData data;
  graphics::RasterDevice device(std::make_unique<ImmediateDisplay>());
  for ([[maybe_unused]] auto _ : state) {
    draw(device, data);
    benchmark::DoNotOptimize(device.raster().pixels().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_draw_plot_curves)->Unit(benchmark::kMicrosecond);

// The screen that the chart above leaves in the raster, encoded with the palette, in
// memory: the encoding, not the disk, is measured.
void BM_encode_png(benchmark::State& state) {
  const ChartData data;
  graphics::RasterDevice device(std::make_unique<ImmediateDisplay>());
  draw(device, data);
  std::string png, error;
  for ([[maybe_unused]] auto _ : state) {
    if (!graphics::encode_png(device.raster(), png, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_encode_png)->Unit(benchmark::kMicrosecond);

// The screen saved as NUMLAB_CHARTS does: image and data into new files of a temporary
// folder, each written to a temporary name and linked onto the next free number.
void BM_save_chart_files(benchmark::State& state) {
  const ChartData data;
  graphics::RasterDevice device(std::make_unique<ImmediateDisplay>());
  draw(device, data);
  std::string dir = (std::filesystem::temp_directory_path() / "numlab_chart_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::vector<graphics::PointSet> sets(1);
  sets[0].title = "Gas-dynamic functions";
  sets[0].xs = data.xs;
  sets[0].ys = data.ys[0];
  const std::vector<graphics::TextRun> texts;
  graphics::ChartImageFiles files(dir, "bench");
  for ([[maybe_unused]] auto _ : state)
    files.save(graphics::ScreenView{device.raster(), texts, sets, device.strokes()});
  if (files.saved_screens() != static_cast<int>(state.iterations()))
    state.SkipWithError("a chart was not saved");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_save_chart_files)->Unit(benchmark::kMicrosecond);

// The CSV text of the chart's four point sets (800 rows), as NUMLAB_CHARTS saves it.
void BM_chart_csv(benchmark::State& state) {
  const ChartData data;
  std::vector<graphics::PointSet> sets(kCurves);
  for (int k = 0; k < kCurves; ++k) sets[k] = {"Gas-dynamic functions", data.xs, data.ys[k]};
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(graphics::chart_csv(sets));
}
BENCHMARK(BM_chart_csv)->Unit(benchmark::kMicrosecond);

// The same screen through libpng with all its defaults (zlib level 6, the filter chosen
// row by row), as the charts were saved before: its time and bytes, to set ours beside.
std::size_t encode_with_libpng_defaults(const graphics::Raster& raster) {
  std::size_t bytes = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep, std::size_t n) { *static_cast<std::size_t*>(png_get_io_ptr(p)) += n; },
      [](png_structp) {});
  png_set_IHDR(png, info, graphics::kScreenWidth, graphics::kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    const graphics::Rgb c = graphics::palette_rgb(static_cast<std::uint8_t>(i));
    palette[i] = png_color{c.r, c.g, c.b};
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < graphics::kScreenHeight; ++y)
    png_write_row(png, raster.pixels().data() + static_cast<std::size_t>(y) * graphics::kScreenWidth);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

void BM_encode_png_libpng_defaults(benchmark::State& state) {
  const ChartData data;
  graphics::RasterDevice device(std::make_unique<ImmediateDisplay>());
  draw(device, data);
  std::size_t bytes = 0;
  for ([[maybe_unused]] auto _ : state) {
    bytes = encode_with_libpng_defaults(device.raster());
    if (bytes == 0) {
      state.SkipWithError("libpng failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_encode_png_libpng_defaults)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
