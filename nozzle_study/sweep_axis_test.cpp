// The sweep along the nozzle axis: which points go to which branch, with which area ratio.

#include <gtest/gtest.h>

#include <vector>

#include "nozzle_study/study_pass.hpp"
#include "services/real/fault.hpp"

namespace numlab {
namespace {

struct FinderCall {
  long double q_target, branch;
};
// Global because recording_finder is a plain function and can capture nothing; a test that looks
// at the calls has to clear it first.
std::vector<FinderCall> g_calls;

// Records the call and stores 10 + branch, so the test sees which call's result stands.
void recording_finder(Real q_target, Real branch, Real, Real& mach) {
  g_calls.push_back({q_target.to_long_double(), branch.to_long_double()});
  mach = Real(10.0L) + branch;
}

NozzleState<100> fixed_data() {
  NozzleState<100> s;
  use_fixed_data(s, 20);
  return s;
}

// The step is 0.25/19, about 0.01316: point 8 lies at 0.0921, before the throat at 0.1, and point
// 9 at 0.1053, past it. No point hits the throat, so there are exactly 20 calls.
TEST(SweepAxis, FixedDataSplitsEightSubsonicAndTwelveSupersonicPoints) {
  g_calls.clear();
  auto s = fixed_data();
  sweep_axis(s, recording_finder);
  ASSERT_EQ(g_calls.size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(g_calls[i].branch, i < 8 ? 0.0L : 1.0L) << "point " << i + 1;
  EXPECT_EQ(s.X[1], Real(0.0L));
  EXPECT_EQ(s.Y[1], Real(0.1L));
  // The inlet's area ratio is (0.04/0.1) squared, which is 0.16.
  EXPECT_NEAR(static_cast<double>(g_calls[0].q_target), 0.16, 1e-11);
  EXPECT_NEAR(static_cast<double>(s.X[20].to_long_double()), 0.25, 1e-11);
  EXPECT_NEAR(static_cast<double>(s.Y[20].to_long_double()), 0.75, 1e-10);
  EXPECT_NEAR(static_cast<double>(g_calls[19].q_target), (0.04 / 0.75) * (0.04 / 0.75), 1e-11);
  EXPECT_NEAR(static_cast<double>(s.X[8].to_long_double()), 0.25 * 7 / 19, 1e-11);
}

TEST(SweepAxis, ThroatPointIsSolvedTwiceAndTheSupersonicResultStands) {
  g_calls.clear();
  NozzleState<100> s;
  // Three points on [0, 1] put point 2 exactly on the throat at 0.5, so both range tests accept it
  // and the calls number 1 + 2 + 1 = 4.
  use_profile(s, 3, {.k = 1.4L, .x1 = 0.0L, .x2 = 0.5L, .x3 = 1.0L, .y1 = 1.0L, .y2 = 0.5L, .y3 = 1.0L});
  sweep_axis(s, recording_finder);
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[1].branch, 0.0L);
  EXPECT_EQ(g_calls[1].q_target, 1.0L);
  EXPECT_EQ(g_calls[2].branch, 1.0L);
  EXPECT_EQ(g_calls[2].q_target, 1.0L);
  // 11 is 10 plus branch 1, the mark of the second call; 10 would mean the subsonic result stood.
  EXPECT_EQ(s.M[2], Real(11.0L));
}

TEST(SweepAxis, DataStopsWithDivisionByZero) {
  struct Case {
    const char* name;
    std::uint16_t n;
    long double x2, y1;
  };
  // With one point the grid itself has no step; x1 = x2 makes the converging part's length zero; a
  // zero inlet radius makes y2 / Y[1] divide by zero.
  for (const Case& c : {Case{"one point", 1, 0.1L, 0.1L}, Case{"x1 = x2", 20, 0.0L, 0.1L},
                        Case{"zero radius", 20, 0.1L, 0.0L}}) {
    auto s = fixed_data();
    s.N = c.n;
    s.x2 = Real(c.x2);
    s.y1 = Real(c.y1);
    try {
      sweep_axis(s, recording_finder);
      ADD_FAILURE() << c.name << ": no fault";
    } catch (const Fault& e) {
      EXPECT_EQ(e.code(), 200) << c.name;
    }
  }
}

// The loop starts at 1 and never runs, so the grid is not formed and cannot fault as it does for
// one point.
TEST(SweepAxis, NoPointsWhenNIsZero) {
  g_calls.clear();
  auto s = fixed_data();
  s.N = 0;
  sweep_axis(s, recording_finder);
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
}  // namespace numlab
