#include "root_finders/chord.hpp"

#include "root_finders/area_mach.hpp"
#include "root_finders/family.hpp"
#include "services/console/console.hpp"

namespace numlab {

// Each step draws the chord through the two newest points x and p. Every new point
// moves the bracket end of its sign, so the bracket always holds the root; a chord that
// would land outside it (as from 99.1 and 100, whose residuals differ only far down) goes
// to the midpoint instead. A chord step shorter than 0.001 only says the root is near:
// where the residual is flat the points creep towards it from one side by less than
// that. So such a step is stretched to land just past its estimate, and the call ends
// when the bracket is narrower than 0.001, its newest point the result. A stretched
// step that fails to cross the root is followed by a midpoint.
void solve_chord(Real q_target, Real branch, Real k, Real& mach) {
  auto bracket = enter_bracket(q_target, branch, k, kUnitBrackets, kChordNoRootMessage);
  if (!bracket) return;
  SignBracket& s = *bracket;
  const Real tolerance(0.001L);
  Real p = s.b;
  Real fp = s.fb;
  Real x = s.b - Real(0.9L);
  Real fx = area_mach_residual(q_target, k, x);
  bool stretched = false;
  for (int i = 0; i < kIterationLimit; ++i) {
    if (fx.is_zero()) {
      mach = x;
      return;
    }
    const bool crossed = opposite_signs(fx, fp);
    narrow(s, x, fx);
    if (s.b - s.a < tolerance) {
      mach = x;
      return;
    }
    Real xn;
    if (stretched && !crossed) {
      xn = midpoint(s);
    } else if (fx == fp) {
      write_message_line(kChordEqualResidualsMessage);
      wait_enter();
      xn = midpoint(s);
    } else {
      xn = step_inside(s, x, (x - p) * fx, fx - fp).value_or(midpoint(s));
    }
    stretched = abs(xn - x) < tolerance;
    if (stretched) xn = stretch_past(s, x, xn, tolerance);
    p = x;
    fp = fx;
    x = xn;
    fx = area_mach_residual(q_target, k, x);
  }
  write_message_line(kChordNoRootMessage);
}

}  // namespace numlab
