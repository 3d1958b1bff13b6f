#pragma once
// The clamped cubic spline through nodes X[1..n], Y[1..n]: the spline whose slopes at the
// two ends are given (here the function's own), so that it keeps the fourth order up to
// the ends, where the natural spline's zero end moments cost it two orders. Its value
// between nodes is the natural spline's formula (spline_value) with these moments.

#include <cstddef>
#include <cstdint>

#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {

// Moments M[1..n] of the spline with slope first_slope at X[1] and last_slope at X[n]:
// the interior equations of the natural spline, and at the ends
//   (h/3)*M[1] + (h/6)*M[2] = (Y[2] - Y[1])/h - first_slope,
//   (h/6)*M[n-1] + (h/3)*M[n] = last_slope - (Y[n] - Y[n-1])/h,
// solved by the same forward sweep M[i] = alpha[i]*M[i+1] + beta[i] and back substitution.
// Needs 2 <= n <= Capacity and X strictly increasing.
template <std::size_t Capacity>
RealArray<Capacity> clamped_moments(std::uint16_t n, const RealArray<Capacity>& X,
                                    const RealArray<Capacity>& Y, Real first_slope, Real last_slope) {
  const Real three(3.0L);
  const Real six(6.0L);
  const Real two(2.0L);
  RealArray<Capacity> alpha;
  RealArray<Capacity> beta;
  {
    const Real h = X[2] - X[1];
    const Real D = h / three;
    alpha[1] = -(h / six) / D;
    beta[1] = ((Y[2] - Y[1]) / h - first_slope) / D;
  }
  for (std::size_t i = 2; i + 1 <= n; ++i) {
    const Real h1 = X[i] - X[i - 1];
    const Real h2 = X[i + 1] - X[i];
    const Real A = h1 / six;
    const Real B = (h1 + h2) / six;
    const Real C = h2 / six;
    const Real F = (Y[i + 1] - Y[i]) / h2 - (Y[i] - Y[i - 1]) / h1;
    const Real D = alpha[i - 1] * A + two * B;
    alpha[i] = -C / D;
    beta[i] = (F - beta[i - 1] * A) / D;
  }
  RealArray<Capacity> M;
  {
    const Real h = X[n] - X[n - 1];
    const Real A = h / six;
    const Real F = last_slope - (Y[n] - Y[n - 1]) / h;
    M[n] = (F - beta[n - 1] * A) / (alpha[n - 1] * A + h / three);
  }
  for (std::size_t i = n - 1; i >= 1; --i) M[i] = M[i + 1] * alpha[i] + beta[i];
  return M;
}

}  // namespace numlab
