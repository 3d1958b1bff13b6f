// lagrange_point: Lagrange interpolation of degree 1, 2 and 3 of x^2 sin x, tabulated on
// 20 nodes of [0, 5], at a point the user types.

#include <cstdint>
#include <memory>
#include <string_view>

#include "chart/chart.hpp"
#include "lagrange_point/lagrange_nodes.hpp"
#include "services/console/console.hpp"
#include "services/console/program.hpp"
#include "services/graphics/select_display.hpp"
#include "services/real/equidistant.hpp"
#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 300;
constexpr std::uint16_t N = 20;

struct LagrangePoint {
  RealArray<kCapacity> X, Y;
  Real p;
  std::uint16_t i = 0;
  Real L1, L2, L3, fp, E1, E2, E3;
};

Real test_function(Real x) {
  return sqr(x) * sin(x);
}

// program: the name the chart screen goes by.
void run_lagrange(std::string_view program) {
  LagrangePoint s;
  const Real a(0.0L);
  const Real b(5.0L);
  for (std::uint16_t i = 1; i <= N; ++i) {
    s.X[i] = equidistant_node(a, b, i, N);
    s.Y[i] = test_function(s.X[i]);
  }

  for (;;) {
    write_line("Enter the point where you want to see the function");
    s.p = read_real();
    end_read();
    if (s.p >= a && s.p <= b) break;
    write_line("The point must lie from 0 to 5");
  }

  s.i = lagrange_interval(N, s.X, s.p);
  const std::uint16_t i = s.i;
  s.L1 = lagrange_linear(s.X, s.Y, i, s.p);
  s.fp = test_function(s.p);
  s.E1 = s.L1 - s.fp;
  s.L2 = lagrange_value(s.X, s.Y, lagrange_window_start(i, 3, N), 3, s.p);
  s.E2 = s.L2 - s.fp;
  s.L3 = lagrange_value(s.X, s.Y, lagrange_window_start(i, 4, N), 4, s.p);
  s.E3 = s.L3 - s.fp;

  {
    const auto device = graphics::make_graphics_device(program);
    plot_curve(*device, N, 1, 1, 600, 450, s.X, s.Y, 11, 11, "X", "Y", "Y(X)", "function x²·sin x");
  }
  wait_enter();

  write_text("Range");
  write_real(s.X[i], 17, -1);
  write_real(s.X[i + 1], 17, -1);
  write_line();
  write_labelled("function special1", s.L1);
  write_labelled("function special2", s.L2);
  write_labelled("function special3", s.L3);
  write_labelled("Eps1", s.E1);
  write_labelled("Eps2", s.E2);
  write_labelled("Eps3", s.E3);
  wait_enter();
}

}  // namespace
}  // namespace numlab

int main() {
  return numlab::run_program([] { numlab::run_lagrange("lagrange_point"); });
}
