#pragma once
// The console dialogue that nozzle_study and nozzle_compare share: the first question,
// the typed data with its echo, and the closing text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nozzle_study/nozzle_state.hpp"
#include "services/real/real.hpp"

namespace numlab {

// One read of one integer.
std::int16_t read_one_int();

// "Do you want to experiment with the nozle,s profile?" and its two answers.
void write_first_question();

// The point count, the adiabatic index and the profile, as typed.
struct TypedNozzleData {
  std::uint16_t N = 0;
  Real k, x1, x2, x3, y1, y2, y3;
};

// Asks for the data and echoes them. A point count above capacity is refused and asked
// for again; 0 and 1 are let through, to end in the stops the study has for them.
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
