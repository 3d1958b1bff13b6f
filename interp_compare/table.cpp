/*
 * Lays a finished study out twice, as console text and as a ResultTable; the errors and spacings
 * are read from its rows, the orders from observed_order and fitted_order. Both forms go through
 * the rows in order and through the methods by index, so the headings from kMethodSeries fit their
 * cells only while that array keeps the order of Method. A run's state decides between a number
 * and a mark or empty cell. Errors and orders, held in long double, pass through shown before they
 * are output.
 */
#include "interp_compare/table.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "interp_compare/series.hpp"
#include "services/console/console.hpp"

namespace numlab {
namespace {

constexpr int kCountWidth = 4;
constexpr int kCellWidth = 10;  // the scientific layout of width 10 shows 4 digits

// Text wider than the column is written whole. The test also keeps the unsigned width -
// text.size() from wrapping to a huge number of blanks.
void write_right(std::string_view text, int width) {
  if (static_cast<int>(text.size()) < width) write_text(std::string(width - text.size(), ' '));
  write_text(text);
}
void write_left(std::string_view text, int width) {
  write_text(text);
  if (static_cast<int>(text.size()) < width) write_text(std::string(width - text.size(), ' '));
}

// An error or order as a Real: within the Real's range whatever long double holds.
Real shown(long double x) {
  const long double largest = Real::largest().to_long_double();
  return Real(std::clamp(x, -largest, largest));
}

// with_h: the error rows' header; the order rows leave the h column blank.
void write_header(bool with_h) {
  write_right("n", kCountWidth);
  write_right(with_h ? "h" : "", kCellWidth);
  for (const InterpSeries& s : kMethodSeries) write_right(s.name, kCellWidth);
  write_line();
}

// The row where the method faulted says "fault"; the rows after it and those beyond the node limit
// share the dash, and write_notes tells the two cases apart.
void write_error_cell(const MethodRun& run) {
  switch (run.state) {
    case RunState::done: write_real(shown(run.largest_error), kCellWidth, -1); break;
    case RunState::fault: write_right("fault", kCellWidth); break;
    case RunState::beyond_limit:
    case RunState::after_fault: write_right("-", kCellWidth); break;
  }
}

void write_order_cell(std::optional<long double> order) {
  if (order) {
    write_real(shown(*order), kCellWidth, 2);
  } else {
    write_right("-", kCellWidth);
  }
}

std::string_view fault_cause(std::uint16_t code) {
  switch (code) {
    case 200: return "division by zero";
    case 205: return "a result beyond the Real's range";
    case 207: return "the logarithm of a value that is not positive";
    default: return "a fault of the Real arithmetic";
  }
}

// Pads on the left, 5 to 005; a code of three digits or more stays as it is.
std::string three_digits(std::uint16_t code) {
  std::string text = std::to_string(code);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

// Needs a study with at least one row, since it takes rows.size() - 1 and rows.back().
void write_notes(const Study& study) {
  write_line(std::string("fitted: the slope of lg e against lg h over a method's last ") +
             (study.rows.size() >= 3 ? "three" : "two") + " rows");
  const std::size_t last = study.rows.size() - 1;
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    const auto m = static_cast<Method>(i);
    const std::string name(kMethodSeries[i].name);
    for (const NodeCountRun& row : study.rows) {
      const MethodRun& run = row.run(m);
      if (run.state == RunState::fault) {
        write_line(name + ": Runtime error " + three_digits(run.fault_code) +
                   " at n = " + std::to_string(row.n) + " (" + std::string(fault_cause(run.fault_code)) +
                   "), no more rows");
      }
    }
    if (m == Method::global && study.rows.back().run(m).state == RunState::beyond_limit) {
      write_line(name + ": up to " + std::to_string(kGlobalNodeLimit) +
                 " nodes; on equidistant nodes its rounding grows like 2^n");
    }
    const std::optional<FittedOrder> fit = fitted_order(study, m);
    // Writes a note just when the fit differs from the window announced in the first line. With 5
    // to 320 nodes last is 6 and the usual window is rows 4 to 6; a fit over rows 1 to 3 is noted
    // as n = 10 to 40. The min covers a study of two rows, whose window spans one step.
    if (fit && (fit->last_row != last || fit->last_row - fit->first_row != std::min<std::size_t>(2, last))) {
      write_line(name + ": fitted over n = " + std::to_string(study.rows[fit->first_row].n) + " to " +
                 std::to_string(study.rows[fit->last_row].n));
    }
  }
}

}  // namespace

void write_table(const Study& study) {
  write_line("Largest error |f(x) - interpolant(x)| on " + std::to_string(kPointsInside) +
             " points inside each node interval");
  write_header(true);
  for (const NodeCountRun& row : study.rows) {
    write_int(row.n, kCountWidth);
    write_real(row.h, kCellWidth, -1);
    for (const MethodRun& run : row.methods) write_error_cell(run);
    write_line();
  }
  // The spacings do not simply halve: with nodes at both ends of [0, 5], 5 nodes give h = 1.25 and
  // 10 give 0.556, a ratio of 2.25. An error that falls by 2.25^2 = 5.06 therefore shows order 2.
  write_line("Observed order lg(e(n/2)/e(n)) / lg(h(n/2)/h(n)): near p when e falls as h^p");
  write_header(false);
  for (std::size_t r = 1; r < study.rows.size(); ++r) {
    write_int(study.rows[r].n, kCountWidth);
    write_right("", kCellWidth);
    for (std::size_t i = 0; i < kMethodCount; ++i)
      write_order_cell(observed_order(study, r, static_cast<Method>(i)));
    write_line();
  }
  // The label takes the n and h columns together, 14 characters, so each fitted order stands under
  // its method.
  write_left("fitted", kCountWidth + kCellWidth);
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    const std::optional<FittedOrder> fit = fitted_order(study, static_cast<Method>(i));
    write_order_cell(fit ? std::optional<long double>(fit->order) : std::nullopt);
  }
  write_line();
  write_notes(study);
}

ResultTable result_table(const Study& study) {
  std::vector<std::string> columns{"n", "h"};
  for (const InterpSeries& s : kMethodSeries) columns.emplace_back(s.name);
  for (const InterpSeries& s : kMethodSeries) columns.push_back("order " + std::string(s.name));
  ResultTable table("Largest error |f(x) - interpolant(x)| and observed order by node count", columns);
  for (std::size_t r = 0; r < study.rows.size(); ++r) {
    const NodeCountRun& row = study.rows[r];
    std::vector<ResultCell> cells{ResultCell::of(std::int64_t{row.n}), ResultCell::of(row.h)};
    for (const MethodRun& run : row.methods)
      cells.push_back(run.state == RunState::done ? ResultCell::of(shown(run.largest_error)) : ResultCell{});
    for (std::size_t i = 0; i < kMethodCount; ++i) {
      // The first row has no coarser row to compare with, so its order cells stay empty but are
      // still added, to keep the row as long as the column list.
      const std::optional<long double> order =
          r == 0 ? std::nullopt : observed_order(study, r, static_cast<Method>(i));
      cells.push_back(order ? ResultCell::of(shown(*order)) : ResultCell{});
    }
    table.add_row(std::move(cells));
  }
  return table;
}

}  // namespace numlab
