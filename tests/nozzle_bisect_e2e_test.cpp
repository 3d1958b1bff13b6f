// nozzle_bisect end to end: one line out, eight charts, each taking one Enter.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/csv.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

// The test compares this with the program's whole standard output, so the odd spelling and the CR
// LF must stay exactly as the program writes them.
const std::string kQuestion =
    "what is the method you want to use? if you want method bisection - pull1, if - method "
    "Newton,s-pull2\r\n";

class NozzleBisect : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the program is never started with an
  // empty chart directory.
  void SetUp() override { ASSERT_FALSE(dir_.path.empty()); }
  ProcessResult run(std::string input) const {
    return run_process(
        program_path("nozzle_bisect"),
        with_input(std::move(input), {{"NUMLAB_GRAPHICS", "image"}, {"NUMLAB_CHARTS", dir_.path.string()}}));
  }
  // GoogleTest builds a new fixture for each test, so charts from one test cannot satisfy the file
  // checks of another.
  TempDir dir_;
};

// The input is eight bare line ends, one for each chart, with none left over to answer the
// question.
TEST_F(NozzleBisect, WritesItsLineShowsEightChartsAndExits) {
  const ProcessResult r = run(std::string(8, '\n'));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kQuestion);  // neither finder writes a message with these data
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);

  // The four titles repeat for the second method: chart 6 gives (6 - 1) % 4 = 1, the Mach title
  // again.
  const char* titles[] = {"Профиль сопла", "Распределение числа маха вдоль оси сопла",
                          "Газодинамические функции", "Газодинамические функции"};
  std::vector<std::vector<CsvRow>> charts;
  for (int n = 1; n <= 8; ++n) {
    const auto base = dir_.path / ("nozzle_bisect-" + std::to_string(n));
    ASSERT_TRUE(std::filesystem::exists(base.string() + ".png")) << n;
    charts.push_back(read_chart_csv(base.string() + ".csv"));
    // This must be fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(charts.back().empty()) << n;
    EXPECT_EQ(charts.back().front().title, titles[(n - 1) % 4]) << n;
    const char* names[] = {"радиус сопла", "число Маха", "p/p₀", "p/p₀"};
    EXPECT_EQ(charts.back().front().series_name, names[(n - 1) % 4]) << n;
  }
  // Together with the loop, this pins the count at exactly eight images.
  EXPECT_FALSE(std::filesystem::exists(dir_.path / "nozzle_bisect-9.png"));

  // The Mach charts (2 and 6): 200 points, subsonic up to point 80, supersonic after;
  // bisection's ends as known, and the second method within 0.001 of bisection.
  const std::vector<CsvRow>& first = charts[1];
  const std::vector<CsvRow>& second = charts[5];
  // Both sizes are asserted before the fixed indexes up to 199 are used.
  ASSERT_EQ(first.size(), 200u);
  ASSERT_EQ(second.size(), 200u);
  // The value is exactly 191/2048, a fraction that repeated halving of a unit interval can reach.
  EXPECT_NEAR(first[0].y, 0.09326171875, 1e-11);
  EXPECT_NEAR(first[199].y, 9.139598846435547, 1e-10);
  for (std::size_t i = 0; i < 200; ++i) {
    // Comparing two booleans catches a root on the wrong branch either way: i = 79 (point 80) must
    // be below 1, i = 80 (point 81) must not.
    EXPECT_EQ(first[i].y < 1, i < 80) << "point " << i + 1;
    EXPECT_EQ(second[i].y < 1, i < 80) << "point " << i + 1;
    EXPECT_NEAR(second[i].y, first[i].y, 0.001) << "point " << i + 1;
    EXPECT_EQ(second[i].x, first[i].x);
  }
}

}  // namespace
}  // namespace numlab::testing
