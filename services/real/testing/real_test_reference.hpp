#pragma once
// Test reference for Real: exact values in GMP rationals and the correctly rounded
// Real of any rational, worked out from scratch with GMP integers.

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "services/real/real.hpp"

namespace numlab::real_test {

inline mpq_class pow2(long e) {
  mpq_class r(1);
  if (e >= 0) {
    mpq_mul_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  } else {
    mpq_div_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  }
  return r;
}

inline mpq_class exact(Real x) {
  if (x.is_zero()) return 0;
  mpq_class v(mpz_class(static_cast<unsigned long>(x.significand())));
  v *= pow2(x.exponent_byte() - 168);
  return x.is_negative() ? mpq_class(-v) : v;
}

// The Real nearest to q (ties to even) at unbounded exponent, then: nullopt beyond the
// largest, 0 below the smallest.
inline std::optional<Real> nearest_real(const mpq_class& q) {
  if (sgn(q) == 0) return Real();
  const bool negative = sgn(q) < 0;
  const mpz_class num = abs(q.get_num());
  const mpz_class& den = q.get_den();
  const mpz_class low = mpz_class(1) << 39;
  const mpz_class high = mpz_class(1) << 40;
  // Find s with 2^39 <= |q| * 2^s < 2^40.
  long s = 39 - (static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 2)) -
                 static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2)));
  mpz_class m;
  mpz_class r;
  mpz_class n2;
  mpz_class d2;
  for (;;) {
    n2 = num;
    d2 = den;
    if (s >= 0) {
      n2 <<= static_cast<mp_bitcnt_t>(s);
    } else {
      d2 <<= static_cast<mp_bitcnt_t>(-s);
    }
    mpz_tdiv_qr(m.get_mpz_t(), r.get_mpz_t(), n2.get_mpz_t(), d2.get_mpz_t());
    if (m >= high) {
      --s;
    } else if (m < low) {
      ++s;
    } else {
      break;
    }
  }
  const int c = cmp(mpz_class(2 * r), d2);
  if (c > 0 || (c == 0 && mpz_odd_p(m.get_mpz_t()))) ++m;
  if (m == high) {
    m = low;
    --s;
  }
  const long e = 168 - s;  // |q| ~ m * 2^(e - 168)
  if (e > 255) return std::nullopt;
  if (e < 1) return Real();
  const std::uint64_t fraction = mpz_class(m - low).get_ui();
  return Real::from_bits((static_cast<std::uint64_t>(negative) << 47) | (fraction << 8) |
                         static_cast<std::uint64_t>(e));
}

}  // namespace numlab::real_test
