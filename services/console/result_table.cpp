/*
 * Turns stored rows of cells into two texts: right-aligned console blocks and comma-separated
 * lines. add_row fits each row to the column count, which lets both writers reach a cell by its
 * column index. write_console measures the columns over all rows first, then splits them into
 * blocks that repeat the first column; csv reads the same cells without padding.
 */
#include "services/console/result_table.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "services/console/console.hpp"
#include "services/text/number_text.hpp"

namespace numlab {
namespace {

constexpr int kRealWidth = 13;          // 7 significant digits
constexpr std::size_t kLineLimit = 79;  // an 80-column console never wraps

std::string cell_text(const ResultCell& cell, int width) {
  switch (cell.kind) {
    case ResultCell::Kind::whole: return format_int(static_cast<std::int32_t>(cell.whole), width);
    case ResultCell::Kind::real: return format_real(cell.real, width, -1);
    case ResultCell::Kind::none: break;
  }
  // The dash takes the last place of the field: width 13 puts 12 blanks before it, width 0 leaves
  // it alone.
  return std::string(static_cast<std::size_t>(std::max(width - 1, 0)), ' ') + "-";
}

std::string right_aligned(std::string_view text, std::size_t width) {
  std::string out;
  // Longer text is kept whole; the test also keeps the unsigned subtraction from wrapping.
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

}  // namespace

ResultTable::ResultTable(std::string title, std::vector<std::string> columns)
    : title_(std::move(title)), columns_(std::move(columns)) {}

void ResultTable::add_row(std::vector<ResultCell> cells) {
  // A short row is filled up with cells of kind none; cells beyond the last column are dropped.
  cells.resize(columns_.size());
  rows_.push_back(std::move(cells));
}

void ResultTable::write_console() const {
  if (columns_.empty()) return;
  // Every column as wide as its name and its texts, with a blank before each.
  std::vector<std::size_t> widths(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    std::size_t w = columns_[c].size();
    for (const auto& row : rows_) w = std::max(w, cell_text(row[c], c == 0 ? 0 : kRealWidth).size());
    widths[c] = w + 1;
  }
  write_line(title_);
  std::size_t next = 1;
  do {
    std::size_t end = next;
    std::size_t length = widths[0];
    // The first column of a block is taken whatever its width, so that the outer loop moves on.
    // With a key width of 3 and the others at 14, five fit (73) and a sixth would make 87.
    while (end < columns_.size() && (end == next || length + widths[end] <= kLineLimit))
      length += widths[end++];
    std::string header = right_aligned(columns_[0], widths[0]);
    for (std::size_t c = next; c < end; ++c) header += right_aligned(columns_[c], widths[c]);
    write_line(header);
    for (const auto& row : rows_) {
      std::string line = right_aligned(cell_text(row[0], 0), widths[0]);
      for (std::size_t c = next; c < end; ++c)
        line += right_aligned(cell_text(row[c], kRealWidth), widths[c]);
      write_line(line);
    }
    next = end;
  } while (next < columns_.size());
}

std::string ResultTable::csv() const {
  std::string out;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (c > 0) out += ',';
    out += columns_[c];
  }
  out += '\n';
  for (const auto& row : rows_) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      char text[48];
      switch (row[c].kind) {
        case ResultCell::Kind::whole:
          std::snprintf(text, sizeof text, "%lld", static_cast<long long>(row[c].whole));
          out += text;
          break;
        case ResultCell::Kind::real:
          std::snprintf(text, sizeof text, "%.12Lg", row[c].real.to_long_double());
          out += text;
          break;
        // Nothing goes between the commas: 3, none, 0.5 gives "3,,0.5".
        case ResultCell::Kind::none: break;
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace numlab
