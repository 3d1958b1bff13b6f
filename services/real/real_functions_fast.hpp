#pragma once
// The fast paths of exp, ln, sin and cos: double arithmetic with table values kept
// to twice a double's precision, giving a value hi + lo within a proven bound. The
// result is taken when no rounding boundary of the Real lies within that bound of
// the value; otherwise the careful evaluation decides. Internal to numlab_real (and
// its tests, which check the bounds).

#include <cstdint>

#include "services/real/real.hpp"

namespace numlab::real_detail {

// The true value lies within error of (hi + lo) * 2^scale. And within slack + 1/2
// places of s = hi + lo rounded (in s's last place, counting s's own rounding): the
// quick test takes s rounded when s lies more than slack places from the midpoint
// between two Reals; the careful test weighs the distance against error itself.
struct FastValue {
  double hi = 0;
  double lo = 0;
  double error = 0;
  int scale = 0;
  std::uint64_t slack = 0;
};

// Not the bits of any Real, nor kOverflow.
inline constexpr std::uint64_t kUndecided = ~0ull - 1;

// The Real bits (kOverflow beyond the largest) of the value rounded, when certain:
// by the quick test, or by the careful one.
std::uint64_t rounded_quickly_or_undecided(const FastValue& v);
std::uint64_t rounded_or_undecided(const FastValue& v);

FastValue exp_fast(double x);  // |x| < 128 ln 2
// A quicker value of e^x, for |x| < kExpQuickLimit (e^x well inside the Real's range),
// with a wider bound: the careful test takes exp_fast's value instead.
FastValue exp_quick(double x);
inline constexpr double kExpQuickLimit = 88.0;
FastValue ln_fast(Real x);  // x > 0, x != 1
// sin x (quarter 0) or cos x = sin(x + pi/2) (quarter 16), for x != 0: below 2^16 by
// a reduction with pi/32 in three parts, below 2^20 in four, beyond by the bits of 2/pi.
FastValue sin_fast(Real x, int quarter);
inline constexpr double kSinFastLimit = 65536.0;
inline constexpr double kSinMiddleLimit = 1048576.0;

}  // namespace numlab::real_detail
