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

// A gas (its adiabatic index k) and a nozzle profile: inlet, throat and exit at x1, x2,
// x3 with radii y1, y2, y3.
struct NozzleProfile {
  long double k, x1, x2, x3, y1, y2, y3;
};

// The fixed data of the nozzle programs: air (k = 1.4) through the profile
// (0, 0.1) - (0.1, 0.04) - (0.25, 0.75).
inline constexpr NozzleProfile kFixedNozzle{1.4L, 0.0L, 0.1L, 0.25L, 0.1L, 0.04L, 0.75L};

// The profile on a grid of the given number of points.
template <std::size_t Capacity>
void use_profile(NozzleState<Capacity>& s, std::uint16_t points, const NozzleProfile& p) {
  s.N = points;
  s.k = Real(p.k);
  s.x1 = Real(p.x1);
  s.x2 = Real(p.x2);
  s.x3 = Real(p.x3);
  s.y1 = Real(p.y1);
  s.y2 = Real(p.y2);
  s.y3 = Real(p.y3);
}

// The fixed data on a grid of the given number of points.
template <std::size_t Capacity>
void use_fixed_data(NozzleState<Capacity>& s, std::uint16_t points) {
  use_profile(s, points, kFixedNozzle);
}

}  // namespace numlab
