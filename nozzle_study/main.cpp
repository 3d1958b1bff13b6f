// nozzle_study: isentropic flow through a Laval nozzle, solved point by point along the
// axis with a root finder the user picks.

#include <cstdint>
#include <memory>
#include <string_view>

#include "nozzle_study/dialogue.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/solve.hpp"
#include "services/console/console.hpp"
#include "services/console/program.hpp"
#include "services/graphics/select_display.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 100;
using State = NozzleState<kCapacity>;

void write_menu() {
  write_line("What is the method you would like to use?");
  write_line("Pull 1 - Method dihotomiya");
  write_line("Pull 2 - Method Newton,s");
  write_line("Pull 3 - Method of wrong location");
  write_line("Pull 4 - Method Hord");
  write_line("Pull 5 - Method of easy iteration");
  write_line("enter your choice");
}

// Choices 1 to 4 run a study pass; 5 and above answer with a message and a wait;
// 0 and below do nothing.
void dispatch(std::int16_t choice, State& s, std::string_view program) {
  RootFinder finder = nullptr;
  switch (choice) {
    case 1: finder = solve_bisection; break;
    case 2: finder = solve_newton; break;
    case 3: finder = solve_false_position; break;
    case 4: finder = solve_chord; break;
    default: break;
  }
  if (finder != nullptr) {
    const auto device = graphics::make_graphics_device(program);
    study_pass(*device, s, finder);
  } else if (choice == 5) {
    write_line("The process of programing this method is really in progress");
    write_line("The creator hope,s the next week it would be done");
    wait_enter();
  } else if (choice >= 6) {
    write_line(" The Creator has no information of another method,s");
    wait_enter();
  }
}

// program: the name the chart screens go by.
void nozzle_study(std::string_view program) {
  State s;
  write_first_question();
  const std::int16_t answer = read_one_int();
  if (answer == 2) {
    use_fixed_data(s, 20);
    write_menu();
    dispatch(read_one_int(), s, program);
  } else if (answer == 1) {
    read_typed_data(s);
    write_menu();
    dispatch(read_one_int(), s, program);
  }
  write_closing();
  wait_enter();
}

}  // namespace
}  // namespace numlab

int main() {
  return numlab::run_program([] { numlab::nozzle_study("nozzle_study"); });
}
