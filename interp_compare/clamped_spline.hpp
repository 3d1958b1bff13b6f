#pragma once
// The clamped cubic spline through nodes X[1..n], Y[1..n]: the spline whose slopes at the
// two ends are given (here the function's own), so that it keeps the fourth order up to
// the ends, where the natural spline's zero end moments cost it two orders. Its value
// between nodes is the natural spline's formula (spline_value) with these moments.

#include <cstddef>
#include <cstdint>

#include "services/real/real.hpp"
#include "services/real/real_array.hpp"
#include "spline_study/spline.hpp"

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
  RealArray<Capacity> alpha;
  RealArray<Capacity> beta;
  {
    const Real h = X[2] - X[1];
    const Real D = h / three;
    alpha[1] = -(h / six) / D;
    beta[1] = ((Y[2] - Y[1]) / h - first_slope) / D;
  }
  for (std::size_t i = 2; i + 1 <= n; ++i) sweep_row(i, X, Y, alpha, beta);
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
