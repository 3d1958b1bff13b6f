// lagrange_point: Lagrange interpolation of degree 1, 2 and 3 of x^2 sin x, tabulated on
// 20 nodes of [0, 5], at a point the user types.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chart/chart.hpp"
#include "lagrange_point/lagrange_nodes.hpp"
#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/console/result_table.hpp"
#include "services/graphics/select_display.hpp"
#include "services/graphics/table_files.hpp"
#include "services/real/equidistant.hpp"
#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 300;
// Must be at least 4, the nodes that degree 3 needs, and at most kCapacity. Nodes are counted from
// 1, so X[1] to X[N] are the ones filled.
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

  const Question question{
      "Hint: type the point x, a number from 0 to 5; x^2 sin x is tabulated on 20 equidistant nodes "
      "there (as in 2.5).",
      [] { write_line("Enter the point where you want to see the function"); }};
  // lagrange_interval gives the last interval to a point it finds nowhere, so without this test -1
  // would be evaluated on nodes 19 and 20, far away from it. Both ends of the range are accepted.
  s.p = ask_real(question, [&](Real p) -> std::optional<std::string> {
    if (p >= a && p <= b) return std::nullopt;
    return "The point must lie from 0 to 5";
  });

  s.i = lagrange_interval(N, s.X, s.p);
  const std::uint16_t i = s.i;
  s.L1 = lagrange_linear(s.X, s.Y, i, s.p);
  // The function itself at the point, by the same formula that filled the nodes. Each error is
  // signed, so a negative one means that the interpolated value lies below it.
  s.fp = test_function(s.p);
  s.E1 = s.L1 - s.fp;
  // The window starts at node i unless it would run past node 20. For p = 2.5 the spacing 5/19
  // gives i = 10, so degree 2 uses nodes 10 to 12 and degree 3 nodes 10 to 13. For p = 5, i is 19
  // and the windows slide back to 18 to 20 and 17 to 20.
  s.L2 = lagrange_value(s.X, s.Y, lagrange_window_start(i, 3, N), 3, s.p);
  s.E2 = s.L2 - s.fp;
  s.L3 = lagrange_value(s.X, s.Y, lagrange_window_start(i, 4, N), 4, s.p);
  s.E3 = s.L3 - s.fp;

  {
    // The inner block ends the device's scope before the pause and the console results that
    // follow.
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
  // Only the guided dialogue adds this table, which gathers the values and errors printed above,
  // one row a degree, and is also saved under the program's name.
  if (guided_dialogue()) {
    ResultTable table("Results at the point (error: interpolated minus function):",
                      {"degree", "x", "function", "interpolated", "error"});
    const Real values[] = {s.L1, s.L2, s.L3};
    const Real errors[] = {s.E1, s.E2, s.E3};
    for (int d = 1; d <= 3; ++d) {
      table.add_row({ResultCell::of(std::int64_t{d}), ResultCell::of(s.p), ResultCell::of(s.fp),
                     ResultCell::of(values[d - 1]), ResultCell::of(errors[d - 1])});
    }
    table.write_console();
    graphics::save_result_table(program, table);
  }
  wait_enter();
}

}  // namespace
}  // namespace numlab

namespace {

constexpr numlab::ProgramInfo kInfo{
    "lagrange_point",
    "Lagrange interpolation of degree 1, 2 and 3 of x^2 sin x, tabulated on 20\n"
    "equidistant nodes of [0, 5], at a point you type.",
    "Questions: the point, a number from 0 to 5.\n"
    "Then the chart of the tabulated function, held until Enter; one more Enter,\n"
    "and it prints: Range, the two nodes around the point; function special1 to 3,\n"
    "the values of degree 1, 2 and 3; Eps1 to Eps3, each value minus x^2 sin x at\n"
    "the point.\n"};

}  // namespace

int main(int argc, char** argv) {
  return numlab::run_program(kInfo, argc, argv, [] { numlab::run_lagrange("lagrange_point"); });
}
