#pragma once
// The guided dialogue's result tables, saved beside the charts: with NUMLAB_CHARTS=DIR
// each table becomes DIR/<program>-table-<n>.csv, a new file made whole or not at all
// like the chart files (new_files.hpp), numbered from 1 above the run's earlier tables.
// A table that cannot be saved gets one warning line on standard error (the first of the
// run only) and the program goes on. In the browser nothing is saved.

#include <string_view>

#include "services/console/result_table.hpp"

namespace numlab::graphics {

void save_result_table(std::string_view program_name, const ResultTable& table);

}  // namespace numlab::graphics
