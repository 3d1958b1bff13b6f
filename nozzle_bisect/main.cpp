// nozzle_bisect: the nozzle study on fixed data with 200 points, run twice, first with
// bisection and then with the second method, with Russian chart titles.

#include <string_view>

#include "nozzle_bisect/second_method.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "services/console/console.hpp"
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

  NozzleState<kCapacity> s;
  use_fixed_data(s, kPoints);

  const NozzleChartTitles titles{kProfileTitle,   kMachTitle,     kFunctionsTitle,
                                 kFunctionsTitle, "радиус сопла", "число Маха"};
  const auto device = graphics::make_graphics_device(program);
  study_pass(*device, s, solve_bisection_ru, titles);
  study_pass(*device, s, solve_second_method, titles);
}

}  // namespace
}  // namespace numlab

int main() {
  return numlab::run_program([] { numlab::run("nozzle_bisect"); });
}
