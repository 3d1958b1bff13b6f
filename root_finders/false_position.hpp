#pragma once
// False position (regula falsi, Illinois variant) on the area-Mach residual over
// [0, 1.01] (branch 0) or [1, 100.01] (any other branch).

#include <string_view>

#include "services/real/real.hpp"

namespace numlab {

inline constexpr std::string_view kFalsePositionNoRootMessage = "There is no result in this Range";
inline constexpr std::string_view kFalsePositionEqualResidualsMessage = "the problem in dividing by zero";

// Root-finder contract: stores the root into mach, or writes the message line and leaves
// mach as it was.
void solve_false_position(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
