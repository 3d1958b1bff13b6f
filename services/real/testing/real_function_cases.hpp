#pragma once
// Arguments for the tests of exp, ln, sin and cos: random ones over each function's
// ranges, the boundaries of those ranges and of the fast paths, and arguments whose
// results lie nearest a rounding boundary (found by a long scan, kept here).

#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "services/real/real.hpp"

namespace numlab::real_test {

inline Real pattern(bool negative, int exponent_byte, std::uint64_t fraction) {
  return Real::from_bits((static_cast<std::uint64_t>(negative) << 47) |
                         ((fraction & ((1ull << 39) - 1)) << 8) | static_cast<std::uint64_t>(exponent_byte));
}

// k places of the last bit away from x, in magnitude (k may be negative).
inline Real stepped(Real x, int k) {
  const std::uint64_t key =
      (static_cast<std::uint64_t>(x.exponent_byte()) << 39) | ((x.bits() >> 8) & ((1ull << 39) - 1));
  const std::uint64_t moved = key + static_cast<std::uint64_t>(static_cast<std::int64_t>(k));
  return pattern(x.is_negative(), static_cast<int>(moved >> 39), moved);
}

inline void add_neighbours(std::vector<Real>& to, Real x, int k) {
  for (int i = -k; i <= k; ++i) {
    const Real y = stepped(x, i);
    if (!y.is_zero()) to.push_back(y);
  }
}

inline Real uniform(std::mt19937_64& rng, long double low, long double high) {
  return Real(std::uniform_real_distribution<long double>(low, high)(rng));
}

// Any bit pattern with an exponent byte in [low, high].
inline Real any_with_exponent(std::mt19937_64& rng, int low, int high, bool any_sign) {
  const int e = low + static_cast<int>(rng() % static_cast<std::uint64_t>(high - low + 1));
  return pattern(any_sign && (rng() & 1) != 0, e, rng());
}

// Within the whole domain of the function, and beyond it for exp.
inline Real random_argument(std::string_view function, std::mt19937_64& rng) {
  const unsigned mode = static_cast<unsigned>(rng() % 8);
  if (function == "exp")
    return mode < 2 ? any_with_exponent(rng, 1, 135, true) : uniform(rng, -88.73L, 88.73L);
  if (function == "ln") {
    if (mode < 2) return any_with_exponent(rng, 1, 255, false);
    if (mode < 4) return any_with_exponent(rng, 128, 129, false);              // [0.5, 2)
    if (mode == 4) return pattern(false, 129, rng() >> (25 + rng() % 39));     // just above 1
    if (mode == 5) return pattern(false, 128, ~(rng() >> (25 + rng() % 39)));  // just below 1
    return uniform(rng, 0.0L, 1000.0L);
  }
  if (mode == 0) return any_with_exponent(rng, 1, 255, true);    // up to 1.7e38
  if (mode < 3) return any_with_exponent(rng, 1, 145, true);     // below 2^17
  if (mode == 3) return any_with_exponent(rng, 145, 148, true);  // 2^16 to 2^20
  return uniform(rng, -40.0L, 40.0L);
}

// Within the range of the fast path, where its error bound is claimed.
inline Real random_fast_argument(std::string_view function, std::mt19937_64& rng) {
  for (;;) {
    const Real x = random_argument(function, rng);
    const long double v = std::fabs(x.to_long_double());
    if (x.is_zero()) continue;
    if (function == "exp" && v >= 88.72L) continue;
    if (function == "ln" && (x.is_negative() || x == Real::from_int(1))) continue;
    return x;
  }
}

inline std::vector<Real> boundary_arguments(std::string_view function) {
  std::vector<Real> a;
  const Real one = Real::from_int(1);
  add_neighbours(a, Real::smallest(), 2);
  add_neighbours(a, -Real::smallest(), 2);
  add_neighbours(a, Real::largest(), 2);
  add_neighbours(a, -Real::largest(), 2);
  add_neighbours(a, one, 8);
  add_neighbours(a, -one, 8);
  for (int e = 1; e <= 255; ++e) {
    a.push_back(pattern(false, e, 0));
    a.push_back(pattern(true, e, 0));
    a.push_back(pattern(false, e, ~0ull));
  }
  if (function == "exp") {
    for (const long double v : {0x1p-40L, 0x1p-41L, 0x1p-42L, 0.693147180559945309L, 88.0296919311130543L,
                                88.0L, 88.7228391116729996L, 87.3365447505529796L, 0.5L})
      for (const long double s : {v, -v}) add_neighbours(a, Real(s), 3);
    // Where n ln2 / 256 changes n, and the tables' ends.
    for (int n = -32768; n <= 32768; n += 97)
      add_neighbours(a, Real((n + 0.5L) * 0.693147180559945309L / 256), 1);
  } else if (function == "ln") {
    for (int e = -128; e <= 126; ++e) add_neighbours(a, Real(std::ldexp(1.41421356237309505L, e)), 2);
    for (int j = 0; j <= 256; ++j) add_neighbours(a, Real(1 + j / 256.0L), 1);
    add_neighbours(a, Real(2.71828182845904524L), 3);
  } else {
    for (const long double v : {0.78L, 0.785398163397448310L, 65536.0L, 1048576.0L, 0x1p-26L, 0x1p-20L})
      for (const long double s : {v, -v}) add_neighbours(a, Real(s), 2);
    const long double pi = 3.14159265358979323846L;
    for (int k = 1; k <= 64; ++k) add_neighbours(a, Real((2 * k - 1) * pi / 64), 1);  // where n changes
    for (int k = 1; k <= 3000; ++k) add_neighbours(a, Real(k * pi / 2), 1);           // sin or cos near 0
    for (int e = 17; e <= 125; ++e) add_neighbours(a, Real(std::ldexp(pi, e)), 1);
  }
  return a;
}

std::vector<Real> exp_hard_cases();
std::vector<Real> ln_hard_cases();
std::vector<Real> sin_hard_cases();
std::vector<Real> cos_hard_cases();

}  // namespace numlab::real_test
