#pragma once
// The chart data files the programs save beside their images: a header
// "title,series,i,x,y,series_name,x_name,y_name", then one row a point. A text that holds
// a comma or a quote stands in quotes (a quote inside doubled); the numbers are plain.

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
  std::string series_name, x_name, y_name;
};

// The fields of one line.
inline std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The rows of a chart data file; a header or a row of another form fails the test
// (the row is left out).
inline std::vector<CsvRow> read_chart_csv(const std::filesystem::path& path) {
  std::istringstream in(read_file(path));
  std::string line;
  std::vector<CsvRow> rows;
  std::getline(in, line);
  EXPECT_EQ(line, "title,series,i,x,y,series_name,x_name,y_name") << path;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = csv_fields(line);
    if (f.size() != 8) {
      ADD_FAILURE() << "bad row in " << path << ": " << line;
      continue;
    }
    rows.push_back(
        {f[0], std::stoi(f[1]), std::stoi(f[2]), std::stod(f[3]), std::stod(f[4]), f[5], f[6], f[7]});
  }
  return rows;
}

}  // namespace numlab::testing
