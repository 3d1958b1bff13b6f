#pragma once
// The charts of a nozzle study pass: the profile and the Mach number along the axis,
// then the four gas-dynamic functions of the Mach number, drawn against M and along X.

#include <array>
#include <cstddef>
#include <string_view>

#include "chart/chart.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "services/graphics/device.hpp"
#include "services/real/real.hpp"

namespace numlab {

// Chart titles (code page 866 bytes) and the names of the two single curves (UTF-8, for
// the saved data); nozzle_bisect passes its Russian ones.
struct NozzleChartTitles {
  std::string_view profile = "Profile of the Nozzle ";
  std::string_view mach = "Disposition of  Mach number by the axis";
  std::string_view functions_by_mach = "Gasdynamic function,s from Mach number";
  std::string_view functions_by_axis = "Gasdynamic function,s by the axis ";
  std::string_view profile_curve = "nozzle radius";
  std::string_view mach_curve = "Mach number";
};

// The four gas-dynamic functions, rows 1..4, as the saved data and the legends name them.
inline constexpr std::array<std::string_view, 4> kGasFunctionNames = {"p/p₀", "ρ/ρ₀", "a/a₀", "T/T₀"};

// The four functions at one Mach number, rows 1..4 at positions 0..3: pressure, density,
// speed of sound and temperature over their stagnation values. Every power is exp of a
// logarithm, ln s taken anew for each row.
std::array<Real, 4> gas_functions(Real k, Real mach);

// Fills rows 1..4 of GF at points 1..N from M and k.
template <std::size_t Capacity>
void compute_gas_functions(NozzleState<Capacity>& s) {
  for (std::size_t i = 1; i <= s.N; ++i) {
    const std::array<Real, 4> f = gas_functions(s.k, s.M[i]);
    for (std::size_t row = 1; row <= f.size(); ++row) s.GF[row][i] = f[row - 1];
  }
}

template <std::size_t Capacity>
void show_nozzle_charts(graphics::GraphicsDevice& device, NozzleState<Capacity>& s,
                        const NozzleChartTitles& titles = {}) {
  const auto n = static_cast<std::int16_t>(s.N);
  plot_curve(device, n, 1, 1, 600, 450, s.X, s.Y, 11, 11, "X", "Y", titles.profile, titles.profile_curve);
  plot_curve(device, n, 1, 1, 600, 450, s.X, s.M, 11, 11, "X", "M", titles.mach, titles.mach_curve);
  compute_gas_functions(s);
  plot_curves(device, 4, n, 1, 1, 600, 450, s.M, s.GF, 11, 11, "M", "GF", titles.functions_by_mach,
              kGasFunctionNames);
  plot_curves(device, 4, n, 1, 1, 600, 450, s.X, s.GF, 11, 11, "X", "GF", titles.functions_by_axis,
              kGasFunctionNames);
}

}  // namespace numlab
