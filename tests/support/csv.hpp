#pragma once
// The chart data files the programs save beside their images: a header
// "title,series,i,x,y", then one row a point. A title that holds a comma stands in quotes;
// the other fields are plain numbers.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.hpp"

namespace numlab::testing {

struct CsvRow {
  std::string title;
  int series = 0, index = 0;
  double x = 0, y = 0;
};

// The rows of a chart data file; a header or a row of another form fails the test
// (the row is left out).
inline std::vector<CsvRow> read_chart_csv(const std::filesystem::path& path) {
  std::istringstream in(read_file(path));
  std::string line;
  std::vector<CsvRow> rows;
  std::getline(in, line);
  EXPECT_EQ(line, "title,series,i,x,y") << path;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::size_t rest = 0;
    if (!line.empty() && line[0] == '"') {
      const std::size_t close = line.find('"', 1);
      f.push_back(line.substr(1, close - 1));
      rest = close + 2;
    }
    std::stringstream fields(line.substr(rest));
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    if (f.size() != 5) {
      ADD_FAILURE() << "bad row in " << path << ": " << line;
      continue;
    }
    rows.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), std::stod(f[3]), std::stod(f[4])});
  }
  return rows;
}

}  // namespace numlab::testing
