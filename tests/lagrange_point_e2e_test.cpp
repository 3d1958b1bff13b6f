// lagrange_point end to end: the typed point in, the seven lines out. The numbers are
// checked against interpolation done here in long double; their layout byte for byte.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fields.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

const std::string kPrompt = crlf_lines({"Enter the point where you want to see the function"});
const std::string kRefusal = crlf_lines({"The point must lie from 0 to 5"});

long double node(int i) {
  return 5.0L * (i - 1) / 19;
}
long double f(long double x) {
  return x * x * std::sin(x);
}

// Lagrange polynomial on nodes first..first+count-1 at p.
long double lagrange(int first, int count, long double p) {
  long double sum = 0;
  for (int j = first; j < first + count; ++j) {
    long double term = f(node(j));
    for (int m = first; m < first + count; ++m)
      if (m != j) term *= (p - node(m)) / (node(j) - node(m));
    sum += term;
  }
  return sum;
}

struct Reference {
  long double left, right, L1, L2, L3, E1, E2, E3;
};

// i is the interval that holds p; the windows of 3 and 4 nodes end at node 20 at most.
Reference reference(int i, long double p) {
  Reference r{};
  r.left = node(i);
  r.right = node(i + 1);
  r.L1 = lagrange(i, 2, p);
  r.L2 = lagrange(std::min(i, 18), 3, p);
  r.L3 = lagrange(std::min(i, 17), 4, p);
  r.E1 = r.L1 - f(p);
  r.E2 = r.L2 - f(p);
  r.E3 = r.L3 - f(p);
  return r;
}

// The default real form: sign position, 11 significant digits, two-digit exponent
// ([ -]d.ddddddddddE[+-]dd).
constexpr std::size_t kRealWidth = 17;
bool is_real_form(std::string_view s) {
  return s.size() == kRealWidth && (s[0] == ' ' || s[0] == '-') && all_digits(s.substr(1, 1)) &&
         s[2] == '.' && all_digits(s.substr(3, 10)) && s[13] == 'E' && (s[14] == '+' || s[14] == '-') &&
         all_digits(s.substr(15));
}

// The seven lines, each value in the real form: two on the first, one on each other.
std::vector<long double> parse_results(const std::string& out) {
  const auto fields = fields_between(out, {"Range", "\r\nfunction special1", "\r\nfunction special2",
                                           "\r\nfunction special3", "\r\nEps1", "\r\nEps2", "\r\nEps3"});
  if (!fields || fields->front().size() != 2 * kRealWidth || !fields->back().ends_with("\r\n")) return {};
  std::vector<std::string_view> reals = {fields->front().substr(0, kRealWidth),
                                         fields->front().substr(kRealWidth)};
  reals.insert(reals.end(), fields->begin() + 1, fields->end());
  reals.back().remove_suffix(2);
  std::vector<long double> values;
  for (const std::string_view r : reals) {
    if (!is_real_form(r)) return {};
    values.push_back(std::stold(std::string(r)));
  }
  return values;
}

struct PointCase {
  const char* input;
  long double p;
  int interval;
};

TEST(LagrangePointProgram, SevenLinesAgreeWithInterpolationDoneHere) {
  const PointCase cases[] = {
      {"2.5", 2.5L, 10},  // the middle of the range
      {"0.1", 0.1L, 1},   // first interval
      {"4.4", 4.4L, 17},  // last interval with all windows from node i
      {"4.6", 4.6L, 18},  // cubic window slides left
      {"4.9", 4.9L, 19},  // both windows slide left
      {"0", 0.0L, 1},     // first node
      {"5", 5.0L, 19},    // last node: the last interval
      // An inner node, 30/19 (the read and the node are both the nearest Real)
      {"1.57894736842105263158", 30.0L / 19, 7},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.input);
    const ProcessResult r =
        run_process(program_path("lagrange_point"), with_input(std::string(c.input) + "\n\n\n"));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    ASSERT_EQ(r.out.rfind(kPrompt, 0), 0u) << r.out;
    const std::vector<long double> got = parse_results(r.out.substr(kPrompt.size()));
    ASSERT_EQ(got.size(), 8u) << r.out;
    const Reference want = reference(c.interval, c.p);
    const long double expected[] = {want.left, want.right, want.L1, want.L2,
                                    want.L3,   want.E1,    want.E2, want.E3};
    const char* names[] = {"left", "right", "L1", "L2", "L3", "E1", "E2", "E3"};
    for (int k = 0; k < 8; ++k) {
      // Twelve digits of Real: values near 1e-10 of their size, errors near 1e-10 of the
      // values they are differences of.
      const long double tolerance = k < 5 ? 1e-10L * (1 + std::fabs(expected[k])) : 1e-9L;
      EXPECT_NEAR(got[static_cast<std::size_t>(k)], expected[k], tolerance) << names[k] << "\n" << r.out;
    }
  }
}

// The whole output for 2.5, pinned from a run whose numbers passed the comparison above
// and match the published ones (L1 3.64924, L2 3.74879, L3 3.74375, E1 -0.09121,
// E2 0.00833, E3 0.00330). The last digits of the errors are those of the Real
// arithmetic, lost in the cancellation of L - f(p); long double differs there.
const std::string kOutputFor2_5 = kPrompt + crlf_lines({
                                                "Range 2.3684210526E+00 2.6315789474E+00",
                                                "function special1 3.6492390002E+00",
                                                "function special2 3.7487856438E+00",
                                                "function special3 3.7437515762E+00",
                                                "Eps1-9.1211900424E-02",
                                                "Eps2 8.3347431755E-03",
                                                "Eps3 3.3006755439E-03",
                                            });

TEST(LagrangePointProgram, OutputForTwoAndAHalfByteForByte) {
  const ProcessResult r = run_process(program_path("lagrange_point"), with_input("2.5\n\n\n"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kOutputFor2_5);
  EXPECT_EQ(r.exit_code, 0);
  // The minus sign of a negative number stands where a blank would.
  EXPECT_NE(r.out.find("\r\nEps1-9.12"), std::string::npos);
}

TEST(LagrangePointProgram, InputDialogue) {
  struct Case {
    const char* name;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {"refused points are asked for again", "-1\n7.5\n2.5\n\n\n",
       kPrompt + kRefusal + kPrompt + kRefusal + kOutputFor2_5},
      {"empty lines before the number are skipped", "\n  \n2.5\n\n\n", kOutputFor2_5},
      // The rest of the number's line is discarded by the chart's wait.
      {"text after the number", "2.5 3.7 junk\n\n\n", kOutputFor2_5},
      // End of input at the waits counts as Enter.
      {"input ends after the number", "2.5", kOutputFor2_5},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_process(program_path("lagrange_point"), with_input(c.input));
    ASSERT_FALSE(r.timed_out) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.exit_code, 0) << c.name;
  }
}

TEST(LagrangePointProgram, MalformedOrMissingPointGivesTheInvalidNumberReport) {
  // kPrompt, then "Runtime error 106 at XXXX:XXXX." with four upper-case hexadecimal
  // digits on each side of the colon.
  auto is_report = [](std::string_view out) {
    const auto fields = fields_between(out, {kPrompt, "Runtime error 106 at ", ":", ".\r\n"});
    auto hex4 = [](std::string_view h) {
      return h.size() == 4 && h.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
    };
    return fields && (*fields)[0].empty() && hex4((*fields)[1]) && hex4((*fields)[2]) && (*fields)[3].empty();
  };
  for (const char* input : {"2,5\n", "abc\n", "-\n", "1e\n", ""}) {
    const ProcessResult r = run_process(program_path("lagrange_point"), with_input(input));
    ASSERT_FALSE(r.timed_out) << input;
    EXPECT_TRUE(is_report(r.out)) << input << ": " << r.out;
    EXPECT_EQ(r.exit_code, 106) << input;
  }
}

TEST(LagrangePointProgram, ScreenThatCannotOpenEndsWithExitOneAndNoMessage) {
  const ProcessResult r =
      run_process(program_path("lagrange_point"), with_input("2.5\n\n\n", {{"NUMLAB_GRAPHICS", "none"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace numlab::testing
