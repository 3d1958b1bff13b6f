// interp_compare end to end: the questions with their refusals, a small run's table byte
// for byte, and the three charts' data against interpolation done here in long double.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "services/graphics/series_styles.hpp"
#include "tests/support/csv.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

const std::string kFunctionQuestion = crlf_lines(
    {"Which function shall the methods interpolate?", "1  x^2*sin(x) on [0, 5]",
     "2  x^2*sin(5x)+100 on [0, 5]", "3  1/(1+25x^2) on [-1, 1], Runge's function", "Enter 1, 2 or 3"});
const std::string kLargestQuestion =
    crlf_lines({"The largest number of nodes? Enter 10, 20, 40, 80, 160 or 320"});

// x^2 sin x up to 80 nodes: the global polynomial stops after 40, and its order is fitted
// over the rows it has. Pinned from a run whose orders passed the study's tests.
const std::string kTableOfFunction1 = crlf_lines({
    "Largest error |f(x) - interpolant(x)| on 20 points inside each node interval",
    "   n         h   natural   clamped  degree 1  degree 2  degree 3    global",
    "   5 1.250E+00 2.231E+00 3.166E-01 2.312E+00 2.690E+00 2.061E+00 1.602E+00",
    "  10 5.556E-01 4.310E-01 7.026E-03 7.906E-01 3.147E-01 9.849E-02 9.181E-04",
    "  20 2.632E-01 9.492E-02 3.351E-04 2.115E-01 3.410E-02 5.165E-03 1.357E-08",
    "  40 1.282E-01 2.241E-02 1.863E-05 5.371E-02 3.967E-03 2.964E-04 1.433E-02",
    "  80 6.329E-02 5.455E-03 1.101E-06 1.348E-02 4.779E-04 1.764E-05         -",
    "Observed order lg(e(n/2)/e(n)) / lg(h(n/2)/h(n)): near p when e falls as h^p",
    "   n             natural   clamped  degree 1  degree 2  degree 3    global",
    "  10                2.03      4.70      1.32      2.65      3.75      9.20",
    "  20                2.03      4.07      1.76      2.97      3.95     14.88",
    "  40                2.01      4.02      1.91      2.99      3.97    -19.29",
    "  80                2.00      4.01      1.96      3.00      4.00         -",
    "fitted              2.00      4.01      1.93      2.99      3.99     -1.76",
    "fitted: the slope of lg e against lg h over a method's last three rows",
    "global: up to 40 nodes; on equidistant nodes its rounding grows like 2^n",
    "global: fitted over n = 10 to 40",
});
const std::string kChartQuestion80 =
    crlf_lines({"Which node count shall the last chart show? Enter 5, 10, 20, 40 or 80"});

struct Case {
  const char* name;
  std::string input;
  std::string expected_out;
  int expected_exit;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class InterpCompareDialogue : public ::testing::TestWithParam<Case> {};

TEST_P(InterpCompareDialogue, WritesExactTextAndExitCode) {
  const Case& c = GetParam();
  const ProcessResult r =
      run_process(program_path("interp_compare"), with_input(c.input, {{"NUMLAB_GRAPHICS", "image"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, c.expected_out);
  EXPECT_EQ(r.exit_code, c.expected_exit);
  EXPECT_EQ(r.err, "");
}

const std::string kReport106 = crlf_lines({"Runtime error 106 at 0003:0001."});

const Case kCases[] = {
    {"Function1UpTo80", "1\n80\n\n\n20\n\n",
     kFunctionQuestion + kLargestQuestion + kTableOfFunction1 + kChartQuestion80, 0},
    // Each refusal is followed by its question again; the second number of a line answers
    // the question asked again. 15 and 0 are not counts of the table.
    {"RefusedAnswersAreAskedAgain", "0\n4\n-1\n1\n5\n15 80\n\n\n15\n0\n20\n\n",
     kFunctionQuestion + crlf_lines({"The function number must be 1, 2 or 3"}) + kFunctionQuestion +
         crlf_lines({"The function number must be 1, 2 or 3"}) + kFunctionQuestion +
         crlf_lines({"The function number must be 1, 2 or 3"}) + kFunctionQuestion + kLargestQuestion +
         crlf_lines({"The number of nodes must be 10, 20, 40, 80, 160 or 320"}) + kLargestQuestion +
         crlf_lines({"The number of nodes must be 10, 20, 40, 80, 160 or 320"}) + kLargestQuestion +
         kTableOfFunction1 + kChartQuestion80 +
         crlf_lines({"The node count must be one of the table's: 5, 10, 20, 40 or 80"}) + kChartQuestion80 +
         crlf_lines({"The node count must be one of the table's: 5, 10, 20, 40 or 80"}) + kChartQuestion80,
     0},
    {"LettersForTheFunction", "one\n", kFunctionQuestion + kReport106, 106},
    {"InputEndsAtTheNodeCount", "2\n", kFunctionQuestion + kLargestQuestion + kReport106, 106},
    {"LettersForTheChartsNodeCount", "1\n80\n\n\nx\n",
     kFunctionQuestion + kLargestQuestion + kTableOfFunction1 + kChartQuestion80 + kReport106, 106},
};

INSTANTIATE_TEST_SUITE_P(Cases, InterpCompareDialogue, ::testing::ValuesIn(kCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(InterpCompareDialogue, ScreenThatCannotOpenEndsWithExitOneAfterTheTable) {
  const ProcessResult r = run_process(program_path("interp_compare"),
                                      with_input("1\n80\n\n\n20\n\n", {{"NUMLAB_GRAPHICS", "none"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kFunctionQuestion + kLargestQuestion + kTableOfFunction1);
  EXPECT_EQ(r.exit_code, 1);
}

// --- The charts against long double -----------------------------------------------------

// Runge's function on [-1, 1], as the program's function 3.
long double runge(long double x) {
  return 1 / (1 + 25 * x * x);
}
long double runge_slope(long double x) {
  return -50 * x / ((1 + 25 * x * x) * (1 + 25 * x * x));
}

struct Table {
  std::vector<long double> x, y;  // from 0
  long double h = 0;
};

Table table_of(int n) {
  Table t;
  t.h = 2.0L / (n - 1);
  for (int i = 0; i < n; ++i) {
    t.x.push_back(-1 + 2.0L * i / (n - 1));
    t.y.push_back(runge(t.x.back()));
  }
  return t;
}

// Second derivatives of the cubic spline by Gaussian elimination of its tridiagonal
// system; natural (zero at both ends) or clamped (the slopes at both ends).
std::vector<long double> spline_second_derivatives(const Table& t, bool clamped) {
  const std::size_t n = t.x.size();
  std::vector<long double> lower(n), diag(n), upper(n), rhs(n);
  const long double h = t.h;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    lower[i] = h / 6, diag[i] = 2 * h / 3, upper[i] = h / 6;
    rhs[i] = (t.y[i + 1] - 2 * t.y[i] + t.y[i - 1]) / h;
  }
  if (clamped) {
    diag[0] = h / 3, upper[0] = h / 6, rhs[0] = (t.y[1] - t.y[0]) / h - runge_slope(-1);
    lower[n - 1] = h / 6, diag[n - 1] = h / 3, rhs[n - 1] = runge_slope(1) - (t.y[n - 1] - t.y[n - 2]) / h;
  } else {
    diag[0] = 1, diag[n - 1] = 1;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const long double w = lower[i] / diag[i - 1];
    diag[i] -= w * upper[i - 1];
    rhs[i] -= w * rhs[i - 1];
  }
  std::vector<long double> m(n);
  m[n - 1] = rhs[n - 1] / diag[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) m[i] = (rhs[i] - upper[i] * m[i + 1]) / diag[i];
  return m;
}

long double spline_at(const Table& t, const std::vector<long double>& m, std::size_t k, long double x) {
  const long double h = t.h, a = t.x[k + 1] - x, b = x - t.x[k];
  return m[k] * a * a * a / (6 * h) + m[k + 1] * b * b * b / (6 * h) + (t.y[k] - m[k] * h * h / 6) * a / h +
         (t.y[k + 1] - m[k + 1] * h * h / 6) * b / h;
}

long double lagrange_at(const Table& t, std::size_t first, std::size_t count, long double x) {
  long double sum = 0;
  for (std::size_t j = first; j < first + count; ++j) {
    long double term = t.y[j];
    for (std::size_t m = first; m < first + count; ++m)
      if (m != j) term *= (x - t.x[m]) / (t.x[j] - t.x[m]);
    sum += term;
  }
  return sum;
}

// Every method at the 20 points inside each interval: values[method][point]; the
// piecewise polynomials on nodes from the interval's left end, moved left at the right end.
struct Evaluation {
  std::vector<long double> points;
  std::vector<std::vector<long double>> values;
};

Evaluation evaluate(const Table& t) {
  const std::size_t n = t.x.size();
  const std::vector<long double> natural = spline_second_derivatives(t, false);
  const std::vector<long double> clamped = spline_second_derivatives(t, true);
  Evaluation e;
  e.values.resize(6);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    for (int j = 1; j <= 20; ++j) {
      const long double x = t.x[k] + (t.x[k + 1] - t.x[k]) * j / 21;
      e.points.push_back(x);
      e.values[0].push_back(spline_at(t, natural, k, x));
      e.values[1].push_back(spline_at(t, clamped, k, x));
      for (std::size_t count = 2; count <= 4; ++count)
        e.values[count].push_back(lagrange_at(t, std::min(k, n - count), count, x));
      e.values[5].push_back(lagrange_at(t, 0, n, x));
    }
  }
  return e;
}

const char* const kMethods[] = {"natural", "clamped", "degree 1", "degree 2", "degree 3", "global"};

// The chart rows by series (1 to the number of series), in the order of the file.
std::map<int, std::vector<CsvRow>> by_series(const std::vector<CsvRow>& rows) {
  std::map<int, std::vector<CsvRow>> series;
  for (const CsvRow& row : rows) series[row.series].push_back(row);
  return series;
}

TEST(InterpCompareCharts, RungeUpTo20NodesAgreesWithLongDouble) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const ProcessResult r =
      run_process(program_path("interp_compare"),
                  with_input("3\n20\n\n\n10\n\n", {{"NUMLAB_CHARTS", dir.path.string()}}));
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto file = [&](int n, const char* extension) {
    return dir.path / ("interp_compare-" + std::to_string(n) + extension);
  };
  EXPECT_FALSE(std::filesystem::exists(file(4, ".csv")));

  // 1: lg of each method's largest error against lg h, one point a node count.
  {
    const auto series = by_series(read_chart_csv(file(1, ".csv")));
    ASSERT_EQ(series.size(), 6u);
    const int counts[] = {5, 10, 20};
    std::vector<Evaluation> runs;
    for (int n : counts) runs.push_back(evaluate(table_of(n)));
    for (int m = 0; m < 6; ++m) {
      const std::vector<CsvRow>& rows = series.at(m + 1);
      ASSERT_EQ(rows.size(), 3u) << kMethods[m];
      for (std::size_t row = 0; row < 3; ++row) {
        const Evaluation& e = runs[row];
        long double largest = 0;
        for (std::size_t q = 0; q < e.points.size(); ++q)
          largest = std::max(largest, std::fabs(e.values[m][q] - runge(e.points[q])));
        EXPECT_EQ(rows[row].series_name, kMethods[m]);
        EXPECT_EQ(rows[row].title, "lg of the largest error against lg h");
        EXPECT_NEAR(rows[row].x, std::log10(2.0L / (counts[row] - 1)), 1e-9) << kMethods[m];
        EXPECT_NEAR(rows[row].y, std::log10(largest), 1e-6) << kMethods[m] << " n = " << counts[row];
      }
    }
  }

  // 2: lg of the largest error on each of the 19 intervals of 20 nodes, at their middles.
  {
    const auto series = by_series(read_chart_csv(file(2, ".csv")));
    ASSERT_EQ(series.size(), 6u);
    const Table t = table_of(20);
    const Evaluation e = evaluate(t);
    for (int m = 0; m < 6; ++m) {
      const std::vector<CsvRow>& rows = series.at(m + 1);
      ASSERT_EQ(rows.size(), 19u) << kMethods[m];
      for (std::size_t k = 0; k < 19; ++k) {
        long double largest = 0;
        for (std::size_t q = 20 * k; q < 20 * k + 20; ++q)
          largest = std::max(largest, std::fabs(e.values[m][q] - runge(e.points[q])));
        EXPECT_EQ(rows[k].series_name, kMethods[m]);
        EXPECT_NEAR(rows[k].x, (t.x[k] + t.x[k + 1]) / 2, 1e-11) << kMethods[m];
        EXPECT_NEAR(rows[k].y, std::log10(std::max(largest, 1e-13L)), 1e-5)
            << kMethods[m] << " interval " << k;
      }
    }
  }

  // 3: at 10 nodes, the function, the global polynomial and the natural spline at the fine
  // points, and the nodes.
  {
    const auto series = by_series(read_chart_csv(file(3, ".csv")));
    ASSERT_EQ(series.size(), 4u);
    const Table t = table_of(10);
    const Evaluation e = evaluate(t);
    const char* names[] = {"f", "global", "natural"};
    const std::vector<long double>* values[] = {nullptr, &e.values[5], &e.values[0]};
    for (int s = 0; s < 3; ++s) {
      const std::vector<CsvRow>& rows = series.at(s + 1);
      ASSERT_EQ(rows.size(), e.points.size()) << names[s];
      for (std::size_t q = 0; q < rows.size(); ++q) {
        EXPECT_EQ(rows[q].series_name, names[s]);
        EXPECT_NEAR(rows[q].x, e.points[q], 1e-11);
        const long double want = values[s] ? (*values[s])[q] : runge(e.points[q]);
        EXPECT_NEAR(rows[q].y, want, 1e-9) << names[s] << " at " << e.points[q];
      }
    }
    const std::vector<CsvRow>& nodes = series.at(4);
    ASSERT_EQ(nodes.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(nodes[i].series_name, "nodes");
      EXPECT_NEAR(nodes[i].x, t.x[i], 1e-11);
      EXPECT_NEAR(nodes[i].y, t.y[i], 1e-11);
    }
  }

  // Each chart's legend under the frame: a sample of every series in its style's screen
  // colour, a method in the same colour in every chart (the function series 7, the nodes
  // a circle in the spline study's marker colour).
  struct Sample {
    int x;
    graphics::Rgb colour;
  };
  const auto style = [](std::size_t k) { return graphics::series_style(k).screen; };
  const std::vector<Sample> methods = {{16, style(1)},  {106, style(2)}, {196, style(3)},
                                       {294, style(4)}, {392, style(5)}, {490, style(6)}};
  const std::vector<Sample> legends[] = {
      methods,
      methods,
      {{16, style(7)}, {58, style(6)}, {140, style(1)}, {232, graphics::design_styles()[2].screen}}};
  for (int n = 1; n <= 3; ++n) {
    const RgbImage image = read_png(file(n, ".png"));
    ASSERT_EQ(image.width, 640);
    for (const Sample& sample : legends[n - 1])
      EXPECT_EQ(image.at(sample.x, 461), sample.colour) << "chart " << n << " x " << sample.x;
    // The nodes' entry is a circle, not a stroke from 222 to 238.
    if (n == 3) {
      EXPECT_EQ(image.at(224, 461), (graphics::Rgb{0, 0, 0}));
    }
  }
}

}  // namespace
}  // namespace numlab::testing
