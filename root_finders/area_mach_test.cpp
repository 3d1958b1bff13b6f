#include "root_finders/area_mach.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "root_finders/reference_root.hpp"
#include "services/real/fault.hpp"

namespace numlab {
namespace {

long double value(Real x) {
  return x.to_long_double();
}

TEST(AreaMachResidual, MatchesTheReducedFlowAcrossBothBranches) {
  struct Case {
    long double k, M, q;  // q from the gas-dynamics tables where they give one (0: not tabulated)
  };
  const Case cases[] = {{1.4L, 0.5L, 0.746356L}, {1.4L, 2.0L, 0.592593L}, {1.4L, 3.0L, 0.236152L},
                        {1.4L, 1.0L, 1.0L},      {1.3L, 0.2L, 0.0L},      {1.67L, 7.0L, 0.0L}};
  for (const Case& c : cases) {
    const long double exact = reference_reduced_flow(c.k, c.M);
    const long double got = value(area_mach_residual(Real(0.75L), Real(c.k), Real(c.M)));
    EXPECT_NEAR(got, 0.75L - exact, 1e-10L)
        << "k " << static_cast<double>(c.k) << " M " << static_cast<double>(c.M);
    if (c.q != 0.0L) {
      EXPECT_NEAR(exact, c.q, 5e-7L);
    }
  }
  EXPECT_TRUE(area_mach_residual(Real(), Real(1.4L), Real()).is_zero());  // q(0) = 0 exactly
  const long double far = -value(area_mach_residual(Real(), Real(1.4L), Real(100.0L)));
  EXPECT_NEAR(far / reference_reduced_flow(1.4L, 100.0L), 1.0L, 1e-9L);
  EXPECT_NEAR(far, 2.16e-8L, 0.01e-8L);
}

TEST(AreaMachSlope, IsTheDerivativeOfTheResidual) {
  for (long double k : {1.4L, 1.2L, 1.67L}) {
    for (long double M : {0.0L, 0.05L, 0.3L, 0.9L, 1.1L, 2.5L, 9.0L, 60.0L}) {
      const long double h = 1e-6L * (M + 1);
      const long double derivative =
          -(reference_reduced_flow(k, M + h) - reference_reduced_flow(k, M - h)) / (2 * h);
      const long double got = value(area_mach_slope(Real(k), Real(M)));
      EXPECT_NEAR(got, derivative, 1e-12L + 1e-7L * std::fabs(derivative))
          << "k " << static_cast<double>(k) << " M " << static_cast<double>(M);
    }
  }
  // At M = 0 the slope is -c^e (-1.728 for k = 1.4); at M = 1 it is exactly 0, which is
  // why Newton's supersonic start cannot take a plain step.
  EXPECT_NEAR(value(area_mach_slope(Real(1.4L), Real())), -1.728L, 1e-10L);
  EXPECT_TRUE(area_mach_slope(Real(1.4L), Real(1.0L)).is_zero());
}

TEST(AreaMachResidual, SupersonicEstimateComesFromTheFarField) {
  // g^e falls short of (h M^2)^e, so the far-field form lies below q(M) and its root
  // beyond the true one: by a few per cent far out, up to threefold at the throat.
  struct Case {
    long double k, q, above;  // the estimate over the root, at most
  };
  for (const Case& c : {Case{1.4L, 0.0028444L, 1.05L}, Case{1.4L, 0.3L, 1.4L}, Case{1.67L, 0.01L, 1.2L},
                        Case{1.2L, 0.05L, 1.4L}, Case{1.4L, 0.999L, 3.0L}}) {
    const std::optional<Real> estimate =
        AreaMachResidual(Real(c.q), Real(c.k)).supersonic_estimate(Real(100.0L));
    ASSERT_TRUE(estimate.has_value()) << static_cast<double>(c.q);
    const long double ratio = estimate->to_long_double() / reference_root(c.q, false, c.k);
    EXPECT_GT(ratio, 1.0L) << static_cast<double>(c.q);
    EXPECT_LT(ratio, c.above) << static_cast<double>(c.q);
  }
  // Nothing where it cannot be formed or lands beyond the bracket.
  struct Outside {
    long double k, q, far;
  };
  // From k = 2^40 on k - 1 and k + 1 round alike: 2e + 1 is 0, and there is no estimate
  // (nor a division by zero).
  for (const Outside& c :
       {Outside{1.4L, 0.0L, 100.0L}, Outside{1.4L, 1.2L, 100.0L}, Outside{0.9999L, 0.5L, 100.0L},
        Outside{1.4L, 1e-9L, 100.0L}, Outside{1.4L, 0.0028444L, 5.0L}, Outside{2e12L, 0.25L, 100.0L},
        Outside{1e15L, 0.999L, 100.0L}}) {
    EXPECT_FALSE(AreaMachResidual(Real(c.q), Real(c.k)).supersonic_estimate(Real(c.far)).has_value())
        << static_cast<double>(c.q);
  }
}

TEST(AreaMachResidual, FaultsOfTheGasConstantStopWithTheirCodes) {
  struct Case {
    long double k, M;
    std::uint16_t code;
  };
  const Case cases[] = {{1.0L, 0.5L, fault_code::kDivisionByZero},
                        {-1.0L, 0.5L, fault_code::kDivisionByZero},
                        {-2.0L, 0.5L, fault_code::kInvalidOperation},
                        {0.5L, 100.0L, fault_code::kInvalidOperation},
                        {1.05L, 100.0L, fault_code::kOverflow}};
  // The constants of the gas are formed when the residual is made: the gas faults there.
  for (long double k : {1.0L, -1.0L, -2.0L}) {
    EXPECT_THROW(AreaMachResidual(Real(0.5L), Real(k)), Fault) << static_cast<double>(k);
  }
  for (const Case& c : cases) {
    for (bool slope : {false, true}) {
      try {
        slope ? area_mach_slope(Real(c.k), Real(c.M)) : area_mach_residual(Real(0.5L), Real(c.k), Real(c.M));
        ADD_FAILURE() << "no fault for k " << static_cast<double>(c.k);
      } catch (const Fault& e) {
        EXPECT_EQ(e.code(), c.code) << "k " << static_cast<double>(c.k) << (slope ? " slope" : " residual");
      }
    }
  }
}

}  // namespace
}  // namespace numlab
