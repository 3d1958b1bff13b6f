#pragma once
// The program's side of the chart file encoders (chart_encoders.hpp): each module is
// loaded on first use, from beside the program's own file like the display modules
// (display_module_dir()), and stays loaded for the rest of the run.

#include <string>

#include "services/graphics/chart_encoders.hpp"

namespace numlab::graphics {

// The module's table; nullptr, with why in a few words (the file missing, damaged, of
// another interface version), when it cannot be had. Asked again, the same answer.
const PngEncoder* png_encoder(std::string& why);
const VectorEncoder* vector_encoder(std::string& why);

}  // namespace numlab::graphics
