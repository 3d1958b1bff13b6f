/*
 * Asks a program's questions and reads the numbers typed in answer, in one of two ways picked by a
 * mode held for the whole process. ask() is the centre: each pass writes the question, reads one
 * number per kind, lets the caller's check judge the complete answer, then returns or starts
 * again. In the exact mode the numbers come from the ordinary read calls; in the guided mode raw
 * tokens are taken from the console, parsed one by one, and explained when they do not read. The
 * mode is looked up afresh at each step, so it has to be set before the first question.
 */
#include "services/console/dialogue_mode.hpp"

#include <algorithm>
#include <string>

#include "services/console/console.hpp"
#include "services/console/console_binding.hpp"
#include "services/real/fault.hpp"
#include "services/text/number_text.hpp"
#include "services/text/setting_text.hpp"

namespace numlab {
namespace {

// One value for the whole process: code that changes it for a while, such as a test, has to put it
// back itself.
DialogueMode current_mode = DialogueMode::exact;

// A plain range test gives the same answer in any locale and accepts a negative char, which
// std::isdigit does not.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The grammar of a real token with no bound on its exponent or its value: what is
// written as a number, whether or not the Real can hold it.
bool has_real_form(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Counted over both sides of the point, so "5." and ".5" have the form and a lone "." does not.
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Something left over means no number: "1.2.3" stops at its second point, with i at 3 of 5.
  return i == t.size();
}

// A number whose exponent lacks its digits: "1e", "2.5E-".
bool lacks_exponent_digits(std::string_view t) {
  while (!t.empty() && (t.back() == '+' || t.back() == '-')) t.remove_suffix(1);
  // "2.5E-" has lost its sign by now and ends in E; "1e5" ends in a digit and is turned away here.
  if (t.empty() || (t.back() != 'e' && t.back() != 'E')) return false;
  t.remove_suffix(1);
  // What stands before the e must itself be a number, so a word that merely ends in e is left to
  // the letter message.
  return has_real_form(t);
}

// The setting's value as a message shows it: quoted, control and other bytes as \xNN, as
// every setting's warning shows its value.
std::string quoted(std::string_view text) {
  return shown_setting(text);
}

// A typed token as the refusal shows it: quoted like a setting, except that the token is
// code page 866 text (the console's), whose upper half is letters and signs that the
// console writes as the characters typed; only control bytes, DEL, the quote and the
// backslash are written as \xNN.
std::string quoted_token(std::string_view token) {
  std::string text = "\"";
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (static_cast<unsigned char>(token[i]) >= 0x80) {
      text += token[i];
    } else {
      const std::string byte = shown_setting(token.substr(i, 1));  // "c" or "\xNN"
      // Drops the quotes that shown_setting puts around its one byte, keeping what lies between
      // them, be it one character or an escape.
      text.append(byte, 1, byte.size() - 2);
    }
  }
  return text + "\"";
}

}  // namespace

DialogueMode parse_dialogue_setting(const char* value, std::string& warning) {
  warning.clear();
  // A string_view must not be built from a null pointer, so an unset variable becomes the empty
  // text.
  const std::string_view v = value ? value : "";
  if (v.empty() || v == "exact") return DialogueMode::exact;
  if (v == "guided") return DialogueMode::guided;
  warning = "numlab: NUMLAB_DIALOGUE=" + quoted(v) + " is not exact or guided; the exact dialogue is used";
  return DialogueMode::exact;
}

void set_dialogue_mode(DialogueMode mode) {
  current_mode = mode;
}

DialogueMode dialogue_mode() {
  return current_mode;
}

void write_hint(std::string_view text) {
  if (guided_dialogue() && !text.empty()) write_line(text);
}

void write_guided_line(std::string_view text) {
  if (guided_dialogue()) write_line(text);
}

std::optional<std::string> unreadable_reason(std::string_view token, NumberKind kind) {
  // The parsers have the first word, so a token they accept is never explained away. The tests
  // below run from the particular to the general, and their order matters: "1e" also contains a
  // letter, and would get the letter message if that test came before the exponent one.
  if (kind == NumberKind::whole ? parse_int_token(token).has_value() : parse_real_token(token).has_value())
    return std::nullopt;
  if (token == "+" || token == "-") return "a sign alone; type the number right after its sign, as in -2";
  if (token.find(',') != std::string_view::npos)
    return "a decimal comma; type a decimal point instead, as in 1.4";
  if (kind == NumberKind::whole) {
    std::string_view digits = token;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    // Nothing but digits after an optional sign, yet refused by the parser: only the size can be
    // wrong, as with 99999999999.
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
      return "too large for a whole number; type one from -2147483648 to 2147483647";
    if (has_real_form(token))
      return "this is a count, a whole number; type it without a point or exponent, as in 20";
  } else if (has_real_form(token)) {
    // The form is right and the parser still refused it, which leaves the range, as for 1.5E+99.
    return "beyond the range of the real numbers; their magnitudes reach about 1.7E+38 and exponents lie "
           "from -63 to 63";
  }
  if (lacks_exponent_digits(token)) return "an exponent without its digits; write it as in 1.5e-3";
  if (std::any_of(token.begin(), token.end(), is_letter)) {
    return kind == NumberKind::whole
               ? "a letter in the number; type digits only, as in 20"
               : "a letter in the number; type digits, a decimal point and e for a power "
                 "of ten, as in 1.5e-3";
  }
  return kind == NumberKind::whole ? "not a whole number; type digits only, as in 20"
                                   : "not a number; type digits with a decimal point, as in 0.25";
}

std::vector<Number> ask(const Question& question, std::span<const NumberKind> kinds,
                        const AnswerCheck& check) {
  std::vector<Number> values(kinds.size());
  for (;;) {
    write_hint(question.hint);
    if (question.write) question.write();
    if (!guided_dialogue()) {
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == NumberKind::whole) {
          values[i].whole = read_int();
        } else {
          values[i].real = read_real();
        }
      }
      // A malformed number does not stop the reads above; its fault is raised here, before the
      // check could see the zeros that stand in for it.
      end_read();
    } else {
      Console& console = current_console();
      std::optional<std::string> problem;
      // Stops at the first unreadable token, so one line of explanation is written per attempt.
      for (std::size_t i = 0; i < kinds.size() && !problem; ++i) {
        const bool whole = kinds[i] == NumberKind::whole;
        const std::optional<std::string> token = console.take_token(whole ? kIntTokenLimit : kRealTokenLimit);
        // The end of input ends the run as in the exact dialogue.
        if (!token)
          raise_fault(fault_code::kInvalidNumber, whole ? fault_site::kReadInt : fault_site::kReadReal);
        if (const std::optional<std::string> why = unreadable_reason(*token, kinds[i])) {
          problem = "Cannot read " + quoted_token(*token) + ": " + *why;
        } else if (whole) {
          // unreadable_reason gave nothing, which means this same parser accepted the token, so
          // the optional holds a value.
          values[i].whole = *parse_int_token(*token);
        } else {
          values[i].real = *parse_real_token(*token);
        }
      }
      if (problem) {
        // Without this the rest of the refused line would answer the repeated question: after "20
        // 1,4 9" the 9 would be taken as the first number.
        console.drop_pending();
        write_line(*problem);
        continue;
      }
    }
    if (check) {
      if (const std::optional<std::string> why = check(values)) {
        // The exact mode keeps the rest of the line, as its read statement does, so after a
        // refused "0 5" the 5 answers the repeated question.
        if (guided_dialogue()) current_console().drop_pending();
        write_line(*why);
        continue;
      }
    }
    return values;
  }
}

std::int32_t ask_whole(const Question& question,
                       const std::function<std::optional<std::string>(std::int32_t)>& check) {
  const NumberKind kinds[] = {NumberKind::whole};
  AnswerCheck whole_check;
  // Wrapped only when there is a check: a wrapper around an empty function would count as a check
  // and throw when called. The reference stays good because ask() returns before check goes away.
  if (check) whole_check = [&check](std::span<const Number> v) { return check(v[0].whole); };
  return ask(question, kinds, whole_check)[0].whole;
}

Real ask_real(const Question& question, const std::function<std::optional<std::string>(Real)>& check) {
  const NumberKind kinds[] = {NumberKind::real};
  AnswerCheck real_check;
  if (check) real_check = [&check](std::span<const Number> v) { return check(v[0].real); };
  return ask(question, kinds, real_check)[0].real;
}

}  // namespace numlab
