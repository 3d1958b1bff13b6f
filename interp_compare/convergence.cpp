/*
 * Measures interpolation errors over a series of doubling node counts and derives convergence
 * orders from them. For each count run_study has tabulate build the nodes, the fine grid and the
 * reference values, then interpolate evaluates one method at those same fine points, so values,
 * points and reference share one index. A fault leaves interpolate as an exception, and run_study
 * turns it into a run state and remembers it for the later rows. The order and interval functions
 * work only on the stored results and skip runs that are not done.
 */
#include "interp_compare/convergence.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "interp_compare/clamped_spline.hpp"
#include "lagrange_point/lagrange_nodes.hpp"
#include "services/real/equidistant.hpp"
#include "services/real/fault.hpp"
#include "spline_study/spline.hpp"

namespace numlab {
namespace {

using Nodes = RealArray<kNodeCapacity>;

// The interval of fine point q (counted from 0): kPointsInside points to an interval.
std::uint16_t interval_of_point(std::size_t q) {
  // Points 0 to 19 give interval 1 and point 20 gives interval 2, which relies on tabulate storing
  // the points interval by interval.
  return static_cast<std::uint16_t>(q / kPointsInside + 1);
}

// The method's values at every fine point of the row.
std::vector<Real> interpolate(const TestFunction& f, const NodeCountRun& row, Method m) {
  const std::uint16_t n = row.n;
  const Nodes& X = row.X;
  const Nodes& Y = row.Y;
  std::vector<Real> values;
  values.reserve(row.points.size());
  // Calls value_at with the interval number and the point, in grid order, so values[q] belongs to
  // points[q].
  const auto each_point = [&](auto value_at) {
    for (std::size_t q = 0; q < row.points.size(); ++q)
      values.push_back(value_at(interval_of_point(q), row.points[q]));
  };
  switch (m) {
    case Method::natural: {
      const Nodes M = spline_moments(n, X, Y);
      each_point([&](std::uint16_t k, Real x) { return spline_value(X, Y, M, k, x); });
      break;
    }
    case Method::clamped: {
      const Nodes M = clamped_moments(n, X, Y, f.slope(X[1]), f.slope(X[n]));
      each_point([&](std::uint16_t k, Real x) { return spline_value(X, Y, M, k, x); });
      break;
    }
    case Method::degree1:
      each_point([&](std::uint16_t k, Real x) { return lagrange_linear(X, Y, k, x); });
      break;
    case Method::degree2:
    case Method::degree3: {
      // Degree p needs p + 1 nodes; even the first row, with 5, has enough for the 4 used here.
      const auto count = static_cast<std::uint16_t>(m == Method::degree2 ? 3 : 4);
      each_point([&](std::uint16_t k, Real x) {
        return lagrange_value(X, Y, lagrange_window_start(k, count, n), count, x);
      });
      break;
    }
    case Method::global:
      // The window is all n nodes wherever x lies, so the interval number is ignored.
      each_point([&](std::uint16_t, Real x) { return lagrange_value(X, Y, 1, n, x); });
      break;
  }
  return values;
}

NodeCountRun tabulate(const TestFunction& f, std::uint16_t n) {
  NodeCountRun row;
  row.n = n;
  const Real a(f.a), b(f.b);
  row.h = (b - a) / Real::from_int(n - 1);
  for (std::uint16_t i = 1; i <= n; ++i) {
    row.X[i] = equidistant_node(a, b, i, n);
    row.Y[i] = f.value(row.X[i]);
  }
  // Dividing by 21 while j runs from 1 to 20 leaves out both nodes, where an interpolant would
  // show little but rounding error.
  const Real steps = Real::from_int(kPointsInside + 1);
  for (std::uint16_t k = 1; k < n; ++k) {
    // Uses the distance between the stored, rounded nodes rather than row.h, so the points follow
    // the actual intervals.
    const Real width = row.X[k + 1] - row.X[k];
    for (std::uint16_t j = 1; j <= kPointsInside; ++j) {
      const Real x = row.X[k] + width * Real::from_int(j) / steps;
      row.points.push_back(x);
      // The reference is taken at the rounded x the methods also receive, so rounding of the grid
      // point does not count as interpolation error.
      row.reference.push_back(f.reference(x.to_long_double()));
    }
  }
  return row;
}

}  // namespace

Study run_study(const TestFunction& f, std::uint16_t largest) {
  if (largest < kFirstNodeCount || largest > kNodeCapacity)
    throw std::invalid_argument("node count out of range");
  Study study;
  std::array<bool, kMethodCount> faulted{};
  // Doubling from 5 gives 5, 10, 20 and so on; a largest of 50 would stop at 40. The last step
  // computes at most 640, well within 16 bits.
  for (std::uint16_t n = kFirstNodeCount; n <= largest; n = static_cast<std::uint16_t>(2 * n)) {
    NodeCountRun row = tabulate(f, n);
    for (std::size_t i = 0; i < kMethodCount; ++i) {
      const auto m = static_cast<Method>(i);
      MethodRun& run = row.methods[i];
      // Tested before the node limit, so a global polynomial that faulted at n = 20 is after_fault
      // at n = 80, not beyond_limit.
      if (faulted[i]) {
        run.state = RunState::after_fault;
        continue;
      }
      if (m == Method::global && n > kGlobalNodeLimit) {
        run.state = RunState::beyond_limit;
        continue;
      }
      try {
        run.values = interpolate(f, row, m);
      } catch (const Fault& fault) {
        // Only faults of kind report become a table entry; any other kind leaves run_study.
        if (fault.kind() != FaultKind::report) throw;
        run.state = RunState::fault;
        run.fault_code = fault.code();
        run.values.clear();
        faulted[i] = true;
        continue;
      }
      run.state = RunState::done;
      for (std::size_t q = 0; q < run.values.size(); ++q) {
        run.largest_error =
            std::max(run.largest_error, std::fabs(run.values[q].to_long_double() - row.reference[q]));
      }
    }
    study.rows.push_back(std::move(row));
  }
  return study;
}

std::optional<long double> observed_order(const Study& study, std::size_t row, Method m) {
  if (row == 0 || row >= study.rows.size()) return std::nullopt;
  const NodeCountRun& coarse = study.rows[row - 1];
  const NodeCountRun& fine = study.rows[row];
  if (coarse.run(m).state != RunState::done || fine.run(m).state != RunState::done) return std::nullopt;
  const long double e0 = coarse.run(m).largest_error, e1 = fine.run(m).largest_error;
  // Written as a negated comparison so that a NaN is refused along with 0, whose logarithm has no
  // finite value.
  if (!(e0 > 0) || !(e1 > 0)) return std::nullopt;
  // The base of the logarithm cancels. From 10 to 20 nodes h shrinks by 19/9, about 2.11; an error
  // falling by 9.41 then gives order 3, where log2 would give about 3.23.
  return std::log(e0 / e1) / std::log(coarse.h.to_long_double() / fine.h.to_long_double());
}

std::optional<FittedOrder> fitted_order(const Study& study, Method m) {
  std::vector<std::size_t> rows;
  // Walks from the last row back. Rows without a usable error are skipped until the first good
  // one; after that a gap ends the search. For the global polynomial in a study up to 80 nodes,
  // row 4 is skipped and rows 3, 2 and 1 are taken.
  for (std::size_t r = study.rows.size(); r-- > 0 && rows.size() < 3;) {
    const MethodRun& run = study.rows[r].run(m);
    if (run.state == RunState::done && run.largest_error > 0) {
      rows.push_back(r);
    } else if (!rows.empty()) {
      break;  // only consecutive rows
    }
  }
  if (rows.size() < 2) return std::nullopt;
  long double sx = 0, sy = 0;
  for (std::size_t r : rows) {
    sx += std::log(study.rows[r].h.to_long_double());
    sy += std::log(study.rows[r].run(m).largest_error);
  }
  const auto count = static_cast<long double>(rows.size());
  const long double mx = sx / count, my = sy / count;
  // Slope of the least-squares line through the points centred on their mean. Two rows with
  // different h are enough to keep sxx above 0.
  long double sxy = 0, sxx = 0;
  for (std::size_t r : rows) {
    const long double dx = std::log(study.rows[r].h.to_long_double()) - mx;
    sxy += dx * (std::log(study.rows[r].run(m).largest_error) - my);
    sxx += dx * dx;
  }
  // The rows were collected in descending order, so the back is the first row and the front the
  // last.
  return FittedOrder{sxy / sxx, rows.back(), rows.front()};
}

std::vector<long double> interval_errors(const NodeCountRun& row, Method m) {
  const MethodRun& run = row.run(m);
  std::vector<long double> errors;
  if (run.state != RunState::done) return errors;
  for (std::size_t q = 0; q < run.values.size(); ++q) {
    const long double e = std::fabs(run.values[q].to_long_double() - row.reference[q]);
    // The first point of each interval opens its entry, so back() has an element from q = 0 on.
    // With n = 5, 80 points become 4 entries.
    if (q % kPointsInside == 0) {
      errors.push_back(e);
    } else {
      errors.back() = std::max(errors.back(), e);
    }
  }
  return errors;
}

}  // namespace numlab
