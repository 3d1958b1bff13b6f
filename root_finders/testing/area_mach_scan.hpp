#pragma once
// A seeded random scan of area-Mach problems, for the tests of the root finders: every
// finder either stores a Mach number within its tolerance of the root on the asked
// branch, or writes its no-root line and leaves mach alone, and it does the latter only
// where its bracket holds no sign change. The roots come from long double bisection.

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "root_finders/reference_root.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/fault.hpp"
#include "services/real/real.hpp"

namespace numlab {

struct ScanCase {
  Real k, q;
  bool subsonic;
};

// count cases: k uniform over [1.05, 3]; area ratio 1/q with log10(1/q - 1) uniform
// over [-6, 4], so from just above 1 (the throat) to about 10^4; each branch in turn.
inline std::vector<ScanCase> area_mach_scan(std::uint32_t seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<long double> gas(1.05L, 3.0L), spread(-6.0L, 4.0L);
  std::vector<ScanCase> cases;
  for (int i = 0; i < count; ++i) {
    const long double k = gas(random);
    const long double ratio = 1.0L + std::pow(10.0L, spread(random));
    cases.push_back({Real(k), Real(1.0L / ratio), i % 2 == 0});
  }
  return cases;
}

struct ScannedFinder {
  const char* name;
  void (*solve)(Real q_target, Real branch, Real k, Real& mach);
  long double subsonic_b, supersonic_b;  // the brackets start at 0 and at 1
  std::string_view no_root_line;
  std::string_view equal_residuals_line;  // empty: the finder has none
};

struct ScanReport {
  int roots = 0, no_roots = 0, faults = 0, undecided = 0;
  long double worst_error = 0;
  std::vector<std::string> failures;  // the first few
};

namespace scan_detail {

enum class Expect { root, no_root, fault, either };

// What the finder must do on [a, b]: decided by the long double residual at the ends,
// and by whether the Real exponential can take the power of the far end.
inline Expect expectation(long double k, long double q, long double a, long double b) {
  const long double e = -(k + 1) / (2 * (k - 1));
  const long double far_power = std::fabs(std::log(1 + (k - 1) / 2 * b * b) * e);
  if (far_power > 88.8L) return Expect::fault;
  if (far_power > 88.6L) return Expect::either;
  const long double fa = q - reference_reduced_flow(k, a);
  const long double fb = q - reference_reduced_flow(k, b);
  const long double near = 1e-9L * q;
  if (std::fabs(fb) < near || (a > 0 && std::fabs(fa) < near)) return Expect::either;
  return (fa < 0) != (fb < 0) ? Expect::root : Expect::no_root;
}

inline bool only_lines_of(const std::string& out, std::string_view line) {
  const std::string one = std::string(line) + "\r\n";
  if (line.empty()) return out.empty();
  for (std::size_t at = 0; at < out.size(); at += one.size())
    if (out.compare(at, one.size(), one) != 0) return false;
  return true;
}

}  // namespace scan_detail

inline ScanReport run_scan(const ScannedFinder& finder, const std::vector<ScanCase>& cases,
                           long double tolerance) {
  using scan_detail::Expect;
  ScanReport report;
  const std::string enters(64, '\n');  // for the waits after equal residuals
  for (const ScanCase& c : cases) {
    const long double k = c.k.to_long_double(), q = c.q.to_long_double();
    const long double a = c.subsonic ? 0.0L : 1.0L;
    const long double b = c.subsonic ? finder.subsonic_b : finder.supersonic_b;
    const Expect expect = scan_detail::expectation(k, q, a, b);
    const Real untouched(-7.0L);
    Real mach = untouched;
    ConsoleCapture console(enters);
    std::optional<std::uint16_t> fault;
    try {
      finder.solve(c.q, Real::from_int(c.subsonic ? 0 : 1), c.k, mach);
    } catch (const Fault& e) {
      fault = e.code();
    }
    std::ostringstream where;
    where.precision(12);
    where << finder.name << " k " << k << " q " << q << (c.subsonic ? " subsonic" : " supersonic") << ": ";
    const auto fail = [&](const std::string& what) {
      if (report.failures.size() < 8) report.failures.push_back(where.str() + what);
    };
    if (fault) {
      ++report.faults;
      if (expect != Expect::fault && expect != Expect::either) fail("fault " + std::to_string(*fault));
      continue;
    }
    if (expect == Expect::fault) fail("no fault");
    const std::string& out = console.output();
    const bool said_no_root = out == std::string(finder.no_root_line) + "\r\n";
    if (said_no_root) {
      ++report.no_roots;
      if (expect == Expect::root) fail("no-root line although the bracket holds a root");
      if (mach != untouched) fail("mach changed with the no-root line");
      continue;
    }
    if (!scan_detail::only_lines_of(out, finder.equal_residuals_line)) fail("wrote: " + out);
    if (expect == Expect::no_root) fail("a Mach number where the bracket holds no root");
    if (expect == Expect::either) {
      ++report.undecided;
      continue;
    }
    ++report.roots;
    const long double root = reference_root(q, c.subsonic, k, b);
    const long double error = std::fabs(mach.to_long_double() - root);
    if (error > report.worst_error) report.worst_error = error;
    if (!(error <= tolerance)) {
      std::ostringstream what;
      what.precision(12);
      what << "M " << mach.to_long_double() << " root " << root;
      fail(what.str());
    }
  }
  return report;
}

}  // namespace numlab
