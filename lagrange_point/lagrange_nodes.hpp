#pragma once
// Lagrange interpolation on a few consecutive nodes of a table, the way lagrange_point
// takes them: the node interval that holds the point, a window of nodes that starts at
// that interval and slides left near the right end, and the polynomial's value there in
// Lagrange form. Real arithmetic in a fixed order, so that the printed digits do not
// depend on the compiler.

#include <cstddef>
#include <cstdint>

#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {

// The interval with X[i] <= p < X[i+1] among nodes X[1..n]; the last node belongs to the
// last interval. p lies in [X[1], X[n]], n >= 2.
template <std::size_t Capacity>
std::uint16_t lagrange_interval(std::uint16_t n, const RealArray<Capacity>& X, Real p) {
  for (std::uint16_t i = 1; i + 1 <= n; ++i) {
    if (X[i] <= p && p < X[i + 1]) return i;
  }
  return static_cast<std::uint16_t>(n - 1);
}

// The first of count nodes for interval i: i itself, or, near the right end, the node
// that makes the window end at X[n]. count <= n.
inline std::uint16_t lagrange_window_start(std::uint16_t i, std::uint16_t count, std::uint16_t n) {
  return static_cast<std::uint16_t>(i + count - 1 <= n ? i : n - count + 1);
}

// Degree 1 on nodes i and i+1, as the two weighted values.
template <std::size_t Capacity>
Real lagrange_linear(const RealArray<Capacity>& X, const RealArray<Capacity>& Y, std::uint16_t i, Real p) {
  return (X[i + 1] - p) * Y[i] / (X[i + 1] - X[i]) + Y[i + 1] * (p - X[i]) / (X[i + 1] - X[i]);
}

// The Lagrange polynomial on the nodes first..first+count-1, at p: each term is Y[j]
// times the product of the numerator differences over that of the denominator ones,
// the terms added in ascending order of j.
template <std::size_t Capacity>
Real lagrange_value(const RealArray<Capacity>& X, const RealArray<Capacity>& Y, std::uint16_t first,
                    std::uint16_t count, Real p) {
  Real sum;
  for (std::uint16_t j = first; j < first + count; ++j) {
    Real numerator(1.0L);
    Real denominator(1.0L);
    for (std::uint16_t m = first; m < first + count; ++m) {
      if (m == j) continue;
      numerator = numerator * (p - X[m]);
      denominator = denominator * (X[j] - X[m]);
    }
    sum = sum + Y[j] * numerator / denominator;
  }
  return sum;
}

}  // namespace numlab
