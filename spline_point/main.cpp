// spline_point: the natural cubic spline of x^2 sin x on 200 nodes of [0, 0.5], checked
// at the one point 0.41.

#include <cstdint>
#include <stdexcept>

#include "services/console/console.hpp"
#include "services/console/program.hpp"
#include "services/real/equidistant.hpp"
#include "services/real/real.hpp"
#include "services/real/real_array.hpp"
#include "spline_study/spline.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 200;
constexpr std::uint16_t N = 200;

struct SplinePoint {
  RealArray<kCapacity> X, Y, M;
  std::uint16_t k = 0;
  Real f, S, eps;
};

void write_fixed(Real x) {
  write_real(x, 6, 2);
}

void run_point() {
  SplinePoint s;
  const Real a(0.0L);
  const Real b(0.5L);
  const Real p(0.41L);

  for (std::uint16_t i = 1; i <= N; ++i) {
    s.X[i] = equidistant_node(a, b, i, N);
    s.Y[i] = sqr(s.X[i]) * sin(s.X[i]);
  }
  const auto k = find_interval(N, s.X, p);
  // 0.41 lies strictly between two nodes; anything else is a bug here.
  if (!k) throw std::logic_error("no node interval holds the point 0.41");
  s.k = *k;
  s.M = spline_moments(N, s.X, s.Y);
  s.S = spline_value(s.X, s.Y, s.M, s.k, p);
  s.f = sqr(p) * sin(p);
  s.eps = abs((s.S - s.f) / s.f) * Real(100.0L);

  write_text("range");
  write_fixed(s.X[s.k]);
  write_fixed(s.X[s.k + 1]);
  write_line();
  write_text("function");
  write_fixed(s.f);
  write_line();
  write_text("Spline");
  write_fixed(s.S);
  write_line();
  write_labelled("m[0]", s.M[1]);
  write_labelled("m[n]", s.M[N]);
  write_text("eps");
  write_fixed(s.eps);
  write_line();
  wait_enter();
}

}  // namespace
}  // namespace numlab

int main() {
  return numlab::run_program(numlab::run_point);
}
