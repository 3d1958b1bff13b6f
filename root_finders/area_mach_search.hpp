#pragma once
// The root finders of the nozzle studies as searches: the generic cores run on the
// area-Mach residual, each with its brackets and start points. A search says what
// happened and nothing else; the solve_* finders (solve.hpp) turn that into the calling
// contract of the programs, with their messages.

#include <functional>

#include "root_finders/roots.hpp"
#include "services/real/real.hpp"

namespace numlab {

using RootResult = roots::Result<Real>;

// The subsonic bracket (branch 0) and the supersonic one (any other branch) of a finder.
struct BracketEnds {
  long double subsonic_a, subsonic_b;
  long double supersonic_a, supersonic_b;
};

inline constexpr BracketEnds kUnitBrackets{0.0L, 1.0L, 1.0L, 100.0L};  // bisection, chord
// Newton, false position: wider on the supersonic side only. A subsonic bracket reaching
// past M = 1 holds the supersonic root as well whenever both lie near the throat, and
// then shows no sign change.
inline constexpr BracketEnds kWideBrackets{0.0L, 1.0L, 1.0L, 100.01L};

// Every finder stops within 0.001 in Mach number.
inline constexpr long double kMachTolerance = 0.001L;
// Far above what any finder needs to converge on a sign change inside its bracket; a
// search that reaches it ends with Outcome::iteration_limit.
inline constexpr int kIterationLimit = 1000;

struct SearchOptions {
  bool record_iterates = false;
  // Called on a step that cannot be taken as the method draws it (equal values, slope
  // 0): true goes on with the bracket's midpoint, false ends the search. Empty: go on.
  std::function<bool()> on_zero_denominator;
};

// The bracket of the branch, as Reals.
struct BranchBracket {
  Real a, b;
};
BranchBracket bracket_for(Real branch, const BracketEnds& ends);

roots::Settings<Real> settings_for(const SearchOptions& options);

// Bisection of [0, 1] or [1, 100]; 10 or 17 halvings, 12 or 19 evaluations.
RootResult bisection_search(Real q_target, Real branch, Real k, const SearchOptions& options = {});
// Newton's method with the true slope on [0, 1] or [1, 100.01], from 0, or from the
// far field's estimate of the supersonic root.
RootResult newton_search(Real q_target, Real branch, Real k, const SearchOptions& options = {});
// False position (Illinois) on [0, 1] or [1, 100.01].
RootResult false_position_search(Real q_target, Real branch, Real k, const SearchOptions& options = {});
// The chord method on [0, 1] or [1, 100], from b and b - 0.9.
RootResult chord_search(Real q_target, Real branch, Real k, const SearchOptions& options = {});

}  // namespace numlab
