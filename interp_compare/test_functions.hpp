#pragma once
// The three functions interp_compare interpolates, each with its interval, its value and
// slope in Real arithmetic (the nodes and the clamped spline's end slopes) and its value
// in long double (the reference the errors are measured against).

#include <cstdint>
#include <span>
#include <string_view>

#include "services/real/real.hpp"

namespace numlab {

struct TestFunction {
  std::uint16_t number;      // as the dialogue offers it
  std::string_view formula;  // the console's text
  long double a, b;          // the interval
  Real (*value)(Real x);     // at the nodes
  Real (*slope)(Real x);     // the clamped spline's ends
  long double (*reference)(long double x);
};

// Functions 1 to 3: x^2 sin x on [0, 5], x^2 sin 5x + 100 on [0, 5], 1/(1 + 25x^2) on [-1, 1].
std::span<const TestFunction> test_functions();

}  // namespace numlab
