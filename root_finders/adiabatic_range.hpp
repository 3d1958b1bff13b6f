#pragma once
// The gases whose area-Mach roots the Real arithmetic places within the finders'
// tolerance. Outside this range of the adiabatic index k the residual's rounding can
// move a root by more than 0.001 without any finder noticing: near k = 1 the rounding
// of 2/(k+1) is multiplied by the exponent -(k+1)/(2(k-1)); for large k the residual is
// so flat near the throat that its rounding hides where it changes sign.
//
// Measured by bench/adiabatic_range_scan (README, "Root finders"): in 40,000 random
// cases per fifth of a decade of k - 1 (area ratios from 1 + 1e-12 to 1e8, both
// branches, every finder of nozzle_study and nozzle_bisect) the first misses lie at
// k - 1 = 4e-5 and at k - 1 = 1000, and in 100,000 cases a band at k - 1 = 160;
// the bounds below keep a margin of about 2 below and 1.6 above.

namespace numlab {

inline constexpr long double kLowestAdiabaticIndex = 1.0001L;
inline constexpr long double kHighestAdiabaticIndex = 100.0L;

// Whether roots for the gas k hold their tolerance.
constexpr bool roots_hold_tolerance(long double k) {
  return kLowestAdiabaticIndex <= k && k <= kHighestAdiabaticIndex;
}

}  // namespace numlab
