/*
 * Checks Real arithmetic on small values that fit its 40-bit significand, so results are compared
 * for equality.
 */
#include "services/real.hpp"

#include <gtest/gtest.h>

#include "services/run_error.hpp"

namespace numlab {
namespace {

TEST(RealBasics, SmallIntegerArithmeticIsExact) {
  const Real two = Real::from_int(2);
  const Real three = Real::from_int(3);
  EXPECT_EQ(two + three, Real::from_int(5));
  EXPECT_EQ(two - three, Real::from_int(-1));
  EXPECT_EQ(two * three, Real::from_int(6));
  EXPECT_EQ(Real::from_int(6) / three, two);
  // Compares the bits: x - x must be the all-zero pattern, with no sign left.
  EXPECT_EQ((three - three).bits(), 0u);
  EXPECT_EQ(Real(1.5L).to_long_double(), 1.5L);
}

}  // namespace
}  // namespace numlab
