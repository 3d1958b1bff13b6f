// spline_point end to end: six fixed lines, then one wait for Enter.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

const std::string kExpected = crlf_lines({
    "range  0.41  0.41",
    "function  0.07",
    "Spline  0.07",
    "m[0] 0.0000000000E+00",
    "m[n] 0.0000000000E+00",
    "eps  0.00",
});

TEST(SplinePointProgram, WritesTheSixLinesAndEndsAfterEnter) {
  // Text typed before Enter is accepted and discarded.
  for (const char* input : {"\n", "anything at all\n"}) {
    const ProcessResult r = run_process(program_path("spline_point"), with_input(input));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kExpected) << "input " << input;
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(SplinePointProgram, InputThatEndsAtOnceStillEndsNormally) {
  const ProcessResult r = run_process(program_path("spline_point"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kExpected);
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace numlab::testing
