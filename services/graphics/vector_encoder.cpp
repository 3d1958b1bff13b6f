// The vector module: SVG, PDF and the print style's pixels, drawn with cairo
// (chart_vector.hpp), behind the table the program takes from its entry.

#include "services/graphics/chart_encoders.hpp"
#include "services/graphics/chart_vector.hpp"

namespace {

constexpr numlab::graphics::VectorEncoder kEncoder{
    .svg = &numlab::graphics::render_svg,
    .pdf = &numlab::graphics::render_pdf,
    .print_png = &numlab::graphics::render_print_png,
};

}  // namespace

extern "C" {

const std::uint32_t numlab_chart_encoder_interface_version = numlab::graphics::kChartEncoderInterfaceVersion;
[[gnu::used, gnu::section(".note.numlab")]] alignas(4) const numlab::graphics::ChartEncoderNote
    numlab_chart_encoder_interface_note{};

const numlab::graphics::VectorEncoder* numlab_vector_encoder_entry() {
  return &kEncoder;
}
}
