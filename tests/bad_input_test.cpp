// Bad input at every question of every program: each kind of bad line typed at a read
// of numbers ends in the report of code 106 or goes on as the reading rules say, and
// typed at a wait for Enter it is simply taken and thrown away. No run may hang.
//
// What "goes on" means is checked against a clean run of the same dialogue: the output
// must be that run's, byte for byte. A report must come right after the question, with
// nothing else written since.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

const std::string kClosing = crlf_lines({"Thank,s to all, who is going to perfection",
                                         "Written by the numlab team, study group of numerical methods",
                                         "Department of applied mathematics and gas dynamics",
                                         "Free to use, copy and change for study and teaching", "goodbye"});
const std::string kProfileLine = "0 0.1 0.25 0.1 0.04 0.75\n";
// The end of interp_compare's table (Runge's function up to 20 nodes), before its charts.
const std::string kInterpTableEnd =
    "fitted              1.99      1.97      0.64      1.58      1.80     -1.87\r\n";

// The place of a question in a dialogue. The answer's line is lead + answer + trail:
// `answer` is the token the bad kinds replace or disturb, `lead` what is typed before it
// in the same read (on the same line).
struct Question {
  const char* name;
  const char* program;
  std::string before;  // typed lines up to the question
  std::string lead;
  std::string answer;  // empty at a wait for Enter: a plain Enter
  std::string trail;
  std::string after;     // typed lines after the answer's line, to the end of a clean run
  std::string prompt;    // the last line written before the read
  int read_site;         // 1 reading an integer, 2 a real, 0 a wait for Enter
  std::string landmark;  // in the clean run's output: it ran to its end
};

const Question kQuestions[] = {
    {"NozzleFirstQuestion", "nozzle_study", "", "", "2", "", "0\n\n", "if no,enter - 2\r\n", 1, kClosing},
    {"NozzleFixedMenu", "nozzle_study", "2\n", "", "1", "", "\n\n\n\n\n", "enter your choice\r\n", 1,
     kClosing},
    {"NozzleTypedCount", "nozzle_study", "1\n", "", "20", " 1.4", kProfileLine + "0\n\n",
     " and, of course, the gasdinamic constant\r\n", 1, "N 20\r\nG  1.4000000000E+00\r\n"},
    {"NozzleTypedIndex", "nozzle_study", "1\n", "20 ", "1.4", "", kProfileLine + "0\n\n",
     " and, of course, the gasdinamic constant\r\n", 2, "N 20\r\nG  1.4000000000E+00\r\n"},
    {"NozzleTypedProfile", "nozzle_study", "1\n20 1.4\n", "0 0.1 0.25 0.1 0.04 ", "0.75", "", "0\n\n",
     "enter the nozle,s profile\r\n", 2, "y2  4.0000000000E-02\r\ny3  7.5000000000E-01\r\n"},
    {"NozzleTypedMenu", "nozzle_study", "1\n20 1.4\n" + kProfileLine, "", "2", "", "\n\n\n\n\n",
     "enter your choice\r\n", 1, kClosing},
    {"LagrangePoint", "lagrange_point", "", "", "2.5", "", "\n\n\n",
     "Enter the point where you want to see the function\r\n", 2,
     "Range 2.3684210526E+00 2.6315789474E+00\r\n"},
    {"NozzleFirstChartWait", "nozzle_study", "2\n1\n", "", "", "", "\n\n\n\n", "", 0, kClosing},
    {"NozzleMessageWait", "nozzle_study", "2\n5\n", "", "", "", "\n", "", 0,
     "The creator hope,s the next week it would be done\r\n"},
    {"NozzleClosingWait", "nozzle_study", "2\n0\n", "", "", "", "", "", 0, kClosing},
    {"InterpFunction", "interp_compare", "", "", "3", "", "20\n\n\n10\n\n", "Enter 1, 2 or 3\r\n", 1,
     kInterpTableEnd},
    {"InterpLargest", "interp_compare", "3\n", "", "20", "", "\n\n10\n\n",
     "The largest number of nodes? Enter 10, 20, 40, 80, 160 or 320\r\n", 1, kInterpTableEnd},
    {"InterpChartNodes", "interp_compare", "3\n20\n\n\n", "", "10", "", "\n",
     "Which node count shall the last chart show? Enter 5, 10 or 20\r\n", 1, kInterpTableEnd},
    // The last wait: at the first two a typed number would answer the node count after them.
    {"InterpLastChartWait", "interp_compare", "3\n20\n\n\n10\n", "", "", "", "", "", 0, kInterpTableEnd},
    {"LagrangeChartWait", "lagrange_point", "2.5\n", "", "", "", "\n\n", "", 0, "Eps1-"},
    {"LagrangeLastWait", "lagrange_point", "2.5\n\n\n", "", "", "", "", "", 0, "Eps1-"},
    {"SplineStudyTableWait", "spline_study", "", "", "", "", "\n", "", 0, " EpsMid = "},
    {"SplineStudyChartWait", "spline_study", "\n", "", "", "", "", "", 0, " EpsMid = "},
    {"SplinePointWait", "spline_point", "", "", "", "", "", "", 0, "m[n] 0.0000000000E+00\r\neps  0.00\r\n"},
    {"NozzleBisectFirstChartWait", "nozzle_bisect", "", "", "", "", "\n\n\n\n\n\n\n", "", 0,
     "what is the method you want to use? if you want method bisection - pull1, if - method "
     "Newton,s-pull2\r\n"},
};

// What the reading rules make of a kind of bad line at a read of numbers. At a wait for
// Enter every kind is taken and discarded, and the run goes on.
enum class AtRead { kGoesOn, kReport };

struct BadInput {
  const char* name;
  // The typed text from the answer's line on (before the rest of the dialogue).
  std::string (*typed)(const Question&);
  AtRead at_read;
  bool input_ends = false;  // nothing is typed after it
};

// The clean answer where a wait has none, so that a number really is typed there.
std::string answer_or(const Question& q, const char* at_wait) {
  return q.read_site == 0 ? std::string(at_wait) : q.answer;
}

const BadInput kBadInputs[] = {
    // Empty lines are blanks to a read: it takes further lines until the number comes.
    {"EmptyLinesThenNumber",
     [](const Question& q) { return q.lead + "\n\n\n" + answer_or(q, "7") + q.trail + "\n"; },
     AtRead::kGoesOn},
    {"DecimalComma",
     [](const Question& q) { return q.lead + (q.read_site == 1 ? "2,5" : "1,4") + q.trail + "\n"; },
     AtRead::kReport},
    // Letters right after the digits: the whole token is converted, not its digits.
    {"Letters", [](const Question& q) { return q.lead + answer_or(q, "") + "abc" + q.trail + "\n"; },
     AtRead::kReport},
    {"LoneSign", [](const Question& q) { return q.lead + "-" + q.trail + "\n"; }, AtRead::kReport},
    {"ExponentOutOfRange",
     [](const Question& q) { return q.lead + answer_or(q, "1") + "E+99" + q.trail + "\n"; }, AtRead::kReport},
    // A piped line is read whole: the answer at the end of 300 characters counts (the
    // keyboard editor's cut at 126 would lose it).
    {"Line300Characters",
     [](const Question& q) {
       const std::string wanted = answer_or(q, "7") + q.trail;
       return q.lead + std::string(300 - q.lead.size() - wanted.size(), ' ') + wanted + "\n";
     },
     AtRead::kGoesOn},
    // Codes 32 and below separate tokens, NUL and a lone CR among them.
    {"ControlCharacters",
     [](const Question& q) {
       return q.lead + std::string("\x01\x02\x1b\t\r", 5) + std::string(1, '\0') + answer_or(q, "7") +
              "\x07\x0b\x0c\x1f" + q.trail + "\n";
     },
     AtRead::kGoesOn},
    // A broken sequence and a byte that is never UTF-8, around the answer: they are
    // characters of the token, not blanks.
    {"InvalidUtf8",
     [](const Question& q) { return q.lead + "\xc3" + answer_or(q, "7") + "\xff" + q.trail + "\n"; },
     AtRead::kReport},
    // The answer in overlong UTF-8 (each character in two bytes, C0 or C1 first): no
    // character at all, not the digits it spells.
    {"OverlongUtf8",
     [](const Question& q) {
       std::string overlong;
       for (const char c : answer_or(q, "7")) {
         overlong += static_cast<char>(0xC0 | (static_cast<unsigned char>(c) >> 6));
         overlong += static_cast<char>(0x80 | (static_cast<unsigned char>(c) & 0x3F));
       }
       return q.lead + overlong + q.trail + "\n";
     },
     AtRead::kReport},
    // The input ends where the answer would be typed (after the lead, unended).
    {"EndOfInput", [](const Question& q) { return q.lead; }, AtRead::kReport, true},
};

ProcessResult run_dialogue(const Question& q, const std::string& input) {
  ProcessOptions options = with_input(input);
  options.env["NUMLAB_GRAPHICS"] = "image";  // charts wait on the console
  options.timeout = std::chrono::milliseconds(30000);
  return run_process(program_path(q.program), options);
}

// The clean run of a question's dialogue, made once.
const ProcessResult& clean_run(const Question& q) {
  static std::map<std::string, ProcessResult> runs;
  auto found = runs.find(q.name);
  if (found == runs.end()) {
    const std::string input = q.before + q.lead + q.answer + q.trail + "\n" + q.after;
    found = runs.emplace(q.name, run_dialogue(q, input)).first;
  }
  return found->second;
}

using Case = std::tuple<Question, BadInput>;

class BadInputAtEveryQuestion : public ::testing::TestWithParam<Case> {};

TEST_P(BadInputAtEveryQuestion, ReportsOrGoesOnAndNeverHangs) {
  const auto& [q, bad] = GetParam();
  const ProcessResult& clean = clean_run(q);
  ASSERT_FALSE(clean.timed_out);
  ASSERT_EQ(clean.exit_code, 0) << clean.out;
  ASSERT_NE(clean.out.find(q.landmark), std::string::npos) << clean.out;

  const std::string typed = bad.typed(q);
  const ProcessResult r = run_dialogue(q, q.before + typed + (bad.input_ends ? "" : q.after));
  ASSERT_FALSE(r.timed_out) << "the run hung";
  EXPECT_EQ(r.err, "");

  if (q.read_site == 0 || bad.at_read == AtRead::kGoesOn) {
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, clean.out);
    return;
  }
  const std::string report = "Runtime error 106 at 0003:000" + std::to_string(q.read_site) + ".\r\n";
  EXPECT_EQ(r.exit_code, 106);
  ASSERT_TRUE(r.out.ends_with(q.prompt + report)) << r.out;
  const std::string shown = r.out.substr(0, r.out.size() - report.size());
  EXPECT_TRUE(clean.out.starts_with(shown)) << "before the report the run wrote what a clean run writes:\n"
                                            << r.out;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << std::get<0>(c).name << "/" << std::get<1>(c).name;
}

INSTANTIATE_TEST_SUITE_P(Programs, BadInputAtEveryQuestion,
                         ::testing::Combine(::testing::ValuesIn(kQuestions), ::testing::ValuesIn(kBadInputs)),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" +
                                  std::get<1>(param.param).name;
                         });

}  // namespace
}  // namespace numlab::testing
