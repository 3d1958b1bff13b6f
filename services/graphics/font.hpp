#pragma once
// The 8 x 8 font of the screen: one glyph for each code page 866 code, converted at
// build time from a console font. Row 0 is the top; bit 7 of a row is its left pixel.

#include <array>
#include <cstdint>

namespace numlab::graphics {

extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;

inline const std::array<std::uint8_t, 8>& glyph(unsigned char code) {
  return kFont8x8[code];
}

}  // namespace numlab::graphics
