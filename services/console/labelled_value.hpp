#pragma once
// A label and a Real on a line of their own: how the programs echo typed data and
// report their results.

#include <string_view>

#include "services/console/console.hpp"
#include "services/real/real.hpp"

namespace numlab {

// The label as given (with its own spacing), then the value in the 17-wide exponent
// layout, then the line end.
inline void write_labelled(std::string_view label, Real value) {
  write_text(label);
  write_real(value, 17, -1);
  write_line();
}

}  // namespace numlab
