#include "root_finders/area_mach_search.hpp"

#include "root_finders/area_mach.hpp"

namespace numlab {
namespace {

// The hook of the options, or going on when there is none.
struct ZeroDenominatorHook {
  const SearchOptions& options;
  bool operator()() const { return !options.on_zero_denominator || options.on_zero_denominator(); }
};

}  // namespace

BranchBracket bracket_for(Real branch, const BracketEnds& ends) {
  const bool subsonic = branch.is_zero();
  return {Real(subsonic ? ends.subsonic_a : ends.supersonic_a),
          Real(subsonic ? ends.subsonic_b : ends.supersonic_b)};
}

roots::Settings<Real> settings_for(const SearchOptions& options) {
  return {Real(kMachTolerance), kIterationLimit, options.record_iterates};
}

RootResult bisection_search(Real q_target, Real branch, Real k, const SearchOptions& options) {
  const AreaMachResidual f(q_target, k);
  const BranchBracket br = bracket_for(branch, kUnitBrackets);
  return roots::bisect(f, br.a, br.b, settings_for(options));
}

RootResult newton_search(Real q_target, Real branch, Real k, const SearchOptions& options) {
  const AreaMachResidual f(q_target, k);
  const BranchBracket br = bracket_for(branch, kWideBrackets);
  const auto slope = [&f](Real M) { return f.slope(M); };
  // Subsonic, the first step from M = 0 goes to q / c^e, where q(M) ~ c^e * M begins.
  // Supersonic, M = 1 has slope 0 and the residual is flat for long beyond it: the far
  // field's estimate starts closer, mostly within a few steps of the root.
  const Real start = branch.is_zero() ? br.a : f.supersonic_estimate(br.b).value_or(br.a);
  return roots::newton(f, slope, br.a, br.b, start, settings_for(options), ZeroDenominatorHook{options});
}

RootResult false_position_search(Real q_target, Real branch, Real k, const SearchOptions& options) {
  const AreaMachResidual f(q_target, k);
  const BranchBracket br = bracket_for(branch, kWideBrackets);
  return roots::false_position(f, br.a, br.b, settings_for(options), ZeroDenominatorHook{options});
}

RootResult chord_search(Real q_target, Real branch, Real k, const SearchOptions& options) {
  const AreaMachResidual f(q_target, k);
  const BranchBracket br = bracket_for(branch, kUnitBrackets);
  return roots::chord(f, br.a, br.b, br.b - Real(0.9L), settings_for(options), ZeroDenominatorHook{options});
}

}  // namespace numlab
