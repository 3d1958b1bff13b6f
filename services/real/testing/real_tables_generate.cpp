// Writes services/real/real_tables.inc to standard output:
//   build/default/bin/real_tables_generate > services/real/real_tables.inc

#include <cstdio>

#include "services/real/testing/real_tables_computed.hpp"

int main() {
  using namespace numlab::real_detail;
  // One set of constants feeds both the tables and the printed text, so the two agree.
  const WideConstants constants = computed_wide_constants();
  const std::string text = tables_source(constants, computed_tables(constants));
  // Exit status is 1 if fwrite takes fewer bytes than the text holds.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
