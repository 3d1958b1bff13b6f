#pragma once
// The tables of the fast paths of exp, ln, sin and cos and the wide constants ln 2,
// pi / 2 and 2 / pi, as data made at compile time: a function's first call costs no
// more than its others. The values are generated from the Wide arithmetic by
// services/real/testing/real_tables_generate (written into real_tables.inc), and
// real_tables_test checks that the data here are exactly what that computation gives.
// Internal to numlab_real.

#include <cstdint>

namespace numlab::real_detail {

// Each value as a double and the double nearest the rest, worked out from the Wide
// functions (exact to far beyond a double).
struct Tables {
  double exp_hi[256], exp_lo[256];      // 2^(j/256)
  double ln_inverse[256];               // about 2^-a / (1 + (j + 1/2)/256), 13 bits
  double ln_hi[256], ln_lo[256];        // -ln(2^a inverse), hi a multiple of 2^-44
  double sin_hi[64], sin_lo[64];        // sin(j pi/32)
  double ln2_hi, ln2_lo;                // ln 2, hi a multiple of 2^-44
  double ln2_by_256_hi, ln2_by_256_lo;  // ln 2 / 256, hi of 37 bits
  double pi_by_32[3];                   // pi / 32, the first two of 33 bits
  double pi_by_32_in_four[4];           // pi / 32, the first three of 29 bits
};

// ln x = (e + a) ln 2 + ln_hi + ln_lo + log1p(m inverse - 1) for x = 2^e m, m in [1, 2).
inline constexpr int kLnAdjustFrom = 106;  // a = 1 from m = 1 + 106/256, just below sqrt 2

// ln 2, pi / 2 and 2 / pi as Wide limbs (services/real/real_wide.hpp) of kWideConstantLimbs,
// the lowest first: 64 integer bits and 64 (n - 1) fraction bits, each within two units
// of its last place.
inline constexpr int kWideConstantLimbs = 21;
struct WideConstants {
  std::uint64_t ln2[kWideConstantLimbs];
  std::uint64_t half_pi[kWideConstantLimbs];
  std::uint64_t two_over_pi[kWideConstantLimbs];
};

}  // namespace numlab::real_detail

#include "services/real/real_tables.inc"
