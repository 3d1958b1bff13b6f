#pragma once
// The guided dialogue's table of a nozzle study pass: at every point its axial position,
// radius, area ratio (throat area over the local area, the q the root finder solves for),
// Mach number and the four gas-dynamic functions, on the console and, with NUMLAB_CHARTS,
// as <program>-table-<n>.csv beside the charts.

#include <cstddef>
#include <string>
#include <string_view>

#include "nozzle_study/nozzle_state.hpp"
#include "services/console/result_table.hpp"
#include "services/graphics/table_files.hpp"

namespace numlab {

// After show_nozzle_charts (GF filled). A point that got no radius (a profile point in
// neither part) shows "-" for its radius and area ratio.
template <std::size_t Capacity>
ResultTable nozzle_result_table(const NozzleState<Capacity>& s, std::string_view method) {
  ResultTable table("Results with " + std::string(method) + " (area ratio: throat area over local area):",
                    {"point", "x", "radius", "area ratio", "M", "p/p0", "rho/rho0", "a/a0", "T/T0"});
  for (std::size_t i = 1; i <= s.N; ++i) {
    const bool has_radius = !s.Y[i].is_zero();
    // The sweep formed this very quotient for every point with a radius: it cannot fault.
    const ResultCell ratio = has_radius ? ResultCell::of(sqr(s.y2 / s.Y[i])) : ResultCell{};
    table.add_row({ResultCell::of(static_cast<std::int64_t>(i)), ResultCell::of(s.X[i]),
                   has_radius ? ResultCell::of(s.Y[i]) : ResultCell{}, ratio, ResultCell::of(s.M[i]),
                   ResultCell::of(s.GF[1][i]), ResultCell::of(s.GF[2][i]), ResultCell::of(s.GF[3][i]),
                   ResultCell::of(s.GF[4][i])});
  }
  return table;
}

// Writes the table and saves it beside the charts.
template <std::size_t Capacity>
void show_nozzle_results(const NozzleState<Capacity>& s, std::string_view method, std::string_view program) {
  const ResultTable table = nozzle_result_table(s, method);
  table.write_console();
  graphics::save_result_table(program, table);
}

}  // namespace numlab
