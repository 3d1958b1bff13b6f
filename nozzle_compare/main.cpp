// nozzle_compare: the nozzle study's sweep run with every root finder, to show what each
// costs: a table of evaluations, steps and errors, then three charts of them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nozzle_bisect/second_method_search.hpp"
#include "nozzle_compare/legend_chart.hpp"
#include "nozzle_compare/method_sweep.hpp"
#include "nozzle_study/dialogue.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "services/console/console.hpp"
#include "services/console/program.hpp"
#include "services/graphics/select_display.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 100;
using State = NozzleState<kCapacity>;

struct Shown {
  ComparedMethod method;
  std::uint16_t colour;  // Okabe-Ito sky blue, orange, reddish purple, blue; yellow
};

const std::array<Shown, 5> kMethods = {{
    {{"bisection", bisection_search, EqualResidualLines::none}, 28},
    {{"Newton", newton_search, EqualResidualLines::none}, 29},
    {{"false position", false_position_search, EqualResidualLines::every_step}, 30},
    {{"chord", chord_search, EqualResidualLines::once_a_call}, 31},
    {{"second method", second_method_search, EqualResidualLines::none}, 14},
}};

// Errors below this are the Real's own rounding; the charts show them at it.
constexpr long double kSmallestError = 1e-13L;

// Text left in a field of the width, or right in it; a longer text is written whole.
void write_left(std::string_view text, std::size_t width) {
  write_text(text);
  if (text.size() < width) write_text(std::string(width - text.size(), ' '));
}
void write_right(std::string_view text, std::size_t width) {
  if (text.size() < width) write_text(std::string(width - text.size(), ' '));
  write_text(text);
}

void write_table(const std::array<MethodCost, 5>& costs) {
  write_left("method", 15);
  write_right("residuals", 10);
  write_right("slopes", 9);
  write_right("steps", 9);
  write_right("max |M-Mref|", 14);
  write_right("no root", 9);
  write_right("messages", 10);
  write_line();
  for (std::size_t m = 0; m < costs.size(); ++m) {
    const MethodCost& c = costs[m];
    write_left(kMethods[m].method.name, 15);
    write_int(c.residuals, 10);
    write_int(c.slopes, 9);
    write_int(c.steps, 9);
    if (c.without_root < static_cast<int>(c.points.size())) {
      write_text("  ");
      write_real(Real(c.max_error), 12, -1);
    } else {
      write_right("-", 14);
    }
    write_int(c.without_root, 9);
    write_int(c.messages, 10);
    write_line();
  }
  write_line("Mref: the root in long double. messages: the lines the method writes in a sweep.");
}

std::int16_t read_point_number(std::uint16_t n) {
  const std::string range = std::to_string(n);
  for (;;) {
    write_line("Which point shall the last chart show? Enter 1 to " + range);
    const std::int16_t point = read_one_int();
    if (point >= 1 && point <= n) return point;
    write_line("The point number must lie from 1 to " + range);
  }
}

Real lg_error(long double error) {
  return Real(std::log10(std::max(error, kSmallestError)));
}

void show_charts(const std::array<MethodCost, 5>& costs, std::uint16_t n, std::int16_t chosen,
                 std::string_view program) {
  std::vector<Real> numbers;
  for (std::uint16_t i = 1; i <= n; ++i) numbers.push_back(Real::from_int(i));
  std::vector<LegendCurve> evaluations, errors, steps;
  for (std::size_t m = 0; m < costs.size(); ++m) {
    const Shown& shown = kMethods[m];
    LegendCurve e{shown.method.name, shown.colour, numbers, {}};
    LegendCurve err{shown.method.name, shown.colour, numbers, {}};
    LegendCurve by_step{shown.method.name, shown.colour, {}, {}};
    for (const PointCost& p : costs[m].points) {
      e.ys.push_back(Real::from_int(p.residuals));
      err.ys.push_back(p.has_root ? std::optional<Real>(lg_error(p.error())) : std::nullopt);
    }
    const PointCost& p = costs[m].points[static_cast<std::size_t>(chosen - 1)];
    if (p.has_root) {
      for (std::size_t j = 0; j < p.iterates.size(); ++j) {
        by_step.xs.push_back(Real::from_int(static_cast<std::int64_t>(j) + 1));
        by_step.ys.push_back(lg_error(std::fabs(p.iterates[j].to_long_double() - p.reference)));
      }
    }
    evaluations.push_back(std::move(e));
    errors.push_back(std::move(err));
    steps.push_back(std::move(by_step));
  }
  const auto device = graphics::make_graphics_device(program);
  plot_legend_chart(*device, evaluations, "point", "evals", "Residual evaluations by point");
  plot_legend_chart(*device, errors, "point", "lg err", "lg of the error by point");
  plot_legend_chart(*device, steps, "step", "lg err",
                    "lg of the error by step at point " + std::to_string(chosen));
}

// program: the name the chart screens go by.
void nozzle_compare(std::string_view program) {
  State s;
  write_first_question();
  const std::int16_t answer = read_one_int();
  if (answer == 1 || answer == 2) {
    if (answer == 2) {
      use_fixed_data(s, 20);
    } else {
      read_typed_data(s);
    }
    std::array<MethodCost, 5> costs;
    for (std::size_t m = 0; m < costs.size(); ++m) costs[m] = sweep_cost(s, kMethods[m].method);
    write_table(costs);
    if (s.N == 0) {
      write_line("There are no points to show");
    } else {
      show_charts(costs, s.N, read_point_number(s.N), program);
    }
  }
  write_closing();
  wait_enter();
}

}  // namespace
}  // namespace numlab

int main() {
  return numlab::run_program([] { numlab::nozzle_compare("nozzle_compare"); });
}
