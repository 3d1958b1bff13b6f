// nozzle_study: isentropic flow through a Laval nozzle, solved point by point along the
// axis with a root finder the user picks.

#include <cstdint>
#include <memory>
#include <string_view>

#include "nozzle_study/dialogue.hpp"
#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/result_table.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/solve.hpp"
#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/console/program.hpp"
#include "services/graphics/select_display.hpp"

namespace numlab {
namespace {

// The sweep and the charts index X, Y, M and GF from 1 to N, so N must stay within this; the help
// text's limit of 100 points is the same number.
constexpr std::size_t kCapacity = 100;
using State = NozzleState<kCapacity>;

// Serves as the prompt of ask_choice; its numbers must stay in step with the cases of dispatch,
// where 3, for instance, runs false position.
void write_menu() {
  write_line("What is the method you would like to use?");
  write_line("Pull 1 - Method dihotomiya");
  write_line("Pull 2 - Method Newton,s");
  write_line("Pull 3 - Method of wrong location");
  write_line("Pull 4 - Method Hord");
  write_line("Pull 5 - Method of easy iteration");
  write_line("enter your choice");
}

// Returns the number without checking it against the menu, since dispatch has a branch or a quiet
// exit for every value.
std::int16_t ask_choice() {
  const Question menu{
      "Hint: type 1 for bisection, 2 for Newton's method, 3 for false position, 4 for the chord (secant) "
      "method, 5 for simple iteration (not available).",
      write_menu};
  return static_cast<std::int16_t>(ask_whole(menu));
}

// Choices 1 to 4 run a study pass; 5 and above answer with a message and a wait;
// 0 and below do nothing.
void dispatch(std::int16_t choice, State& s, std::string_view program) {
  // Stays null for each choice outside 1 to 4, which is how the code below tells a runnable method
  // from a message.
  RootFinder finder = nullptr;
  std::string_view method;
  switch (choice) {
    case 1: finder = solve_bisection, method = "bisection"; break;
    case 2: finder = solve_newton, method = "Newton's method"; break;
    case 3: finder = solve_false_position, method = "false position"; break;
    case 4: finder = solve_chord, method = "the chord method"; break;
    default: break;
  }
  if (finder != nullptr) {
    // Made only once a method is chosen, so choice 5 or 7 gives its message without a graphics
    // device.
    const auto device = graphics::make_graphics_device(program);
    study_pass(*device, s, finder);
    // Must follow study_pass: the table reads M from the sweep and GF, which is filled only
    // between the second and third chart.
    if (guided_dialogue()) show_nozzle_results(s, method, program);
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
  const std::int16_t answer = ask_first_question();
  if (answer == 2) {
    use_fixed_data(s, 20);
    dispatch(ask_choice(), s, program);
  } else if (answer == 1) {
    read_typed_data(s);
    dispatch(ask_choice(), s, program);
  }
  // Both branches and any other first answer come through here; an answer of 3 gets no menu and
  // goes straight to the closing.
  write_closing();
  wait_enter();
}

}  // namespace
}  // namespace numlab

namespace {

// The texts repeat facts set elsewhere: 20 points in nozzle_study, the gas and profile in
// kFixedNozzle, 100 in kCapacity, the method numbers in dispatch. A change there has to be made
// here too.
constexpr numlab::ProgramInfo kInfo{
    "nozzle_study",
    "Isentropic flow of a perfect gas through a Laval nozzle whose radius is\n"
    "piecewise linear through three points: the area-Mach relation solved at every\n"
    "point along the axis with a root finder you choose, shown in four charts.",
    "Questions:\n"
    "  1 to type your own data, 2 for the fixed data (20 points, k = 1.4, profile\n"
    "  (0, 0.1) (0.1, 0.04) (0.25, 0.75)); any other answer ends the run.\n"
    "  With 1: the number of points N (2 to 100) and the adiabatic index k, then\n"
    "  the profile x1 x2 x3 y1 y2 y3 (inlet, throat, exit; y2 the smallest).\n"
    "  The method: 1 bisection, 2 Newton's method, 3 false position, 4 chord\n"
    "  (secant), 5 simple iteration (not available).\n"
    "Then four charts, each held until Enter: the profile, the Mach number M along\n"
    "the axis, and the gas-dynamic functions p/p0, rho/rho0, a/a0, T/T0 against M\n"
    "and along the axis. Numbers may be typed several on a line.\n"};

}  // namespace

int main(int argc, char** argv) {
  return numlab::run_program(kInfo, argc, argv, [] { numlab::nozzle_study("nozzle_study"); });
}
