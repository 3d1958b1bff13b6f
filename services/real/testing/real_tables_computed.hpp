#pragma once
// The data of services/real/real_tables.hpp computed from the Wide arithmetic, and the
// text of real_tables.inc that holds them: the generator writes it, the test compares.

#include <string>

#include "services/real/real_tables.hpp"

namespace numlab::real_detail {

WideConstants computed_wide_constants();
Tables computed_tables(const WideConstants& constants);
// The whole of real_tables.inc for these data.
std::string tables_source(const WideConstants& constants, const Tables& tables);

}  // namespace numlab::real_detail
