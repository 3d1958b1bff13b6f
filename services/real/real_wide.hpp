#pragma once
// Wide fixed-point numbers for the careful evaluation of exp, ln, sin and cos: the
// rare arguments whose fast result lies too near a rounding boundary, and the tables
// of the fast paths. Internal to numlab_real.
//
// A Wide of n limbs is a two's-complement integer of 64n bits read as a fixed-point
// number with 64(n - 1) fraction bits: limb[n - 1] is the signed integer part. Every
// operation truncates its magnitude at the last place (an error below one unit).

#include <cstdint>

#include "services/real/real.hpp"

namespace numlab::real_detail {

inline constexpr int kMaxLimbs = 21;

struct Wide {
  int n = 0;
  std::uint64_t limb[kMaxLimbs] = {};
};

Wide wide_int(int n, std::int64_t value);
Wide wide_from_double(int n, double value);  // exact for a double the fraction can hold
bool is_negative(const Wide& a);
bool is_zero(const Wide& a);
Wide negated(const Wide& a);
Wide operator+(const Wide& a, const Wide& b);
Wide operator-(const Wide& a, const Wide& b);
Wide operator*(const Wide& a, const Wide& b);
Wide times_small(const Wide& a, std::uint64_t k);  // exact while the integer part holds it
Wide over_small(const Wide& a, std::uint64_t d);   // d > 0
Wide shifted_right(const Wide& a, int bits);       // a / 2^bits
Wide shifted_left(const Wide& a, int bits);        // bits above the integer part are lost
Wide resized(const Wide& a, int n);                // drops or adds fraction limbs
double to_double(const Wide& a);                   // within 2^-52 of the value, relatively

// A wide constant's limbs (services/real/real_tables.hpp) as a Wide of all of them.
Wide as_wide(const std::uint64_t (&limbs)[21]);
// ln 2, pi / 2 and 2 / pi to n limbs, each within two units of the last place.
Wide ln2_wide(int n);
Wide half_pi_wide(int n);
Wide two_over_pi_wide(int n);

// Series for small arguments; their error is a few units per term.
Wide exp_series(const Wide& r);         // e^r, for |r| <= 0.7
Wide sin_over_x_series(const Wide& w);  // sin(r) / r for w = r^2 <= 0.7
Wide cos_series(const Wide& w);         // cos(r) for w = r^2 <= 0.7

// exp, ln, sin or cos of x rounded to a Real's bits (or kOverflow) by computing ever
// wider until the rounding is certain.
std::uint64_t exp_wide(Real x);
std::uint64_t ln_wide(Real x);  // x > 0
std::uint64_t sin_wide(Real x);
std::uint64_t cos_wide(Real x);

}  // namespace numlab::real_detail
