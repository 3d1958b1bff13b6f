#include "nozzle_study/dialogue.hpp"

#include <string>

#include "services/console/console.hpp"

namespace numlab {

std::int16_t read_one_int() {
  const std::int16_t value = read_int();
  end_read();
  return value;
}

void write_first_question() {
  write_line("Do you want to experiment with the nozle,s profile?");
  write_line("if yes,enter - 1");
  write_line("if no,enter - 2");
}

TypedNozzleData read_typed_data(std::size_t capacity) {
  TypedNozzleData d;
  write_line("Attention! We use only The Laval,s nozle");
  write_line("Please, enter the number of iteration,s");
  write_line(" and, of course, the gasdinamic constant");
  for (;;) {
    d.N = static_cast<std::uint16_t>(read_int());
    d.k = read_real();
    end_read();
    if (d.N <= capacity) break;
    write_line("The number of points must lie from 2 to " + std::to_string(capacity));
  }
  write_text("N ");
  write_int(d.N, 0);
  write_line();
  write_labelled("G ", d.k);

  write_line("enter the nozle,s profile");
  d.x1 = read_real();
  d.x2 = read_real();
  d.x3 = read_real();
  d.y1 = read_real();
  d.y2 = read_real();
  d.y3 = read_real();
  end_read();
  write_labelled("x1 ", d.x1);
  write_labelled("x2 ", d.x2);
  write_labelled("x3 ", d.x3);
  write_labelled("y1 ", d.y1);
  write_labelled("y2 ", d.y2);
  write_labelled("y3 ", d.y3);
  return d;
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

}  // namespace numlab
