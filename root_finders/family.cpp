#include "root_finders/family.hpp"

#include "root_finders/area_mach.hpp"
#include "services/console/console.hpp"

namespace numlab {

std::optional<SignBracket> enter_bracket(Real q_target, Real branch, Real k, const BracketEnds& ends,
                                         std::string_view no_root_message) {
  const bool subsonic = branch.is_zero();
  const Real a(subsonic ? ends.subsonic_a : ends.supersonic_a);
  const Real b(subsonic ? ends.subsonic_b : ends.supersonic_b);
  const Real fa = area_mach_residual(q_target, k, a);
  const Real fb = area_mach_residual(q_target, k, b);
  if (fa * fb < Real()) return SignBracket{a, b, fa, fb};
  write_line(no_root_message);
  return std::nullopt;
}

std::optional<Real> step_inside(const SignBracket& s, Real x, Real step_numerator, Real step_denominator) {
  if (step_denominator.is_zero()) return std::nullopt;
  // |step| >= width is outside whatever x is; testing it first keeps the quotient small.
  if (abs(step_numerator) >= abs(step_denominator) * (s.b - s.a)) return std::nullopt;
  const Real xn = x - step_numerator / step_denominator;
  if (!(s.a < xn && xn < s.b)) return std::nullopt;
  return xn;
}

}  // namespace numlab
