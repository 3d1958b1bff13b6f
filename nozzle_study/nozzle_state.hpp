#pragma once
// The program-wide data of a nozzle study run, zero at start.

#include <cstddef>
#include <cstdint>

#include "services/real_array.hpp"

namespace numlab {

template <std::size_t Capacity>
struct NozzleState {
  static constexpr std::size_t capacity = Capacity;
  std::uint16_t N = 0;  // points along the axis
  Real k;               // adiabatic index
  Real x1, x2, x3;      // inlet, throat and exit coordinates
  Real y1, y2, y3;      // radii there
  RealArray<Capacity> X, Y, M;
  CurveBlock<Capacity> GF;
  Real q;               // area ratio at the point being solved
};

}  // namespace numlab
