#pragma once
// A seeded random scan of area-Mach problems, for the tests and measurements of the
// root finders. On every case the program's bisection runs first, then each finder:
//
// - a finder stops the run (a fault) only where bisection stops it with the same code,
//   or where its own far bracket end leaves the range of the exponential;
// - it writes its no-root line (and leaves mach alone), or stores a Mach number and
//   writes nothing but its equal-residuals line, once at most;
// - where the roots hold their tolerance (k inside the scan's trusted range), a stored
//   Mach number lies within the finder's tolerance of the root on the asked branch, and
//   the no-root line comes only where the bracket may lack a sign change.
//
// The roots and the signs at the bracket ends come from long double (reference_root.hpp).

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "root_finders/reference_root.hpp"
#include "root_finders/root_finder.hpp"
#include "root_finders/solve.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/fault.hpp"
#include "services/real/real.hpp"

namespace numlab {

struct ScanCase {
  Real k, q;
  bool subsonic;
};

// Where the cases are drawn from: k - 1 and the area ratio - 1 log-uniform between
// their bounds. The defaults: gases from k = 1 + 1e-4 to 1e15, area ratios from 1 + 1e-12
// (a hair off the throat) to 1e8.
struct ScanRange {
  long double lowest_k_minus_one = 1e-4L, highest_k_minus_one = 1e15L;
  long double lowest_ratio_minus_one = 1e-12L, highest_ratio_minus_one = 1e8L;
};

// count cases, each branch in turn.
inline std::vector<ScanCase> area_mach_scan(std::uint32_t seed, int count, const ScanRange& range = {}) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<long double> gas(std::log10(range.lowest_k_minus_one),
                                                  std::log10(range.highest_k_minus_one));
  std::uniform_real_distribution<long double> spread(std::log10(range.lowest_ratio_minus_one),
                                                     std::log10(range.highest_ratio_minus_one));
  std::vector<ScanCase> cases;
  for (int i = 0; i < count; ++i) {
    const long double k = 1.0L + std::pow(10.0L, gas(random));
    const long double ratio = 1.0L + std::pow(10.0L, spread(random));
    cases.push_back({Real(k), Real(1.0L / ratio), i % 2 == 0});
  }
  return cases;
}

struct ScannedFinder {
  const char* name;
  RootFinder solve;
  long double supersonic_b;  // the brackets are [0, 1] and [1, supersonic_b]
  long double tolerance;     // of a stored Mach number, where the roots hold it
  std::string_view no_root_line;
  std::string_view equal_residuals_line;  // empty: the finder has none
};

struct ScanReport {
  int roots = 0, no_roots = 0, faults = 0, undecided = 0;
  // Broken promises: stops are failures at any k, the others inside the trusted range.
  int wrong_stops = 0, missed_roots = 0, beyond_tolerance = 0, other = 0;
  long double worst_error = 0;          // over the roots inside the trusted range
  long double worst_error_outside = 0;  // and outside it, where nothing is promised
  std::vector<std::string> failures;    // the first few
};

namespace scan_detail {

enum class Sign { below, above, unsure };

// The sign of q_target - q(M), or unsure when the Real residual's rounding may flip it:
// its relative error grows as 1/(k-1) near k = 1 (the rounding of c = 2/(k+1) is
// multiplied by e), and is some 1e-11 elsewhere.
inline Sign residual_sign(long double k, long double q, long double M) {
  const long double margin = 1e-9L + 1.5e-11L / (k - 1);
  const long double d = reference_log_target(q) - reference_log_flow(k, M);
  if (std::fabs(d) < margin) return Sign::unsure;
  return d < 0 ? Sign::below : Sign::above;
}

// Whether exp(ln(g) * e) at M leaves the Real exponential's range (|x| >= 88.72), as far
// as long double can tell; unsure within a margin.
inline Sign beyond_exp_range(long double k, long double M) {
  const long double e = -(k + 1) / (2 * (k - 1));
  const long double power = std::fabs(std::log1p((k - 1) / 2 * M * M) * e);
  if (std::fabs(power - 88.72L) < 1e-6L * power) return Sign::unsure;
  return power > 88.72L ? Sign::above : Sign::below;
}

inline bool only_lines_of(const std::string& out, std::string_view line) {
  const std::string one = std::string(line) + "\r\n";
  if (line.empty()) return out.empty();
  for (std::size_t at = 0; at < out.size(); at += one.size())
    if (out.compare(at, one.size(), one) != 0) return false;
  return true;
}

struct Call {
  std::optional<std::uint16_t> fault;
  Real mach;
  std::string out;
};

inline const Real& untouched() {
  static const Real value(-7.0L);
  return value;
}

inline Call run_call(RootFinder solve, const ScanCase& c) {
  Call call{std::nullopt, untouched(), {}};
  ConsoleCapture console(std::string(64, '\n'));  // for the waits after equal residuals
  try {
    solve(c.q, Real::from_int(c.subsonic ? 0 : 1), c.k, call.mach);
  } catch (const Fault& e) {
    call.fault = e.code();
  }
  call.out = console.output();
  return call;
}

}  // namespace scan_detail

namespace scan_detail {

// One finder's call on one case, judged and added to its report.
inline void judge(ScanReport& report, const ScannedFinder& finder, const ScanCase& c, const Call& call,
                  std::optional<std::uint16_t> baseline_fault, bool inside) {
  const long double k = c.k.to_long_double(), q = c.q.to_long_double();
  const long double a = c.subsonic ? 0.0L : 1.0L;
  const long double b = c.subsonic ? 1.0L : finder.supersonic_b;
  std::ostringstream where;
  where.precision(15);
  where << finder.name << " k " << k << " q " << q << (c.subsonic ? " subsonic" : " supersonic") << ": ";
  // A broken promise is counted everywhere, and a failure inside the trusted range.
  const auto broken = [&](int& count, const std::string& what) {
    ++count;
    if (inside && report.failures.size() < 8) report.failures.push_back(where.str() + what);
  };
  if (call.fault) {
    ++report.faults;
    const bool as_bisection = baseline_fault == call.fault;
    const bool own_far_end =
        b != 100.0L && *call.fault == fault_code::kOverflow && beyond_exp_range(k, b) != Sign::below;
    if (!as_bisection && !own_far_end) {
      // Stops are wrong at any k.
      ++report.wrong_stops;
      if (report.failures.size() < 8) {
        report.failures.push_back(
            where.str() + "fault " + std::to_string(*call.fault) +
            " (bisection: " + (baseline_fault ? std::to_string(*baseline_fault) : std::string("none")) + ")");
      }
    }
    return;
  }
  const Sign at_a = a == 0.0L ? (q > 0 ? Sign::above : Sign::unsure) : residual_sign(k, q, a);
  const Sign at_b = residual_sign(k, q, b);
  const bool surely_root = at_a != Sign::unsure && at_b != Sign::unsure && at_a != at_b;
  const bool surely_none = at_a != Sign::unsure && at_a == at_b;
  if (call.out == std::string(finder.no_root_line) + "\r\n") {
    ++report.no_roots;
    if (call.mach != untouched()) broken(report.other, "mach changed with the no-root line");
    if (surely_root) broken(report.missed_roots, "no-root line although the bracket holds a root");
    return;
  }
  if (!call.out.empty() && call.out != std::string(finder.equal_residuals_line) + "\r\n")
    broken(report.other, "wrote: " + call.out);
  if (call.mach == untouched()) {
    broken(report.other, "no root stored and no no-root line");
    return;
  }
  if (surely_none) broken(report.other, "a Mach number where the bracket holds no root");
  if (!surely_root) ++report.undecided;
  ++report.roots;
  const long double root = reference_root(q, c.subsonic, k, b);
  const long double error = std::fabs(call.mach.to_long_double() - root);
  long double& worst = inside ? report.worst_error : report.worst_error_outside;
  if (error > worst) worst = error;
  if (!(error <= finder.tolerance)) {
    std::ostringstream what;
    what.precision(12);
    what << "M " << call.mach.to_long_double() << " root " << root;
    broken(report.beyond_tolerance, what.str());
  }
}

}  // namespace scan_detail

// Scans the finders over the cases against the baseline (the program's bisection);
// trusted(k) says where the roots must hold their tolerance.
template <class Trusted>
std::vector<ScanReport> run_scan(RootFinder baseline, const std::vector<ScannedFinder>& finders,
                                 const std::vector<ScanCase>& cases, Trusted trusted) {
  std::vector<ScanReport> reports(finders.size());
  for (const ScanCase& c : cases) {
    const bool inside = trusted(c.k.to_long_double());
    const std::optional<std::uint16_t> baseline_fault = scan_detail::run_call(baseline, c).fault;
    for (std::size_t f = 0; f < finders.size(); ++f)
      scan_detail::judge(reports[f], finders[f], c, scan_detail::run_call(finders[f].solve, c),
                         baseline_fault, inside);
  }
  return reports;
}

// nozzle_study's four finders with their brackets' far ends, tolerances and messages, as the
// scans check them.
inline std::vector<ScannedFinder> nozzle_study_finders() {
  return {
      {"bisection", solve_bisection, 100.0L, 0.0005L, kBisectionNoRootMessage, {}},
      {"newton", solve_newton, 100.01L, 0.001L, kNewtonNoRootMessage, {}},
      {"false_position", solve_false_position, 100.01L, 0.001L, kFalsePositionNoRootMessage,
       kFalsePositionEqualResidualsMessage},
      {"chord", solve_chord, 100.0L, 0.001L, kChordNoRootMessage, kChordEqualResidualsMessage},
  };
}

}  // namespace numlab
