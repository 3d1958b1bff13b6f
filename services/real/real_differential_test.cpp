// The Real's + - * / against the integer arithmetic it replaced, bit for bit: the same
// 48-bit result, or the same fault at the same site.

#include "services/real/testing/real_differential.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "services/real/real.hpp"
#include "services/real/testing/real_operands.hpp"

// The full count where the long scans run (NUMLAB_LONG_SCANS), a seeded slice of it
// elsewhere (the unoptimised and instrumented builds).
#if NUMLAB_LONG_SCANS
#define NUMLAB_REAL_DIFFERENTIAL_PAIRS 2500000
#else
#define NUMLAB_REAL_DIFFERENTIAL_PAIRS 100000
#endif

namespace numlab {
namespace {

using real_test::kOperations;
using real_test::make_real;
using real_test::Operation;

// Whether the double nearest to the exact result lies on a midpoint between two Reals:
// the case the fast arithmetic cannot settle from that double alone.
bool hardware_result_on_midpoint(Operation op, Real a, Real b) {
  const auto x = static_cast<double>(a.to_long_double());
  const auto y = static_cast<double>(b.to_long_double());
  double r = 0;
  switch (op) {
    case Operation::kAdd: r = x + y; break;
    case Operation::kSubtract: r = x - y; break;
    case Operation::kMultiply: r = x * y; break;
    case Operation::kDivide: r = y == 0 ? 0 : x / y; break;
  }
  return r != 0 && (std::bit_cast<std::uint64_t>(r) & 0x1FFF) == 0x1000;
}

// Compares the four operations on (a, b); reports the first few differences.
class Comparison {
 public:
  void check(Real a, Real b) {
    for (Operation op : kOperations) {
      ++operations_;
      if (hardware_result_on_midpoint(op, a, b)) ++midpoints_;
      const std::string difference = real_test::difference(op, a, b);
      if (difference.empty()) continue;
      if (differences_++ < 10) ADD_FAILURE() << difference;
    }
  }
  long operations() const { return operations_; }
  long midpoints() const { return midpoints_; }
  long differences() const { return differences_; }

 private:
  long operations_ = 0;
  long midpoints_ = 0;
  long differences_ = 0;
};

TEST(RealAgainstIntegerArithmetic, RandomAndNearMidpointOperands) {
  real_test::PairSource source(20261224);
  Comparison comparison;
  for (long i = 0; i < NUMLAB_REAL_DIFFERENTIAL_PAIRS; ++i) {
    const auto [a, b] = source.next();
    comparison.check(a, b);
  }
  EXPECT_EQ(comparison.differences(), 0) << "of " << comparison.operations() << " operations";
  // Random operands put about one result in 8192 on a midpoint; the source aims at
  // them, so that the slow path gets a good share of the cases.
  EXPECT_GT(comparison.midpoints(), comparison.operations() / 20)
      << comparison.midpoints() << " of " << comparison.operations();
}

// Every pair from the edges of the exponent range, the exponent gaps where alignment
// loses its last bits, and the fractions next to 0, one half and the top; besides 0
// and patterns that read as 0.
TEST(RealAgainstIntegerArithmetic, EveryPairOfBoundaryValues) {
  const int exponents[] = {1,   2,   3,   40,  41,  42,  64,  87,  88,  89,  90,  127, 128,
                           129, 130, 131, 168, 169, 170, 214, 215, 216, 253, 254, 255};
  constexpr std::uint64_t kHalf = 1ull << 38;
  constexpr std::uint64_t kTop = (1ull << 39) - 1;
  const std::uint64_t fractions[] = {0, 1, 2, kHalf - 1, kHalf, kHalf + 1, kTop - 1, kTop};
  std::vector<Real> values = {Real(), Real::from_bits(0x8000'0000'0000ull),
                              Real::from_bits(0xFFFF'FFFF'FF00ull)};
  for (int e : exponents) {
    for (std::uint64_t f : fractions) {
      for (bool negative : {false, true}) {
        const Real v = make_real(negative, e, f);
        const std::uint64_t bits =
            (static_cast<std::uint64_t>(negative) << 47) | (f << 8) | static_cast<std::uint64_t>(e);
        ASSERT_EQ(v.bits(), bits) << "the 48-bit layout round trip";
        values.push_back(v);
      }
    }
  }
  EXPECT_EQ(values[1].bits(), 0u);
  EXPECT_EQ(values[2].bits(), 0u);
  Comparison comparison;
  for (Real a : values) {
    for (Real b : values) comparison.check(a, b);
  }
  EXPECT_EQ(comparison.differences(), 0) << "of " << comparison.operations() << " operations";
}

}  // namespace
}  // namespace numlab
