// The guided dialogue and the command line, end to end: bad answers at every question are
// explained and asked again, ending with the numbers of a clean run; --help, --version,
// --guided and wrong arguments; NUMLAB_DIALOGUE.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/nozzle_texts.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

// Runs the built programs as child processes on scripted input and compares their exit codes,
// output and error text with what is expected, mostly to the byte. The texts below are both the
// expected wording and the keys by which a question is found in a transcript, so rewording a
// question in a program means rewording it here. For bad answers the expected transcript is not
// written out: it is spliced together from a clean run of the same program. The tests that save
// tables give the programs a temporary folder, and where several runs share one folder, the files
// left by an earlier run decide the numbers the later ones get.
const std::vector<std::string> kPrograms = {"nozzle_study",  "nozzle_bisect", "nozzle_compare",
                                            "spline_study",  "spline_point",  "lagrange_point",
                                            "interp_compare"};

// The setting is written into the map after the caller's entries, so it replaces a NUMLAB_DIALOGUE
// passed in env: a run made here is always asked for the guided dialogue. The map is taken by
// value, so the caller's own is left alone.
ProcessResult run_guided(const std::string& program, const std::string& input,
                         std::map<std::string, std::string> env = {}) {
  env["NUMLAB_DIALOGUE"] = "guided";
  return run_process(program_path(program), with_input(input, std::move(env)));
}

// Counts occurrences that do not overlap, as the search goes on behind each match: "aa" is found
// once in "aaa". The part must not be empty, because the search would then find the same place
// again and never end.
std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// --- The questions as the guided dialogue asks them: the hint, then the question's own lines.

const std::string kFirstHint =
    "Hint: type 1 to enter your own gas and nozzle, or 2 for the fixed data (20 points, k = 1.4); "
    "another whole number ends the run.";
// The hint is the only part written here; the question itself comes from the text shared through
// nozzle_texts.hpp. nozzle_study and nozzle_compare both open with it, so the cases of both
// programs point at this one string.
const std::string kFirstQuestion = crlf_lines({kFirstHint}) + kNozzleQuestion;
const std::string kCountHint =
    "Hint: type the number of points N along the axis, a whole number from 2 to 100, then the gas's "
    "adiabatic index k from 1.0001 to 100 (air: 1.4).";
// N and k are asked by one question, so a fault in either brings the whole question back and both
// numbers must be typed again. That is why the corrected line in the cases below is "20 1.4" even
// when only k was wrong.
const std::string kCountQuestion =
    crlf_lines({kCountHint, "Attention! We use only The Laval,s nozle",
                "Please, enter the number of iteration,s", " and, of course, the gasdinamic constant"});
const std::string kProfileHint =
    "Hint: type x1 x2 x3, the axial positions of the inlet, the throat and the exit, increasing; "
    "then y1 y2 y3, the radii there, the throat's y2 the smallest.";
// Six numbers answer this one question, so a single bad radius means typing all six again, the
// positions included.
const std::string kProfileQuestion = crlf_lines({kProfileHint, "enter the nozle,s profile"});
const std::string kMenuHint =
    "Hint: type 1 for bisection, 2 for Newton's method, 3 for false position, 4 for the chord (secant) "
    "method, "
    "5 for simple iteration (not available).";
const std::string kMenuQuestion =
    crlf_lines({kMenuHint, "What is the method you would like to use?", "Pull 1 - Method dihotomiya",
                "Pull 2 - Method Newton,s", "Pull 3 - Method of wrong location", "Pull 4 - Method Hord",
                "Pull 5 - Method of easy iteration", "enter your choice"});
const std::string kPointHint =
    "Hint: type the number of an axis point, a whole number from 1 to 20; the last chart shows how "
    "each method's error fell step by step there.";
// The range in the text is that of a run with 20 points. The nozzle_compare cases that use it all
// run on 20 points, the fixed data or kTypedData; a case with another N could not count on this
// wording.
const std::string kPointQuestion =
    crlf_lines({kPointHint, "Which point shall the last chart show? Enter 1 to 20"});
const std::string kLagrangeHint =
    "Hint: type the point x, a number from 0 to 5; x^2 sin x is tabulated on 20 equidistant nodes "
    "there (as in 2.5).";
const std::string kLagrangeQuestion =
    crlf_lines({kLagrangeHint, "Enter the point where you want to see the function"});

const std::string kInterpFunctionHint =
    "Hint: type the number of the function, 1 for x^2 sin x on [0, 5], 2 for x^2 sin 5x + 100 on [0, 5], 3 "
    "for Runge's function 1/(1 + 25x^2) on [-1, 1].";
const std::string kInterpFunctionQuestion = crlf_lines(
    {kInterpFunctionHint, "Which function shall the methods interpolate?", "1  x^2*sin(x) on [0, 5]",
     "2  x^2*sin(5x)+100 on [0, 5]", "3  1/(1+25x^2) on [-1, 1], Runge's function", "Enter 1, 2 or 3"});
const std::string kInterpLargestHint =
    "Hint: type the largest number of nodes, 10, 20, 40, 80, 160 or 320; every method runs on 5, 10, 20, ... "
    "equidistant nodes up to it (the global polynomial up to 40).";
const std::string kInterpLargestQuestion =
    crlf_lines({kInterpLargestHint, "The largest number of nodes? Enter 10, 20, 40, 80, 160 or 320"});
const std::string kInterpChartHint =
    "Hint: type one of the table's node counts, 5, 10 or 20; the last chart shows the function, the global "
    "polynomial and the natural spline on that many nodes.";
// Fits the cases that choose 20 as the largest number of nodes, whose table holds 5, 10 and 20.
// Both cases that point here do so, which is also why 15 and 40 are refused in them.
const std::string kInterpChartQuestion =
    crlf_lines({kInterpChartHint, "Which node count shall the last chart show? Enter 5, 10 or 20"});
// These three reasons answer numbers that were read without trouble but are not among the choices.
// An answer that cannot be read as a number gets a "Cannot read" reason with the typed word quoted
// instead.
const std::string kInterpFunctionRefusal = "The function number must be 1, 2 or 3";
const std::string kInterpLargestRefusal = "The number of nodes must be 10, 20, 40, 80, 160 or 320";
const std::string kInterpChartRefusal = "The node count must be one of the table's: 5, 10 or 20";

// Answers the first three questions: 1 for own data, then N = 20 and k = 1.4, then the positions
// 0, 0.1, 0.25 and the radii 0.1, 0.04, 0.75. The positions increase and the middle radius is the
// smallest, so all of it is accepted. The caller adds what the program asks next: a menu choice
// for nozzle_study, a point number for nozzle_compare.
const std::string kTypedData = "1\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75\n";

// One bad answer: the line that explains it, and the question asked again after it.
struct Refusal {
  std::string reason;
  // Points at one of the question strings above, which live as long as the program, so nothing
  // owns it here. It is dereferenced unchecked and must not be null.
  const std::string* question;
};

// One program with two scripts of answers. typo_input must be clean_input with the refused lines
// added and nothing else changed, since the comparison allows no difference between the two
// transcripts beyond the refusals listed.
struct TypoCase {
  const char* name;
  std::string program;
  std::string clean_input;
  std::string typo_input;
  std::vector<Refusal> refusals;  // in the order they come
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of TypoCase. Without it a failing case would be shown as raw bytes instead of
// by its name.
void PrintTo(const TypoCase& c, std::ostream* os) {
  *os << c.name;
}

// The clean run's transcript with each refusal put where it belongs: after the question it
// answers, its reason line and the question once more.
std::string with_refusals(std::string clean, const std::vector<Refusal>& refusals) {
  // Where the next search starts. It only moves forward, so the refusals must be listed in the
  // order of the run; one out of order is not found.
  std::size_t from = 0;
  for (const Refusal& r : refusals) {
    const std::size_t at = clean.find(*r.question, from);
    // Returned in place of a transcript, so that the caller's comparison fails with this text in
    // its message. It is what a changed hint or question in a program leads to.
    if (at == std::string::npos) return "(question not found in the clean run)";
    const std::size_t after = at + r.question->size();
    const std::string inserted = crlf_lines({r.reason}) + *r.question;
    clean.insert(after, inserted);
    // Steps back to the start of the question copy just inserted, not past it, so a second refusal
    // of the same question finds that copy. Two bad answers to question Q thus give Q, reason 1,
    // Q, reason 2, Q. Starting behind the copy would miss it, and starting at the first Q would
    // put reason 2 before reason 1.
    from = after + inserted.size() - r.question->size();
  }
  return clean;
}

class GuidedTypos : public ::testing::TestWithParam<TypoCase> {};

// Every bad answer is explained and asked for again, nothing else changes, and the run
// ends with the same numbers and exit code as the clean run.
TEST_P(GuidedTypos, AreAskedAgainAndTheRunEndsAsACleanOne) {
  const TypoCase& c = GetParam();
  const ProcessResult clean = run_guided(c.program, c.clean_input);
  const ProcessResult typo = run_guided(c.program, c.typo_input);
  // Checked before anything else, because a run that was stopped has no complete transcript to
  // compare.
  ASSERT_FALSE(clean.timed_out || typo.timed_out);
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(typo.exit_code, clean.exit_code);
  // The whole output is compared, so this also shows that the results after the last refusal are
  // the same to the digit and that no earlier question was asked a second time.
  EXPECT_EQ(typo.out, with_refusals(clean.out, c.refusals));
  EXPECT_EQ(typo.err, "");
}

// Quotes the word as typed and serves the cases where k is given as 1,4. The other comma cases
// spell out their own reason, since the quoted word differs while the advice keeps its 1.4.
const std::string kComma = "Cannot read \"1,4\": a decimal comma; type a decimal point instead, as in 1.4";
const std::string kCountNotWhole =
    "Cannot read \"20.5\": this is a count, a whole number; type it without a point or exponent, as in 20";

// Each case lists its refusals in the order of the bad lines in its typo input. In the k case "20
// 1" falls to the rule k > 1 and "20 150" to the limit of 100, so the same question comes back
// twice with different reasons. The reason for 1e40 depends on what is asked: for k, a real
// number, it is out of range, while for a node count it is not a plain whole number. In "20 1,4 7"
// the 7 after the bad word is dropped and must not be taken as the next answer.
INSTANTIATE_TEST_SUITE_P(
    EveryQuestion, GuidedTypos,
    ::testing::Values(
        TypoCase{
            "first_question_letter",
            "nozzle_study",
            "2\n1\n\n\n\n\n\n",
            "2x\n2\n1\n\n\n\n\n\n",
            {{"Cannot read \"2x\": a letter in the number; type digits only, as in 20", &kFirstQuestion}}},
        // A Cyrillic letter (typed as UTF-8, read as code page 866) is quoted as typed.
        TypoCase{
            "first_question_cyrillic_letter",
            "nozzle_study",
            "2\n1\n\n\n\n\n\n",
            "2\xD0\xB0\n2\n1\n\n\n\n\n\n",
            {{"Cannot read \"2\xD0\xB0\": not a whole number; type digits only, as in 20", &kFirstQuestion}}},
        TypoCase{"count_with_a_comma_keeps_the_first_answer",
                 "nozzle_study",
                 kTypedData + "1\n\n\n\n\n\n",
                 "1\n20 1,4 7\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75\n1\n\n\n\n\n\n",
                 {{kComma, &kCountQuestion}}},
        TypoCase{"count_not_whole",
                 "nozzle_study",
                 kTypedData + "1\n\n\n\n\n\n",
                 "1\n20.5 1.4\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75\n1\n\n\n\n\n\n",
                 {{kCountNotWhole, &kCountQuestion}}},
        TypoCase{"count_outside_2_to_100",
                 "nozzle_study",
                 kTypedData + "1\n\n\n\n\n\n",
                 "1\n1 1.4\n101 1.4\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75\n1\n\n\n\n\n\n",
                 {{"The number of points N must be a whole number from 2 to 100", &kCountQuestion},
                  {"The number of points N must be a whole number from 2 to 100", &kCountQuestion}}},
        TypoCase{
            "index_not_above_1_and_beyond_the_finders",
            "nozzle_study",
            kTypedData + "1\n\n\n\n\n\n",
            "1\n20 1\n20 150\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75\n1\n\n\n\n\n\n",
            {{"The adiabatic index k must be above 1: it is cp/cv of the gas (air: 1.4)", &kCountQuestion},
             {"The root finders take an adiabatic index k from 1.0001 to 100", &kCountQuestion}}},
        TypoCase{"index_beyond_the_real_range",
                 "nozzle_study",
                 kTypedData + "1\n\n\n\n\n\n",
                 "1\n20 1e40\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75\n1\n\n\n\n\n\n",
                 {{"Cannot read \"1e40\": beyond the range of the real numbers; their magnitudes reach about "
                   "1.7E+38 and exponents lie from -63 to 63",
                   &kCountQuestion}}},
        TypoCase{"profile_sign_alone_then_unordered_then_wide_throat",
                 "nozzle_study",
                 kTypedData + "1\n\n\n\n\n\n",
                 "1\n20 1.4\n0 0.1 - 0.25 0.1 0.04 0.75\n0 0.25 0.1 0.1 0.04 0.75\n"
                 "0 0.1 0.25 0.1 0.2 0.75\n0 0.1 0.25 0.1 0.04 0.75\n1\n\n\n\n\n\n",
                 {{"Cannot read \"-\": a sign alone; type the number right after its sign, as in -2",
                   &kProfileQuestion},
                  {"The axial positions must increase: x1 < x2 < x3", &kProfileQuestion},
                  {"The throat radius y2 must be the smallest of the three radii", &kProfileQuestion}}},
        TypoCase{
            "menu_exponent_without_digits",
            "nozzle_study",
            "2\n3\n\n\n\n\n\n",
            "2\n3e\n3\n\n\n\n\n\n",
            {{"Cannot read \"3e\": an exponent without its digits; write it as in 1.5e-3", &kMenuQuestion}}},
        TypoCase{
            "a_typo_at_every_question",
            "nozzle_study",
            kTypedData + "2\n\n\n\n\n\n",
            "one\n1\n20 1,4\n20 1.4\n0 0.1 0.25 0.1 0.04 0,75\n0 0.1 0.25 0.1 0.04 0.75\n2.0\n2\n\n\n\n\n\n",
            {{"Cannot read \"one\": a letter in the number; type digits only, as in 20", &kFirstQuestion},
             {kComma, &kCountQuestion},
             {"Cannot read \"0,75\": a decimal comma; type a decimal point instead, as in 1.4",
              &kProfileQuestion},
             {"Cannot read \"2.0\": this is a count, a whole number; type it without a point or exponent, "
              "as in 20",
              &kMenuQuestion}}},
        TypoCase{"compare_first_question_and_point",
                 "nozzle_compare",
                 "2\n20\n\n\n\n\n",
                 "x\n2\n21\n20\n\n\n\n\n",
                 {{"Cannot read \"x\": a letter in the number; type digits only, as in 20", &kFirstQuestion},
                  {"The point number must lie from 1 to 20", &kPointQuestion}}},
        TypoCase{"compare_typed_data",
                 "nozzle_compare",
                 kTypedData + "5\n\n\n\n\n",
                 "1\n20 1,4\n20 1.4\n0 0.1 0.25 0.1 0.4 0.75\n0 0.1 0.25 0.1 0.04 0.75\n5\n\n\n\n\n",
                 {{kComma, &kCountQuestion},
                  {"The throat radius y2 must be the smallest of the three radii", &kProfileQuestion}}},
        // A bad first number drops the rest of its line (the 20 after "one" answers nothing);
        // 65556 is refused although its low 16 bits are 20.
        TypoCase{
            "interp_a_typo_at_every_question",
            "interp_compare",
            "3\n20\n\n\n10\n\n",
            "one 20\n4\n3,\n3\n65556\n1e40\n20\n\n\n15\n-\n10.0\n10\n\n",
            {{"Cannot read \"one\": a letter in the number; type digits only, as in 20",
              &kInterpFunctionQuestion},
             {kInterpFunctionRefusal, &kInterpFunctionQuestion},
             {"Cannot read \"3,\": a decimal comma; type a decimal point instead, as in 1.4",
              &kInterpFunctionQuestion},
             {kInterpLargestRefusal, &kInterpLargestQuestion},
             {"Cannot read \"1e40\": this is a count, a whole number; type it without a point or exponent, "
              "as in 20",
              &kInterpLargestQuestion},
             {kInterpChartRefusal, &kInterpChartQuestion},
             {"Cannot read \"-\": a sign alone; type the number right after its sign, as in -2",
              &kInterpChartQuestion},
             {"Cannot read \"10.0\": this is a count, a whole number; type it without a point or exponent, "
              "as in 20",
              &kInterpChartQuestion}}},
        // A refused answer drops the rest of its line too: the 20 after 2 is typed again.
        TypoCase{"interp_refused_largest_then_the_table_of_function_2",
                 "interp_compare",
                 "2\n20\n\n\n5\n\n",
                 "2\n5 20\n0\n20\n\n\n40\n5\n\n",
                 {{kInterpLargestRefusal, &kInterpLargestQuestion},
                  {kInterpLargestRefusal, &kInterpLargestQuestion},
                  {kInterpChartRefusal, &kInterpChartQuestion}}},
        TypoCase{"lagrange_comma_then_outside_the_range",
                 "lagrange_point",
                 "2.5\n\n\n\n",
                 "2,5\n5.5\n2.5\n\n\n\n",
                 {{"Cannot read \"2,5\": a decimal comma; type a decimal point instead, as in 1.4",
                   &kLagrangeQuestion},
                  {"The point must lie from 0 to 5", &kLagrangeQuestion}}}));

// The numbers of a guided run are those of the exact run: its transcript holds every line
// of the exact one, in order.
TEST(GuidedDialogue, WritesEveryLineOfTheExactDialogueInOrder) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"nozzle_study", kTypedData + "1\n\n\n\n\n\n"},
      {"nozzle_compare", "2\n7\n\n\n\n\n"},
      {"nozzle_bisect", std::string(8, '\n')},
      {"spline_study", "\n\n"},
      {"spline_point", "\n"},
      {"lagrange_point", "4.4\n\n\n"},
      {"interp_compare", "1\n40\n\n\n20\n\n"}};
  for (const auto& [program, input] : runs) {
    SCOPED_TRACE(program);
    const ProcessResult exact = run_process(program_path(program), with_input(input));
    const ProcessResult guided = run_guided(program, input);
    EXPECT_EQ(exact.exit_code, 0);
    EXPECT_EQ(guided.exit_code, 0);
    // The place in the guided output behind the last line found. Each search starts here, which is
    // what makes the test one of order and not just of presence; the guided run may have hints and
    // tables of its own in between.
    std::size_t at = 0;
    std::size_t line_start = 0;
    for (std::size_t end = exact.out.find("\r\n"); end != std::string::npos;
         line_start = end + 2, end = exact.out.find("\r\n", line_start)) {
      // The line is taken with its line end, so an exact line cannot match the beginning of a
      // longer guided one. Text behind the last line end of the exact output is not looked at.
      const std::string line = exact.out.substr(line_start, end + 2 - line_start);
      const std::size_t found = guided.out.find(line, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
      at = found + line.size();
    }
  }
}

// Every wait for Enter says so in the guided dialogue, and in the exact one never.
TEST(GuidedDialogue, EveryWaitForEnterSaysSo) {
  // waits is the number of pauses expected, which need not be the number of empty lines in the
  // input: lagrange_point has three waits with two empty lines after its number and still ends
  // with 0. Choosing 5 in nozzle_study, the method its hint calls not available, leaves two waits
  // instead of five.
  struct Waits {
    std::string program, input;
    std::size_t waits;
  };
  const std::vector<Waits> cases = {{"nozzle_study", "2\n1\n\n\n\n\n\n", 5},
                                    {"nozzle_study", "2\n5\n\n\n", 2},
                                    {"nozzle_bisect", std::string(8, '\n'), 8},
                                    {"nozzle_compare", "2\n1\n\n\n\n\n", 4},
                                    {"spline_study", "\n\n", 2},
                                    {"spline_point", "\n", 1},
                                    {"lagrange_point", "1\n\n\n", 3},
                                    {"interp_compare", "3\n10\n\n\n5\n\n", 3}};
  for (const Waits& c : cases) {
    SCOPED_TRACE(c.program + " " + c.input);
    const ProcessResult guided = run_guided(c.program, c.input);
    EXPECT_EQ(guided.exit_code, 0);
    // Counted with the line end, while the exact run is searched without it, so there even an
    // unfinished prompt would be noticed.
    EXPECT_EQ(count_of(guided.out, "Press Enter to go on\r\n"), c.waits);
    const ProcessResult exact = run_process(program_path(c.program), with_input(c.input));
    EXPECT_EQ(count_of(exact.out, "Press Enter to go on"), 0u);
  }
}

// The end of input ends a guided run as it ends the exact one: with the read's report.
TEST(GuidedDialogue, TheEndOfInputEndsTheRunWithTheExactReport) {
  // Going by these cases, the report ends in 0001 when the input stops where a whole number is due
  // and in 0002 where a real one is. After "1\n20" the program still waits for k, so it is 0002.
  // After "1\n20 1,4\n" the comma is refused, the question starts again at N, and the end is met
  // there: 0001.
  struct Ending {
    std::string input, report;
    bool exact_too;  // the input reads in the exact dialogue up to its end
  };
  for (const Ending& e : {Ending{"", "Runtime error 106 at 0003:0001.\r\n", true},
                          Ending{"1\n20", "Runtime error 106 at 0003:0002.\r\n", true},
                          Ending{"1\n20 1.4\n0 0.1", "Runtime error 106 at 0003:0002.\r\n", true},
                          Ending{"1\n20 1,4\n", "Runtime error 106 at 0003:0001.\r\n", false}}) {
    SCOPED_TRACE(e.input);
    const ProcessResult guided = run_guided("nozzle_study", e.input);
    EXPECT_EQ(guided.exit_code, 106);
    EXPECT_TRUE(guided.out.ends_with(e.report)) << guided.out;
    // The input with the decimal comma is left out for the exact dialogue, which does not explain
    // the bad number and ask again, so the run would not get as far as the end of the input.
    if (!e.exact_too) continue;
    const ProcessResult exact = run_process(program_path("nozzle_study"), with_input(e.input));
    EXPECT_EQ(exact.exit_code, 106);
    EXPECT_TRUE(exact.out.ends_with(e.report)) << exact.out;
  }
}

// The result table after the pass: on the console, and with NUMLAB_CHARTS as a new CSV file
// beside the charts, never over a name that exists.
TEST(GuidedDialogue, TheResultTableIsShownAndSavedBesideTheCharts) {
  const TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // A name that exists is never written over or through: the table goes to the next number.
  std::filesystem::create_symlink(dir.path / "elsewhere.csv", dir.path / "nozzle_study-table-1.csv");
  const ProcessResult r =
      run_guided("nozzle_study", "2\n1\n\n\n\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // The area ratio is the square of the throat radius over the local one: (0.04 / 0.1)^2 = 0.16 at
  // point 1, and (0.04 / 0.75)^2 = 0.002844 at point 20, checked below.
  EXPECT_NE(r.out.find("Results with bisection (area ratio: throat area over local area):\r\n"
                       " point             x        radius    area ratio             M          p/p0\r\n"
                       "     1  0.000000E+00  1.000000E-01  1.600000E-01  9.326172E-02  9.939353E-01\r\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("    20  2.500000E-01  7.500000E-01  2.844444E-03  9.139599E+00  4.280943E-05\r\n"),
            std::string::npos);
  // The console table comes in two blocks, and the second starts again with the point number
  // before the remaining columns. The CSV has all nine columns in one row.
  EXPECT_NE(r.out.find(" point      rho/rho0          a/a0          T/T0\r\n"), std::string::npos);
  // The link made above points at a file that does not exist, so opening the link for writing
  // would create elsewhere.csv. Its absence shows that the table was not written through the link.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "elsewhere.csv"));
  // Number 2, as the link already takes the name with number 1, dangling or not.
  const std::string csv = read_file(dir.path / "nozzle_study-table-2.csv");
  EXPECT_TRUE(
      csv.starts_with("point,x,radius,area ratio,M,p/p0,rho/rho0,a/a0,T/T0\n1,0,0.1,0.16,0.09326171875,"))
      << csv;
  // The header and one row for each of the 20 points.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 21);
  EXPECT_NE(csv.find("\n20,0.25,0.75,"), std::string::npos);
  // The CSV keeps more digits than the console: 9.13959884644 here against 9.139599E+00 in the
  // table shown.
  EXPECT_NE(csv.find(",9.13959884644,"), std::string::npos);
  // The charts keep their own numbers.
  EXPECT_TRUE(std::filesystem::exists(dir.path / "nozzle_study-4.png"));
  // Four charts and one table went into the folder, so a counter shared by both would have pushed
  // a chart to number 5.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "nozzle_study-5.png"));

  // nozzle_bisect saves one table a pass; the exact dialogue saves none.
  const ProcessResult bisect =
      run_guided("nozzle_bisect", std::string(8, '\n'), {{"NUMLAB_CHARTS", dir.path.string()}});
  EXPECT_EQ(bisect.exit_code, 0);
  // The terms add up to 816 line ends, so one line too many or too few anywhere in the run fails
  // here.
  EXPECT_EQ(std::count(bisect.out.begin(), bisect.out.end(), '\n'), 1 + 1 + 8 + 2 * 2 * 201 + 2);
  EXPECT_TRUE(std::filesystem::exists(dir.path / "nozzle_bisect-table-2.csv"));
  // nozzle_compare tabulates every method's Mach number beside the long double root.
  const ProcessResult compare =
      run_guided("nozzle_compare", "2\n9\n\n\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}});
  EXPECT_EQ(compare.exit_code, 0);
  EXPECT_NE(
      compare.out.find("    20  2.500000E-01  7.500000E-01  2.844444E-03  9.139954E+00  9.139599E+00\r\n"),
      std::string::npos);
  // Still number 1, although the folder already holds tables of nozzle_study and nozzle_bisect:
  // the numbers run separately for each program's name.
  const std::string compared = read_file(dir.path / "nozzle_compare-table-1.csv");
  EXPECT_TRUE(
      compared.starts_with("point,x,radius,area ratio,Mref,bisection,Newton,false pos.,chord,second\n1,0,"))
      << compared;
  EXPECT_EQ(std::count(compared.begin(), compared.end(), '\n'), 21);

  const ProcessResult exact = run_process(program_path("lagrange_point"),
                                          with_input("2.5\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}}));
  EXPECT_EQ(exact.exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "lagrange_point-table-1.csv"));
}

// A folder whose table numbers are used up saves no table, and the warning gives that
// reason, not an error code that was never set.
TEST(GuidedDialogue, ATableFolderWithNoNumberLeftIsSaidToBeFull) {
  const TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // The number is 2^64 - 1, the largest an unsigned 64-bit integer holds, so adding one has no
  // result. The new number follows the highest one present and gaps are not filled, as table-1 is
  // free and yet stays unused.
  const std::string last = "spline_study-table-18446744073709551615";
  // The temporary stream is closed at the end of this statement, so the file is in place before
  // the program starts and looks through the folder.
  std::ofstream(dir.path / (last + ".csv")).put('\n');
  const ProcessResult r = run_guided("spline_study", "\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "numlab: cannot save a result table (" + dir.path.string() +
                       ": the folder is full: no number is left after " + last + "); the run goes on\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "spline_study-table-1.csv"));
  // The chart is saved all the same: a full range of table numbers does not stop the charts, which
  // count on their own.
  EXPECT_TRUE(std::filesystem::exists(dir.path / "spline_study-1.png"));
}

TEST(GuidedDialogue, TheInterpolationProgramsTabulateTheirResults) {
  const ProcessResult lagrange = run_guided("lagrange_point", "2.5\n\n\n");
  // The error has a sign: at degree 1, 3.649239 - 3.740451 gives about -0.0912, at degree 2 it is
  // positive. It is worked out from the unrounded values, so its last digits cannot be had from
  // the two columns shown.
  EXPECT_NE(lagrange.out.find("Results at the point (error: interpolated minus function):\r\n"
                              " degree             x      function  interpolated         error\r\n"
                              "      1  2.500000E+00  3.740451E+00  3.649239E+00 -9.121190E-02\r\n"
                              "      2  2.500000E+00  3.740451E+00  3.748786E+00  8.334743E-03\r\n"
                              "      3  2.500000E+00  3.740451E+00  3.743752E+00  3.300676E-03\r\n"),
            std::string::npos)
      << lagrange.out;
  const ProcessResult point = run_guided("spline_point", "\n");
  EXPECT_NE(point.out.find(" point             x      function        spline       error %\r\n"
                           "     1  4.100000E-01  6.700"),
            std::string::npos)
      << point.out;
  const ProcessResult study = run_guided("spline_study", "\n\n");
  EXPECT_NE(study.out.find(" point             x      function        spline       error %\r\n"
                           "     1  1.100346E+00  9.914724E+01  9.935912E+01  2.137013E-01\r\n"),
            std::string::npos)
      << study.out;
  // The error in percent is taken without its sign: the spline lies below the function here,
  // |142.2338 - 142.6987| / 142.6987 is about 0.00326, and the table shows a positive 0.3258.
  EXPECT_NE(study.out.find("\r\n   100  6.650000E+00  1.426987E+02  1.422338E+02  3.257834E-01\r\n"),
            std::string::npos);
}

// Splits in two ways. With a comma every separator ends a field, empty or not: "5,,1" gives "5",
// "" and "1", so a column keeps its index when a cell is empty. With another separator, runs of it
// count as one and leading ones are skipped: "   5   1" gives "5" and "1", which suits the padded
// console columns.
std::vector<std::string> fields_of(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : line) {
    if (c != separator) {
      field += c;
    } else if (separator == ',' || !field.empty()) {
      fields.push_back(field);
      field.clear();
    }
  }
  // The last field has no separator after it. For CSV it is added even when empty, so a row that
  // ends in a comma still has its full number of columns.
  if (separator == ',' || !field.empty()) fields.push_back(field);
  return fields;
}

// Text behind the last end mark is dropped, so "a\nb\n" gives two lines and no empty third one,
// and a file's line count is that of its finished lines.
std::vector<std::string> lines_of(const std::string& text, std::string_view end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos;
       start = at + end.size(), at = text.find(end, start))
    lines.push_back(text.substr(start, at - start));
  return lines;
}

// A number of the console's table against the CSV's: the same value to the digits shown
// (within `relative` of it plus `absolute`), "-" (or "fault") where the CSV cell is empty.
void expect_same_value(const std::string& shown, const std::string& saved, double relative, double absolute) {
  if (shown == "-" || shown == "fault") {
    EXPECT_EQ(saved, "") << shown;
    return;
  }
  // Keeps an empty cell from reaching std::stod, which throws on it. The assertion leaves only
  // this function, so the caller goes on to the next cell.
  ASSERT_NE(saved, "") << shown;
  const double a = std::stod(shown), b = std::stod(saved);
  EXPECT_LE(std::fabs(a - b), relative * std::fabs(a) + absolute) << shown << " " << saved;
}

// interp_compare's table on the console is its result: the guided dialogue writes it once,
// as the exact one does, and saves the same numbers beside the charts as CSV, a row a node
// count with each method's error and observed order; the exact dialogue saves none.
TEST(GuidedDialogue, InterpCompareSavesItsTableBesideTheCharts) {
  const TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // Function 1 with at most 80 nodes gives the node counts 5, 10, 20, 40 and 80, so five rows; the
  // last chart is then asked for 20 nodes.
  const std::string input = "1\n80\n\n\n20\n\n";
  const ProcessResult r = run_guided("interp_compare", input, {{"NUMLAB_CHARTS", dir.path.string()}});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(count_of(r.out, "Largest error |f(x) - interpolant(x)|"), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir.path / "interp_compare-3.png"));

  const std::vector<std::string> csv = lines_of(read_file(dir.path / "interp_compare-table-1.csv"), "\n");
  ASSERT_EQ(csv.size(), 6u);
  EXPECT_EQ(csv[0],
            "n,h,natural,clamped,degree 1,degree 2,degree 3,global,order natural,order clamped,order degree "
            "1,order degree 2,order degree 3,order global");
  const std::vector<std::string> shown = lines_of(r.out, "\r\n");
  // The two header lines differ only in the h column, so each is searched as a whole line. The
  // second search starts at the first header, as the orders come after the errors.
  const auto header = std::find(shown.begin(), shown.end(),
                                "   n         h   natural   clamped  degree 1  degree 2  degree 3    global");
  ASSERT_NE(header, shown.end());
  const auto orders = std::find(header, shown.end(),
                                "   n             natural   clamped  degree 1  degree 2  degree 3    global");
  // With the error header at offset 0, the rows are at 1 to 5, the title of the orders at 6 and
  // their header at 7. The row arithmetic below relies on this layout.
  ASSERT_EQ(orders - header, 7);  // five rows and the orders' title between
  for (std::size_t row = 1; row <= 5; ++row) {
    SCOPED_TRACE(csv[row]);
    const std::vector<std::string> saved = fields_of(csv[row], ',');
    ASSERT_EQ(saved.size(), 14u);
    const std::vector<std::string> errors = fields_of(*(header + static_cast<std::ptrdiff_t>(row)), ' ');
    // The node count, h and six errors. The count holds in the 80-node row too, where the global
    // polynomial is not run, because the console puts a mark in that cell; a blank would vanish in
    // the split and shift the columns.
    ASSERT_EQ(errors.size(), 8u);
    EXPECT_EQ(saved[0], errors[0]);
    for (std::size_t k = 1; k < 8; ++k) expect_same_value(errors[k], saved[k], 5e-4, 0);
    // An observed order compares a row with the one before it, so the first node count has none:
    // its six CSV cells are empty and the console's table of orders starts with the second count.
    if (row == 1) {
      for (std::size_t k = 8; k < 14; ++k) EXPECT_EQ(saved[k], "");
      continue;
    }
    // The table of orders is one row shorter than the table of errors, hence row - 1: CSV row 2,
    // with 10 nodes, is the first line under the orders' header.
    const std::vector<std::string> order = fields_of(*(orders + static_cast<std::ptrdiff_t>(row - 1)), ' ');
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[0], saved[0]);
    // The console row has the node count and then six orders; in the CSV those orders follow n, h
    // and six errors, so order[1] belongs to saved[8] and order[6] to saved[13]. The tolerance of
    // 0.0051 is just over half a unit of the second decimal.
    for (std::size_t k = 1; k < 7; ++k) expect_same_value(order[k], saved[k + 7], 0, 0.0051);
  }

  const ProcessResult exact =
      run_process(program_path("interp_compare"), with_input(input, {{"NUMLAB_CHARTS", dir.path.string()}}));
  EXPECT_EQ(exact.exit_code, 0);
  // The guided run has left table-1 in this folder, so a table saved by the exact run would have
  // been number 2.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "interp_compare-table-2.csv"));
}

// --- The command line, the same in both dialogues and for every program.

TEST(CommandLine, HelpAndVersionAnswerBeforeAnyDialogue) {
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    // The input holds answers that a dialogue could use, so a program that began one by mistake
    // would show its questions in the output instead of failing for want of input.
    ProcessOptions options = with_input("2\n1\n");
    options.args = {"--help"};
    const ProcessResult help = run_process(program_path(program), options);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("usage: " + program + " [--guided] [--help] [--version]\n\n"))
        << help.out;
    for (const char* part :
         {"Questions", "--guided", "NUMLAB_DIALOGUE", "NUMLAB_CHARTS", "Exit status:", "  64 "})
      EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // The dialogues end their lines with \r\n, but the help is plain text with \n alone.
    EXPECT_EQ(help.out.find('\r'), std::string::npos);
    // Readable on an 80-column console: no line wraps.
    std::size_t start = 0;
    for (std::size_t end = help.out.find('\n'); end != std::string::npos;
         start = end + 1, end = help.out.find('\n', start))
      EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
    EXPECT_EQ(help.err, "");

    options.args = {"--version"};
    const ProcessResult version = run_process(program_path(program), options);
    EXPECT_EQ(version.exit_code, 0);
    // The version is written out here, so this line has to change together with the programs'
    // version number.
    EXPECT_EQ(version.out, program + " (numlab) 1.0.0\n");
  }
}

TEST(CommandLine, AnyOtherArgumentIsAUsageError) {
  for (const std::string& program : kPrograms) {
    // A valid first argument does not excuse a wrong second one, an empty argument counts as an
    // argument, and the case of the letters matters. Each list needs at least one entry, since
    // args[0] goes into the trace.
    const std::vector<std::vector<std::string>> wrong = {
        {"-h"}, {"--guided", "extra"}, {"--help", "--nope"}, {""}, {"--GUIDED"}};
    for (const std::vector<std::string>& args : wrong) {
      SCOPED_TRACE(program + " " + args[0]);
      ProcessOptions options = with_input("2\n1\n\n\n\n\n\n");
      options.args = args;
      const ProcessResult r = run_process(program_path(program), options);
      EXPECT_EQ(r.exit_code, 64);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "usage: " + program + " [--guided] [--help] [--version]\n");
    }
  }
}

TEST(CommandLine, GuidedIsTheSettingsGuidedDialogue) {
  for (const std::string program : {"nozzle_study", "lagrange_point"}) {
    // The environment asks for the exact dialogue while the argument asks for the guided one, so
    // equal outputs show that the argument wins. One input serves both programs: its first 2
    // chooses the fixed data in nozzle_study and is the point x = 2 in lagrange_point.
    ProcessOptions options = with_input("2\n1\n\n\n\n\n\n", {{"NUMLAB_DIALOGUE", "exact"}});
    options.args = {"--guided"};
    const ProcessResult flag = run_process(program_path(program), options);
    const ProcessResult setting = run_guided(program, "2\n1\n\n\n\n\n\n");
    EXPECT_EQ(flag.exit_code, 0);
    EXPECT_EQ(flag.out, setting.out);
    EXPECT_NE(flag.out.find("Hint: "), std::string::npos);
  }
}

TEST(DialogueSetting, AnUnknownValueWarnsAndMeansExact) {
  const std::string input = "2\n1\n\n\n\n\n\n";
  const ProcessResult exact = run_process(program_path("nozzle_study"), with_input(input));
  struct Value {
    std::string value, shown;
  };
  // The values test letter case, escaping and length. Control characters, the quote and the
  // backslash are shown as \x and two hex digits, so a value cannot send control sequences to the
  // terminal through the warning. Of 70 letters 64 are shown, and the dots stand outside the
  // closing quote to mark the cut.
  for (const Value& v :
       {Value{"Guided", "\"Guided\""}, Value{"guided\x1b]0;x\a\"\\", "\"guided\\x1B]0;x\\x07\\x22\\x5C\""},
        Value{std::string(70, 'g'), "\"" + std::string(64, 'g') + "\"..."}}) {
    const ProcessResult r =
        run_process(program_path("nozzle_study"), with_input(input, {{"NUMLAB_DIALOGUE", v.value}}));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, exact.out);
    EXPECT_EQ(r.err,
              "numlab: NUMLAB_DIALOGUE=" + v.shown + " is not exact or guided; the exact dialogue is used\n");
  }
  // An empty value counts as not set: like "exact" it gives the exact dialogue, and without a
  // warning.
  for (const std::string value : {"", "exact"}) {
    const ProcessResult r =
        run_process(program_path("nozzle_study"), with_input(input, {{"NUMLAB_DIALOGUE", value}}));
    EXPECT_EQ(r.out, exact.out);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace numlab::testing
