#pragma once
// The study pass of the nozzle programs: the sweep along the nozzle axis with a chosen
// root finder, then the charts of the pass.

#include <cstddef>
#include <type_traits>

#include "nozzle_study/nozzle_charts.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "root_finders/root_finder.hpp"
#include "services/graphics/device.hpp"
#include "services/real/equidistant.hpp"

namespace numlab {

// Fills X, Y and M at points 1..N from N, k and the profile. The finder stores the root
// into M[i] or writes its message and leaves M[i] as it was. A point on the throat is
// solved twice, the supersonic call last; a point in neither part keeps Y and M. The
// finder is anything called as a RootFinder is, or with the point's number i after
// mach, for a caller that keeps something of its own per point.
template <std::size_t Capacity, class Finder>
void sweep_axis(NozzleState<Capacity>& s, Finder&& finder) {
  const Real subsonic(0.0L);
  const Real supersonic(1.0L);
  const auto solve = [&finder](Real q, Real branch, Real k, Real& mach, unsigned i) {
    if constexpr (std::is_invocable_v<Finder&, Real, Real, Real, Real&, unsigned>) {
      finder(q, branch, k, mach, i);
    } else {
      finder(q, branch, k, mach);
    }
  };
  for (unsigned i = 1; i <= s.N; ++i) {
    s.X[i] = equidistant_node(s.x1, s.x3, i, s.N);
    if (s.x1 <= s.X[i] && s.X[i] <= s.x2) {
      s.Y[i] = ((s.x2 - s.X[i]) / (s.x2 - s.x1)) * s.y1 + ((s.X[i] - s.x1) / (s.x2 - s.x1)) * s.y2;
      s.q = sqr(s.y2 / s.Y[i]);
      solve(s.q, subsonic, s.k, s.M[i], i);
    }
    if (s.x2 <= s.X[i] && s.X[i] <= s.x3) {
      s.Y[i] = ((s.x3 - s.X[i]) / (s.x3 - s.x2)) * s.y2 + ((s.X[i] - s.x2) / (s.x3 - s.x2)) * s.y3;
      s.q = sqr(s.y2 / s.Y[i]);
      solve(s.q, supersonic, s.k, s.M[i], i);
    }
  }
}

template <std::size_t Capacity>
void study_pass(graphics::GraphicsDevice& device, NozzleState<Capacity>& s, RootFinder finder,
                const NozzleChartTitles& titles = {}) {
  sweep_axis(s, finder);
  show_nozzle_charts(device, s, titles);
}

}  // namespace numlab
