#pragma once
// The root finders as the nozzle programs call them: q_target, branch and k by value,
// mach by reference. A finder stores the root into mach, or writes its message line and
// leaves mach as it was; each is its search (area_mach_search.hpp) and the words it
// says about it.

#include <string_view>

#include "root_finders/area_mach_search.hpp"
#include "services/real/real.hpp"

namespace numlab {

inline constexpr std::string_view kBisectionNoRootMessage = "there is no result in the location";
inline constexpr std::string_view kNewtonNoRootMessage = "there is no result";
inline constexpr std::string_view kFalsePositionNoRootMessage = "There is no result in this Range";
inline constexpr std::string_view kFalsePositionEqualResidualsMessage = "the problem in dividing by zero";
inline constexpr std::string_view kChordNoRootMessage = "there is no result in the location";
inline constexpr std::string_view kChordEqualResidualsMessage = "The problem with dividing by zero";

// The root of a converged search into mach; otherwise the no-root line, mach unchanged.
void store_root_or_say(const RootResult& result, Real& mach, std::string_view no_root_message);

// The bisection with the no-root message of its program.
void bisect_area_mach(Real q_target, Real branch, Real k, Real& mach, std::string_view no_root_message);

void solve_bisection(Real q_target, Real branch, Real k, Real& mach);
void solve_newton(Real q_target, Real branch, Real k, Real& mach);
// A step that meets equal residuals writes its line and goes on.
void solve_false_position(Real q_target, Real branch, Real k, Real& mach);
// The first chord step of a call that meets equal residuals writes its line and waits
// for Enter; every such step goes on from the bracket's midpoint.
void solve_chord(Real q_target, Real branch, Real k, Real& mach);

}  // namespace numlab
