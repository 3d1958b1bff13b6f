// The one file of the root finders that speaks to the console.

#include "root_finders/solve.hpp"

#include "services/console/console.hpp"

namespace numlab {
namespace {

void write_message_line(std::string_view text) {
  write_text(text);
  write_line();
}

}  // namespace

void store_root_or_say(const RootResult& result, Real& mach, std::string_view no_root_message) {
  if (result.outcome == roots::Outcome::converged) {
    mach = result.root;
  } else {
    write_message_line(no_root_message);
  }
}

void bisect_area_mach(Real q_target, Real branch, Real k, Real& mach, std::string_view no_root_message) {
  store_root_or_say(bisection_search(q_target, branch, k), mach, no_root_message);
}

void solve_bisection(Real q_target, Real branch, Real k, Real& mach) {
  bisect_area_mach(q_target, branch, k, mach, kBisectionNoRootMessage);
}

void solve_newton(Real q_target, Real branch, Real k, Real& mach) {
  store_root_or_say(newton_search(q_target, branch, k), mach, kNewtonNoRootMessage);
}

void solve_false_position(Real q_target, Real branch, Real k, Real& mach) {
  SearchOptions options;
  options.on_zero_denominator = [] {
    write_message_line(kFalsePositionEqualResidualsMessage);
    return true;
  };
  store_root_or_say(false_position_search(q_target, branch, k, options), mach, kFalsePositionNoRootMessage);
}

void solve_chord(Real q_target, Real branch, Real k, Real& mach) {
  // Once a call: with light gases the far field is flat, and the chords after the first
  // midpoint may meet equal residuals again; the user has heard of it already.
  bool told = false;
  SearchOptions options;
  options.on_zero_denominator = [&told] {
    if (!told) {
      write_message_line(kChordEqualResidualsMessage);
      wait_enter();
      told = true;
    }
    return true;
  };
  store_root_or_say(chord_search(q_target, branch, k, options), mach, kChordNoRootMessage);
}

}  // namespace numlab
