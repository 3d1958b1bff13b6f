// nozzle_compare: the nozzle study's sweep run with every root finder, to show what each
// costs: a table of evaluations, steps and errors, then three charts of them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nozzle_bisect/second_method_search.hpp"
#include "nozzle_compare/legend_chart.hpp"
#include "nozzle_compare/method_sweep.hpp"
#include "nozzle_study/dialogue.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/console/result_table.hpp"
#include "services/graphics/select_display.hpp"
#include "services/graphics/series_styles.hpp"
#include "services/graphics/table_files.hpp"

namespace numlab {
namespace {

// The help text at the end gives the same 100 as the largest N, so the two must change together.
constexpr std::size_t kCapacity = 100;
using State = NozzleState<kCapacity>;

// Method m is series m + 1 of every chart (services/graphics/series_styles.hpp).
const std::array<ComparedMethod, 5> kMethods = {{
    {"bisection", bisection_search, EqualResidualLines::none},
    {"Newton", newton_search, EqualResidualLines::none},
    {"false position", false_position_search, EqualResidualLines::every_step},
    {"chord", chord_search, EqualResidualLines::once_a_call},
    {"second method", second_method_search, EqualResidualLines::none},
}};

// Errors below this are the Real's own rounding; the charts show them at it.
constexpr long double kSmallestError = 1e-13L;

// Text left in a field of the width, or right in it; a longer text is written whole.
void write_left(std::string_view text, std::size_t width) {
  write_text(text);
  // The sizes are unsigned, so the comparison must come before the subtraction: for a longer text
  // the difference would wrap round to a huge padding.
  if (text.size() < width) write_text(std::string(width - text.size(), ' '));
}
void write_right(std::string_view text, std::size_t width) {
  if (text.size() < width) write_text(std::string(width - text.size(), ' '));
  write_text(text);
}

// Row m pairs costs[m] with kMethods[m], so both arrays must keep one order. The widths of the
// number columns repeat those of their headings, and a change to one needs the same change to the
// other.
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
    write_left(kMethods[m].name, 15);
    write_int(c.residuals, 10);
    write_int(c.slopes, 9);
    write_int(c.steps, 9);
    // The largest error means something only if at least one point has a root; otherwise, and also
    // for a sweep of no points, a dash stands there. Two spaces and a field of 12 fill the
    // heading's 14.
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

// Needs n of at least 1, or no answer could be accepted; the caller handles an empty axis before
// it asks.
std::int16_t read_point_number(std::uint16_t n) {
  const std::string range = std::to_string(n);
  const std::string hint = "Hint: type the number of an axis point, a whole number from 1 to " + range +
                           "; the last chart shows how each method's error fell step by step there.";
  const Question question{
      hint, [&range] { write_line("Which point shall the last chart show? Enter 1 to " + range); }};
  return static_cast<std::int16_t>(
      ask_whole(question, [&range, n](std::int32_t point) -> std::optional<std::string> {
        if (point >= 1 && point <= n) return std::nullopt;
        return "The point number must lie from 1 to " + range;
      }));
}

// The floor also keeps the logarithm finite: an exact hit, error 0, is drawn at -13 instead of
// minus infinity, while an error of 0.001 gives -3.
Real lg_error(long double error) {
  return Real(std::log10(std::max(error, kSmallestError)));
}

// Collects the three charts' curves in one pass over the methods, then draws them. It relies on a
// point cost for each of the n axis points, with point i at index i - 1, and on chosen lying from
// 1 to n.
void show_charts(const std::array<MethodCost, 5>& costs, std::uint16_t n, std::int16_t chosen,
                 std::string_view program) {
  std::vector<Real> numbers;
  for (std::uint16_t i = 1; i <= n; ++i) numbers.push_back(Real::from_int(i));
  std::vector<LegendCurve> evaluations, errors, steps;
  for (std::size_t m = 0; m < costs.size(); ++m) {
    const std::string_view name = kMethods[m].name;
    const std::uint16_t colour = graphics::series_style(m + 1).colour;
    LegendCurve e{name, colour, numbers, {}};
    LegendCurve err{name, colour, numbers, {}};
    // This curve has x values of its own, because methods take different numbers of steps at the
    // same point.
    LegendCurve by_step{name, colour, {}, {}};
    for (const PointCost& p : costs[m].points) {
      e.ys.push_back(Real::from_int(p.residuals));
      // A point without a root becomes a gap in the error curve, though its evaluations are still
      // counted in the first chart.
      err.ys.push_back(p.has_root ? std::optional<Real>(lg_error(p.error())) : std::nullopt);
    }
    const PointCost& p = costs[m].points[static_cast<std::size_t>(chosen - 1)];
    // Without a root there is no reference to measure the iterates against. The curve then stays
    // empty but is still added below, so the later methods keep their colours and places in the
    // legend.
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
  // One device serves all three charts; each call opens the screen and closes it again after
  // Enter, so the charts appear one after another.
  const auto device = graphics::make_graphics_device(program);
  plot_legend_chart(*device, evaluations, "point", "evals", "Residual evaluations by point", {true, true});
  plot_legend_chart(*device, errors, "point", "lg err", "lg of the error by point", {true, false});
  plot_legend_chart(*device, steps, "step", "lg err",
                    "lg of the error by step at point " + std::to_string(chosen), {true, false});
}

// The guided dialogue's table: at every point its position, radius and area ratio, the
// long double root and the Mach number each method leaves there ("-": no root).
void show_results(const State& s, const std::array<MethodCost, 5>& costs, std::string_view program) {
  ResultTable table(
      "Mach numbers by method (Mref: the root in long double; -: no root):",
      {"point", "x", "radius", "area ratio", "Mref", "bisection", "Newton", "false pos.", "chord", "second"});
  // A row has five cells for the point and one for each method, ten in all, matching the ten
  // headings; the methods' headings are written out by hand and must follow the order of kMethods.
  for (std::uint16_t i = 1; i <= s.N; ++i) {
    // A zero radius would be a divisor in the area ratio, so both cells are left without a value.
    // Otherwise the ratio is the square of y2 over the radius: 2 over 4 gives 0.25.
    const bool has_radius = !s.Y[i].is_zero();
    std::vector<ResultCell> row = {ResultCell::of(std::int64_t{i}), ResultCell::of(s.X[i]),
                                   has_radius ? ResultCell::of(s.Y[i]) : ResultCell{},
                                   has_radius ? ResultCell::of(sqr(s.y2 / s.Y[i])) : ResultCell{},
                                   ResultCell{}};
    for (const MethodCost& c : costs) {
      const PointCost& p = c.points[i - 1];
      // The reference comes from the first method that has a root at this point, and later methods
      // leave it alone; if none has one, the cell stays empty.
      if (p.has_root && row[4].kind == ResultCell::Kind::none) row[4] = ResultCell::of(Real(p.reference));
      row.push_back(p.has_root ? ResultCell::of(p.mach) : ResultCell{});
    }
    table.add_row(std::move(row));
  }
  table.write_console();
  graphics::save_result_table(program, table);
}

// program: the name the chart screens go by.
void nozzle_compare(std::string_view program) {
  State s;
  const std::int16_t answer = ask_first_question();
  if (answer == 1 || answer == 2) {
    if (answer == 2) {
      use_fixed_data(s, 20);
    } else {
      read_typed_data(s);
    }
    std::array<MethodCost, 5> costs;
    for (std::size_t m = 0; m < costs.size(); ++m) costs[m] = sweep_cost(s, kMethods[m]);
    write_table(costs);
    // With no points there is no valid number to ask for and no entry for the last chart to index,
    // so the charts and the guided table are both skipped.
    if (s.N == 0) {
      write_line("There are no points to show");
    } else {
      show_charts(costs, s.N, read_point_number(s.N), program);
      if (guided_dialogue()) show_results(s, costs, program);
    }
  }
  write_closing();
  wait_enter();
}

}  // namespace
}  // namespace numlab

namespace {

// The 20 points named in this text are the argument given to use_fixed_data above; nothing ties
// the two together, so they must be edited as a pair.
constexpr numlab::ProgramInfo kInfo{
    "nozzle_compare",
    "The nozzle study's sweep along the axis run with every root finder (bisection,\n"
    "Newton's method, false position, chord, the second method): a table of what\n"
    "each costs and how far it lands from the true root, then three charts of it.",
    "Questions:\n"
    "  1 to type your own data, 2 for the fixed data (20 points, k = 1.4); any\n"
    "  other answer ends the run. With 1: the number of points N (2 to 100) and\n"
    "  the adiabatic index k, then the profile x1 x2 x3 y1 y2 y3, as nozzle_study\n"
    "  asks them. Then the point (1 to N) whose steps the last chart shows.\n"
    "Then three charts, each held until Enter: residual evaluations by point, lg\n"
    "of the error by point, lg of the error by step at the chosen point.\n"};

}  // namespace

int main(int argc, char** argv) {
  // The name passed in the lambda reaches the graphics device and the saved table; what
  // run_program returns becomes the exit status.
  return numlab::run_program(kInfo, argc, argv, [] { numlab::nozzle_compare("nozzle_compare"); });
}
