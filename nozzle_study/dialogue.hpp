#pragma once
// The console dialogue that nozzle_study and nozzle_compare share: the first question,
// the typed data with its echo, and the closing text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nozzle_study/nozzle_state.hpp"
#include "root_finders/adiabatic_range.hpp"
#include "services/real/real.hpp"

namespace numlab {

// One read of one integer.
std::int16_t read_one_int();

// "Do you want to experiment with the nozle,s profile?" and its two answers.
void write_first_question();

// The first question asked (with its hint in the guided dialogue) and its answer read.
std::int16_t ask_first_question();

// The adiabatic indices the guided dialogue takes: the gases whose roots the Real
// arithmetic places within the finders' tolerance (root_finders/adiabatic_range.hpp). At or
// below 1 the residual divides by k - 1 = 0 or is no gas at all. The exact dialogue takes
// any k.
struct AdiabaticIndexRange {
  long double lowest;
  long double highest;
};
inline constexpr AdiabaticIndexRange kGuidedAdiabaticIndices{kLowestAdiabaticIndex, kHighestAdiabaticIndex};

// The point count, the adiabatic index and the profile, as typed.
struct TypedNozzleData {
  std::uint16_t N = 0;
  Real k, x1, x2, x3, y1, y2, y3;
};

// Asks for the data and echoes them. A point count above capacity is refused and asked
// for again; in the exact dialogue 0 and 1 are let through, to end in the stops the study
// has for them. The guided dialogue refuses, with the reason, a count outside 2 to
// capacity, an index outside kGuidedAdiabaticIndices, and a profile that does not
// increase in x, has a radius not above 0 or a throat that is not its smallest radius.
TypedNozzleData read_typed_data(std::size_t capacity);

template <std::size_t Capacity>
void read_typed_data(NozzleState<Capacity>& s) {
  const TypedNozzleData d = read_typed_data(Capacity);
  s.N = d.N;
  s.k = d.k;
  s.x1 = d.x1;
  s.x2 = d.x2;
  s.x3 = d.x3;
  s.y1 = d.y1;
  s.y2 = d.y2;
  s.y3 = d.y3;
}

// The closing lines, the credits and "goodbye" (no wait).
void write_closing();

}  // namespace numlab
