#pragma once
// The natural cubic spline through nodes X[1..n], Y[1..n]: its moments (the second
// derivative at each node), the search for the node interval that holds a point, and
// the spline's value there. Everything is Real arithmetic in a fixed order of operations,
// so that the printed digits of the studies do not depend on the compiler.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {

// One interior row i of the forward sweep: alpha[i] and beta[i] from those of row i - 1
// (shared by the natural and the clamped spline, whose end rows differ).
template <std::size_t Capacity>
void sweep_row(std::size_t i, const RealArray<Capacity>& X, const RealArray<Capacity>& Y,
               RealArray<Capacity>& alpha, RealArray<Capacity>& beta) {
  const Real six(6.0L);
  const Real two(2.0L);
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

// Moments of the natural spline: M[1] = M[n] = 0 and, for the interior nodes,
// A*M[i-1] + 2B*M[i] + C*M[i+1] = F, solved by the forward sweep M[i] = alpha[i]*M[i+1] +
// beta[i] and the back substitution. Needs 2 <= n <= Capacity and X strictly increasing.
template <std::size_t Capacity>
RealArray<Capacity> spline_moments(std::uint16_t n, const RealArray<Capacity>& X,
                                   const RealArray<Capacity>& Y) {
  // Sweep coefficients: working storage, as large as the caller's arrays.
  RealArray<Capacity> alpha;
  RealArray<Capacity> beta;
  alpha[1] = Real();
  beta[1] = Real();
  for (std::size_t i = 2; i + 1 <= n; ++i) sweep_row(i, X, Y, alpha, beta);
  RealArray<Capacity> M;
  M[n] = Real();
  for (std::size_t i = n - 1; i >= 1; --i) M[i] = M[i + 1] * alpha[i] + beta[i];
  return M;
}

// The smallest k with X[k] < x < X[k+1], both strict. Looks at X[1..n] only; a point
// outside (X[1], X[n]) or on a node has no such interval, and the caller decides what
// that means.
template <std::size_t Capacity>
std::optional<std::uint16_t> find_interval(std::uint16_t n, const RealArray<Capacity>& X, Real x) {
  for (std::size_t k = 1; k + 1 <= n && k + 1 <= Capacity; ++k) {
    if (X[k] < x && x < X[k + 1]) return static_cast<std::uint16_t>(k);
  }
  return std::nullopt;
}

// The spline on [X[k], X[k+1]] at a point strictly inside it (the distances to both
// ends must be positive: the cubes are formed as exp(3 ln d)).
template <std::size_t Capacity>
Real spline_value(const RealArray<Capacity>& X, const RealArray<Capacity>& Y, const RealArray<Capacity>& M,
                  std::uint16_t k, Real x) {
  const Real three(3.0L);
  const Real six(6.0L);
  const Real h = X[k + 1] - X[k];
  const Real d1 = X[k + 1] - x;
  const Real d2 = x - X[k];
  const Real cube1 = exp(three * ln(d1));
  const Real cube2 = exp(three * ln(d2));
  const Real T1 = M[k] * cube1 / (six * h);
  const Real T2 = M[k + 1] * cube2 / (six * h);
  const Real T3 = (Y[k] - M[k] * (h * h) / six) * d1 / h;
  const Real T4 = (Y[k + 1] - (h * h) * M[k + 1] / six) * d2 / h;
  return ((T1 + T2) + T3) + T4;
}

}  // namespace numlab
