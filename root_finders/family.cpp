/*
 * Sets up the sign-changing bracket a root finder starts from, then vets its later moves: a
 * quotient step is refused if it leaves the bracket, and a very short one is lengthened to try to
 * cross the root.
 */
#include "root_finders/family.hpp"

#include "root_finders/area_mach.hpp"
#include "services/console/console.hpp"

namespace numlab {

void write_message_line(std::string_view text) {
  write_text(text);
  write_line();
}

std::optional<SignBracket> enter_bracket(Real q_target, Real branch, Real k, const BracketEnds& ends,
                                         std::string_view no_root_message) {
  const bool subsonic = branch.is_zero();
  const Real a(subsonic ? ends.subsonic_a : ends.supersonic_a);
  const Real b(subsonic ? ends.subsonic_b : ends.supersonic_b);
  const Real fa = area_mach_residual(q_target, k, a);
  const Real fb = area_mach_residual(q_target, k, b);
  if (fa * fb < Real()) return SignBracket{a, b, fa, fb};
  write_message_line(no_root_message);
  return std::nullopt;
}

std::optional<Real> step_inside(const SignBracket& s, Real x, Real step_numerator, Real step_denominator) {
  if (step_denominator.is_zero()) return std::nullopt;
  // |step| >= width is outside whatever x is; testing it first keeps the quotient small.
  if (abs(step_numerator) >= abs(step_denominator) * (s.b - s.a)) return std::nullopt;
  const Real xn = x - step_numerator / step_denominator;
  // Strict at both ends, so a step that rounds back to x, when x is an end, is refused and the
  // finders take the midpoint.
  if (!(s.a < xn && xn < s.b)) return std::nullopt;
  return xn;
}

Real stretch_past(const SignBracket& s, Real x, Real xn, Real tolerance) {
  const Real step = abs(xn - x);
  // With tolerance 0.001, a step of 0.0001 doubles to 0.0002 and is raised to 0.0004; 0.0006
  // doubles to 0.0012 and is cut to 0.000999.
  Real past = step + step;
  const Real least = step + tolerance * Real(0.3L);
  if (past < least) past = least;
  const Real most = tolerance * Real(0.999L);
  if (past > most) past = most;
  // x must equal an end exactly, as narrow leaves it; anything but a counts as b.
  return x == s.a ? x + past : x - past;
}

}  // namespace numlab
