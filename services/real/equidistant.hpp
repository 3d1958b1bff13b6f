#pragma once
// Equidistant nodes: the grids of the studies' tables and the values of the charts' grid
// labels.

#include <cstdint>

#include "services/real/real.hpp"

namespace numlab {

// Node i of n equidistant nodes from a to b, counted from 1, as
// ((b - a) * (i - 1)) / (n - 1) + a: every printed table and chart depends on this order
// of the roundings, so nothing else computes a node. n = 1 divides by zero (200).
inline Real equidistant_node(Real a, Real b, std::int64_t i, std::int64_t n) {
  return ((b - a) * Real::from_int(i - 1)) / Real::from_int(n - 1) + a;
}

}  // namespace numlab
