#pragma once
// The program-wide data of a nozzle study run, zero at start.

#include <cstddef>
#include <cstdint>

#include "services/real/real_array.hpp"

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
  Real q;  // area ratio at the point being solved
};

// The fixed data of the nozzle programs on a grid of the given number of points: air
// (k = 1.4) through the profile (0, 0.1) - (0.1, 0.04) - (0.25, 0.75).
template <std::size_t Capacity>
void use_fixed_data(NozzleState<Capacity>& s, std::uint16_t points) {
  s.N = points;
  s.k = Real(1.4L);
  s.x1 = Real(0.0L);
  s.x2 = Real(0.1L);
  s.x3 = Real(0.25L);
  s.y1 = Real(0.1L);
  s.y2 = Real(0.04L);
  s.y3 = Real(0.75L);
}

}  // namespace numlab
