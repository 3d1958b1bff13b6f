#pragma once
// Bracketed root finders over any callable: bisection, Newton's method, false position
// (Illinois) and the chord method. Each takes the function (and its slope where the
// method needs one), a bracket [a, b], a tolerance and an iteration limit, and returns
// what happened: the root, the final bracket, how many times it evaluated the function
// and the slope, how many steps it took, and why it stopped; on request the estimate
// after every step. Nothing here writes or waits: a caller that has something to say
// about a step that cannot be taken says it through the on_zero_denominator hook.
//
// T is the number type (Real in the programs, double or long double in tests); it
// needs + - * / < == and an abs found by argument lookup or in std.

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace numlab::roots {

enum class Outcome {
  converged,
  invalid_bracket,   // not a < b (an end is NaN, or the ends are equal or swapped)
  no_sign_change,    // f(a) * f(b) is not negative: no root is bracketed
  zero_denominator,  // a step could not be taken and the hook asked to stop
  iteration_limit,
};

template <class T>
struct Result {
  T root{};    // when converged
  T a{}, b{};  // the final bracket; the one given when there was none
  int residual_evaluations = 0;
  int slope_evaluations = 0;
  int iterations = 0;         // steps taken (new points)
  int zero_denominators = 0;  // steps that could not be taken as the method draws them
  Outcome outcome = Outcome::iteration_limit;
  std::vector<T> iterates;  // the result had the call stopped after each step
};

template <class T>
struct Settings {
  T tolerance;
  int max_iterations = 1000;
  bool record_iterates = false;
};

// The default hook: a step that cannot be taken goes to the bracket's midpoint.
struct GoOn {
  bool operator()() const { return true; }
};

namespace detail {

template <class T>
T magnitude(T x) {
  using std::abs;
  return abs(x);
}

template <class T>
bool is_zero(T x) {
  return x == T(0.0L);
}

}  // namespace detail

// Strictly opposite signs, without forming a product that could underflow to 0.
template <class T>
bool opposite_signs(T u, T v) {
  return !detail::is_zero(u) && !detail::is_zero(v) && (u < T(0.0L)) != (v < T(0.0L));
}

template <class T>
struct Bracket {
  T a, b;    // a < b
  T fa, fb;  // of strictly opposite signs
};

template <class T>
T midpoint(const Bracket<T>& s) {
  return (s.a + s.b) * T(0.5L);
}

// Moves the end whose value has the sign of fx to x; fx must not be 0.
template <class T>
void narrow(Bracket<T>& s, T x, T fx) {
  if (opposite_signs(fx, s.fa)) {
    s.b = x;
    s.fb = fx;
  } else {
    s.a = x;
    s.fa = fx;
  }
}

// x - numerator / denominator when that lies strictly inside the bracket; nothing when
// it does not, or when the quotient could not even be formed (denominator 0, or a step
// wider than the bracket, which might overflow).
template <class T>
std::optional<T> step_inside(const Bracket<T>& s, T x, T numerator, T denominator) {
  if (detail::is_zero(denominator)) return std::nullopt;
  if (!(detail::magnitude(numerator) < detail::magnitude(denominator) * (s.b - s.a))) return std::nullopt;
  const T xn = x - numerator / denominator;
  if (!(s.a < xn && xn < s.b)) return std::nullopt;
  return xn;
}

// A step from the bracket end x to xn, shorter than the tolerance, says the root is near
// x but not on which side of xn. The point returned lies past xn, from x into the
// bracket, by twice the step or at least 0.3 of the tolerance, and at most 0.999 of it
// from x: when the root lies between, the bracket closes within the tolerance. The
// bracket must be at least the tolerance wide.
template <class T>
T stretch_past(const Bracket<T>& s, T x, T xn, T tolerance) {
  const T step = detail::magnitude(xn - x);
  T past = step + step;
  const T least = step + tolerance * T(0.3L);
  if (past < least) past = least;
  const T most = tolerance * T(0.999L);
  if (past > most) past = most;
  return x == s.a ? x + past : x - past;
}

// The bookkeeping every core shares: counted evaluations, steps and iterates.
template <class T, class F>
class Tally {
 public:
  Tally(F& f, const Settings<T>& settings) : f_(f), settings_(settings) {}

  T evaluate(T x) {
    ++result_.residual_evaluations;
    return f_(x);
  }
  template <class D>
  T slope(D& df, T x) {
    ++result_.slope_evaluations;
    return df(x);
  }
  // Evaluates both ends; the bracket when f(a) * f(b) < 0, nothing otherwise. Ends
  // that are not in order are no bracket at all: nothing is evaluated. Halving [1, 0]
  // would close in on a point that need not be near any root.
  std::optional<Bracket<T>> enter(T a, T b) {
    result_.a = a;
    result_.b = b;
    if (!(a < b)) {
      result_.outcome = Outcome::invalid_bracket;
      return std::nullopt;
    }
    const T fa = evaluate(a);
    const T fb = evaluate(b);
    if (fa * fb < T(0.0L)) return Bracket<T>{a, b, fa, fb};
    result_.outcome = Outcome::no_sign_change;
    return std::nullopt;
  }
  bool more_steps() const { return result_.iterations < settings_.max_iterations; }
  void step(T estimate) {
    ++result_.iterations;
    if (settings_.record_iterates) result_.iterates.push_back(estimate);
  }
  template <class Hook>
  bool go_on_after_zero_denominator(Hook& hook) {
    ++result_.zero_denominators;
    if (hook()) return true;
    result_.outcome = Outcome::zero_denominator;
    return false;
  }
  Result<T> end(const Bracket<T>& s, Outcome outcome, T root = T()) {
    result_.a = s.a;
    result_.b = s.b;
    result_.outcome = outcome;
    if (outcome == Outcome::converged) result_.root = root;
    return std::move(result_);
  }
  Result<T> end_without_bracket() { return std::move(result_); }
  T tolerance() const { return settings_.tolerance; }

 private:
  F& f_;
  const Settings<T>& settings_;
  Result<T> result_;
};

// Halves [a, b] until it is narrower than the tolerance; the root is the midpoint of
// the last bracket. An exact zero at a midpoint moves the left end, as any product
// f(a) * f(c) that is not negative does.
template <class T, class F>
Result<T> bisect(F f, T a, T b, const Settings<T>& settings) {
  Tally<T, F> run(f, settings);
  auto bracket = run.enter(a, b);
  if (!bracket) return run.end_without_bracket();
  Bracket<T>& s = *bracket;
  const T half(0.5L);
  while (run.more_steps()) {
    const T c = (s.b + s.a) * half;
    const T fc = run.evaluate(c);
    if (s.fa * fc < T(0.0L)) {
      s.b = c;
      s.fb = fc;
    } else {
      s.a = c;
      s.fa = fc;
    }
    run.step((s.a + s.b) * half);
    if (s.b - s.a < run.tolerance()) return run.end(s, Outcome::converged, (s.a + s.b) * half);
  }
  return run.end(s, Outcome::iteration_limit);
}

// Newton's method from start (a point of [a, b]) with the slope df. Each new point moves
// the bracket end of its sign, so the bracket always holds the root; a step the slope
// cannot take (slope 0) or one that would leave the bracket goes to its midpoint.
//
// A step shorter than the tolerance says little where the slope is steep or the
// function flat: the first step from a steep start may be short while the root is far.
// So a short step ends the search only when the root is known within the tolerance:
// the bracket is narrower than it, or the function changes sign between the point the
// step came from and a point just past the new one (stretch_past). When it does not,
// the root lies beyond that point, and the search goes on from the middle of what is
// left. It ends at the short step's new point, or on an exact zero.
template <class T, class F, class D, class Hook = GoOn>
Result<T> newton(F f, D df, T a, T b, T start, const Settings<T>& settings, Hook on_zero_denominator = {}) {
  Tally<T, F> run(f, settings);
  auto bracket = run.enter(a, b);
  if (!bracket) return run.end_without_bracket();
  Bracket<T>& s = *bracket;
  T x = start;
  T fx = start == a ? s.fa : start == b ? s.fb : run.evaluate(start);
  while (run.more_steps()) {
    if (detail::is_zero(fx)) return run.end(s, Outcome::converged, x);
    narrow(s, x, fx);
    const T d = run.slope(df, x);
    if (detail::is_zero(d) && !run.go_on_after_zero_denominator(on_zero_denominator))
      return run.end(s, Outcome::zero_denominator);
    const T xn = step_inside(s, x, fx, d).value_or(midpoint(s));
    run.step(xn);
    if (!(detail::magnitude(xn - x) < run.tolerance())) {
      x = xn;
      fx = run.evaluate(x);
      continue;
    }
    if (s.b - s.a < run.tolerance()) return run.end(s, Outcome::converged, xn);
    const T past = stretch_past(s, x, xn, run.tolerance());
    const T fp = run.evaluate(past);
    if (detail::is_zero(fp)) return run.end(s, Outcome::converged, past);
    if (opposite_signs(fp, fx)) return run.end(s, Outcome::converged, xn);
    narrow(s, past, fp);
    if (!run.more_steps()) break;
    x = midpoint(s);
    run.step(x);
    fx = run.evaluate(x);
  }
  return run.end(s, Outcome::iteration_limit);
}

// False position: each chord point through the two bracket ends replaces the end of its
// sign. When the same end is kept twice in a row its value is halved (Illinois), so that
// neither end stays fixed and the points close in from both sides. Ends on an exact zero,
// or when two successive points lie on either side of the root and closer than the
// tolerance: where the function is flat, points on one side creep by less than that
// while the root is still far.
template <class T, class F, class Hook = GoOn>
Result<T> false_position(F f, T a, T b, const Settings<T>& settings, Hook on_zero_denominator = {}) {
  Tally<T, F> run(f, settings);
  auto bracket = run.enter(a, b);
  if (!bracket) return run.end_without_bracket();
  Bracket<T>& s = *bracket;
  const T half(0.5L);
  T previous{};
  int replaced = 0;  // -1: the last point replaced a, +1: it replaced b
  while (run.more_steps()) {
    T xn;
    if (s.fa == s.fb) {
      // Cannot happen while the ends keep opposite signs; handled all the same.
      if (!run.go_on_after_zero_denominator(on_zero_denominator))
        return run.end(s, Outcome::zero_denominator);
      xn = midpoint(s);
    } else {
      xn = s.a - ((s.a - s.b) * s.fa) / (s.fa - s.fb);
    }
    const T fn = run.evaluate(xn);
    run.step(xn);
    const int side = opposite_signs(fn, s.fa) ? +1 : -1;
    if (detail::is_zero(fn) ||
        (side != replaced && replaced != 0 && detail::magnitude(xn - previous) < run.tolerance())) {
      return run.end(s, Outcome::converged, xn);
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
  return run.end(s, Outcome::iteration_limit);
}

// The chord method from the points b and start: each step draws the chord through the
// two newest points. Every new point moves the bracket end of its sign, so the bracket
// always holds the root; a chord that would land outside it goes to the midpoint, as
// does one through equal values. A chord step shorter than the tolerance only says the
// root is near: where the function is flat the points creep towards it from one side by
// less than that. So such a step is stretched to land just past its estimate, and a
// stretched step that fails to cross the root is followed by a midpoint. Ends on an
// exact zero, or when the bracket is narrower than the tolerance, at its newest point.
template <class T, class F, class Hook = GoOn>
Result<T> chord(F f, T a, T b, T start, const Settings<T>& settings, Hook on_zero_denominator = {}) {
  Tally<T, F> run(f, settings);
  auto bracket = run.enter(a, b);
  if (!bracket) return run.end_without_bracket();
  Bracket<T>& s = *bracket;
  T p = s.b;
  T fp = s.fb;
  T x = start;
  run.step(x);
  T fx = run.evaluate(x);
  bool stretched = false;
  while (true) {
    if (detail::is_zero(fx)) return run.end(s, Outcome::converged, x);
    const bool crossed = opposite_signs(fx, fp);
    narrow(s, x, fx);
    if (s.b - s.a < run.tolerance()) return run.end(s, Outcome::converged, x);
    if (!run.more_steps()) return run.end(s, Outcome::iteration_limit);
    T xn;
    if (stretched && !crossed) {
      xn = midpoint(s);
    } else if (fx == fp) {
      if (!run.go_on_after_zero_denominator(on_zero_denominator))
        return run.end(s, Outcome::zero_denominator);
      xn = midpoint(s);
    } else {
      xn = step_inside(s, x, (x - p) * fx, fx - fp).value_or(midpoint(s));
    }
    stretched = detail::magnitude(xn - x) < run.tolerance();
    if (stretched) xn = stretch_past(s, x, xn, run.tolerance());
    p = x;
    fp = fx;
    x = xn;
    run.step(x);
    fx = run.evaluate(x);
  }
}

}  // namespace numlab::roots
