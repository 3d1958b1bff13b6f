// interp_compare: how fast each interpolation method converges as the nodes grow dense:
// the natural and the clamped cubic spline, piecewise Lagrange of degree 1, 2 and 3 and
// one Lagrange polynomial through all nodes, on n = 5, 10, 20, ... equidistant nodes; a
// table of their largest errors and orders, then three charts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interp_compare/charts.hpp"
#include "interp_compare/convergence.hpp"
#include "interp_compare/questions.hpp"
#include "interp_compare/table.hpp"
#include "interp_compare/test_functions.hpp"
#include "services/console/console.hpp"
#include "services/console/program.hpp"
#include "services/graphics/select_display.hpp"

namespace numlab {
namespace {

// Writes the question's lines and reads one integer until accepted() takes it; every
// other answer writes the refusal and asks again.
std::int16_t ask(const std::vector<std::string>& lines, std::string_view refusal,
                 const std::function<bool(std::int16_t)>& accepted) {
  for (;;) {
    for (const std::string& line : lines) write_line(line);
    const std::int16_t answer = read_int();
    end_read();
    if (accepted(answer)) return answer;
    write_line(refusal);
  }
}

const TestFunction& ask_function() {
  std::vector<std::string> lines{std::string(interp_texts::kFunctionQuestion)};
  for (const TestFunction& f : test_functions())
    lines.push_back(std::to_string(f.number) + "  " + std::string(f.formula));
  lines.emplace_back(interp_texts::kFunctionPrompt);
  const std::int16_t number = ask(lines, interp_texts::kFunctionRefusal, [](std::int16_t answer) {
    return answer >= 1 && answer <= static_cast<std::int16_t>(test_functions().size());
  });
  return test_functions()[static_cast<std::size_t>(number - 1)];
}

std::uint16_t ask_largest() {
  const std::int16_t largest = ask(
      {std::string(interp_texts::kLargestQuestion)}, interp_texts::kLargestRefusal, [](std::int16_t answer) {
        for (int n = 2 * kFirstNodeCount; n <= static_cast<int>(kNodeCapacity); n *= 2) {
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
  const std::string refusal = std::string(interp_texts::kChartRefusal) + counts;
  const std::int16_t n =
      ask({std::string(interp_texts::kChartQuestion) + counts}, refusal, [&](std::int16_t answer) {
        for (const NodeCountRun& row : study.rows) {
          if (answer == row.n) return true;
        }
        return false;
      });
  std::size_t r = 0;
  while (study.rows[r].n != n) ++r;
  return r;
}

// program: the name the chart screens go by.
void interp_compare(std::string_view program) {
  const TestFunction& f = ask_function();
  const std::uint16_t largest = ask_largest();
  const Study study = run_study(f, largest);
  write_table(study);
  const auto device = graphics::make_graphics_device(program);
  plot_interp_chart(*device, error_against_h(study));
  plot_interp_chart(*device, error_along_x(study));
  plot_interp_chart(*device, function_and_interpolants(study, ask_chart_row(study)));
}

}  // namespace
}  // namespace numlab

int main() {
  return numlab::run_program([] { numlab::interp_compare("interp_compare"); });
}
