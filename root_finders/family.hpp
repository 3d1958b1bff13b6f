#pragma once
// What the root finders of the area-Mach family share: the bracket chosen by the branch,
// the sign test at its ends, the message line, and the bound on every iteration.

#include <optional>
#include <string_view>

#include "services/real/real.hpp"

namespace numlab {

// The subsonic bracket (branch 0) and the supersonic one (any other branch) of a finder.
struct BracketEnds {
  long double subsonic_a, subsonic_b;
  long double supersonic_a, supersonic_b;
};

inline constexpr BracketEnds kUnitBrackets{0.0L, 1.0L, 1.0L, 100.0L};    // bisection, chord
inline constexpr BracketEnds kWideBrackets{0.0L, 1.01L, 1.0L, 100.01L};  // Newton, false position

struct SignBracket {
  Real a, b;    // a < b
  Real fa, fb;  // residuals there, of strictly opposite signs
};

// Far above what any finder needs to converge on a sign change inside its bracket; a
// call that reaches it gives up with the finder's no-root message.
inline constexpr int kIterationLimit = 1000;

// The one message line of a finder.
void write_message_line(std::string_view text);

// The entry steps: picks the bracket by the branch, evaluates the residual at a then b,
// and returns them when fa * fb < 0. Otherwise (an exact 0 product included) writes the
// message line and returns nothing.
std::optional<SignBracket> enter_bracket(Real q_target, Real branch, Real k, const BracketEnds& ends,
                                         std::string_view no_root_message);

// Strictly opposite signs, without forming a product that could underflow to 0.
inline bool opposite_signs(Real u, Real v) {
  return !u.is_zero() && !v.is_zero() && u.is_negative() != v.is_negative();
}

// Moves the end of `s` whose residual has the sign of fx to x. fx must not be 0.
inline void narrow(SignBracket& s, Real x, Real fx) {
  if (opposite_signs(fx, s.fa)) {
    s.b = x;
    s.fb = fx;
  } else {
    s.a = x;
    s.fa = fx;
  }
}

inline Real midpoint(const SignBracket& s) {
  return (s.a + s.b) * Real(0.5L);
}

// x - step_numerator / step_denominator when that point lies strictly inside the
// bracket; nothing when it does not, or when the quotient could not even be formed
// (denominator 0, or a step wider than the bracket, which might overflow).
std::optional<Real> step_inside(const SignBracket& s, Real x, Real step_numerator, Real step_denominator);

// A step from the bracket end x to xn, shorter than the tolerance, says the root is
// near x but not on which side of xn. The point returned lies past xn, from x into the
// bracket, by twice the step or at least 0.3 of the tolerance, and at most 0.999 of
// it from x: when the root lies between, the bracket closes within the tolerance.
// The bracket must be at least the tolerance wide.
Real stretch_past(const SignBracket& s, Real x, Real xn, Real tolerance);

}  // namespace numlab
