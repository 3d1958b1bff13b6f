// The generic root-finder cores on functions whose roots are known.

#include "root_finders/roots.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace numlab::roots {
namespace {

struct KnownRoot {
  const char* name;
  std::function<double(double)> f, df;
  double a, b, root;
};

// Smooth and simple, flat (a triple root), steep, and with the root near an end.
const KnownRoot kFunctions[] = {
    {"x^2 - 2", [](double x) { return x * x - 2; }, [](double x) { return 2 * x; }, 0, 2, std::sqrt(2.0)},
    {"cos x - x", [](double x) { return std::cos(x) - x; }, [](double x) { return -std::sin(x) - 1; }, 0, 1,
     0.7390851332151607},
    {"x^3 - 2x - 5", [](double x) { return x * x * x - 2 * x - 5; }, [](double x) { return 3 * x * x - 2; },
     2, 3, 2.0945514815423265},
    {"e^x - 10", [](double x) { return std::exp(x) - 10; }, [](double x) { return std::exp(x); }, 0, 5,
     std::log(10.0)},
    {"(x - 1)^3", [](double x) { return (x - 1) * (x - 1) * (x - 1); },
     [](double x) { return 3 * (x - 1) * (x - 1); }, 0, 3.5, 1},
    {"1 - 1/(20 x) far out", [](double x) { return 1 - 1 / (20 * x); },
     [](double x) { return 1 / (20 * x * x); }, 0.01, 90, 0.05},
    {"atan(x - 7.3)", [](double x) { return std::atan(x - 7.3); },
     [](double x) { return 1 / (1 + (x - 7.3) * (x - 7.3)); }, 0, 8, 7.3},
};

enum class Core { bisect, newton, false_position, chord };
const Core kCores[] = {Core::bisect, Core::newton, Core::false_position, Core::chord};

const char* name_of(Core core) {
  switch (core) {
    case Core::bisect: return "bisect";
    case Core::newton: return "newton";
    case Core::false_position: return "false_position";
    case Core::chord: return "chord";
  }
  return "";
}

Result<double> solve(
    Core core, const KnownRoot& k, const Settings<double>& settings,
    const std::function<bool()>& hook = [] { return true; }) {
  switch (core) {
    case Core::bisect: return bisect(k.f, k.a, k.b, settings);
    case Core::newton: return newton(k.f, k.df, k.a, k.b, k.a, settings, hook);
    case Core::false_position: return false_position(k.f, k.a, k.b, settings, hook);
    case Core::chord: return chord(k.f, k.a, k.b, k.b - 0.9 * (k.b - k.a), settings, hook);
  }
  return {};
}

TEST(RootCores, ConvergeWithinTheToleranceAndAccountForEveryEvaluation) {
  for (const Core core : kCores) {
    for (const KnownRoot& k : kFunctions) {
      for (double tolerance : {1e-3, 1e-9}) {
        const std::string where =
            std::string(name_of(core)) + " on " + k.name + " to " + std::to_string(tolerance);
        int calls = 0;
        const auto counted = [&](double x) {
          ++calls;
          return k.f(x);
        };
        const KnownRoot watched{k.name, counted, k.df, k.a, k.b, k.root};
        const Result<double> r = solve(core, watched, {tolerance, 1000, true});
        ASSERT_EQ(r.outcome, Outcome::converged) << where;
        EXPECT_NEAR(r.root, k.root, tolerance) << where;
        // The final bracket still holds the root and lies inside the first.
        EXPECT_LE(r.a, k.root) << where;
        EXPECT_GE(r.b, k.root) << where;
        EXPECT_GE(r.a, k.a) << where;
        EXPECT_LE(r.b, k.b) << where;
        EXPECT_EQ(r.residual_evaluations, calls) << where;
        EXPECT_EQ(r.slope_evaluations > 0, core == Core::newton) << where;
        ASSERT_EQ(r.iterates.size(), static_cast<std::size_t>(r.iterations)) << where;
        EXPECT_EQ(r.iterates.back(), r.root) << where;
      }
    }
  }
}

TEST(RootCores, BisectionHalvesToTheToleranceExactly) {
  // [0, 1] to 0.001: ten halvings, twelve evaluations, the midpoint of the last bracket.
  const Result<double> r = bisect([](double x) { return x - 0.3; }, 0.0, 1.0, Settings<double>{0.001});
  EXPECT_EQ(r.iterations, 10);
  EXPECT_EQ(r.residual_evaluations, 12);
  EXPECT_EQ(r.b - r.a, 1.0 / 1024);
  EXPECT_EQ(r.root, (r.a + r.b) / 2);
}

// Ends out of order, equal or NaN are no bracket: nothing is evaluated, and no root
// comes back (halving [1, 0] would close in on 0.25 wherever the root is).
TEST(RootCores, EndsNotInOrderAreAnInvalidBracket) {
  const double nan = std::nan("");
  const struct { double a, b; } ends[] = {{1, 0}, {0.5, 0.5}, {nan, 1}, {0, nan}};
  for (const Core core : kCores) {
    for (const auto& e : ends) {
      const KnownRoot k{"x - 0.3", [](double x) { return x - 0.3; }, [](double) { return 1.0; }, e.a, e.b,
                        0.3};
      const Result<double> r = solve(core, k, {1e-3});
      EXPECT_EQ(r.outcome, Outcome::invalid_bracket) << name_of(core) << " [" << e.a << ", " << e.b << "]";
      EXPECT_EQ(r.residual_evaluations, 0) << name_of(core);
      EXPECT_EQ(r.iterations, 0) << name_of(core);
    }
  }
}

// Where the function is steep at the start and flat beyond, Newton's first step is
// short while the root is far: 1 - e^(-1000 x) = 0.9999 has its root at 0.0092, and the
// step from 0 is 0.0009999. A short step ends the search only once the root is known
// within the tolerance.
TEST(RootCores, NewtonDoesNotStopOnAShortStepFarFromTheRoot) {
  const auto f = [](double x) { return 0.9999 - (1 - std::exp(-1000 * x)); };
  const auto df = [](double x) { return -1000 * std::exp(-1000 * x); };
  const double root = std::log(1e4) / 1000;
  for (double tolerance : {1e-3, 1e-6}) {
    const Result<double> r = newton(f, df, 0.0, 1.0, 0.0, Settings<double>{tolerance, 1000, true});
    ASSERT_EQ(r.outcome, Outcome::converged) << tolerance;
    EXPECT_NEAR(r.root, root, tolerance) << tolerance;
    EXPECT_LT(r.iterates.front(), 0.001);  // the short first step
  }
}

TEST(RootCores, WithoutASignChangeEveryCoreReportsItAfterTheTwoEnds) {
  const KnownRoot cases[] = {
      {"x^2 + 1", [](double x) { return x * x + 1; }, [](double x) { return 2 * x; }, -1, 1, 0},
      {"root at an end", [](double x) { return x - 2; }, [](double) { return 1.0; }, 0, 2, 2},
  };
  for (const Core core : kCores) {
    for (const KnownRoot& k : cases) {
      const Result<double> r = solve(core, k, {1e-3});
      EXPECT_EQ(r.outcome, Outcome::no_sign_change) << name_of(core) << " " << k.name;
      EXPECT_EQ(r.residual_evaluations, 2) << name_of(core);
      EXPECT_EQ(r.iterations, 0) << name_of(core);
      EXPECT_EQ(r.a, k.a);
      EXPECT_EQ(r.b, k.b);
    }
  }
}

TEST(RootCores, TheIterationLimitEndsTheSearch) {
  for (const Core core : kCores) {
    const Result<double> r = solve(core, kFunctions[1], {1e-12, 3});
    EXPECT_EQ(r.outcome, Outcome::iteration_limit) << name_of(core);
    EXPECT_EQ(r.iterations, 3) << name_of(core);
    EXPECT_LE(r.a, kFunctions[1].root);
    EXPECT_GE(r.b, kFunctions[1].root);
  }
}

// A step that cannot be drawn: the chord through two points of a flat stretch, Newton
// at a point of zero slope. The hook hears of it; it may go on, by a midpoint, or stop.
TEST(RootCores, ZeroDenominatorsGoToTheHook) {
  // Flat at 1 from x = 2 on: the chord from b = 10 and 2 + ... meets equal values.
  const KnownRoot flat{"flat right of 2",
                       [](double x) { return x < 2 ? x - 1 : 1.0; },
                       [](double x) { return x < 2 ? 1.0 : 0.0; },
                       0,
                       10,
                       1};
  for (const Core core : {Core::newton, Core::chord}) {
    // Newton starts at the far end for this, where the slope is 0.
    const auto run = [&](const std::function<bool()>& hook) {
      return core == Core::newton
                 ? newton(flat.f, flat.df, flat.a, flat.b, flat.b, Settings<double>{1e-6}, hook)
                 : chord(flat.f, flat.a, flat.b, 9.0, Settings<double>{1e-6}, hook);
    };
    int heard = 0;
    const Result<double> going_on = run([&] { return ++heard, true; });
    EXPECT_EQ(going_on.outcome, Outcome::converged) << name_of(core);
    EXPECT_NEAR(going_on.root, 1.0, 1e-6) << name_of(core);
    EXPECT_GE(heard, 1) << name_of(core);
    EXPECT_EQ(going_on.zero_denominators, heard) << name_of(core);

    const Result<double> stopped = run([] { return false; });
    EXPECT_EQ(stopped.outcome, Outcome::zero_denominator) << name_of(core);
    EXPECT_EQ(stopped.zero_denominators, 1) << name_of(core);
    EXPECT_LE(stopped.a, 1.0);
    EXPECT_GE(stopped.b, 1.0);
  }
}

}  // namespace
}  // namespace numlab::roots
