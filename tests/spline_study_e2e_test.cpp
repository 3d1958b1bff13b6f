// spline_study end to end: the table against the same study done here in long double,
// its layout byte for byte, and the saved two-panel screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/raster.hpp"
#include "tests/support/csv.hpp"
#include "tests/support/fields.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

// Recomputes a natural cubic spline study in long double and holds the console table, exit codes
// and saved chart files of spline_study against it. The reference path goes from node() and f()
// through a tridiagonal solve to one row per evaluation point. The program's output goes the other
// way, split into lines and numbers by a parser that also notes the first line out of layout. The
// first test compares the two sides number by number. The chart test reuses the parsed table to
// tie the CSV rows to what was printed, so a change of node count, point count or point formula
// has to be made on both sides.
constexpr int kNodes = 20;
constexpr int kPoints = 100;

long double f(long double x) {
  return x * x * std::sin(5 * x) + 100;
}
long double node(int i) {
  // The index is 1-based: i = 1 gives 1, i = 20 gives 7, and the step is 6/19. The product with
  // 6.0L comes first, so the division is not an integer one.
  return 1.0L + 6.0L * (i - 1) / (kNodes - 1);
}
long double point(int j) {
  // The cosine crowds the points towards both ends of [a, b]. For j = 1 the angle is pi/199 and
  // the point is about 1.10035, just inside a; for j = 100 the fraction is 199/199, the cosine is
  // -1 and the point is b itself. All points therefore lie strictly between the first node, 1, and
  // the last, 7.
  const long double a = 1.1L, b = 6.65L;
  return (a + b) / 2 -
         (b - a) / 2 * std::cos((2.0L * j - 1) / (2 * kPoints - 1) * std::numbers::pi_v<long double>);
}

struct Row {
  long double yf, spline, eps;
};

// The natural spline of f on the nodes, by the textbook three-term recurrence.
std::vector<Row> reference_table() {
  // Slots 1 to kNodes are used, matching node(). The zero fill matters: m[1] and m[kNodes] are
  // never assigned, and their zeros are the natural end conditions, no second derivative at either
  // end.
  std::array<long double, kNodes + 2> x{}, y{}, c{}, d{}, m{};
  for (int i = 1; i <= kNodes; ++i) {
    x[i] = node(i);
    y[i] = f(x[i]);
  }
  // Thomas algorithm on rows 2..N-1 (h/6, (h1+h2)/3, h/6).
  for (int i = 2; i < kNodes; ++i) {
    const long double h1 = x[i] - x[i - 1], h2 = x[i + 1] - x[i];
    const long double rhs = (y[i + 1] - y[i]) / h2 - (y[i] - y[i - 1]) / h1;
    // Row 2 has no lower term because its left neighbour m[1] is zero.
    const long double lower = i > 2 ? h1 / 6 : 0;
    const long double diag = (h1 + h2) / 3 - lower * c[i - 1];
    c[i] = h2 / 6 / diag;
    d[i] = (rhs - lower * d[i - 1]) / diag;
  }
  // Back substitution must run downwards, since each m[i] needs m[i + 1]; it starts from the zero
  // in m[kNodes].
  for (int i = kNodes - 1; i >= 2; --i) m[i] = d[i] - c[i] * m[i + 1];
  std::vector<Row> rows;
  for (int j = 1; j <= kPoints; ++j) {
    const long double p = point(j);
    // Finds the interval holding p. Both comparisons are strict, so the search relies on p never
    // falling on a node. The last point, 6.65, lies between x[18] = 6.368 and x[19] = 6.684 and
    // gives k = 18.
    int k = 1;
    while (!(x[k] < p && p < x[k + 1])) ++k;
    const long double h = x[k + 1] - x[k], d1 = x[k + 1] - p, d2 = p - x[k];
    const long double s = m[k] * d1 * d1 * d1 / (6 * h) + m[k + 1] * d2 * d2 * d2 / (6 * h) +
                          (y[k] - m[k] * h * h / 6) * d1 / h + (y[k + 1] - m[k + 1] * h * h / 6) * d2 / h;
    // The error is a percentage of f(p). On [1, 7] the term x * x * sin(5x) cannot go below -49,
    // so the divisor stays at 51 or more.
    rows.push_back({f(p), s, std::fabs(1 - s / f(p)) * 100});
  }
  return rows;
}

// A fixed number as the console writes it: right-aligned in `width`, never cut, with
// `decimals` digits after its point.
bool is_field(std::string_view field, std::size_t width, std::size_t decimals) {
  // Counts the characters after the leading blanks; a field of blanks only gives 0, because min()
  // replaces npos by the size. With width 9, "99.147200" fills the field exactly, while
  // "142.698700" has 10 characters and must then have no blank before it.
  const std::size_t digits = field.size() - std::min(field.find_first_not_of(' '), field.size());
  return field.size() == std::max(width, digits) &&
         is_decimal(field.substr(field.size() - digits), decimals, false);
}

long double number(std::string_view field) {
  // stold skips leading blanks but throws when no number follows, so parse_table calls this only
  // on fields that passed is_field.
  return std::stold(std::string(field));
}

struct Printed {
  std::vector<Row> rows;
  long double mean = 0;
  bool layout_ok = true;
  std::string first_bad_line;
};

Printed parse_table(const std::string& out) {
  Printed p;
  std::size_t at = 0;
  std::vector<std::string> lines;
  while (at < out.size()) {
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) {
      // An unterminated tail is kept as a line and marked, so a missing CR LF does not go
      // unnoticed.
      lines.push_back(out.substr(at) + "<no line end>");
      break;
    }
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  auto bad = [&p](const std::string& line) {
    // Only the first complaint is kept. A wrong line count is checked before the lines themselves
    // and so takes precedence in the message.
    if (p.layout_ok) p.first_bad_line = line;
    p.layout_ok = false;
  };
  if (lines.size() != kPoints + 1) bad("line count " + std::to_string(lines.size()));
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto row = fields_between(lines[n], {" Yf = ", " YSpl = ", " epsS = "});
    const auto mean = fields_between(lines[n], {" EpsMid = "});
    if (n < kPoints && row && is_field((*row)[0], 9, 6) && is_field((*row)[1], 9, 6) &&
        is_field((*row)[2], 9, 7)) {
      // A line that fails the layout adds no row, so rows can be shorter than kPoints; callers
      // check layout_ok or the size before indexing.
      p.rows.push_back({number((*row)[0]), number((*row)[1]), number((*row)[2])});
    } else if (n == kPoints && mean && is_field((*mean)[0], 9, 6)) {
      p.mean = number((*mean)[0]);
    } else {
      bad(lines[n]);
    }
  }
  return p;
}

TEST(SplineStudyProgram, TableAndMeanAgreeWithTheStudyDoneHere) {
  const ProcessResult r = run_process(program_path("spline_study"), with_input("\n\n"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  const Printed printed = parse_table(r.out);
  ASSERT_TRUE(printed.layout_ok) << printed.first_bad_line;
  ASSERT_EQ(printed.rows.size(), static_cast<std::size_t>(kPoints));

  // The printed digits are the Real results rounded at the last decimal shown; Real and
  // long double differ far below that.
  const std::vector<Row> want = reference_table();
  long double mean = 0;
  for (int j = 0; j < kPoints; ++j) {
    SCOPED_TRACE("point " + std::to_string(j + 1));
    const Row& got = printed.rows[static_cast<std::size_t>(j)];
    // Six decimals allow a rounding error of 0.5e-6, and the second term is slack for the
    // arithmetic. The error column has seven decimals, hence its tenfold smaller bound.
    EXPECT_NEAR(got.yf, want[j].yf, 0.5e-6L + 1e-8L);
    EXPECT_NEAR(got.spline, want[j].spline, 0.5e-6L + 1e-8L);
    EXPECT_NEAR(got.eps, want[j].eps, 0.5e-7L + 1e-9L);
    mean += want[j].eps;
  }
  EXPECT_NEAR(printed.mean, mean / kPoints, 0.5e-6L + 1e-9L);

  // The published values, to the digits given.
  auto near = [](long double v, long double published, long double half_unit) {
    // Half a unit of the last published digit: 99.1472 accepts 99.14715 to 99.14725.
    return std::fabs(v - published) <= half_unit;
  };
  EXPECT_TRUE(near(printed.rows.front().yf, 99.1472L, 0.5e-4L));
  EXPECT_TRUE(near(printed.rows.front().spline, 99.3591L, 0.5e-4L));
  EXPECT_TRUE(near(printed.rows.front().eps, 0.2137L, 0.5e-4L));
  EXPECT_TRUE(near(printed.rows.back().yf, 142.6987L, 0.5e-4L));
  EXPECT_TRUE(near(printed.rows.back().spline, 142.2338L, 0.5e-4L));
  EXPECT_TRUE(near(printed.rows.back().eps, 0.3258L, 0.5e-4L));
  const auto worst = std::max_element(printed.rows.begin(), printed.rows.end(),
                                      [](const Row& a, const Row& b) { return a.eps < b.eps; });
  // Adding 1 turns the offset into the 1-based point number, so the largest error sits at offset
  // 89.
  EXPECT_EQ(worst - printed.rows.begin() + 1, 90);
  EXPECT_TRUE(near(worst->eps, 1.096L, 0.5e-3L));
  EXPECT_TRUE(near(printed.mean, 0.2946L, 0.5e-4L));
}

TEST(SplineStudyProgram, WritesNothingAfterTheMeanAndEndsWithoutMoreInput) {
  // Typed text at the waits is discarded; input that ends early counts as Enter.
  const ProcessResult with_text = run_process(program_path("spline_study"), with_input("some text\nmore\n"));
  const ProcessResult none = run_process(program_path("spline_study"));
  ASSERT_FALSE(with_text.timed_out);
  ASSERT_FALSE(none.timed_out);
  EXPECT_EQ(with_text.exit_code, 0);
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(with_text.out, none.out);
  const std::size_t last = none.out.rfind(" EpsMid = ");
  ASSERT_NE(last, std::string::npos);
  // The first line end after the mean must be the last two bytes of the output.
  EXPECT_EQ(none.out.find("\r\n", last), none.out.size() - 2);
}

TEST(SplineStudyProgram, ScreenThatCannotOpenEndsWithExitOneAfterTheTable) {
  const ProcessResult ok = run_process(program_path("spline_study"), with_input("\n\n"));
  const ProcessResult r =
      run_process(program_path("spline_study"), with_input("\n\n", {{"NUMLAB_GRAPHICS", "none"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  // Equal output shows that the whole table and the mean are written even when the screen fails to
  // open.
  EXPECT_EQ(r.out, ok.out);
}

// --- The saved screen --------------------------------------------------------------

TEST(SplineStudyProgram, SavesOneTwoPanelScreenWithAllThreePointSets) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const ProcessResult r =
      run_process(program_path("spline_study"),
                  with_input("\n\n", {{"NUMLAB_CHARTS", dir.path.string()}, {"NUMLAB_GRAPHICS", "image"}}));
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    files.push_back(entry.path().filename());
  // Directory iteration has no specified order, so the names are sorted before the comparison with
  // the exact list.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files, (std::vector<std::string>{"spline_study-1.csv", "spline_study-1.png"}));

  const RgbImage image = read_png(dir.path / "spline_study-1.png");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  const graphics::Rgb white = graphics::palette_rgb(15);
  const graphics::Rgb black = graphics::palette_rgb(0);
  struct Corner {
    int x, y;
  };
  // Frames and plotting boxes of the upper and the lower panel.
  for (const Corner c : {Corner{1, 1},
                         {600, 1},
                         {1, 225},
                         {600, 225},
                         {51, 31},
                         {570, 31},
                         {51, 195},
                         {570, 195},
                         {1, 230},
                         {600, 230},
                         {1, 450},
                         {600, 450},
                         {51, 260},
                         {570, 260},
                         {51, 420},
                         {570, 420}}) {
    // Both panels use the same insets: the plotting box starts 50 pixels right of and 30 below its
    // frame's corner, and ends 30 short of the opposite one.
    EXPECT_EQ(image.at(c.x, c.y), white) << c.x << "," << c.y;
  }
  // Between the panels and outside the frames nothing is drawn.
  for (const Corner c : {Corner{300, 227}, {300, 228}, {620, 100}, {300, 470}, {0, 0}}) {
    EXPECT_EQ(image.at(c.x, c.y), black) << c.x << "," << c.y;
  }
  // The three curve colours are there: red polyline, green and yellow markers.
  std::map<std::uint8_t, int> seen;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      for (std::uint8_t colour : {10, 12, 14}) {
        // Indexing the map creates a missing colour with count 0, so a curve that was not drawn
        // fails the checks below as a plain number.
        if (image.at(x, y) == graphics::palette_rgb(colour)) ++seen[colour];
      }
    }
  }
  EXPECT_GT(seen[10], 100);
  EXPECT_GT(seen[12], 100);
  EXPECT_GT(seen[14], 100);

  std::map<std::string, int> rows;  // "title/series" -> count
  std::map<int, std::vector<std::pair<double, double>>> series;
  for (const CsvRow& row : read_chart_csv(dir.path / "spline_study-1.csv")) {
    // The key joins all the labels, so one mislabelled row makes a key of its own and breaks the
    // comparison.
    ++rows[row.title + "/" + std::to_string(row.series) + "/" + row.series_name + "/" + row.x_name + "/" +
           row.y_name];
    series[row.series].emplace_back(row.x, row.y);
  }
  EXPECT_EQ(rows, (std::map<std::string, int>{{"Y(X)/1/tabulated function (20 nodes)/X/Y", 20},
                                              {"Y(X)/2/cubic spline (100 points)/X/Y", 100},
                                              {"Eps(Xi)/3/relative error/X/Eps", 100}}));
  // These sizes must hold before the indexing and the front() and back() calls below.
  ASSERT_EQ(series[1].size(), 20u);
  ASSERT_EQ(series[2].size(), 100u);
  ASSERT_EQ(series[3].size(), 100u);
  for (int i = 1; i <= kNodes; ++i) {
    EXPECT_NEAR(series[1][static_cast<std::size_t>(i - 1)].first, node(i), 1e-10L);
    EXPECT_NEAR(series[1][static_cast<std::size_t>(i - 1)].second, f(node(i)), 1e-8L);
  }
  // The evaluation points: the first just above 1.1, the last 6.65; the lower panel
  // shows the printed errors at the same points.
  EXPECT_NEAR(series[2].front().first, 1.10035L, 0.5e-5L);
  EXPECT_NEAR(series[2].back().first, 6.65L, 1e-10L);
  const Printed printed = parse_table(r.out);
  ASSERT_EQ(printed.rows.size(), static_cast<std::size_t>(kPoints));
  for (std::size_t j = 0; j < static_cast<std::size_t>(kPoints); ++j) {
    // The abscissas must match exactly, since both panels plot the same points; the ordinates are
    // compared with rounded console text and need a tolerance.
    EXPECT_EQ(series[3][j].first, series[2][j].first) << j + 1;
    EXPECT_NEAR(series[2][j].second, printed.rows[j].spline, 0.5e-6L + 1e-9L) << j + 1;
    EXPECT_NEAR(series[3][j].second, printed.rows[j].eps, 0.5e-7L + 1e-9L) << j + 1;
  }
}

}  // namespace
}  // namespace numlab::testing
