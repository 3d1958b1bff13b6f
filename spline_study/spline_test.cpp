// The spline operations against an independent solution in long double.

#include "spline_study/spline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "services/real/testing/real_arrays.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCap = 40;
using Array = RealArray<kCap>;

long double ld(Real r) {
  return r.to_long_double();
}

// A non-uniform grid: spacings that grow and shrink by factors up to 5.
Array uneven_nodes(std::uint16_t n) {
  Array X;
  long double x = 0.25L;
  for (std::uint16_t i = 1; i <= n; ++i) {
    X[i] = Real(x);
    x += 0.05L + 0.2L * (1.0L + std::sin(1.7L * i));
  }
  return X;
}

// The moment equations written out in full and solved by Gaussian elimination with
// partial pivoting, in long double, on the Reals' exact values.
std::vector<long double> dense_moments(std::uint16_t n, const Array& X, const Array& Y) {
  const std::size_t m = n - 2u;
  std::vector<std::vector<long double>> a(m, std::vector<long double>(m + 1, 0.0L));
  for (std::size_t r = 0; r < m; ++r) {
    const std::size_t i = r + 2;
    const long double h1 = ld(X[i]) - ld(X[i - 1]);
    const long double h2 = ld(X[i + 1]) - ld(X[i]);
    if (r > 0) a[r][r - 1] = h1 / 6;
    a[r][r] = (h1 + h2) / 3;
    if (r + 1 < m) a[r][r + 1] = h2 / 6;
    a[r][m] = (ld(Y[i + 1]) - ld(Y[i])) / h2 - (ld(Y[i]) - ld(Y[i - 1])) / h1;
  }
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < m; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    for (std::size_t r = 0; r < m; ++r) {
      if (r == c) continue;
      const long double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k <= m; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<long double> M(n + 1u, 0.0L);  // M[1] and M[n] stay 0
  for (std::size_t r = 0; r < m; ++r) M[r + 2] = a[r][m] / a[r][r];
  return M;
}

// The cubic piece on [X[k], X[k+1]] in long double.
long double dense_value(const Array& X, const Array& Y, const std::vector<long double>& M, std::size_t k,
                        long double x) {
  const long double h = ld(X[k + 1]) - ld(X[k]);
  const long double d1 = ld(X[k + 1]) - x, d2 = x - ld(X[k]);
  return M[k] * d1 * d1 * d1 / (6 * h) + M[k + 1] * d2 * d2 * d2 / (6 * h) +
         (ld(Y[k]) - M[k] * h * h / 6) * d1 / h + (ld(Y[k + 1]) - M[k + 1] * h * h / 6) * d2 / h;
}

TEST(SplineMoments, EndMomentsAreExactlyZero) {
  for (std::uint16_t n : {2, 3, 20, 40}) {
    const Array X = uneven_nodes(n);
    Array Y;
    for (std::uint16_t i = 1; i <= n; ++i) Y[i] = Real(std::exp(ld(X[i])) + 3.0L * std::cos(5 * ld(X[i])));
    const Array M = spline_moments(n, X, Y);
    EXPECT_EQ(M[1].bits(), 0u) << "n = " << n;
    EXPECT_EQ(M[n].bits(), 0u) << "n = " << n;
  }
}

TEST(SplineMoments, AgreeWithDenseSolveOnUnevenGrid) {
  const std::uint16_t n = 23;
  const Array X = uneven_nodes(n);
  Array Y;
  for (std::uint16_t i = 1; i <= n; ++i) Y[i] = Real(std::sin(2 * ld(X[i])) * ld(X[i]) + 1.0L);
  const Array M = spline_moments(n, X, Y);
  const std::vector<long double> expected = dense_moments(n, X, Y);
  long double largest = 0;
  for (std::uint16_t i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(expected[i]));
  ASSERT_GT(largest, 0.5L);
  for (std::uint16_t i = 2; i < n; ++i) EXPECT_NEAR(ld(M[i]), expected[i], 1e-9L * largest) << "moment " << i;

  // And the values between the nodes follow the same cubic pieces.
  for (std::uint16_t k = 1; k < n; ++k) {
    for (long double t : {0.1L, 0.5L, 0.93L}) {
      const Real x(ld(X[k]) + t * (ld(X[k + 1]) - ld(X[k])));
      const Real s = spline_value(X, Y, M, k, x);
      EXPECT_NEAR(ld(s), dense_value(X, Y, expected, k, ld(x)), 1e-9L) << "k = " << k << " t = " << t;
    }
  }
}

TEST(SplineMoments, StraightLineIsReproduced) {
  // Dyadic nodes and slope: every difference and quotient of the sweep is exact, so the
  // moments must come out exactly 0 and the values on the line up to Real rounding.
  const Array X = array_of<kCap>({0.0L, 0.25L, 0.75L, 1.0L, 2.0L, 2.5L, 4.0L, 4.125L, 5.0L});
  const std::uint16_t n = 9;
  Array Y;
  for (std::uint16_t i = 1; i <= n; ++i) Y[i] = Real(3.0L) * X[i] - Real(1.0L);
  const Array M = spline_moments(n, X, Y);
  for (std::uint16_t i = 1; i <= n; ++i) EXPECT_EQ(M[i].bits(), 0u) << "moment " << i;
  for (std::uint16_t k = 1; k < n; ++k) {
    for (long double t : {0.01L, 0.37L, 0.99L}) {
      const Real x(ld(X[k]) + t * (ld(X[k + 1]) - ld(X[k])));
      const long double line = 3.0L * ld(x) - 1.0L;
      EXPECT_NEAR(ld(spline_value(X, Y, M, k, x)), line, 1e-11L * (1 + std::fabs(line))) << "k = " << k;
    }
  }

  // An uneven grid that is not dyadic: the moments are rounding noise only.
  const std::uint16_t m = 17;
  const Array U = uneven_nodes(m);
  Array V;
  for (std::uint16_t i = 1; i <= m; ++i) V[i] = Real(2.5L) * U[i] - Real(4.0L);
  const Array W = spline_moments(m, U, V);
  for (std::uint16_t i = 1; i <= m; ++i) EXPECT_LT(std::fabs(ld(W[i])), 1e-8L) << "moment " << i;
}

TEST(SplineValue, PassesThroughTheNodesFromBothSides) {
  const std::uint16_t n = 12;
  const Array X = uneven_nodes(n);
  Array Y;
  for (std::uint16_t i = 1; i <= n; ++i) Y[i] = Real(std::cos(3 * ld(X[i])) * 10.0L);
  const Array M = spline_moments(n, X, Y);
  const long double delta = 1e-7L;
  for (std::uint16_t k = 1; k < n; ++k) {
    const Real just_right(ld(X[k]) + delta);
    const Real just_left(ld(X[k + 1]) - delta);
    // Within delta of a node the spline differs from the node value by about slope * delta.
    EXPECT_NEAR(ld(spline_value(X, Y, M, k, just_right)), ld(Y[k]), 1e-5L) << "k = " << k;
    EXPECT_NEAR(ld(spline_value(X, Y, M, k, just_left)), ld(Y[k + 1]), 1e-5L) << "k = " << k;
  }
}

TEST(SplineValue, ConvergesToSmoothFunctionAtFourthOrder) {
  // Halving the spacing cuts the error inside the range by about 16 for a natural
  // spline away from its ends; a wrong coefficient in any term breaks that.
  auto max_error = [](std::uint16_t n) {
    Array X, Y;
    for (std::uint16_t i = 1; i <= n; ++i) {
      X[i] = Real(1.0L + 2.0L * (i - 1) / (n - 1));
      Y[i] = Real(std::sin(ld(X[i])));
    }
    const Array M = spline_moments(n, X, Y);
    long double worst = 0;
    for (int j = 1; j < 40; ++j) {
      const Real x(1.8L + 0.4L * j / 40);
      const auto k = find_interval(n, X, x);
      if (!k) continue;
      worst = std::max(worst, std::fabs(ld(spline_value(X, Y, M, *k, x)) - std::sin(ld(x))));
    }
    return worst;
  };
  const long double coarse = max_error(11);
  const long double fine = max_error(21);
  EXPECT_LT(coarse, 1e-4L);
  EXPECT_GT(coarse / fine, 8.0L);
}

TEST(FindInterval, StrictSearchWithinTheNodes) {
  // X[4] lies past the three nodes in use: the search must never look at it.
  const Array X = array_of<kCap>({1.0L, 2.0L, 4.0L, 100.0L});
  struct Case {
    long double x;
    std::optional<std::uint16_t> k;
  };
  const Case cases[] = {
      {1.5L, 1},
      {2.0000001L, 2},
      {3.999L, 2},
      {1.0000001L, 1},
      {0.5L, std::nullopt},   // left of the nodes
      {1.0L, std::nullopt},   // on the first node
      {2.0L, std::nullopt},   // on an inner node
      {4.0L, std::nullopt},   // on the last node
      {50.0L, std::nullopt},  // would be "inside" only if X[4] were read
  };
  for (const Case& c : cases) EXPECT_EQ(find_interval(3, X, Real(c.x)), c.k) << "x = " << c.x;
}

TEST(FindInterval, FullCapacityDoesNotReadPastTheArray) {
  Array X;
  for (std::size_t i = 1; i <= kCap; ++i) X[i] = Real::from_int(static_cast<std::int64_t>(i));
  EXPECT_EQ(find_interval(static_cast<std::uint16_t>(kCap), X, Real(39.5L)),
            std::optional<std::uint16_t>(39));
  EXPECT_EQ(find_interval(static_cast<std::uint16_t>(kCap), X, Real(40.5L)), std::nullopt);
  // A count beyond the capacity is cut at the capacity rather than read past it.
  EXPECT_EQ(find_interval(static_cast<std::uint16_t>(kCap + 5), X, Real(40.5L)), std::nullopt);
}

}  // namespace
}  // namespace numlab
