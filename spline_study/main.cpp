// spline_study: how well the natural cubic spline on 20 equidistant nodes reproduces
// x^2 sin 5x + 100, at 100 points crowded toward both ends of the range.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/console/result_table.hpp"
#include "services/graphics/select_display.hpp"
#include "services/graphics/table_files.hpp"
#include "services/real/equidistant.hpp"
#include "services/real/real.hpp"
#include "services/real/real_array.hpp"
#include "spline_study/panels.hpp"
#include "spline_study/spline.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 300;
constexpr std::uint16_t N = 20;   // nodes
constexpr std::uint16_t P = 100;  // evaluation points

struct SplineStudy {
  RealArray<kCapacity> X, Y, M, Xi, YSpl, Eps;
  Real x, Yf, S, epsS, EpsMid;
};

Real test_function(Real x) {
  return sqr(x) * sin(Real(5.0L) * x) + Real(100.0L);
}

// The guided dialogue's table of the study, on the console and beside the charts.
void show_results(const SplineStudy& s, std::string_view program) {
  ResultTable table("Results at the 100 points (error: |1 - spline/function| in per cent):",
                    {"point", "x", "function", "spline", "error %"});
  for (std::uint16_t j = 1; j <= P; ++j) {
    // The same arithmetic as in the table above, so the same values.
    table.add_row({ResultCell::of(std::int64_t{j}), ResultCell::of(s.Xi[j]),
                   ResultCell::of(test_function(s.Xi[j])), ResultCell::of(s.YSpl[j]),
                   ResultCell::of(s.Eps[j])});
  }
  table.write_console();
  graphics::save_result_table(program, table);
}

// program: the name the chart screens go by.
void run_study(std::string_view program) {
  SplineStudy s;
  const Real a(1.0L);
  const Real b(7.0L);
  const Real a1 = Real(1.1L) * a;
  const Real b1 = Real(0.95L) * b;
  const Real half(0.5L);

  for (std::uint16_t i = 1; i <= N; ++i) {
    s.X[i] = equidistant_node(a, b, i, N);
    s.Y[i] = test_function(s.X[i]);
  }
  s.M = spline_moments(N, s.X, s.Y);

  for (std::uint16_t j = 1; j <= P; ++j) {
    const Real angle = (Real::from_int(2 * j - 1) / Real::from_int(2 * P - 1)) * pi();
    s.Xi[j] = (a1 + b1) * half - (b1 - a1) * half * cos(angle);
    s.x = s.Xi[j];
    s.Yf = test_function(s.x);
    const auto k = find_interval(N, s.X, s.x);
    // The fixed points all lie strictly between nodes; anything else is a bug here.
    if (!k) throw std::logic_error("no node interval holds a check point of the spline");
    s.S = spline_value(s.X, s.Y, s.M, *k, s.x);
    s.YSpl[j] = s.S;
    s.epsS = abs(Real(1.0L) - s.S / s.Yf) * Real(100.0L);
    s.Eps[j] = s.epsS;
    write_text(" Yf = ");
    write_real(s.Yf, 9, 6);
    write_text(" YSpl = ");
    write_real(s.S, 9, 6);
    write_text(" epsS = ");
    write_real(s.epsS, 9, 7);
    write_line();
  }

  s.EpsMid = Real();
  for (std::uint16_t j = 1; j <= P; ++j) s.EpsMid = s.EpsMid + s.Eps[j];
  s.EpsMid = s.EpsMid / Real::from_int(P);
  write_text(" EpsMid = ");
  write_real(s.EpsMid, 9, 6);
  write_line();

  wait_enter();

  const auto device = graphics::make_graphics_device(program);
  plot_first_panel(*device, N, P, 1, 1, 600, 225, s.X.all(), s.Y.all(), s.Xi.all(), s.YSpl.all(), 11, 11, "X",
                   "Y", "Y(X)", "tabulated function (20 nodes)", "cubic spline (100 points)");
  plot_last_panel(*device, P, 1, 230, 600, 450, s.Xi.all(), s.Eps.all(), 11, 11, "X", "Eps", "Eps(Xi)",
                  "relative error");

  if (guided_dialogue()) show_results(s, program);
}

}  // namespace
}  // namespace numlab

namespace {

constexpr numlab::ProgramInfo kInfo{
    "spline_study",
    "How well the natural cubic spline on 20 equidistant nodes of [1, 7] reproduces\n"
    "x^2 sin 5x + 100, at 100 points crowded toward both ends of [1.1, 6.65].",
    "Questions: none; it waits for Enter twice.\n"
    "It prints a line per point: Yf, the function; YSpl, the spline; epsS, the\n"
    "relative error |1 - YSpl/Yf| in per cent; then EpsMid, the mean of the 100\n"
    "errors. Then one chart of two panels, held until Enter: the function and the\n"
    "spline, and the error.\n"};

}  // namespace

int main(int argc, char** argv) {
  return numlab::run_program(kInfo, argc, argv, [] { numlab::run_study("spline_study"); });
}
