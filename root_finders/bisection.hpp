#pragma once
// Bisection of the area-Mach residual on [0, 1] (branch 0) or [1, 100] (any other
// branch), halving until the bracket is narrower than 0.001.

#include <string_view>

#include "services/real/real.hpp"

namespace numlab {

inline constexpr std::string_view kBisectionNoRootMessage = "there is no result in the location";

// The bisection with the no-root message of its program.
void bisect_area_mach(Real q_target, Real branch, Real k, Real& mach, std::string_view no_root_message);

// Root-finder contract: stores the root into mach, or writes the message line and leaves
// mach as it was.
void solve_bisection(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
