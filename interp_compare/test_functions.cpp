/*
 * Defines each function twice, in Real arithmetic and in long double, so that an error measured
 * against the reference includes the rounding of the Real nodes. Each slope is the derivative
 * worked out by hand and must change together with its function.
 */
#include "interp_compare/test_functions.hpp"

#include <array>
#include <cmath>

namespace numlab {
namespace {

// Written as spline_point's and lagrange_point's x^2 sin x, and spline_study's function,
// so that the nodes hold the digits those programs print.
Real square_sine(Real x) {
  return sqr(x) * sin(x);
}
Real square_sine_slope(Real x) {
  return Real(2.0L) * x * sin(x) + sqr(x) * cos(x);
}
long double square_sine_reference(long double x) {
  return x * x * std::sin(x);
}

Real fast_sine(Real x) {
  return (x * x) * sin(Real(5.0L) * x) + Real(100.0L);
}
Real fast_sine_slope(Real x) {
  const Real five(5.0L);
  return Real(2.0L) * x * sin(five * x) + five * sqr(x) * cos(five * x);
}
long double fast_sine_reference(long double x) {
  return x * x * std::sin(5 * x) + 100;
}

Real runge(Real x) {
  return Real(1.0L) / (Real(1.0L) + Real(25.0L) * sqr(x));
}
// The chain rule gives -25 * 2x over the squared denominator, which is at least 1 and so never
// divides by zero.
Real runge_slope(Real x) {
  return Real(-50.0L) * x / sqr(Real(1.0L) + Real(25.0L) * sqr(x));
}
long double runge_reference(long double x) {
  return 1 / (1 + 25 * x * x);
}

// Entry k must carry number k + 1, because the dialogue takes the typed number less one as the
// index.
const std::array<TestFunction, 3> kFunctions = {{
    {1, "x^2*sin(x) on [0, 5]", 0, 5, square_sine, square_sine_slope, square_sine_reference},
    {2, "x^2*sin(5x)+100 on [0, 5]", 0, 5, fast_sine, fast_sine_slope, fast_sine_reference},
    {3, "1/(1+25x^2) on [-1, 1], Runge's function", -1, 1, runge, runge_slope, runge_reference},
}};

}  // namespace

std::span<const TestFunction> test_functions() {
  return kFunctions;
}

}  // namespace numlab
