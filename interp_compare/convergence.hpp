#pragma once
// How the error of each interpolation method falls as the nodes grow dense: every method
// on n = 5, 10, 20, ... equidistant nodes, measured on a fine grid against the function
// in long double, with the observed and the fitted orders the table shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "interp_compare/test_functions.hpp"
#include "services/real/real.hpp"
#include "services/real/real_array.hpp"

namespace numlab {

inline constexpr std::size_t kNodeCapacity = 320;
inline constexpr std::uint16_t kFirstNodeCount = 5;
// Fine grid points strictly inside each node interval, at X[k] + j*h/21.
inline constexpr std::uint16_t kPointsInside = 20;
// One polynomial through all nodes is built up to this many: on equidistant nodes the
// amplification of its rounding (its Lebesgue constant) grows like 2^n, and near 40 it
// already eats most of the Real's twelve digits.
inline constexpr std::uint16_t kGlobalNodeLimit = 40;

enum class Method : std::size_t { natural, clamped, degree1, degree2, degree3, global };
inline constexpr std::size_t kMethodCount = 6;

enum class RunState : std::uint8_t {
  done,
  beyond_limit,  // the global polynomial past kGlobalNodeLimit nodes
  fault,         // the Real arithmetic raised a fault in this row
  after_fault,   // a row after the method's fault: not tried
};

struct MethodRun {
  RunState state = RunState::after_fault;
  std::vector<Real> values;       // the interpolant at the fine points (done only)
  long double largest_error = 0;  // |value - reference| over the fine points
  std::uint16_t fault_code = 0;
};

struct NodeCountRun {
  std::uint16_t n = 0;
  Real h;                              // (b - a)/(n - 1)
  RealArray<kNodeCapacity> X, Y;       // the nodes and the function there, elements 1..n
  std::vector<Real> points;            // the fine grid, ascending, kPointsInside per interval
  std::vector<long double> reference;  // the function at the fine points
  std::array<MethodRun, kMethodCount> methods;
  const MethodRun& run(Method m) const { return methods[static_cast<std::size_t>(m)]; }
};

struct Study {
  std::vector<NodeCountRun> rows;  // n = 5, 10, 20, ..., largest
};

// largest: 5 times a power of two, up to kNodeCapacity. A fault of the Real arithmetic in
// a method ends that method's column; the other methods go on.
Study run_study(const TestFunction& f, std::uint16_t largest);

// lg(e(n/2)/e(n)) / lg(h(n/2)/h(n)) for row >= 1, when the method has both errors and
// neither is 0. That is log2(e(n/2)/e(n)) when h halves; here h = (b - a)/(n - 1)
// falls by a little more than half.
std::optional<long double> observed_order(const Study& study, std::size_t row, Method m);

struct FittedOrder {
  long double order = 0;
  std::size_t first_row = 0, last_row = 0;
};
// The least-squares slope of lg e against lg h over the method's last three rows with an
// error (two when it has only two), or nothing with fewer.
std::optional<FittedOrder> fitted_order(const Study& study, Method m);

// The largest error of the method on each node interval of a row (n - 1 values).
std::vector<long double> interval_errors(const NodeCountRun& row, Method m);

}  // namespace numlab
