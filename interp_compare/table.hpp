#pragma once
// The table of interp_compare on the console: each method's largest error for every node
// count, the observed orders, the fitted order, and notes for the columns that stop.

#include "interp_compare/convergence.hpp"
#include "services/console/result_table.hpp"

namespace numlab {

void write_table(const Study& study);

// The same numbers for a spreadsheet: a row a node count with n, h, each method's largest
// error and its observed order against the row before ("order natural", ...); a value
// the table shows as "-" or "fault" is an empty cell.
ResultTable result_table(const Study& study);

}  // namespace numlab
