// nozzle_study: isentropic flow through a Laval nozzle, solved point by point along the
// axis with a root finder the user picks.

#include <cstdint>
#include <memory>
#include <string_view>

#include "nozzle_study/nozzle_state.hpp"
#include "nozzle_study/study_pass.hpp"
#include "root_finders/solve.hpp"
#include "services/console/console.hpp"
#include "services/graphics/select_display.hpp"
#include "services/console/program.hpp"

namespace numlab {
namespace {

constexpr std::size_t kCapacity = 100;
using State = NozzleState<kCapacity>;

void write_line(std::string_view text) {
  write_text(text);
  numlab::write_line();
}

void write_labelled(std::string_view label, Real value) {
  write_text(label);
  write_real(value, 17, -1);
  numlab::write_line();
}

void write_menu() {
  write_line("What is the method you would like to use?");
  write_line("Pull 1 - Method dihotomiya");
  write_line("Pull 2 - Method Newton,s");
  write_line("Pull 3 - Method of wrong location");
  write_line("Pull 4 - Method Hord");
  write_line("Pull 5 - Method of easy iteration");
  write_line("enter your choice");
}

std::int16_t read_one_int() {
  const std::int16_t value = read_int();
  end_read();
  return value;
}

// Choices 1 to 4 run a study pass; 5 and above answer with a message and a wait;
// 0 and below do nothing.
void dispatch(std::int16_t choice, State& s) {
  RootFinder finder = nullptr;
  switch (choice) {
    case 1: finder = solve_bisection; break;
    case 2: finder = solve_newton; break;
    case 3: finder = solve_false_position; break;
    case 4: finder = solve_chord; break;
    default: break;
  }
  if (finder != nullptr) {
    const auto device = graphics::make_graphics_device(program_name());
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

void read_typed_data(State& s) {
  write_line("Attention! We use only The Laval,s nozle");
  write_line("Please, enter the number of iteration,s");
  write_line(" and, of course, the gasdinamic constant");
  // The arrays hold kCapacity points; a larger count is refused and asked for again.
  // 0 and 1 are let through: they end in the stops the study has for them.
  for (;;) {
    s.N = static_cast<std::uint16_t>(read_int());
    s.k = read_real();
    end_read();
    if (s.N <= kCapacity) break;
    write_line("The number of points must lie from 2 to 100");
  }
  write_text("N ");
  write_int(s.N, 0);
  numlab::write_line();
  write_labelled("G ", s.k);

  write_line("enter the nozle,s profile");
  s.x1 = read_real();
  s.x2 = read_real();
  s.x3 = read_real();
  s.y1 = read_real();
  s.y2 = read_real();
  s.y3 = read_real();
  end_read();
  write_labelled("x1 ", s.x1);
  write_labelled("x2 ", s.x2);
  write_labelled("x3 ", s.x3);
  write_labelled("y1 ", s.y1);
  write_labelled("y2 ", s.y2);
  write_labelled("y3 ", s.y3);
}

void write_closing() {
  write_line("The creator did not experience the program, so we could not be punished");
  write_line("If the results did not bring you satisfaction, you schould try it again");
  write_line("or you could give us consultation,s");
  write_line("Thank,s to all, who is going to perfection");
  write_line("Written by the numlab team, study group of numerical methods");
  write_line("Department of applied mathematics and gas dynamics");
  write_line("Free to use, copy and change for study and teaching");
  write_line("goodbye");
}

void nozzle_study() {
  State s;
  write_line("Do you want to experiment with the nozle,s profile?");
  write_line("if yes,enter - 1");
  write_line("if no,enter - 2");
  const std::int16_t answer = read_one_int();
  if (answer == 2) {
    use_fixed_data(s, 20);
    write_menu();
    dispatch(read_one_int(), s);
  } else if (answer == 1) {
    read_typed_data(s);
    write_menu();
    dispatch(read_one_int(), s);
  }
  write_closing();
  wait_enter();
}

}  // namespace
}  // namespace numlab

int main() {
  return numlab::run_program("nozzle_study", numlab::nozzle_study);
}
