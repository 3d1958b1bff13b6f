#pragma once
// The area-Mach root in long double, for tests, measurements and nozzle_compare: an
// independent check of the Real-valued finders (std::pow, not exp of a logarithm;
// bisection to the last bit).

#include <cmath>

namespace numlab {

inline long double reference_reduced_flow(long double k, long double M) {
  const long double e = -(k + 1) / (2 * (k - 1));
  return std::pow(2 / (k + 1), e) * M * std::pow(1 + (k - 1) / 2 * M * M, e);
}

// The root of q(M) = q_target on the subsonic branch [0, 1] or the supersonic one
// [1, far]; 0 < q_target < 1 and k > 1 assumed.
inline long double reference_root(long double q_target, bool subsonic, long double k,
                                  long double far = 100.0L) {
  long double lo = subsonic ? 0.0L : 1.0L;
  long double hi = subsonic ? 1.0L : far;
  // q rises on the subsonic branch and falls on the supersonic one.
  const auto below = [&](long double M) { return (reference_reduced_flow(k, M) < q_target) == subsonic; };
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    if (mid == lo || mid == hi) break;
    (below(mid) ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace numlab
