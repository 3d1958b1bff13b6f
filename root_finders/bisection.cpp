#include "root_finders/bisection.hpp"

#include "root_finders/area_mach.hpp"
#include "root_finders/family.hpp"

namespace numlab {

void bisect_area_mach(Real q_target, Real branch, Real k, Real& mach, std::string_view no_root_message) {
  auto bracket = enter_bracket(q_target, branch, k, kUnitBrackets, no_root_message);
  if (!bracket) return;
  Real a = bracket->a, b = bracket->b, fa = bracket->fa;
  const Real half(0.5L), tolerance(0.001L), zero;
  do {
    const Real c = (b + a) * half;
    const Real fc = area_mach_residual(q_target, k, c);
    // An exact zero at c moves the left end, as any product that is not negative does.
    if (fa * fc < zero) {
      b = c;
    } else {
      a = c;
      fa = fc;
    }
  } while (!(b - a < tolerance));
  mach = (a + b) * half;
}

void solve_bisection(Real q_target, Real branch, Real k, Real& mach) {
  bisect_area_mach(q_target, branch, k, mach, kBisectionNoRootMessage);
}

}  // namespace numlab
