// interp_compare: how fast each interpolation method converges as the nodes grow dense:
// the natural and the clamped cubic spline, piecewise Lagrange of degree 1, 2 and 3 and
// one Lagrange polynomial through all nodes, on n = 5, 10, 20, ... equidistant nodes; a
// table of their largest errors and orders, then three charts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interp_compare/charts.hpp"
#include "interp_compare/convergence.hpp"
#include "interp_compare/questions.hpp"
#include "interp_compare/table.hpp"
#include "interp_compare/test_functions.hpp"
#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/graphics/select_display.hpp"
#include "services/graphics/table_files.hpp"

namespace numlab {
namespace {

// Writes the hint (guided dialogue) and the question's lines and reads one whole number
// until accepted() takes it; every other answer writes the refusal and asks again. In
// the exact dialogue the number is the 16 bits read_int delivers.
std::int32_t ask_one_of(std::string_view hint, const std::vector<std::string>& lines,
                        std::string_view refusal, const std::function<bool(std::int32_t)>& accepted) {
  const Question question{hint, [&lines] {
                            for (const std::string& line : lines) write_line(line);
                          }};
  return ask_whole(question, [&](std::int32_t answer) -> std::optional<std::string> {
    if (accepted(answer)) return std::nullopt;
    return std::string(refusal);
  });
}

const TestFunction& ask_function() {
  std::vector<std::string> lines{std::string(interp_texts::kFunctionQuestion)};
  for (const TestFunction& f : test_functions())
    lines.push_back(std::to_string(f.number) + "  " + std::string(f.formula));
  lines.emplace_back(interp_texts::kFunctionPrompt);
  const std::int32_t number =
      ask_one_of(interp_texts::kFunctionHint, lines, interp_texts::kFunctionRefusal, [](std::int32_t answer) {
        return answer >= 1 && answer <= static_cast<std::int32_t>(test_functions().size());
      });
  return test_functions()[static_cast<std::size_t>(number - 1)];
}

std::uint16_t ask_largest() {
  const std::int32_t largest = ask_one_of(
      interp_texts::kLargestHint, {std::string(interp_texts::kLargestQuestion)},
      interp_texts::kLargestRefusal, [](std::int32_t answer) {
        for (std::int32_t n = 2 * kFirstNodeCount; n <= static_cast<std::int32_t>(kNodeCapacity); n *= 2) {
          if (answer == n) return true;
        }
        return false;
      });
  return static_cast<std::uint16_t>(largest);
}

// "5, 10, 20 or 40": the table's node counts.
std::string counts_of(const Study& study) {
  std::string text;
  for (std::size_t r = 0; r < study.rows.size(); ++r) {
    if (r > 0) text += r + 1 == study.rows.size() ? " or " : ", ";
    text += std::to_string(study.rows[r].n);
  }
  return text;
}

std::size_t ask_chart_row(const Study& study) {
  const std::string counts = counts_of(study);
  const std::string hint =
      std::string(interp_texts::kChartHintStart) + counts + std::string(interp_texts::kChartHintEnd);
  const std::string refusal = std::string(interp_texts::kChartRefusal) + counts;
  const std::int32_t n = ask_one_of(hint, {std::string(interp_texts::kChartQuestion) + counts}, refusal,
                                    [&](std::int32_t answer) {
                                      for (const NodeCountRun& row : study.rows) {
                                        if (answer == row.n) return true;
                                      }
                                      return false;
                                    });
  std::size_t r = 0;
  while (study.rows[r].n != n) ++r;
  return r;
}

// program: the name the chart screens and the saved table go by.
void interp_compare(std::string_view program) {
  const TestFunction& f = ask_function();
  const std::uint16_t largest = ask_largest();
  const Study study = run_study(f, largest);
  write_table(study);
  // The table on the console is the result a class copies; the guided dialogue saves it
  // beside the charts as the other programs save theirs.
  if (guided_dialogue()) graphics::save_result_table(program, result_table(study));
  const auto device = graphics::make_graphics_device(program);
  plot_interp_chart(*device, error_against_h(study));
  plot_interp_chart(*device, error_along_x(study));
  plot_interp_chart(*device, function_and_interpolants(study, ask_chart_row(study)));
}

}  // namespace
}  // namespace numlab

namespace {

constexpr numlab::ProgramInfo kInfo{
    "interp_compare",
    "How fast each interpolation method converges as the nodes grow dense: the\n"
    "natural and the clamped cubic spline, piecewise Lagrange of degree 1, 2 and 3\n"
    "and one Lagrange polynomial through all nodes, on 5, 10, 20, ... equidistant\n"
    "nodes; a table of their largest errors and orders, then three charts.",
    "Questions: the function, 1 x^2 sin x on [0, 5], 2 x^2 sin 5x + 100 on [0, 5],\n"
    "3 Runge's 1/(1 + 25x^2) on [-1, 1]; the largest number of nodes, 10, 20, 40,\n"
    "80, 160 or 320. Another answer is refused and the question asked again.\n"
    "Then the table: for each node count n the spacing h and each method's largest\n"
    "error, the observed orders and the orders fitted over the last three rows.\n"
    "Then three charts, each held until Enter: lg of the largest error against\n"
    "lg h; lg of the error along x for the largest n; and, for a node count of the\n"
    "table asked after the second chart, the function with the global polynomial,\n"
    "the natural spline and the nodes.\n"};

}  // namespace

int main(int argc, char** argv) {
  return numlab::run_program(kInfo, argc, argv, [] { numlab::interp_compare("interp_compare"); });
}
