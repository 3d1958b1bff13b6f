#pragma once
// The result table of a study pass, as the guided dialogue shows it: on the console in
// columns a student can copy (blocks of at most 79 characters, each led by the first
// column, so that a table wider than an 80-column console is never wrapped), and as CSV
// for a spreadsheet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/real/real.hpp"

namespace numlab {

// A cell: a whole number (the first column: point, degree), a Real, or nothing (a value
// the pass did not compute, shown as "-" and left empty in the CSV).
struct ResultCell {
  enum class Kind { none, whole, real } kind = Kind::none;
  std::int64_t whole = 0;
  Real real;
  static ResultCell of(std::int64_t n) { return {Kind::whole, n, Real()}; }
  static ResultCell of(Real x) { return {Kind::real, 0, x}; }
};

class ResultTable {
 public:
  // Column names in ASCII, the first naming the key column.
  ResultTable(std::string title, std::vector<std::string> columns);

  // A row of one cell per column.
  void add_row(std::vector<ResultCell> cells);

  // The title, then the blocks: a header line and a line per row, each Real in the
  // scientific layout with 7 significant digits (format_real width 13).
  void write_console() const;

  // "col1,col2,...", then a line per row; Reals with 12 significant digits of their
  // exact value, empty cells empty; LF line ends.
  std::string csv() const;

  const std::string& title() const { return title_; }

 private:
  std::string title_;
  std::vector<std::string> columns_;
  std::vector<std::vector<ResultCell>> rows_;
};

}  // namespace numlab
