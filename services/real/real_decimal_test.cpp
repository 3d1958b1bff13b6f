/*
 * Checks both directions of the decimal conversion against answers worked out in GMP's exact
 * rationals, on random inputs from constant seeds and on tables of edge cases. Digit strings are
 * turned into exact values and rounded by the reference, while Reals are expanded exactly and cut
 * by a method different from the code under test. In the random tests every mismatch is counted
 * but only the first ten are described, and the count must end at 0.
 */
#include "services/real/real_decimal.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "services/real/testing/real_operands.hpp"
#include "services/real/testing/real_test_reference.hpp"

// The full count where the long scans run (NUMLAB_LONG_SCANS), a seeded slice of it
// elsewhere (the unoptimised and instrumented builds).
#if NUMLAB_LONG_SCANS
#define NUMLAB_REAL_RANDOM_CASES 200000
#else
// The tests take shares of this: all of it for random strings, a quarter (5000) for digit
// expansion, a twentieth (1000) for ties, with six checks each.
#define NUMLAB_REAL_RANDOM_CASES 20000
#endif

namespace numlab {
namespace {

using real_test::exact;
using real_test::make_real;
using real_test::nearest_real;
using real_test::random_real;

// GMP's power takes an unsigned exponent, so a negative e becomes a fraction: pow10(-2) is 1/100,
// already in lowest terms as mpq_class needs.
mpq_class pow10(long e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(e < 0 ? -e : e));
  return e >= 0 ? mpq_class(p) : mpq_class(mpz_class(1), p);
}

// The empty string is settled first because mpz_class throws on it. Base 10 is given explicitly,
// since the default would read leading zeros as an octal prefix, "010" as 8.
mpq_class decimal_value(const std::string& digits, long e) {
  if (digits.empty()) return 0;
  return mpq_class(mpz_class(digits, 10)) * pow10(e);
}

// Bits rather than decimal text, so that two neighbouring Reals can be told apart in a failure
// message.
std::string describe(std::optional<Real> r) {
  if (!r) return "beyond the largest";
  std::ostringstream s;
  s << "0x" << std::hex << r->bits();
  return s.str();
}

// The exact decimal digits of a positive rational with a power-of-two denominator:
// digits * 10^exponent.
struct ExactDecimal {
  std::string digits;
  // Zero or negative: an integer keeps its trailing zeros in digits.
  long exponent;
};
ExactDecimal exact_decimal(const mpq_class& v) {
  // 2^k has k + 1 binary digits. Then n / 2^k = n * 5^k / 10^k: for 3/8, k = 3 and 3 * 125 = 375,
  // giving 375 * 10^-3.
  const long k = static_cast<long>(mpz_sizeinbase(v.get_den().get_mpz_t(), 2)) - 1;  // den = 2^k
  mpz_class n = v.get_num();
  mpz_class five;
  mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(k));
  n *= five;
  return {n.get_str(), -k};
}

DecimalDigits reference_digits(Real x) {
  DecimalDigits out;
  out.digits.fill('0');
  if (x.is_zero()) return out;
  const mpq_class v = abs(exact(x));
  // Only an estimate, which may miss by one near a power of ten; the exact comparisons below
  // settle 10^e <= v < 10^(e + 1).
  long e = static_cast<long>(std::floor(std::log10(std::fabs(x.to_long_double()))));
  while (v < pow10(e)) --e;
  while (v >= pow10(e + 1)) ++e;
  // With e settled, the scaled value lies in [10^11, 10^12), so its integer part has exactly
  // twelve digits.
  const mpz_class d = mpz_class(v * pow10(11 - e));  // truncates
  const std::string s = d.get_str();
  EXPECT_EQ(s.size(), 12u);
  for (std::size_t i = 0; i < 12 && i < s.size(); ++i) out.digits[i] = s[i];
  out.exponent = static_cast<int>(e);
  return out;
}

TEST(DecimalDigits, AreTheExactExpansionCutAfterTwelveDigits) {
  std::mt19937_64 rng(3);
  int reported = 0;
  for (int i = 0; i < NUMLAB_REAL_RANDOM_CASES / 4; ++i) {
    const Real x = random_real(rng);
    const DecimalDigits got = decimal_digits(x);
    const DecimalDigits want = reference_digits(x);
    if ((got.digits != want.digits || got.exponent != want.exponent) && reported++ < 10) {
      ADD_FAILURE() << "0x" << std::hex << x.bits() << std::dec << ": got "
                    << std::string(got.digits.begin(), got.digits.end()) << "E" << got.exponent << ", want "
                    << std::string(want.digits.begin(), want.digits.end()) << "E" << want.exponent;
    }
  }
  EXPECT_EQ(reported, 0);

  struct Case {
    Real x;
    const char* digits;
    int exponent;
  };
  // The quotient 1/3 rounds up to 40 bits, about 1.5e-13 too large, so its expansion leaves the
  // threes only at the thirteenth digit.
  const Case cases[] = {
      {Real(), "000000000000", 0},
      {Real::from_int(1), "100000000000", 0},
      {Real::from_int(-1000), "100000000000", 3},
      {Real(0.5L), "500000000000", -1},
      {Real(0x1p-128L), "293873587705", -39},  // 2.93873587705571876992...e-39
      {Real::largest(), "170141183460", 38},   // 1.70141183460159...e38, cut not rounded
      {Real::from_int(999999999999), "999999999999", 11},
      {Real::from_int(1) / Real::from_int(3), "333333333333", -1},
  };
  for (const Case& c : cases) {
    const DecimalDigits got = decimal_digits(c.x);
    EXPECT_EQ(std::string(got.digits.begin(), got.digits.end()), c.digits) << c.digits;
    EXPECT_EQ(got.exponent, c.exponent) << c.digits;
  }
}

TEST(RealFromDecimal, RoundsRandomDigitStringsCorrectly) {
  std::mt19937_64 rng(5);
  int reported = 0;
  auto check = [&](const std::string& digits, long e) {
    const std::optional<Real> want = nearest_real(decimal_value(digits, e));
    const std::optional<Real> got = real_from_decimal(digits, static_cast<int>(e));
    if (want != got && reported++ < 10) {
      ADD_FAILURE() << digits << "e" << e << ": got " << describe(got) << ", want " << describe(want);
    }
  };
  for (int i = 0; i < NUMLAB_REAL_RANDOM_CASES; ++i) {
    const int length = 1 + static_cast<int>(rng() % 64);
    std::string digits;
    for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + rng() % 10);
    // Puts up to seven zeros in place of a leading run. The run is shorter than the string, so at
    // least one random digit stays and the string is never empty.
    if (rng() % 4 == 0) digits.replace(0, rng() % static_cast<unsigned>(length), std::string(rng() % 8, '0'));
    long e = 0;
    switch (rng() % 4) {
      case 0:  // the callers' range
        e = static_cast<long>(rng() % 194) - 130;
        break;
      case 1:  // well inside the Real range
        e = static_cast<long>(rng() % 60) - 30 - length;
        break;
      case 2:  // near the edges of the range
        // Before any zeros are put in, the value is below 10^37 to 10^41, or below 10^-40 to
        // 10^-36, so the cases fall on both sides of the largest Real (1.7e38) and the smallest
        // (2.9e-39).
        e = ((rng() & 1) != 0 ? 37 : -40) - length + static_cast<long>(rng() % 5);
        break;
      default: e = static_cast<long>(rng() % 801) - 400; break;
    }
    check(digits, e);
  }
  EXPECT_EQ(reported, 0);
}

TEST(RealFromDecimal, RoundsHalfwayAndNearHalfwayDigitsCorrectly) {
  std::mt19937_64 rng(9);
  int reported = 0;
  auto check = [&](const std::string& digits, long e, const char* what) {
    const std::optional<Real> want = nearest_real(decimal_value(digits, e));
    const std::optional<Real> got = real_from_decimal(digits, static_cast<int>(e));
    if (want != got && reported++ < 10) {
      ADD_FAILURE() << what << " " << digits << "e" << e << ": got " << describe(got) << ", want "
                    << describe(want);
    }
  };
  for (int i = 0; i < NUMLAB_REAL_RANDOM_CASES / 20; ++i) {
    const Real r = random_real(rng);
    // The point halfway between |r| and the next Real up, written out exactly.
    const mpq_class tie = abs(exact(r)) + real_test::pow2(r.exponent_byte() - 169);
    // The last place of r is worth 2^(exponent_byte - 168), so the half added above is one power
    // lower and the tie needs 41 bits.
    const ExactDecimal t = exact_decimal(tie);
    check(t.digits, t.exponent, "tie");
    // One more digit and an exponent lower by one: a tenth of a unit in the last written place
    // above the tie, enough to forbid rounding to even.
    check(t.digits + "1", t.exponent - 1, "just above the tie");
    const mpz_class less = mpz_class(t.digits, 10) - 1;
    check(less.get_str(), t.exponent, "just below the tie");
    // Far beyond the digits that can matter: only a sticky rest is left.
    check(t.digits + std::string(200, '0') + "1", t.exponent - 201, "tie and a far rest");
    // The cut-off digits are all zeros here, so they must not count as a rest and the tie must
    // still go to even.
    check(t.digits + std::string(200, '0'), t.exponent - 200, "tie and far zeros");
    check(less.get_str() + std::string(200, '9'), t.exponent - 200, "below the tie by a far rest");
  }
  EXPECT_EQ(reported, 0);
}

TEST(RealFromDecimal, EdgesOfTheRangeAndOfTheArguments) {
  const ExactDecimal largest = exact_decimal(exact(Real::largest()));
  // The largest is 2^127 - 2^87, so half a step above it is 2^127 - 2^86. Its significand 2^40 - 1
  // is odd, so the tie goes up, out of the range.
  const ExactDecimal top_tie = exact_decimal(exact(Real::largest()) + real_test::pow2(86));
  const ExactDecimal smallest = exact_decimal(exact(Real::smallest()));
  // Halfway between the smallest and the Real just below it at unbounded exponent.
  const ExactDecimal bottom_tie = exact_decimal(exact(Real::smallest()) - real_test::pow2(-169));
  // One unit in the last digit under that tie, which is enough to give 0. The tie itself goes up
  // to the smallest, whose significand 2^39 is even.
  const std::string bottom_below = mpz_class(mpz_class(bottom_tie.digits, 10) - 1).get_str();
  struct Case {
    std::string digits;
    int exponent;
    std::optional<Real> want;
  };
  // The INT_MAX and INT_MIN rows need the exponent sums done in 64 bits. "29" with -40 has count +
  // e = -38, just inside the early cutoff, so its 0 comes from the full division and rounding.
  const Case cases[] = {
      {"", 0, Real()},
      {"0000", 5, Real()},
      {"0", INT_MAX, Real()},
      {"1", INT_MAX, std::nullopt},
      {"1", INT_MIN, Real()},
      {largest.digits, static_cast<int>(largest.exponent), Real::largest()},
      {top_tie.digits, static_cast<int>(top_tie.exponent), std::nullopt},  // ties to 2^127
      {mpz_class(mpz_class(top_tie.digits, 10) - 1).get_str(), static_cast<int>(top_tie.exponent),
       Real::largest()},
      {"170141183460469231731687303715884105728000", -3, std::nullopt},  // 2^127
      {"1", 39, std::nullopt},
      {"1", 38, Real(1e38L)},
      {smallest.digits, static_cast<int>(smallest.exponent), Real::smallest()},
      {bottom_tie.digits, static_cast<int>(bottom_tie.exponent), Real::smallest()},
      {bottom_below, static_cast<int>(bottom_tie.exponent), Real()},
      {"29", -40, Real()},  // 2.9e-39, below 2^-128 = 2.94e-39
      {"1", -39, Real()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(real_from_decimal(c.digits, c.exponent), c.want)
        << c.digits.substr(0, 40) << "e" << c.exponent << " want " << describe(c.want);
  }
}

TEST(RealFromDecimal, ProgramConstantsMatchTheirLongDoubleLiterals) {
  // The programs write constants as long double literals; reading the same text must
  // give the same Real. The digits are as a reader passes them, fraction folded in.
  struct Case {
    long double literal;
    const char* digits;
    int exponent;
  };
  // Only 0.5 is exact in binary. The others are rounded to long double by the compiler and again
  // to a Real, and must still match a single rounding of the text.
  const Case cases[] = {
      {0.001L, "0001", -3},   {0.1L, "01", -1},   {1.4L, "14", -1}, {0.9L, "09", -1},
      {100.01L, "10001", -2}, {1.01L, "101", -2}, {0.5L, "05", -1}, {99.1L, "991", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(real_from_decimal(c.digits, c.exponent), Real(c.literal)) << c.digits << "e" << c.exponent;
    // Also held against the exact value, so that the literal and the reader cannot agree on a
    // wrong Real.
    EXPECT_EQ(real_from_decimal(c.digits, c.exponent), nearest_real(decimal_value(c.digits, c.exponent)));
  }
}

}  // namespace
}  // namespace numlab
