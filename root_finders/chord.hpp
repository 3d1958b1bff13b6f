#pragma once
// The chord (secant) method on the area-Mach residual, started from the far end b and
// b - 0.9 of [0, 1] (branch 0) or [1, 100] (any other branch), kept inside a sign bracket.

#include <string_view>

#include "services/real/real.hpp"

namespace numlab {

inline constexpr std::string_view kChordNoRootMessage = "there is no result in the location";
inline constexpr std::string_view kChordEqualResidualsMessage = "The problem with dividing by zero";

// Root-finder contract: stores the root into mach, or writes the message line and leaves
// mach as it was. A chord step that meets equal residuals writes its message and waits
// for Enter, then goes to the bracket's midpoint.
void solve_chord(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
