// The shipped tables of the functions are exactly what the Wide arithmetic computes.

#include "services/real/real_tables.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "services/real/testing/real_tables_computed.hpp"

namespace numlab::real_detail {
namespace {

// Bit for bit: the structs hold doubles only (no padding); each double's bits compared, so a
// -0 or a NaN counts as it is written.
template <typename T>
bool same_bits(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(std::uint64_t) == 0);
  std::array<std::uint64_t, sizeof(T) / sizeof(std::uint64_t)> x{}, y{};
  std::memcpy(x.data(), &a, sizeof(T));
  std::memcpy(y.data(), &b, sizeof(T));
  return x == y;
}

TEST(RealTables, ShippedDataAreTheComputedOnes) {
  const WideConstants constants = computed_wide_constants();
  const Tables tables = computed_tables(constants);
  EXPECT_TRUE(same_bits(constants, kWideConstants));
  EXPECT_TRUE(same_bits(tables, kTables));
  // The text written from the computation, read back by the compiler, gave the data
  // above; the text itself is the one shipped, so a regeneration changes nothing.
  EXPECT_EQ(tables_source(constants, tables), tables_source(kWideConstants, kTables))
      << "regenerate: build/default/bin/real_tables_generate > services/real/real_tables.inc";
}

}  // namespace
}  // namespace numlab::real_detail
