// nozzle_study end to end: typed input in, console text out, byte for byte.

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/csv.hpp"
#include "tests/support/files.hpp"
#include "tests/support/nozzle_texts.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

const std::string& kQuestion = kNozzleQuestion;
const std::string kMenu =
    crlf_lines({"What is the method you would like to use?", "Pull 1 - Method dihotomiya",
                "Pull 2 - Method Newton,s", "Pull 3 - Method of wrong location", "Pull 4 - Method Hord",
                "Pull 5 - Method of easy iteration", "enter your choice"});
const std::string& kClosing = kNozzleClosing;
const std::string kAttention =
    crlf_lines({"Attention! We use only The Laval,s nozle", "Please, enter the number of iteration,s",
                " and, of course, the gasdinamic constant"});
// The echo of typed data: the count, the index and the six profile values as written.
std::string typed_echo(std::string_view n, std::string_view k, std::array<std::string_view, 6> profile) {
  const char* labels[] = {"x1 ", "x2 ", "x3 ", "y1 ", "y2 ", "y3 "};
  std::string text = crlf_lines({"N " + std::string(n), "G " + std::string(k), "enter the nozle,s profile"});
  for (int i = 0; i < 6; ++i) text += crlf_lines({labels[i] + std::string(profile[i])});
  return text;
}
const std::array<std::string_view, 6> kFixedProfileText = {" 0.0000000000E+00", " 1.0000000000E-01",
                                                           " 2.5000000000E-01", " 1.0000000000E-01",
                                                           " 4.0000000000E-02", " 7.5000000000E-01"};
const std::string kFixedProfileEcho = typed_echo("20", " 1.4000000000E+00", kFixedProfileText);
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

// Test names and failure messages show the case by its name, not its bytes.
void PrintTo(const DialogueCase& c, std::ostream* os) {
  *os << c.name;
}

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
         typed_echo("2", "-1.5000000000E+00",
                    {"-4.0000000000E-02", " 1.2345678900E+05", " 1.0000000000E+01", "-1.0000000000E-03",
                     " 0.0000000000E+00", " 1.0000000000E+03"}) +
         kMenu + kChoice6 + kClosing,
     0},
    {"TypedChoice5WritesTheMessages", "1\n20 1.4\n" + kFixedProfile + "5\n\n\n",
     kQuestion + kAttention + kFixedProfileEcho + kMenu + kChoice5 + kClosing, 0},
    {"ExtraNumberOnProfileLineIsTheChoice", "1\n20 1.4\n0 0.1 0.25 0.1 0.04 0.75 6\n\n\n",
     kQuestion + kAttention + kFixedProfileEcho + kMenu + kChoice6 + kClosing, 0},
    {"TooManyPointsAskedAgain", "1\n150 1.4\n20 1.4\n" + kFixedProfile + "0\n\n",
     kQuestion + kAttention + crlf_lines({"The number of points must lie from 2 to 100"}) +
         kFixedProfileEcho + kMenu + kClosing,
     0},
    {"NegativeCountWrapsAndIsAskedAgain", "1\n-1 1.4\n20 1.4\n" + kFixedProfile + "0\n\n",
     kQuestion + kAttention + crlf_lines({"The number of points must lie from 2 to 100"}) +
         kFixedProfileEcho + kMenu + kClosing,
     0},
    // Faults: the report line and its code.
    {"LettersForAnswer", "yes\n", kQuestion + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"FractionForAnswer", "2.0\n", kQuestion + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"DecimalComma", "1\n20 1,5\n", kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}),
     106},
    {"TrailingLetter", "1\n20 1.5x\n",
     kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"LoneSign", "1\n20 -\n", kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"ExponentWithoutDigits", "1\n20 1e\n",
     kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"ExponentOutOfRange", "1\n20 1.5E+99\n",
     kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}), 106},
    {"MalformedFirstOfTwoReportsAtEndOfRead", "1\nx 1.4\n",
     kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"InputEndsEarly", "1\n20\n", kQuestion + kAttention + crlf_lines({"Runtime error 106 at 0003:0002."}),
     106},
    {"NoInputAtAll", "", kQuestion + crlf_lines({"Runtime error 106 at 0003:0001."}), 106},
    {"OnePointDividesByZero", "1\n1 1.4\n" + kFixedProfile + "1\n",
     kQuestion + kAttention + typed_echo("1", " 1.4000000000E+00", kFixedProfileText) + kMenu +
         crlf_lines({"Runtime error 200 at 0001:0004."}),
     200},
    {"AdiabaticIndexOneDividesByZero", "1\n20 1\n" + kFixedProfile + "1\n",
     kQuestion + kAttention + typed_echo("20", " 1.0000000000E+00", kFixedProfileText) + kMenu +
         crlf_lines({"Runtime error 200 at 0001:0004."}),
     200},
    {"ZeroRadiusDividesByZero", "1\n20 1.4\n0 0.1 0.25 0 0.04 0.75\n1\n",
     kQuestion + kAttention +
         typed_echo("20", " 1.4000000000E+00",
                    {" 0.0000000000E+00", " 1.0000000000E-01", " 2.5000000000E-01", " 0.0000000000E+00",
                     " 4.0000000000E-02", " 7.5000000000E-01"}) +
         kMenu + crlf_lines({"Runtime error 200 at 0001:0004."}),
     200},
    {"IndexNearOneOverflowsExp", "1\n20 1.05\n" + kFixedProfile + "1\n",
     kQuestion + kAttention + typed_echo("20", " 1.0500000000E+00", kFixedProfileText) + kMenu +
         crlf_lines({"Runtime error 205 at 0002:0001."}),
     205},
    {"NegativeIndexTakesLnOfNegative", "1\n20 -2\n" + kFixedProfile + "1\n",
     kQuestion + kAttention + typed_echo("20", "-2.0000000000E+00", kFixedProfileText) + kMenu +
         crlf_lines({"Runtime error 207 at 0002:0002."}),
     207},
};

INSTANTIATE_TEST_SUITE_P(Cases, NozzleStudyDialogue, ::testing::ValuesIn(kDialogueCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(NozzleStudyCharts, BisectionRunsEndToEndHeadlessAndSavesFourCharts) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const ProcessResult r = run_process(program_path("nozzle_study"),
                                      with_input("2\n1\n\n\n\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kQuestion + kMenu + kClosing);
  EXPECT_EQ(r.err, "");

  const char* titles[] = {"Profile of the Nozzle ", "Disposition of  Mach number by the axis",
                          "Gasdynamic function,s from Mach number", "Gasdynamic function,s by the axis "};
  for (int n = 1; n <= 4; ++n) {
    const auto base = dir.path / ("nozzle_study-" + std::to_string(n));
    const RgbImage image = read_png(base.string() + ".png");
    ASSERT_EQ(image.width, 640) << n;
    ASSERT_EQ(image.height, 480) << n;
    // Frame corners in white; the plotting box corners drawn (white, or a curve's colour
    // where a curve ends in the corner); outside the frame the background.
    for (auto [x, y] : {std::pair{1, 1}, {600, 1}, {1, 450}, {600, 450}})
      EXPECT_EQ(image.at(x, y), (graphics::Rgb{255, 255, 255})) << "chart " << n << " at " << x << "," << y;
    for (auto [x, y] : {std::pair{51, 31}, {570, 31}, {51, 420}, {570, 420}})
      EXPECT_NE(image.at(x, y), (graphics::Rgb{0, 0, 0})) << "chart " << n << " at " << x << "," << y;
    EXPECT_EQ(image.at(50, 100), (graphics::Rgb{0, 0, 0})) << n;
    EXPECT_EQ(image.at(620, 470), (graphics::Rgb{0, 0, 0})) << n;

    const auto rows = read_chart_csv(base.string() + ".csv");
    const std::size_t curves = n <= 2 ? 1 : 4;
    ASSERT_EQ(rows.size(), curves * 20) << n;
    for (const CsvRow& row : rows) EXPECT_EQ(row.title, titles[n - 1]);
    EXPECT_EQ(rows.back().series, static_cast<int>(curves));
    // The curves by name, the axes as the chart names them.
    const char* names[] = {"nozzle radius", "Mach number", "p/p₀", "ρ/ρ₀", "a/a₀", "T/T₀"};
    for (const CsvRow& row : rows) {
      EXPECT_EQ(row.series_name, n <= 2 ? names[n - 1] : names[row.series + 1]) << n;
      EXPECT_EQ(row.x_name, n == 3 ? "M" : "X") << n;
      EXPECT_EQ(row.y_name, n == 1 ? "Y" : n == 2 ? "M" : "GF") << n;
    }
  }
  // The Mach numbers of the fixed data by bisection: subsonic before the throat,
  // supersonic after it, and the two end values the bisection is known to give.
  const auto mach = read_chart_csv(dir.path / "nozzle_study-2.csv");
  EXPECT_DOUBLE_EQ(mach[0].y, 0.09326171875);
  EXPECT_NEAR(mach[19].y, 9.139598846435547, 1e-10);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(mach[i].y < 1.0, i < 8) << "point " << i + 1;
}

TEST(NozzleStudyCharts, NoScreenEndsWithExitCodeOneAndNoMessage) {
  const ProcessResult r =
      run_process(program_path("nozzle_study"), with_input("2\n1\n\n", {{"NUMLAB_GRAPHICS", "none"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kQuestion + kMenu);
  EXPECT_EQ(r.err, "");
}

TEST(NozzleStudyCharts, ZeroRangeStopsAtTheFirstChartWithDivisionByZero) {
  const std::string report = crlf_lines({"Runtime error 200 at 0001:0004."});
  struct Case {
    const char* name;
    std::string data;
    std::size_t charts_shown;
  };
  // No points: the profile chart has a zero range. Equal radii: no point has a root, so
  // every Mach number stays 0 and the Mach chart has a zero range.
  for (const Case& c : {Case{"no points", "0 1.4\n0 0.1 0.25 0.1 0.04 0.75\n", 0},
                        Case{"equal radii", "20 1.4\n0 0.1 0.25 0.04 0.04 0.04\n", 1}}) {
    TempDir dir;
    const ProcessResult r =
        run_process(program_path("nozzle_study"),
                    with_input("1\n" + c.data + "1\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 200) << c.name;
    ASSERT_GE(r.out.size(), report.size());
    EXPECT_EQ(r.out.substr(r.out.size() - report.size()), report) << c.name;
    EXPECT_NE(r.out.find(kMenu), std::string::npos) << c.name;
    // The stopped chart never reached its wait, so no image of it was saved.
    std::size_t saved_images = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      saved_images += entry.path().extension() == ".png";
    EXPECT_EQ(saved_images, c.charts_shown) << c.name;
  }
}

// Every root finder of the menu gives the Mach numbers of the bisection, within the
// tolerance of the methods, with no message: subsonic before the throat, supersonic after.
TEST(NozzleStudyCharts, EveryMethodAgreesWithBisection) {
  auto mach_numbers = [](const std::string& choice) {
    TempDir dir;
    const ProcessResult r =
        run_process(program_path("nozzle_study"),
                    with_input("2\n" + choice + "\n\n\n\n\n\n", {{"NUMLAB_CHARTS", dir.path.string()}}));
    EXPECT_FALSE(r.timed_out) << choice;
    EXPECT_EQ(r.exit_code, 0) << choice;
    EXPECT_EQ(r.out, kQuestion + kMenu + kClosing) << "choice " << choice;
    std::vector<double> mach;
    for (const CsvRow& row : read_chart_csv(dir.path / "nozzle_study-2.csv")) mach.push_back(row.y);
    return mach;
  };
  const std::vector<double> bisection = mach_numbers("1");
  ASSERT_EQ(bisection.size(), 20u);
  for (const char* choice : {"2", "3", "4"}) {
    const std::vector<double> mach = mach_numbers(choice);
    ASSERT_EQ(mach.size(), 20u) << choice;
    for (std::size_t i = 0; i < 20; ++i) {
      EXPECT_NEAR(mach[i], bisection[i], 0.001) << "choice " << choice << " point " << i + 1;
      EXPECT_EQ(mach[i] < 1.0, i < 8) << "choice " << choice << " point " << i + 1;
    }
  }
}

// Typed data on which a finder once stopped the run, or stored a wrong root, or missed
// one near the throat: every method now runs to the closing text, and each point has a
// root within 0.001 of the true one (the Newton-found roots below are checked against the
// long double roots of these area ratios) or the method's no-root line.
TEST(NozzleStudyCharts, HugeGasConstantsAndTheThroatNeitherStopNorMislead) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<double> mach;  // the roots; 0: the point has none on its branch
    std::size_t no_root_lines;
  };
  const Case cases[] = {
      // Newton's far-field estimate divided by zero from k = 2^40 on (report 200).
      {"k = 2e12", "2 2e12\n0 0.1 0.25 0.1 0.04 0.75\n", {1.62088e-07, 0}, 1},
      // Newton's first step from 0 was short (0.000169) while the root is 0.3127.
      {"k = 7e7 near the throat", "2 7e7\n0 1 2 1.0000000493 1 2\n", {0.312698, 0}, 1},
      // Newton's and false position's subsonic bracket [0, 1.01] held both roots.
      {"k = 1.4 near the throat", "2 1.4\n0 1 2 1.00001 1 2\n", {0.995108, 2.940179}, 0},
  };
  const char* no_root_line[] = {"there is no result in the location", "there is no result",
                                "There is no result in this Range", "there is no result in the location"};
  for (const Case& c : cases) {
    for (int method = 1; method <= 4; ++method) {
      TempDir dir;
      const ProcessResult r = run_process(program_path("nozzle_study"),
                                          with_input("1\n" + c.data + std::to_string(method) + "\n\n\n\n\n\n",
                                                     {{"NUMLAB_CHARTS", dir.path.string()}}));
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 0) << c.name << ", method " << method << ": " << r.out;
      EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << c.name << ", method " << method;
      EXPECT_NE(r.out.find(kClosing), std::string::npos) << c.name << ", method " << method;
      std::size_t lines = 0;
      for (std::size_t at = r.out.find(no_root_line[method - 1]); at != std::string::npos;
           at = r.out.find(std::string(no_root_line[method - 1]) + "\r\n", at + 1))
        ++lines;
      EXPECT_EQ(lines, c.no_root_lines) << c.name << ", method " << method;
      const auto rows = read_chart_csv(dir.path / "nozzle_study-2.csv");
      ASSERT_EQ(rows.size(), c.mach.size()) << c.name;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (c.mach[i] != 0) {
          EXPECT_NEAR(rows[i].y, c.mach[i], 0.001) << c.name << ", method " << method << ", point " << i + 1;
        }
      }
    }
  }
}

// With a light gas the chord method's supersonic start points meet equal residuals, and
// with k = 1.07 the chords after them again: 54 lines, each waiting for Enter, on the
// 18 supersonic points of this sweep. One line, and one wait, a point.
TEST(NozzleStudyCharts, TheChordMethodSpeaksOfEqualResidualsOnceAPoint) {
  TempDir dir;
  const std::string enters(18 + 4 + 1, '\n');  // the lines' waits, four charts, the end
  const ProcessResult r = run_process(program_path("nozzle_study"),
                                      with_input("1\n30 1.07\n0 0.1 0.25 0.1 0.04 0.75\n4\n" + enters,
                                                 {{"NUMLAB_CHARTS", dir.path.string()}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  const std::string line = "The problem with dividing by zero\r\n";
  std::size_t lines = 0;
  for (std::size_t at = r.out.find(line); at != std::string::npos; at = r.out.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 18u);
  EXPECT_EQ(r.out.substr(r.out.size() - kClosing.size()), kClosing);
  // Every supersonic point has its root: the Mach chart's last 18 values lie above 1.
  const auto mach = read_chart_csv(dir.path / "nozzle_study-2.csv");
  ASSERT_EQ(mach.size(), 30u);
  for (std::size_t i = 12; i < 30; ++i) EXPECT_GT(mach[i].y, 1.0) << "point " << i + 1;
}

}  // namespace
}  // namespace numlab::testing
