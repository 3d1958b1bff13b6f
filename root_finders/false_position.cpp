#include "root_finders/false_position.hpp"

#include "root_finders/area_mach.hpp"
#include "root_finders/family.hpp"
#include "services/console/console.hpp"

namespace numlab {

// Each chord point replaces the bracket end whose residual has its sign, so the bracket
// always holds the root. When the same end is kept twice in a row its residual is
// halved (Illinois), so that neither end stays fixed for ever and the points close in
// from both sides. Stops when two successive chord points differ by less than 0.001 and
// lie on either side of the root: near M = 1 the residual is so flat that points on one
// side creep by less than 0.001 while the root is still far.
void solve_false_position(Real q_target, Real branch, Real k, Real& mach) {
  auto bracket = enter_bracket(q_target, branch, k, kWideBrackets, kFalsePositionNoRootMessage);
  if (!bracket) return;
  SignBracket& s = *bracket;
  const Real tolerance(0.001L), half(0.5L);
  Real previous;
  int replaced = 0;  // -1: the last point replaced a, +1: it replaced b
  for (int i = 0; i < kIterationLimit; ++i) {
    Real xn;
    if (s.fa == s.fb) {
      // Cannot happen while the ends keep opposite signs; kept for the message's sake.
      write_line(kFalsePositionEqualResidualsMessage);
      xn = midpoint(s);
    } else {
      xn = s.a - ((s.a - s.b) * s.fa) / (s.fa - s.fb);
    }
    const Real fn = area_mach_residual(q_target, k, xn);
    const int side = opposite_signs(fn, s.fa) ? +1 : -1;
    if (fn.is_zero() || (side != replaced && replaced != 0 && abs(xn - previous) < tolerance)) {
      mach = xn;
      return;
    }
    previous = xn;
    if (side == +1) {
      s.b = xn;
      s.fb = fn;
      if (replaced == +1) s.fa = s.fa * half;
      replaced = +1;
    } else {
      s.a = xn;
      s.fa = fn;
      if (replaced == -1) s.fb = s.fb * half;
      replaced = -1;
    }
  }
  write_line(kFalsePositionNoRootMessage);
}

}  // namespace numlab
