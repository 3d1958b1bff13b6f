#pragma once
// The area-Mach root in long double, for tests, measurements and nozzle_compare: an
// independent check of the Real-valued finders, good to about 1e-18 in M everywhere the
// finders work, the throat, gases near k = 1 and huge k included.
//
// The plain form, c^e * M * g^e with its two powers, loses what matters at both ends of
// the gas range: near k = 1 the error of c = 2/(k+1) is multiplied by e ~ -1/(k-1), and
// for huge k ln q is a difference of two terms near ln M whose sum is ~ 1/k. The root
// is found instead on ln q written as two logarithms of one plus a small number,
//
//   ln q = 1/2 log1p(2(M^2-1) / ((k-1)M^2 + 2)) - log1p((k-1)(M^2-1) / (k+1)) / (k-1),
//
// (from e = -1/2 - 1/(k-1)), whose only cancellation is the relation's own near the
// throat, where both terms are ~ M - 1 and ln q ~ (M - 1)^2.

#include <cmath>

namespace numlab {

// q(M) in the plain form, with std::pow: for moderate gases and Mach numbers.
inline long double reference_reduced_flow(long double k, long double M) {
  const long double e = -(k + 1) / (2 * (k - 1));
  return std::pow(2 / (k + 1), e) * M * std::pow(1 + (k - 1) / 2 * M * M, e);
}

// ln q(M) in the form above; -inf at M = 0. Each logarithm of one plus x is log1p(x)
// while x is small, and the log of the quotient that 1 + x stands for when it is not:
// the subsonic M near 0 makes 1 + x small itself, and forming it would cancel.
inline long double reference_log_flow(long double k, long double M) {
  const long double km1 = k - 1, kp1 = k + 1;
  const long double m2m1 = (M - 1) * (M + 1);
  const long double d = km1 * M * M + 2;   // (k+1) c g
  const long double x = 2 * m2m1 / d;      // (k+1) M^2 / d - 1
  const long double u = km1 * m2m1 / kp1;  // c g - 1
  const long double half_log = 0.5L * (std::fabs(x) < 0.5L ? std::log1p(x) : std::log(kp1 * M * M / d));
  const long double log_cg = std::fabs(u) < 0.5L ? std::log1p(u) : std::log(d / kp1);
  return half_log - log_cg / km1;
}

// ln q_target, exact in its argument's last bits near 1.
inline long double reference_log_target(long double q_target) {
  return q_target > 0.5L ? std::log1p(q_target - 1) : std::log(q_target);
}

// The root of q(M) = q_target on the subsonic branch [0, 1] or the supersonic one
// [1, far]; 0 < q_target < 1 and k > 1 assumed. Where the branch holds no root the
// result is the end the root lies beyond: 1 for q_target >= 1, 0 or far for q_target
// <= 0 and far when q(far) > q_target.
//
// Newton's method in u = ln M on G(u) = ln q - ln q_target, with dG/du = (1 - M^2)/g,
// g = 1 + (k-1)/2 M^2. G is concave in u on each branch, so from a start below the
// subsonic root (q_target / c^e: q(M) <= c^e M there) or beyond the supersonic one
// (far, or the far field's estimate when it lies closer) the points close in from one
// side without overshooting; the search ends where the steps stop shrinking that way.
inline long double reference_root(long double q_target, bool subsonic, long double k,
                                  long double far = 100.0L) {
  if (!(q_target < 1)) return 1;  // the throat itself, or no root
  if (!(q_target > 0)) return subsonic ? 0 : far;
  const long double km1 = k - 1;
  const long double log_target = reference_log_target(q_target);
  const auto G = [&](long double M) { return reference_log_flow(k, M) - log_target; };
  const long double e = -(k + 1) / (2 * km1);
  const long double log_c_e = e * std::log1p(-km1 / (k + 1));  // c = 2/(k+1) = 1 - (k-1)/(k+1)
  long double M;
  if (subsonic) {
    M = std::fmin(q_target * std::exp(-log_c_e), 1.0L);
  } else {
    if (!(G(far) < 0)) return far;
    // ln M = (ln q - ln c^e - e ln h) / (2e + 1), 2e + 1 = -2/(k-1); beyond the root.
    const long double estimate = (log_target - log_c_e - e * std::log(km1 / 2)) * (-km1 / 2);
    M = estimate > 0 && estimate < std::log(far) ? std::exp(estimate) : far;
  }
  long double last_step = 0;
  for (int i = 0; i < 200; ++i) {
    const long double g = 1 + km1 / 2 * M * M;
    const long double slope = -((M - 1) * (M + 1)) / g;  // dG/du
    const long double value = G(M);
    if (value == 0 || slope == 0) break;
    const long double step = -value / slope;
    // One-sided from the start: a tiny step that turns back, or fails to shrink, is
    // rounding.
    if (i > 0 && std::fabs(step) < 1e-12L &&
        (std::signbit(step) != std::signbit(last_step) || !(std::fabs(step) < std::fabs(last_step))))
      break;
    long double next = M * std::exp(step);
    if (subsonic) next = std::fmin(next, 1.0L);
    if (next == M) break;
    M = next;
    last_step = step;
  }
  return M;
}

}  // namespace numlab
