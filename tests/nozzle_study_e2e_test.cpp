// nozzle_study end to end: typed input in, console text out, byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

const std::string kQuestion = crlf_lines({"Do you want to experiment with the nozle,s profile?",
                                          "if yes,enter - 1", "if no,enter - 2"});
const std::string kMenu = crlf_lines({"What is the method you would like to use?", "Pull 1 - Method dihotomiya",
                                      "Pull 2 - Method Newton,s", "Pull 3 - Method of wrong location",
                                      "Pull 4 - Method Hord", "Pull 5 - Method of easy iteration",
                                      "enter your choice"});
const std::string kClosing =
    crlf_lines({"The creator did not experience the program, so we could not be punished",
                "If the results did not bring you satisfaction, you schould try it again",
                "or you could give us consultation,s", "Thank,s to all, who is going to perfection",
                "Written by the numlab team, study group of numerical methods",
                "Department of applied mathematics and gas dynamics",
                "Free to use, copy and change for study and teaching", "goodbye"});
const std::string kAttention = crlf_lines({"Attention! We use only The Laval,s nozle",
                                           "Please, enter the number of iteration,s",
                                           " and, of course, the gasdinamic constant"});
const std::string kFixedProfileEcho =
    crlf_lines({"N 20", "G  1.4000000000E+00", "enter the nozle,s profile", "x1  0.0000000000E+00",
                "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  1.0000000000E-01",
                "y2  4.0000000000E-02", "y3  7.5000000000E-01"});
const std::string kChoice5 = crlf_lines({"The process of programing this method is really in progress",
                                         "The creator hope,s the next week it would be done"});
const std::string kChoice6 = crlf_lines({" The Creator has no information of another method,s"});
const std::string kFixedProfile = "0 0.1 0.25 0.1 0.04 0.75\n";

struct DialogueCase {
  const char* name;
  std::string input;
  std::string expected_out;
  int expected_exit;
};

class NozzleStudyDialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(NozzleStudyDialogue, WritesExactTextAndExitCode) {
  const DialogueCase& c = GetParam();
  const ProcessResult r = run_process(program_path("nozzle_study"), with_input(c.input));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, c.expected_out);
  EXPECT_EQ(r.exit_code, c.expected_exit);
}

const DialogueCase kDialogueCases[] = {
    {"FixedChoice0", "2\n0\n\n", kQuestion + kMenu + kClosing, 0},
    {"FixedChoice5", "2\n5\n\n\n", kQuestion + kMenu + kChoice5 + kClosing, 0},
    {"FixedChoice6", "2\n6\n\n\n", kQuestion + kMenu + kChoice6 + kClosing, 0},
    {"FixedChoiceNegative", "2\n-3\n\n", kQuestion + kMenu + kClosing, 0},
    {"Answer3", "3\n\n", kQuestion + kClosing, 0},
    {"TwoNumbersOnOneLine", "2 6\n\n\n", kQuestion + kMenu + kChoice6 + kClosing, 0},
    {"ChoiceWrapsAt16Bits", "2\n65541\n\n\n", kQuestion + kMenu + kChoice5 + kClosing, 0},
    {"HexAndSignedTokens", "$2\n+5\n\n\n", kQuestion + kMenu + kChoice5 + kClosing, 0},
    {"TypedDataEcho", "1\n20 1.4\n" + kFixedProfile + "0\n\n",
     kQuestion + kAttention + kFixedProfileEcho + kMenu + kClosing, 0},
    {"TypedDataOnSeparateLines", "1\n\n20\n1.4\n0\n0.1\n0.25\n0.1\n0.04\n0.75\n0\n\n",
     kQuestion + kAttention + kFixedProfileEcho + kMenu + kClosing, 0},
    {"TypedNegativeValuesEcho", "1\n2 -1.5\n-0.04 123456.789 9.999999999996 -1e-3 0 1E+3\n6\n\n\n",
     kQuestion + kAttention +
         crlf_lines({"N 2", "G -1.5000000000E+00", "enter the nozle,s profile", "x1 -4.0000000000E-02",
                     "x2  1.2345678900E+05", "x3  1.0000000000E+01", "y1 -1.0000000000E-03",
                     "y2  0.0000000000E+00", "y3  1.0000000000E+03"}) +
         kMenu + kChoice6 + kClosing,
     0},
    {"TypedChoice5WritesTheMessages", "1\n20 1.4\n" + kFixedProfile + "5\n\n\n",
     kQuestion + kAttention + kFixedProfileEcho + kMenu + kChoice5 + kClosing, 0},
    {"ExtraNumberOnProfileLineIsTheChoice", "1\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75 6\n\n\n",
     kQuestion + kAttention + kFixedProfileEcho + kMenu + kChoice6 + kClosing, 0},
    {"TooManyPointsAskedAgain", "1\n150 1.4\n20 1.4\n" + kFixedProfile + "0\n\n",
     kQuestion + kAttention + crlf_lines({"The number of points must lie from 2 to 100"}) + kFixedProfileEcho +
         kMenu + kClosing,
     0},
    {"NegativeCountWrapsAndIsAskedAgain", "1\n-1 1.4\n20 1.4\n" + kFixedProfile + "0\n\n",
     kQuestion + kAttention + crlf_lines({"The number of points must lie from 2 to 100"}) + kFixedProfileEcho +
         kMenu + kClosing,
     0},
    // Faults: the report line and its code.
    {"LettersForAnswer", "yes\n", kQuestion + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"FractionForAnswer", "2.0\n", kQuestion + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"DecimalComma", "1\n20 1,5\n", kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"TrailingLetter", "1\n20 1.5x\n", kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}),
     106},
    {"LoneSign", "1\n20 -\n", kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"ExponentWithoutDigits", "1\n20 1e\n",
     kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"ExponentOutOfRange", "1\n20 1.5E+99\n",
     kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"MalformedFirstOfTwoReportsAtEndOfRead", "1\nx 1.4\n",
     kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"InputEndsEarly", "1\n20\n", kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"NoInputAtAll", "", kQuestion + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"OnePointDividesByZero", "1\n1 1.4\n" + kFixedProfile + "1\n",
     kQuestion + kAttention +
         crlf_lines({"N 1", "G  1.4000000000E+00", "enter the nozle,s profile", "x1  0.0000000000E+00",
                     "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  1.0000000000E-01",
                     "y2  4.0000000000E-02", "y3  7.5000000000E-01"}) +
         kMenu + crlf_lines({"Runtime error 200 at 0001:0004."}),
     200},
    {"AdiabaticIndexOneDividesByZero", "1\n20 1\n" + kFixedProfile + "1\n",
     kQuestion + kAttention +
         crlf_lines({"N 20", "G  1.0000000000E+00", "enter the nozle,s profile", "x1  0.0000000000E+00",
                     "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  1.0000000000E-01",
                     "y2  4.0000000000E-02", "y3  7.5000000000E-01"}) +
         kMenu + crlf_lines({"Runtime error 200 at 0001:0004."}),
     200},
    {"ZeroRadiusDividesByZero", "1\n20 1.4\n0 0.1 0.25 0 0.04 0.75\n1\n",
     kQuestion + kAttention +
         crlf_lines({"N 20", "G  1.4000000000E+00", "enter the nozle,s profile", "x1  0.0000000000E+00",
                     "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  0.0000000000E+00",
                     "y2  4.0000000000E-02", "y3  7.5000000000E-01"}) +
         kMenu + crlf_lines({"Runtime error 200 at 0001:0004."}),
     200},
    {"IndexNearOneOverflowsExp", "1\n20 1.05\n" + kFixedProfile + "1\n",
     kQuestion + kAttention +
         crlf_lines({"N 20", "G  1.0500000000E+00", "enter the nozle,s profile", "x1  0.0000000000E+00",
                     "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  1.0000000000E-01",
                     "y2  4.0000000000E-02", "y3  7.5000000000E-01"}) +
         kMenu + crlf_lines({"Runtime error 205 at 0002:0001."}),
     205},
    {"NegativeIndexTakesLnOfNegative", "1\n20 -2\n" + kFixedProfile + "1\n",
     kQuestion + kAttention +
         crlf_lines({"N 20", "G -2.0000000000E+00", "enter the nozle,s profile", "x1  0.0000000000E+00",
                     "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  1.0000000000E-01",
                     "y2  4.0000000000E-02", "y3  7.5000000000E-01"}) +
         kMenu + crlf_lines({"Runtime error 207 at 0002:0002."}),
     207},
};

INSTANTIATE_TEST_SUITE_P(Cases, NozzleStudyDialogue, ::testing::ValuesIn(kDialogueCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace numlab::testing
