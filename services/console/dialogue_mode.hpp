#pragma once
// The two dialogues of the programs. The exact dialogue (the default) is the programs' own,
// byte for byte: a malformed number ends the run with its report. The guided one is for a
// class: the same questions and the same numbers, with a hint line before every question,
// an unreadable or meaningless answer explained and asked for again (every earlier answer
// kept), "Press Enter to go on" before every wait for Enter on the console, and a result
// table after each study pass.
//
// The mode is chosen once, at the start of the run, by the entry wrapper (program.hpp):
// --guided, else NUMLAB_DIALOGUE (exact or guided). A program asks its questions through
// ask(); in the exact mode that is exactly the read statement it stands for.
//
// Using it in a program (a count of 2 to 10, then two reals on one question):
//
//   const Question count{"Type the number of nodes, a whole number from 2 to 10.",
//                        [] { write_line("How many nodes?"); }};
//   const std::int32_t n = ask_whole(count, [](std::int32_t v) -> std::optional<std::string> {
//     if (v < 2 || v > 10) return "The number of nodes must lie from 2 to 10";
//     return std::nullopt;
//   });
//
//   const Question ends{"Type the two ends a and b, a below b.", [] { write_line("Enter a and b"); }};
//   const NumberKind kinds[] = {NumberKind::real, NumberKind::real};
//   const std::vector<Number> ab = ask(ends, kinds, [](std::span<const Number> v) ->
//   std::optional<std::string> {
//     if (!(v[0].real < v[1].real)) return "a must lie below b";
//     return std::nullopt;
//   });
//
// A refusal is written as its own line and the question is asked again in both modes (in
// the exact mode a malformed number still ends the run); only the guided mode explains
// unreadable numbers and writes hints.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/real/real.hpp"

namespace numlab {

enum class DialogueMode { exact, guided };

// The line written before every wait for Enter on the console in the guided mode; a
// display that covers the console (the terminal chart) shows it in a status row instead.
inline constexpr std::string_view kEnterPrompt = "Press Enter to go on";

// NUMLAB_DIALOGUE's value: unset or empty means exact. An unknown value means exact, and
// `warning` gets the line for standard error (without its line end); otherwise it is
// left empty.
DialogueMode parse_dialogue_setting(const char* value, std::string& warning);

// The mode of this run (exact until the entry wrapper sets it).
void set_dialogue_mode(DialogueMode mode);
DialogueMode dialogue_mode();
inline bool guided_dialogue() {
  return dialogue_mode() == DialogueMode::guided;
}

// The hint line, in the guided mode only.
void write_hint(std::string_view text);
// One line, in the guided mode only.
void write_guided_line(std::string_view text);

// A question: one hint line (guided mode) and what writes the question's own lines;
// both are written each time it is asked. write may be empty.
struct Question {
  std::string_view hint;
  std::function<void()> write;
};

enum class NumberKind { whole, real };

// One number of an answer. whole: in the guided mode the value typed (signed 32-bit); in
// the exact mode the 16 bits read_int delivers. low16() is what a 16-bit variable of the
// program keeps in either mode.
struct Number {
  std::int32_t whole = 0;
  Real real;
  std::int16_t low16() const {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(whole) & 0xFFFFu));
  }
};

// A check of a whole answer: the reason it is refused (written as one line), or nothing
// when it is taken.
using AnswerCheck = std::function<std::optional<std::string>(std::span<const Number>)>;

// Writes the question (its hint first in the guided mode) and reads its numbers, of the
// kinds given, as one read statement: several may stand on one line, and what follows
// the last one stays pending for the next question.
//  exact:  read_int / read_real for each, then end_read (a malformed number ends the run
//          with its report). A refused answer: the reason, and the question again.
//  guided: a number that cannot be read gets one line saying what is wrong with it and
//          how to write it; the rest of its line is dropped and the question is asked
//          again, from its first number. A refused answer the same. The end of input ends
//          the run with the report of the exact dialogue.
std::vector<Number> ask(const Question& question, std::span<const NumberKind> kinds,
                        const AnswerCheck& check = {});

// One whole number, or one real.
std::int32_t ask_whole(const Question& question,
                       const std::function<std::optional<std::string>(std::int32_t)>& check = {});
Real ask_real(const Question& question, const std::function<std::optional<std::string>(Real)>& check = {});

// Why a typed token is not a number of the kind (the guided mode's explanation, with the
// way to write it); nothing when it reads.
std::optional<std::string> unreadable_reason(std::string_view token, NumberKind kind);

}  // namespace numlab
