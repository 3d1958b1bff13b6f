/*
 * Checks Real's arithmetic, comparisons, conversions and functions against exact references.
 * Arithmetic and conversion operands are turned into GMP rationals, the operation is done there
 * without error, and the result is rounded once by nearest_real; range edges and functions are
 * mostly held to values written by hand. Both sides become an Outcome, so a wrong result, a
 * missing fault and a fault raised at the wrong site fail the same comparison. The random scans
 * use fixed seeds, count their errors and describe only the first ten, so one broken rounding rule
 * does not flood the log.
 */
#include "services/real/real.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "services/real/fault.hpp"
#include "services/real/real_decimal.hpp"
#include "services/real/testing/real_operands.hpp"
#include "services/real/testing/real_test_reference.hpp"

// The full count where the long scans run (NUMLAB_LONG_SCANS), a seeded slice of it
// elsewhere (the unoptimised and instrumented builds).
#if NUMLAB_LONG_SCANS
#define NUMLAB_REAL_RANDOM_CASES 1000000
#else
// Keep this at 1000 or more: the midpoint test divides it by 1000 for its count per gap (50 here),
// and a smaller number would make its inner loop run zero times and pass.
#define NUMLAB_REAL_RANDOM_CASES 50000
#endif

namespace numlab {
namespace {

using real_test::exact;
using real_test::make_real;
using real_test::nearest_real;
using real_test::PairSource;
using real_test::random_real;

// The exponent byte fills bits 0 to 7 and the fraction starts at bit 8, so adding 0x100 moves to
// the next magnitude at the same exponent. A fraction of all ones would carry into the sign bit
// 47, not into the exponent.
constexpr std::uint64_t kUlp = 0x100;  // one unit in the last place, in bits()

// The outcome of an operation: its bits, or the fault it raised.
struct Outcome {
  // Empty exactly when a fault was raised; code and site then say which one. For a value they stay
  // at zero.
  std::optional<std::uint64_t> bits;
  std::uint16_t code = 0;
  FaultSite site{};

  // Bits are compared rather than Reals, so a zero with a stray sign bit would count as different
  // from the canonical zero.
  friend bool operator==(const Outcome& a, const Outcome& b) {
    return a.bits == b.bits && a.code == b.code && a.site.unit == b.site.unit &&
           a.site.operation == b.site.operation;
  }
};

// Turns a thrown Fault into data that can be compared. Only Fault is caught; another exception
// type leaves the helper and fails the test by itself.
Outcome run(const std::function<Real()>& op) {
  try {
    return {op().bits(), 0, {}};
  } catch (const Fault& e) {
    return {std::nullopt, e.code(), e.site()};
  }
}

// This and fault() build expectations in the same shape that run() returns, with the unused
// members zero, so that operator== can compare whole Outcomes.
Outcome value(Real r) {
  return {r.bits(), 0, {}};
}
Outcome fault(std::uint16_t code, FaultSite site) {
  return {std::nullopt, code, site};
}

std::string describe(const Outcome& o) {
  std::ostringstream s;
  if (o.bits) {
    s << "bits 0x" << std::hex << *o.bits;
  } else {
    // The code is written before std::hex takes effect and so appears in decimal, while unit and
    // operation appear in hexadecimal.
    s << "fault " << o.code << " at " << std::hex << o.site.unit << ":" << o.site.operation;
  }
  return s.str();
}

std::string describe(Real r) {
  std::ostringstream s;
  // The decimal form has the stream's default six digits and is only a guide; neighbouring Reals
  // often print alike, so the bits are what identify the value.
  s << "0x" << std::hex << r.bits() << " (" << static_cast<double>(r.to_long_double()) << ")";
  return s.str();
}

// The expected outcome for an exact result q of an operation raising at `site`.
Outcome expected_from(const mpq_class& q, FaultSite site) {
  // An empty result from the reference is read as a magnitude beyond the largest Real. Underflow
  // is no fault: it has to come back as the value 0.
  const std::optional<Real> r = nearest_real(q);
  return r ? value(*r) : fault(fault_code::kOverflow, site);
}

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

Outcome expected(Op op, Real a, Real b) {
  // The operands enter as exact rationals, so the only rounding on the reference side is the one
  // in nearest_real.
  const mpq_class x = exact(a);
  const mpq_class y = exact(b);
  switch (op) {
    case Op::kAdd: return expected_from(x + y, fault_site::kAdd);
    case Op::kSubtract: return expected_from(x - y, fault_site::kSubtract);
    case Op::kMultiply: return expected_from(x * y, fault_site::kMultiply);
    case Op::kDivide:
      // Tested before the division because GMP cannot divide a rational by zero. It covers 0 / 0
      // as well, which is expected to raise the same fault.
      if (b.is_zero()) return fault(fault_code::kDivisionByZero, fault_site::kDivide);
      return expected_from(x / y, fault_site::kDivide);
  }
  return {};
}

Outcome actual(Op op, Real a, Real b) {
  switch (op) {
    case Op::kAdd: return run([&] { return a + b; });
    case Op::kSubtract: return run([&] { return a - b; });
    case Op::kMultiply: return run([&] { return a * b; });
    case Op::kDivide: return run([&] { return a / b; });
  }
  return {};
}

const char* op_name(Op op) {
  switch (op) {
    case Op::kAdd: return "+";
    case Op::kSubtract: return "-";
    case Op::kMultiply: return "*";
    case Op::kDivide: return "/";
  }
  return "?";
}

// Checks all four operations on (a, b); returns the number of wrong results.
int check_all_ops(Real a, Real b, int& reported) {
  int wrong = 0;
  for (Op op : {Op::kAdd, Op::kSubtract, Op::kMultiply, Op::kDivide}) {
    const Outcome want = expected(op, a, b);
    const Outcome got = actual(op, a, b);
    if (!(want == got)) {
      ++wrong;
      // The counter belongs to the caller and lasts for its whole test, so the limit of ten is per
      // test and not per pair. It goes on rising after the limit, while wrong counts the failures
      // of this pair alone.
      if (reported++ < 10) {
        ADD_FAILURE() << describe(a) << " " << op_name(op) << " " << describe(b) << ": got " << describe(got)
                      << ", want " << describe(want);
      }
    }
  }
  return wrong;
}

TEST(RealArithmetic, EveryResultIsTheCorrectlyRoundedValue) {
  PairSource source(20261222);
  int wrong = 0;
  int reported = 0;
  for (int i = 0; i < NUMLAB_REAL_RANDOM_CASES; ++i) {
    const auto [a, b] = source.next();
    wrong += check_all_ops(a, b, reported);
  }
  EXPECT_EQ(wrong, 0);
}

// Sums whose double lies on a midpoint between two Reals, exact and not, with the
// operands' exponents on both sides of the gap (13) below which the sum of two Reals is
// always exact in double: a in [1, 1.25) with its last place 2^-39, b = k 2^-40 for an
// odd k of 41 - d bits, so that a + b lies on a midpoint, and b's neighbours, whose sums
// with a round in double to the same midpoint once d exceeds 14.
TEST(RealArithmetic, MidpointSumsOnBothSidesOfTheExactnessGap) {
  std::mt19937_64 rng(20261226);
  int wrong = 0;
  int reported = 0;
  for (int d = 8; d <= 20; ++d) {
    for (int i = 0; i < NUMLAB_REAL_RANDOM_CASES / 1000; ++i) {  // 1000 a gap in the long scans
      // m lies in [2^39, 2^39 + 2^37), so it has exactly 40 bits and both from_int and the scaling
      // by a power of two are exact.
      const auto m = static_cast<std::int64_t>((1ull << 39) | (rng() & ((1ull << 37) - 1)));
      const Real a = Real::from_int(m) * Real(0x1p-39L);
      // The top bit of k puts b in [2^-d, 2^(1-d)), so its exponent is d below that of a. With d =
      // 8, k has 33 bits and b is at least 2^-8.
      const std::uint64_t top = 1ull << (40 - d);
      // The final 1 makes k odd, which puts b half a unit of a's last place off a's grid. It also
      // keeps b's fraction from being 0, so the neighbour below has the same exponent.
      const auto k = static_cast<std::int64_t>(top | (rng() & (top - 1)) | 1);
      const Real b = Real::from_int(k) * Real(0x1p-40L);
      for (const Real c : {b, Real::from_bits(b.bits() + kUlp), Real::from_bits(b.bits() - kUlp)}) {
        // The operands are tried in both orders and with a negated, so that the alignment of the
        // smaller operand and the subtraction of magnitudes are covered too.
        wrong += check_all_ops(a, c, reported);
        wrong += check_all_ops(c, a, reported);
        wrong += check_all_ops(-a, c, reported);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(RealArithmetic, RangeEdgesRoundingAndFaults) {
  const Real one = Real::from_int(1);
  const Real largest = Real::largest();
  const Real smallest = Real::smallest();
  const Real half_ulp_of_largest = make_real(false, 255 - 40, 0);  // 2^86
  // This is 2^86 - 2^46, the Real just below half a unit of the largest, so adding it must leave
  // the largest unchanged.
  const Real below_half_ulp = make_real(false, 255 - 41, ~0ull);
  struct Case {
    const char* what;
    std::function<Real()> op;
    Outcome want;
  };
  const Case cases[] = {
      {"largest + half an ulp ties up to 2^127", [&] { return largest + half_ulp_of_largest; },
       fault(fault_code::kOverflow, fault_site::kAdd)},
      {"largest + less than half an ulp", [&] { return largest + below_half_ulp; }, value(largest)},
      {"-largest - half an ulp", [&] { return -largest - half_ulp_of_largest; },
       fault(fault_code::kOverflow, fault_site::kSubtract)},
      {"largest * 2", [&] { return largest * Real::from_int(2); },
       fault(fault_code::kOverflow, fault_site::kMultiply)},
      {"largest / 0.5", [&] { return largest / Real(0.5L); },
       fault(fault_code::kOverflow, fault_site::kDivide)},
      {"smallest / 2 underflows to 0", [&] { return smallest / Real::from_int(2); }, value(Real())},
      {"smallest * -0.5 is +0", [&] { return smallest * Real(-0.5L); }, value(Real())},
      {"smallest * 0.75 is below the smallest", [&] { return smallest * Real(0.75L); }, value(Real())},
      {"smallest * 1", [&] { return smallest * one; }, value(smallest)},
      // 13367 * 164511353 = 2^41 - 1: the product is 2^-128 * (1 - 2^-41), halfway
      // between the smallest and the Real just below it (at unbounded exponent).
      {"the tie just below the smallest rounds to even, the smallest",
       [&] {
         // The factor 2^-169 is split into 2^-100 and 2^-69 because it is itself below the
         // smallest Real and would become 0. Both inner products are exact, so only the outer
         // multiplication rounds.
         return (Real::from_int(13367) * Real(0x1p-100L)) * (Real::from_int(164511353) * Real(0x1p-69L));
       },
       value(smallest)},
      {"below that tie the result is 0",
       [&] {
         // One less in the second factor takes 13367 units of 2^-169 off the product, far past the
         // tie, so it rounds to a value below 2^-128 and becomes 0.
         return (Real::from_int(13367) * Real(0x1p-100L)) * (Real::from_int(164511352) * Real(0x1p-69L));
       },
       value(Real())},
      {"x - x is +0", [&] { return Real(-3.25L) - Real(-3.25L); }, value(Real())},
      {"x + -x is +0", [&] { return Real(-3.25L) + Real(3.25L); }, value(Real())},
      {"0 - x", [&] { return Real() - Real(2.5L); }, value(Real(-2.5L))},
      {"1 / 0", [&] { return one / Real(); }, fault(fault_code::kDivisionByZero, fault_site::kDivide)},
      {"0 / 0", [&] { return Real() / Real(); }, fault(fault_code::kDivisionByZero, fault_site::kDivide)},
      {"0 / x", [&] { return Real() / Real(-7.0L); }, value(Real())},
      {"1 + 2^-40 ties to even (down)", [&] { return one + make_real(false, 89, 0); }, value(one)},
      {"(1 + ulp) + 2^-40 ties to even (up)",
       [&] { return make_real(false, 129, 1) + make_real(false, 89, 0); }, value(make_real(false, 129, 2))},
      {"1 - 2^-40 is exact", [&] { return one - make_real(false, 89, 0); },
       value(make_real(false, 128, ~0ull))},
      {"1 - 2^-41 ties to even (up to 1)", [&] { return one - make_real(false, 88, 0); }, value(one)},
      {"1 - 2^-42 is less than half an ulp", [&] { return one - make_real(false, 87, 0); }, value(one)},
  };
  for (const Case& c : cases) {
    const Outcome got = run(c.op);
    // Outcome has no stream output, so the message describes both sides; the framework alone would
    // print raw bytes.
    EXPECT_EQ(got, c.want) << c.what << ": got " << describe(got) << ", want " << describe(c.want);
  }
}

TEST(RealArithmetic, ComparisonsAreExactAndNegationKeepsZeroCanonical) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    Real a = random_real(rng);
    // Two random Reals are hardly ever equal or close, so every third pair is built 0, 1 or 2
    // units apart to exercise equality and differences in the last place.
    Real b = (i % 3 == 0) ? Real::from_bits(a.bits() + kUlp * (rng() % 3)) : random_real(rng);
    if (i % 17 == 0) b = Real();
    const int want = cmp(exact(a), exact(b));
    const auto got = a <=> b;
    ASSERT_EQ(want < 0, std::is_lt(got)) << describe(a) << " vs " << describe(b);
    ASSERT_EQ(want == 0, std::is_eq(got)) << describe(a) << " vs " << describe(b);
    // Equality is checked apart from the ordering, since == and <=> may be separate functions and
    // have to agree.
    ASSERT_EQ(want == 0, a == b);
  }
  EXPECT_EQ((-Real()).bits(), 0u);
  // Only the sign bit is set here and the exponent byte is 0, which stands for zero; from_bits
  // must drop the sign so that zero has one pattern.
  EXPECT_EQ(Real::from_bits(0x8000'0000'0000ull).bits(), 0u);
  EXPECT_TRUE(Real::from_bits(0x8000'0000'0000ull) == Real());
  EXPECT_LT(-Real::largest(), -Real::smallest());
  EXPECT_LT(-Real::smallest(), Real());
  EXPECT_LT(Real(), Real::smallest());
  EXPECT_EQ(abs(Real(-2.5L)), Real(2.5L));
  EXPECT_EQ(abs(Real()), Real());
}

// Program constants cost nothing at run time: the conversion folds at compile time.
static_assert(Real(1.5L).bits() == ((1ull << 46) | 129));
static_assert(Real(-0.0L).bits() == 0);

TEST(RealConversion, LongDoubleAndIntegersRoundCorrectly) {
  std::mt19937_64 rng(11);
  int reported = 0;
  for (int i = 0; i < 200000; ++i) {
    // The set top bit gives m 64 significant bits, so its size is known and the exponent e alone
    // decides where the value lies.
    std::uint64_t m = rng() | (1ull << 63);
    // One in four of 41 significant bits: half of those exact ties between two Reals.
    if (i % 4 == 0) m &= ~((1ull << 23) - 1);
    // The value m 2^e runs from 2^-150 to just under 2^150, past both ends of the Real range, so
    // underflow to 0 and overflow are drawn as well as ordinary roundings.
    const int e = static_cast<int>(rng() % 300) - 150 - 63;  // around the Real range
    const long double v = std::ldexp(static_cast<long double>(m), e) * ((i & 1) != 0 ? -1 : 1);
    // The reference is built from m and e, not from v, so it does not depend on the long double
    // arithmetic that made v.
    mpq_class q(mpz_class(static_cast<unsigned long>(m)));
    q *= real_test::pow2(e);
    if ((i & 1) != 0) q = -q;
    const Outcome want = expected_from(q, fault_site::kConvert);
    const Outcome got = run([&] { return Real(v); });
    // The counter is advanced only after a mismatch, because && stops early otherwise. It
    // therefore counts failures, including those not printed, and can be required to be 0 at the
    // end.
    if (!(want == got) && reported++ < 10) {
      ADD_FAILURE() << "Real(" << static_cast<double>(v) << "): got " << describe(got) << ", want "
                    << describe(want);
    }
    // The random shift of 0 to 63 gives integers of widely varying length, signs kept. Without it
    // nearly all would be longer than 40 bits, and the exact conversions would go untested.
    const auto n = static_cast<std::int64_t>(rng()) >> (rng() % 64);
    const Outcome want_int = expected_from(mpq_class(mpz_class(std::to_string(n))), fault_site::kConvert);
    const Outcome got_int = run([&] { return Real::from_int(n); });
    if (!(want_int == got_int) && reported++ < 10) {
      ADD_FAILURE() << "from_int(" << n << "): got " << describe(got_int) << ", want " << describe(want_int);
    }
    // Every Real is exactly a long double.
    const Real r = random_real(rng);
    if (Real(r.to_long_double()) != r && reported++ < 10) {
      ADD_FAILURE() << "round trip of " << describe(r);
    }
  }
  EXPECT_EQ(reported, 0);

  const Outcome overflow = fault(fault_code::kOverflow, fault_site::kConvert);
  // NaN and the infinities have no Real and are expected to raise the same fault as a finite value
  // that is too large.
  EXPECT_EQ(run([] { return Real(std::numeric_limits<long double>::quiet_NaN()); }), overflow);
  EXPECT_EQ(run([] { return Real(std::numeric_limits<long double>::infinity()); }), overflow);
  EXPECT_EQ(run([] { return Real(-std::numeric_limits<long double>::infinity()); }), overflow);
  EXPECT_EQ(run([] { return Real(1e39L); }), overflow);
  EXPECT_EQ(run([] { return Real(-0x1p127L); }), overflow);
  EXPECT_EQ(run([] { return Real(0x1p127L - 0x1p86L); }), overflow);  // ties to even, 2^127
  // The constant has 57 significant bits and needs a long double wider than a double: in 53 bits
  // the 2^70 would be lost, leaving the tie of the case before, which overflows.
  EXPECT_EQ(Real(0x1p127L - 0x1p86L - 0x1p70L), Real::largest());
  EXPECT_EQ(Real(1e-40L).bits(), 0u);
  EXPECT_EQ(Real(-0.0L).bits(), 0u);
  EXPECT_EQ(Real(0x1p-128L), Real::smallest());
  // The magnitude 2^63 does not fit in a signed 64-bit integer, so a conversion that simply
  // negated its argument would overflow here.
  EXPECT_EQ(Real::from_int(std::numeric_limits<std::int64_t>::min()), Real(-0x1p63L));
}

TEST(RealFunctions, ValuesAreTheRoundedTrueValues) {
  // Digits of the true values, rounded here exactly.
  auto real_of = [](const char* digits, int e) { return *real_from_decimal(digits, e); };
  // The second argument is a power of ten: 46 digits with -45 give 3.14159... That is far more
  // than the 12 or so digits a Real holds, so rounding the text gives the rounded constant.
  EXPECT_EQ(pi(), real_of("3141592653589793238462643383279502884197169399", -45));
  EXPECT_EQ(exp(Real::from_int(1)), real_of("2718281828459045235360287471352662497757247093", -45));
  EXPECT_EQ(ln(Real::from_int(2)), real_of("6931471805599453094172321214581765680755001343", -46));
  EXPECT_EQ(sin(Real::from_int(1)), real_of("8414709848078965066525023216302989996225630607", -46));
  EXPECT_EQ(cos(Real::from_int(1)), real_of("5403023058681397174009366074429766037323104206", -46));
  EXPECT_EQ(exp(Real()), Real::from_int(1));
  EXPECT_EQ(ln(Real::from_int(1)), Real());
  EXPECT_EQ(sin(Real()), Real());
  EXPECT_EQ(cos(Real()), Real::from_int(1));
  EXPECT_EQ(ln(Real::smallest()), -real_of("887228391116729996054057115466", -28));
}

TEST(RealFunctions, FaultsAndTheirSites) {
  // The Reals either side of 128 ln 2 = 88.7228391116729996054057115466...
  const mpq_class limit("887228391116729996054057115466/10000000000000000000000000000");
  // The rounded limit may lie on either side of the true one, so the comparison with the exact
  // rational decides whether it serves as below or its neighbour does.
  const Real nearest = *real_from_decimal("887228391116729996054057115466", -28);
  const Real below = exact(nearest) < limit ? nearest : Real::from_bits(nearest.bits() - kUlp);
  const Real above = Real::from_bits(below.bits() + kUlp);
  // The tests that follow rely on the limit lying strictly between the two, so a wrong pair stops
  // the test here.
  ASSERT_TRUE(exact(below) < limit && limit < exact(above));
  const Outcome exp_fault = fault(fault_code::kOverflow, fault_site::kExp);
  EXPECT_EQ(run([&] { return exp(above); }), exp_fault);
  // A large negative argument faults too: past -128 ln 2 the result would be under 2^-128, and exp
  // is expected to raise its overflow fault rather than return 0.
  EXPECT_EQ(run([&] { return exp(-above); }), exp_fault);
  EXPECT_EQ(run([&] { return exp(below); }), exp_fault) << "e^88.72 is beyond the largest Real";
  // The largest Real is just under 2^127, and 127 ln 2 is about 88.03, so 88.1 already overflows
  // while 88.0, checked further down, still has a value.
  EXPECT_EQ(run([] { return exp(Real(88.1L)); }), exp_fault);
  EXPECT_EQ(run([] { return exp(Real(1000.0L)); }), exp_fault);
  const Outcome tiny = run([&] { return exp(-below); });
  ASSERT_TRUE(tiny.bits.has_value());
  // e^-below = 2^-128 * e^d with d = 128 ln 2 - below, about 2^-128 * (1 + d).
  const mpq_class d = limit - exact(below);
  // Dropping the higher terms of e^d is harmless: d is positive and less than one unit of 88,
  // 2^-33, so d^2 / 2 is under 2^-67, against a relative last place of 2^-39.
  const Real near = *nearest_real(exact(Real::smallest()) * (1 + d));
  // The larger pattern is taken first because the difference is unsigned and would wrap. Both
  // values have exponent byte 1, so the difference of the bits counts units in the last place; one
  // is allowed.
  EXPECT_LE(*tiny.bits > near.bits() ? *tiny.bits - near.bits() : near.bits() - *tiny.bits, kUlp);
  EXPECT_GT(exp(Real(88.0L)), Real(1.6e38L));

  const Outcome ln_fault = fault(fault_code::kInvalidOperation, fault_site::kLn);
  EXPECT_EQ(run([] { return ln(Real()); }), ln_fault);
  EXPECT_EQ(run([] { return ln(-Real::smallest()); }), ln_fault);
  EXPECT_EQ(run([] { return ln(Real(-1.0L)); }), ln_fault);
}

TEST(RealFunctions, RoundAndTruncate) {
  struct Case {
    long double x;
    std::optional<std::int32_t> rounded;  // nullopt: fault 207
    std::optional<std::int32_t> truncated;
  };
  // Rounding takes halves away from zero (2.5 to 3, -2.5 to -3) and truncation goes toward zero.
  // The range is tested on the result, not the argument: 2147483647.5 truncates to a valid integer
  // but rounds to 2^31 and faults, and -2147483648.5 does the same at the other end.
  const Case cases[] = {
      {0.0L, 0, 0},
      {0x1p-128L, 0, 0},
      {0.49999999999L, 0, 0},
      {0.5L, 1, 0},
      {-0.5L, -1, 0},
      {300.5L, 301, 300},
      {2.5L, 3, 2},
      {-2.5L, -3, -2},
      {-2.75L, -3, -2},
      {1.25L, 1, 1},
      {2147483647.0L, 2147483647, 2147483647},
      {2147483647.25L, 2147483647, 2147483647},
      {2147483647.5L, std::nullopt, 2147483647},
      {2147483648.0L, std::nullopt, std::nullopt},
      {-2147483648.0L, -2147483647 - 1, -2147483647 - 1},
      {-2147483648.5L, std::nullopt, -2147483647 - 1},
      {-2147483649.0L, std::nullopt, std::nullopt},
      {1e30L, std::nullopt, std::nullopt},
      {-1.7e38L, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Real x(c.x);
    const auto check = [&](auto fn, std::optional<std::int32_t> want, FaultSite site, const char* name) {
      try {
        const std::int32_t got = fn(x);
        // When a fault was expected but a number came back, want is empty and this comparison
        // fails, so a missing fault is noticed.
        EXPECT_EQ(std::optional<std::int32_t>(got), want) << name << "(" << static_cast<double>(c.x) << ")";
      } catch (const Fault& e) {
        EXPECT_FALSE(want.has_value()) << name << "(" << static_cast<double>(c.x) << ") faulted";
        // An expected fault must also carry the right code and name the function that was called,
        // since both conversions raise the same code and differ only in site.
        EXPECT_EQ(e.code(), fault_code::kInvalidOperation);
        EXPECT_EQ(e.site().operation, site.operation);
        EXPECT_EQ(e.site().unit, site.unit);
      }
    };
    check(round_to_int, c.rounded, fault_site::kRound, "round_to_int");
    check(trunc_to_int, c.truncated, fault_site::kTrunc, "trunc_to_int");
  }
}

}  // namespace
}  // namespace numlab
