#pragma once
// The raster as it was shown, as a paletted PNG.

#include <string>

#include "services/graphics/raster.hpp"

namespace numlab::graphics {

// 640 x 480 paletted PNG of the raster's colour numbers, in png. false (and libpng's
// reason, in error) when it cannot be made; libpng itself writes nothing anywhere.
bool encode_png(const Raster& raster, std::string& png, std::string& error);

}  // namespace numlab::graphics
