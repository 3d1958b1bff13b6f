#pragma once
// Newton's method on the area-Mach residual with its true slope, kept inside a sign
// bracket of [0, 1.01] (branch 0) or [1, 100.01] (any other branch).

#include <string_view>

#include "services/real/real.hpp"

namespace numlab {

inline constexpr std::string_view kNewtonNoRootMessage = "there is no result";

// Root-finder contract: stores the root into mach, or writes the message line and leaves
// mach as it was.
void solve_newton(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
