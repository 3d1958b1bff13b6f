#include "root_finders/chord.hpp"

#include "root_finders/area_mach.hpp"
#include "root_finders/family.hpp"
#include "services/console/console.hpp"

namespace numlab {

// Each step draws the chord through the two newest points x and p. Every new point
// moves the bracket end of its sign, so the bracket always holds the root; a chord that
// would land outside it (as from 99.1 and 100, whose residuals differ only far down) goes
// to the midpoint instead. Stops when a step moves less than 0.001.
void solve_chord(Real q_target, Real branch, Real k, Real& mach) {
  auto bracket = enter_bracket(q_target, branch, k, kUnitBrackets, kChordNoRootMessage);
  if (!bracket) return;
  SignBracket& s = *bracket;
  const Real tolerance(0.001L);
  Real p = s.b;
  Real fp = s.fb;
  Real x = s.b - Real(0.9L);
  Real fx = area_mach_residual(q_target, k, x);
  for (int i = 0; i < kIterationLimit; ++i) {
    if (fx.is_zero()) {
      mach = x;
      return;
    }
    narrow(s, x, fx);
    Real xn;
    if (fx == fp) {
      write_line(kChordEqualResidualsMessage);
      wait_enter();
      xn = midpoint(s);
    } else {
      xn = step_inside(s, x, (x - p) * fx, fx - fp).value_or(midpoint(s));
    }
    if (abs(xn - x) < tolerance) {
      mach = xn;
      return;
    }
    p = x;
    fp = fx;
    x = xn;
    fx = area_mach_residual(q_target, k, x);
  }
  write_line(kChordNoRootMessage);
}

}  // namespace numlab
