#pragma once
// The chart file encoders are modules, loaded when a run first saves a file that needs
// them (chart_encoder_modules.hpp), so that a run that saves no chart, or only CSV, maps
// neither libpng and ISA-L nor cairo and the dozen libraries cairo brings:
//   - the PNG module (libpng, ISA-L) writes a picture handed to it a band of rows at a
//     time, so that no whole enlarged image is ever held;
//   - the vector module (cairo) writes SVG and PDF, and draws the print style's pixels
//     at a scale for the PNG module to write.
// Like the display modules, each links only its own libraries and the C and C++
// runtimes, carries this interface version in a note of its file, and is refused when
// its version is not the program's.

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/graphics/chart_settings.hpp"
#include "services/graphics/display_host.hpp"
#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// Raised whenever a table below, ScreenView or the entries change.
inline constexpr std::uint32_t kChartEncoderInterfaceVersion = 1;

struct ChartEncoderNote {
  std::uint32_t name_size = sizeof kDisplayModuleNoteName;
  std::uint32_t desc_size = sizeof(std::uint32_t);
  std::uint32_t type = kDisplayModuleNoteType;
  char name[8] = {'n', 'u', 'm', 'l', 'a', 'b', '\0', '\0'};
  std::uint32_t version = kChartEncoderInterfaceVersion;
};

// A picture for the PNG module. Its rows are asked for in order, a band at a time, each
// row's pixels one byte after the start of its place in out (the byte before is the PNG
// filter's, the encoder's to set): one colour number a pixel with a palette, else RGB.
struct PngPicture {
  int width = 0, height = 0;
  const Rgb* palette = nullptr;  // nullptr: RGB
  int palette_size = 0;          // 1 to 256
  // false, with why in error, when the rows cannot be made; the encoder then stops.
  bool (*rows)(void* context, int y, int count, std::uint8_t* out, std::size_t stride,
               std::string& error) = nullptr;
  void* context = nullptr;
};

struct PngEncoder {
  std::uint32_t version = kChartEncoderInterfaceVersion;
  std::size_t size = sizeof(PngEncoder);
  // The PNG in png; false, with the reason in error, when it cannot be made.
  bool (*encode)(const PngPicture& picture, std::string& png, std::string& error) = nullptr;
};

struct VectorEncoder {
  std::uint32_t version = kChartEncoderInterfaceVersion;
  std::size_t size = sizeof(VectorEncoder);
  // 640 x 480 px (SVG) or pt (PDF).
  bool (*svg)(const ScreenView& screen, ChartStyle style, std::string& svg, std::string& error) = nullptr;
  bool (*pdf)(const ScreenView& screen, ChartStyle style, std::string& pdf, std::string& error) = nullptr;
  // The print style drawn at 640·scale x 480·scale, as an RGB PNG made by png.
  bool (*print_png)(const ScreenView& screen, int scale, const PngEncoder& png, std::string& out,
                    std::string& error) = nullptr;
};

template <typename Table>
bool encoder_fits(const Table* table) {
  return table != nullptr && table->version == kChartEncoderInterfaceVersion && table->size == sizeof(Table);
}

}  // namespace numlab::graphics

extern "C" {
// Exported by both modules: the kChartEncoderInterfaceVersion it was built with.
extern const std::uint32_t numlab_chart_encoder_interface_version;
// Their entries: numlab_png_encoder_entry, numlab_vector_encoder_entry.
using NumlabPngEncoderEntry = const numlab::graphics::PngEncoder* (*)();
using NumlabVectorEncoderEntry = const numlab::graphics::VectorEncoder* (*)();
}
