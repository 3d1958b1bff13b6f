// The shipped tables of the functions are exactly what the Wide arithmetic computes.

#include "services/real/real_tables.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/real/testing/real_tables_computed.hpp"

namespace numlab::real_detail {
namespace {

TEST(RealTables, ShippedDataAreTheComputedOnes) {
  const WideConstants constants = computed_wide_constants();
  const Tables tables = computed_tables(constants);
  // Bit for bit: no padding in either struct, and every double is compared by its bits.
  EXPECT_EQ(std::memcmp(&constants, &kWideConstants, sizeof constants), 0);
  EXPECT_EQ(std::memcmp(&tables, &kTables, sizeof tables), 0);
  // The text written from the computation, read back by the compiler, gave the data
  // above; the text itself is the one shipped, so a regeneration changes nothing.
  EXPECT_EQ(tables_source(constants, tables), tables_source(kWideConstants, kTables))
      << "regenerate: build/default/bin/real_tables_generate > services/real/real_tables.inc";
}

}  // namespace
}  // namespace numlab::real_detail
