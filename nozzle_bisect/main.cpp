// nozzle_bisect: the nozzle study on fixed data with 200 points, run twice, first with
// bisection and then with the second method, with Russian chart titles.

#include <string_view>

#include "nozzle_bisect/second_method.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/result_table.hpp"
#include "nozzle_study/study_pass.hpp"
#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/graphics/select_display.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 300;
constexpr std::uint16_t kPoints = 200;

// Code page 866: "Профиль сопла", "Распределение числа маха вдоль оси сопла",
// "Газодинамические функции" (the last for both function charts).
constexpr std::string_view kProfileTitle = "\x8f\xe0\xae\xe4\xa8\xab\xec \xe1\xae\xaf\xab\xa0";
constexpr std::string_view kMachTitle =
    "\x90\xa0\xe1\xaf\xe0\xa5\xa4\xa5\xab\xa5\xad\xa8\xa5 \xe7\xa8\xe1\xab\xa0 \xac\xa0\xe5\xa0 "
    "\xa2\xa4\xae\xab\xec \xae\xe1\xa8 \xe1\xae\xaf\xab\xa0";
constexpr std::string_view kFunctionsTitle =
    "\x83\xa0\xa7\xae\xa4\xa8\xad\xa0\xac\xa8\xe7\xa5\xe1\xaa\xa8\xa5 \xe4\xe3\xad\xaa\xe6\xa8\xa8";

// program: the name the chart screens go by.
void run(std::string_view program) {
  // The question is a leftover of a dialogue this program never had: nothing is read.
  write_line(
      "what is the method you want to use? if you want method bisection - pull1, if - method Newton,s-pull2");
  write_guided_line(
      "Hint: nothing is to be typed here; the study runs with bisection, then with the second method, "
      "on the fixed data with 200 points.");

  NozzleState<kCapacity> s;
  use_fixed_data(s, kPoints);

  const NozzleChartTitles titles{kProfileTitle,   kMachTitle,     kFunctionsTitle,
                                 kFunctionsTitle, "радиус сопла", "число Маха"};
  const auto device = graphics::make_graphics_device(program);
  study_pass(*device, s, solve_bisection_ru, titles);
  if (guided_dialogue()) show_nozzle_results(s, "bisection", program);
  study_pass(*device, s, solve_second_method, titles);
  if (guided_dialogue()) show_nozzle_results(s, "the second method", program);
}

}  // namespace
}  // namespace numlab

namespace {

constexpr numlab::ProgramInfo kInfo{
    "nozzle_bisect",
    "The nozzle study of nozzle_study on its fixed data with 200 points, run twice:\n"
    "with bisection, then with a second bracketing method; chart titles in Russian.",
    "Questions: none. The line it writes first is a question it never reads.\n"
    "Then eight charts, four for each method, each held until Enter: the profile,\n"
    "the Mach number M along the axis, and the gas-dynamic functions p/p0,\n"
    "rho/rho0, a/a0, T/T0 against M and along the axis. It ends after the last.\n"};

}  // namespace

int main(int argc, char** argv) {
  return numlab::run_program(kInfo, argc, argv, [] { numlab::run("nozzle_bisect"); });
}
