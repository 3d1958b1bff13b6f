// nozzle_compare end to end: the nozzle dialogue, the table of the five methods' costs
// byte for byte, the point question, and the three charts with their legend.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/csv.hpp"
#include "tests/support/files.hpp"
#include "tests/support/nozzle_texts.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

const std::string& kQuestion = kNozzleQuestion;
const std::string& kClosing = kNozzleClosing;
const std::string kHeader =
    "method          residuals   slopes    steps  max |M-Mref|  no root  messages\r\n";
const std::string kFootnote =
    "Mref: the root in long double. messages: the lines the method writes in a sweep.\r\n";

std::string ask(int n) {
  return crlf_lines({"Which point shall the last chart show? Enter 1 to " + std::to_string(n)});
}

// The fixed data: the evaluations and errors are those root_finder_report gives for the
// 20-point sweep; no point lacks a root and no finder would write a line.
const std::string kFixedTable =
    kHeader +
    crlf_lines({"bisection             324        0      284   4.84745E-04        0         0",
                "Newton                121       69       69   1.87107E-07        0         0",
                "false position        316        0      276   2.70267E-04        0         0",
                "chord                 223        0      183   4.56561E-04        0         0",
                "second method         123        0       83   2.23644E-04        0         0"}) +
    kFootnote;

// Typed: four points of a light gas, the first two narrower than the throat (no root,
// one line each), and the chord's equal residuals far out (one line more for each of
// the two supersonic calls). Newton checks its last step with one residual a call.
const std::string kTypedInput = "1\n4 1.1\n0 0.5 1 0.2 0.4 3\n";
const std::string kTypedEcho = crlf_lines(
    {"Attention! We use only The Laval,s nozle", "Please, enter the number of iteration,s",
     " and, of course, the gasdinamic constant", "N 4", "G  1.1000000000E+00", "enter the nozle,s profile",
     "x1  0.0000000000E+00", "x2  5.0000000000E-01", "x3  1.0000000000E+00", "y1  2.0000000000E-01",
     "y2  4.0000000000E-01", "y3  3.0000000000E+00"});
const std::string kTypedTable =
    kHeader +
    crlf_lines({"bisection              42        0       34   9.99420E-05        2         2",
                "Newton                 20       10       10   6.82608E-09        2         2",
                "false position         43        0       35   3.71531E-05        2         2",
                "chord                  34        0       26   4.76509E-04        2         4",
                "second method          46        0       38   4.21249E-04        2         2"}) +
    kFootnote;

struct Case {
  const char* name;
  std::string input;
  std::string expected_out;
  int expected_exit;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class NozzleCompareDialogue : public ::testing::TestWithParam<Case> {};

TEST_P(NozzleCompareDialogue, WritesExactTextAndExitCode) {
  const Case& c = GetParam();
  const ProcessResult r =
      run_process(program_path("nozzle_compare"), with_input(c.input, {{"NUMLAB_GRAPHICS", "image"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, c.expected_out);
  EXPECT_EQ(r.exit_code, c.expected_exit);
}

const std::string kRefused = crlf_lines({"The point number must lie from 1 to 20"});

// The fixed profile with k = 2e12: Newton once stopped here with report 200 before the
// table. The supersonic point has no root (q reaches 0.0028 only far beyond M = 100).
const std::string kHugeGasEcho = crlf_lines(
    {"Attention! We use only The Laval,s nozle", "Please, enter the number of iteration,s",
     " and, of course, the gasdinamic constant", "N 2", "G  2.0000000000E+12", "enter the nozle,s profile",
     "x1  0.0000000000E+00", "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  1.0000000000E-01",
     "y2  4.0000000000E-02", "y3  7.5000000000E-01"});
const std::string kHugeGasTable =
    kHeader +
    crlf_lines({"bisection              14        0       10   4.88119E-04        1         1",
                "Newton                  5        1        1   2.08818E-09        1         1",
                "false position         10        0        6   1.31540E-07        1         1",
                "chord                  12        0        8   5.63338E-04        1         1",
                "second method           8        0        4   1.70815E-04        1         1"}) +
    kFootnote;

const Case kCases[] = {
    {"Fixed", "2\n7\n\n\n\n\n", kQuestion + kFixedTable + ask(20) + kClosing, 0},
    {"Typed", kTypedInput + "1\n\n\n\n\n", kQuestion + kTypedEcho + kTypedTable + ask(4) + kClosing, 0},
    {"OtherAnswer", "3\n\n", kQuestion + kClosing, 0},
    {"HugeGasConstant", "1\n2 2e12\n0 0.1 0.25 0.1 0.04 0.75\n1\n\n\n\n\n",
     kQuestion + kHugeGasEcho + kHugeGasTable + ask(2) + kClosing, 0},
    {"PointOutsideIsAskedAgain", "2\n0\n21\n20\n\n\n\n\n",
     kQuestion + kFixedTable + ask(20) + kRefused + ask(20) + kRefused + ask(20) + kClosing, 0},
    {"TooManyPointsAskedAgain", "1\n150 1.4\n" + kTypedInput.substr(2) + "2\n\n\n\n\n",
     kQuestion + kTypedEcho.substr(0, kTypedEcho.find("N 4")) +
         crlf_lines({"The number of points must lie from 2 to 100"}) +
         kTypedEcho.substr(kTypedEcho.find("N 4")) + kTypedTable + ask(4) + kClosing,
     0},
    {"LettersForThePoint", "2\nx\n",
     kQuestion + kFixedTable + ask(20) + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"LettersForAnswer", "yes\n", kQuestion + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"AdiabaticIndexOneDividesByZero", "1\n20 1\n0 0.1 0.25 0.1 0.04 0.75\n",
     kQuestion + kTypedEcho.substr(0, kTypedEcho.find("N 4")) +
         crlf_lines({"N 20", "G  1.0000000000E+00", "enter the nozle,s profile", "x1  0.0000000000E+00",
                     "x2  1.0000000000E-01", "x3  2.5000000000E-01", "y1  1.0000000000E-01",
                     "y2  4.0000000000E-02", "y3  7.5000000000E-01", "Runtime error 200 at 0001:0004."}),
     200},
};

INSTANTIATE_TEST_SUITE_P(Cases, NozzleCompareDialogue, ::testing::ValuesIn(kCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(NozzleCompareCharts, SavesThreeChartsWithFiveCurvesAndTheirLegend) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const ProcessResult r = run_process(program_path("nozzle_compare"),
                                      with_input("2\n7\n\n\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const char* titles[] = {"Residual evaluations by point", "lg of the error by point",
                          "lg of the error by step at point 7"};
  for (int n = 1; n <= 3; ++n) {
    const auto base = dir.path / ("nozzle_compare-" + std::to_string(n));
    const auto rows = read_chart_csv(base.string() + ".csv");
    std::vector<int> per_series(6, 0);
    for (const auto& row : rows) {
      EXPECT_EQ(row.title, titles[n - 1]);
      ++per_series.at(static_cast<std::size_t>(row.series));
    }
    // Every method has a root at every point: 20 points a curve, and at point 7 one
    // point a step (bisection's ten halvings of [0, 1]).
    for (int m = 1; m <= 5; ++m) EXPECT_GT(per_series[m], 0) << "chart " << n << " series " << m;
    if (n < 3) {
      for (int m = 1; m <= 5; ++m) EXPECT_EQ(per_series[m], 20) << "chart " << n << " series " << m;
    } else {
      EXPECT_EQ(per_series[1], 10);
    }
    // The legend's strokes under the frame, each in its method's colour: series 1 to 5.
    const RgbImage image = read_png(base.string() + ".png");
    ASSERT_EQ(image.width, 640);
    const graphics::Rgb colours[] = {
        {0x56, 0xB4, 0xE9}, {0xE6, 0x9F, 0x00}, {0xCC, 0x79, 0xA7}, {0x3D, 0x7E, 0xD6}, {0x00, 0x9E, 0x73}};
    // Entries from x = 8, each 34 + 8 * (name length) wide: the middle of each stroke.
    const int stroke_x[] = {16, 122, 204, 350, 424};
    for (int m = 0; m < 5; ++m)
      EXPECT_EQ(image.at(stroke_x[m], 461), colours[m]) << "chart " << n << " method " << m;
  }
}

}  // namespace
}  // namespace numlab::testing
