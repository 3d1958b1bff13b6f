#pragma once
// The table of interp_compare on the console: each method's largest error for every node
// count, the observed orders, the fitted order, and notes for the columns that stop.

#include "interp_compare/convergence.hpp"

namespace numlab {

void write_table(const Study& study);

}  // namespace numlab
