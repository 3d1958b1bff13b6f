// spline_point: the natural cubic spline of x^2 sin x on 200 nodes of [0, 0.5], checked
// at the one point 0.41.

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/console/result_table.hpp"
#include "services/graphics/table_files.hpp"
#include "services/real/equidistant.hpp"
#include "services/real/real.hpp"
#include "services/real/real_array.hpp"
#include "spline_study/spline.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 200;
constexpr std::uint16_t N = 200;

// The nodes, values and moments are indexed from 1 to N, and k is the left node of the interval
// that holds the point, so k + 1 must also be a node.
struct SplinePoint {
  RealArray<kCapacity> X, Y, M;
  std::uint16_t k = 0;
  Real f, S, eps;
};

void write_fixed(Real x) {
  write_real(x, 6, 2);
}

// Each step feeds the next: the nodes give the interval and the moments, and both are needed
// before the spline can be evaluated. The printing comes after all the computing.
void run_point(std::string_view program) {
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
  // The error is relative to the function, so f must not be 0; at 0.41 it is about 0.067.
  s.eps = abs((s.S - s.f) / s.f) * Real(100.0L);

  // The step is 0.5/199, so the neighbours are about 0.4095 and 0.4121, and with two decimals both
  // print as 0.41.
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
  // The labels count the nodes from 0 and the array from 1, so m[0] is element 1 and m[n] is
  // element N.
  write_labelled("m[0]", s.M[1]);
  write_labelled("m[n]", s.M[N]);
  write_text("eps");
  write_fixed(s.eps);
  write_line();
  // The table and its saved files are extras of the guided dialogue; the lines above are printed
  // in either mode.
  if (guided_dialogue()) {
    ResultTable table("Result at the point (error: |(spline - function)/function| in per cent):",
                      {"point", "x", "function", "spline", "error %"});
    table.add_row({ResultCell::of(std::int64_t{1}), ResultCell::of(p), ResultCell::of(s.f),
                   ResultCell::of(s.S), ResultCell::of(s.eps)});
    table.write_console();
    graphics::save_result_table(program, table);
  }
  wait_enter();
}

}  // namespace
}  // namespace numlab

namespace {

constexpr numlab::ProgramInfo kInfo{
    "spline_point",
    "The natural cubic spline of x^2 sin x on 200 equidistant nodes of [0, 0.5],\n"
    "checked at the one point 0.41.",
    "Questions: none; it waits for Enter once, at the end.\n"
    "It prints: range, the two nodes around 0.41; function, x^2 sin x at 0.41;\n"
    "Spline, the spline there; m[0] and m[n], the end moments (0 for the natural\n"
    "spline); eps, the relative error in per cent.\n"};

}  // namespace

// The name passed to run_point goes on to the saving of the table and matches the one in kInfo;
// keep the two the same when renaming.
int main(int argc, char** argv) {
  return numlab::run_program(kInfo, argc, argv, [] { numlab::run_point("spline_point"); });
}
