/*
 * Asks for the nozzle's data at the console and echoes them, by one of two routes that
 * guided_dialogue() chooses between. The guided route hands ask a question, the kinds of number
 * expected and a check that answers with a refusal text or nullopt. The exact route reads number
 * by number and tests the point count against the capacity. Both return the same TypedNozzleData.
 * The order of reads and written lines is the dialogue itself, so it must be kept.
 */
#include "nozzle_study/dialogue.hpp"

#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "services/console/console.hpp"
#include "services/console/dialogue_mode.hpp"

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

// The answer is not compared with 1 and 2 here; it goes back to the caller, who must handle other
// numbers.
std::int16_t ask_first_question() {
  const Question question{
      "Hint: type 1 to enter your own gas and nozzle, or 2 for the fixed data (20 points, "
      "k = 1.4); another whole number ends the run.",
      write_first_question};
  return static_cast<std::int16_t>(ask_whole(question));
}

namespace {

// "from 1.0001 to 100", from the constants.
std::string index_range_text() {
  char text[64];
  // The L in %Lg matches the long double constants; a plain %g would be undefined behaviour.
  std::snprintf(text, sizeof text, "from %Lg to %Lg", kGuidedAdiabaticIndices.lowest,
                kGuidedAdiabaticIndices.highest);
  return text;
}

void write_attention() {
  write_line("Attention! We use only The Laval,s nozle");
  write_line("Please, enter the number of iteration,s");
  write_line(" and, of course, the gasdinamic constant");
}

void echo_count_and_index(const TypedNozzleData& d) {
  write_text("N ");
  write_int(d.N, 0);
  write_line();
  write_labelled("G ", d.k);
}

void echo_profile(const TypedNozzleData& d) {
  write_labelled("x1 ", d.x1);
  write_labelled("x2 ", d.x2);
  write_labelled("x3 ", d.x3);
  write_labelled("y1 ", d.y1);
  write_labelled("y2 ", d.y2);
  write_labelled("y3 ", d.y3);
}

TypedNozzleData read_guided_data(std::size_t capacity) {
  TypedNozzleData d;
  const std::string most = std::to_string(capacity);
  const std::string count_hint =
      "Hint: type the number of points N along the axis, a whole number from 2 to " + most +
      ", then the gas's adiabatic index k " + index_range_text() + " (air: 1.4).";
  const NumberKind count_kinds[] = {NumberKind::whole, NumberKind::real};
  const std::vector<Number> nk =
      ask(Question{count_hint, write_attention}, count_kinds,
          [&most, capacity](std::span<const Number> v) -> std::optional<std::string> {
            // Tested on the wide value, before the narrowing to uint16_t below: with a capacity of
            // 100, 65538 is refused here, where the cast alone would make it 2.
            if (v[0].whole < 2 || v[0].whole > static_cast<std::int64_t>(capacity))
              return "The number of points N must be a whole number from 2 to " + most;
            // Comes before the range test so that an index of 1 or less is answered with what k
            // means, not just with the limits.
            if (v[1].real <= Real::from_int(1))
              return "The adiabatic index k must be above 1: it is cp/cv of the gas (air: 1.4)";
            if (v[1].real < Real(kGuidedAdiabaticIndices.lowest) ||
                v[1].real > Real(kGuidedAdiabaticIndices.highest))
              return "The root finders take an adiabatic index k " + index_range_text();
            return std::nullopt;
          });
  d.N = static_cast<std::uint16_t>(nk[0].whole);
  d.k = nk[1].real;
  echo_count_and_index(d);

  const NumberKind profile_kinds[] = {NumberKind::real, NumberKind::real, NumberKind::real,
                                      NumberKind::real, NumberKind::real, NumberKind::real};
  const std::vector<Number> p = ask(
      Question{"Hint: type x1 x2 x3, the axial positions of the inlet, the throat and the exit, increasing; "
               "then y1 y2 y3, the radii there, the throat's y2 the smallest.",
               [] { write_line("enter the nozle,s profile"); }},
      profile_kinds, [](std::span<const Number> v) -> std::optional<std::string> {
        // Both comparisons are strict, so two equal positions are refused as well.
        if (!(v[0].real < v[1].real && v[1].real < v[2].real))
          return "The axial positions must increase: x1 < x2 < x3";
        const Real zero;
        if (!(v[3].real > zero && v[4].real > zero && v[5].real > zero)) return "The radii must be above 0";
        // A throat as wide as an end passes: radii 1, 1, 2 are taken, while 2, 1.5, 1 are refused
        // because 1.5 > 1.
        if (v[4].real > v[3].real || v[4].real > v[5].real)
          return "The throat radius y2 must be the smallest of the three radii";
        return std::nullopt;
      });
  d.x1 = p[0].real;
  d.x2 = p[1].real;
  d.x3 = p[2].real;
  d.y1 = p[3].real;
  d.y2 = p[4].real;
  d.y3 = p[5].real;
  echo_profile(d);
  return d;
}

}  // namespace

TypedNozzleData read_typed_data(std::size_t capacity) {
  if (guided_dialogue()) return read_guided_data(capacity);
  TypedNozzleData d;
  write_attention();
  for (;;) {
    // The cast turns a typed -1 into 65535, which the capacity test below then refuses.
    d.N = static_cast<std::uint16_t>(read_int());
    d.k = read_real();
    end_read();
    // Only the upper limit is tested, so 0 and 1 pass. A refused count repeats the whole round,
    // and k must be typed again with it.
    if (d.N <= capacity) break;
    write_line("The number of points must lie from 2 to " + std::to_string(capacity));
  }
  echo_count_and_index(d);

  write_line("enter the nozle,s profile");
  // Separate statements fix the order of the six reads; as arguments of one call they could be
  // evaluated in any order.
  d.x1 = read_real();
  d.x2 = read_real();
  d.x3 = read_real();
  d.y1 = read_real();
  d.y2 = read_real();
  d.y3 = read_real();
  end_read();
  echo_profile(d);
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
