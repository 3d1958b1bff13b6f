#include "root_finders/newton.hpp"

#include "root_finders/area_mach.hpp"
#include "root_finders/family.hpp"
#include "services/console/console.hpp"

namespace numlab {

// Starts at the left end. Each step moves the bracket end whose residual has the sign of
// the new one to the current point, so the bracket always holds the root; a step that
// the slope cannot take (slope 0, as at M = 1) or that would leave the bracket goes to
// its midpoint instead. Stops on an exact zero or on a step shorter than 0.001.
void solve_newton(Real q_target, Real branch, Real k, Real& mach) {
  auto bracket = enter_bracket(q_target, branch, k, kWideBrackets, kNewtonNoRootMessage);
  if (!bracket) return;
  SignBracket& s = *bracket;
  const Real tolerance(0.001L);
  Real x = s.a;
  Real fx = s.fa;  // the entry steps have just evaluated it
  for (int i = 0; i < kIterationLimit; ++i) {
    if (fx.is_zero()) {
      mach = x;
      return;
    }
    narrow(s, x, fx);
    const Real d = area_mach_slope(q_target, k, x);
    const Real xn = step_inside(s, x, fx, d).value_or(midpoint(s));
    const bool settled = abs(xn - x) < tolerance;
    x = xn;
    if (settled) {
      mach = x;
      return;
    }
    fx = area_mach_residual(q_target, k, x);
  }
  write_line(kNewtonNoRootMessage);
}

}  // namespace numlab
