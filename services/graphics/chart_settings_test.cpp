#include "services/graphics/chart_settings.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace numlab::graphics {
namespace {

struct Case {
  const char* formats;
  const char* style;
  const char* scale;
  std::string expected;  // formats as "png svg pdf csv" flags, style, scale
  int warnings;
};

std::string summary(const ChartFileOptions& o) {
  std::string s;
  s += o.png ? "png " : "";
  s += o.svg ? "svg " : "";
  s += o.pdf ? "pdf " : "";
  s += o.csv ? "csv " : "";
  s += o.style == ChartStyle::print ? "print " : "screen ";
  return s + std::to_string(o.scale);
}

TEST(ChartSettings, FormatsStyleAndScale) {
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "png csv screen 1", 0},
      {"", "", "", "png csv screen 1", 0},
      {"svg", "print", "8", "svg print 8", 0},
      {"PDF, svg ,png", "Print", " 2 ", "png svg pdf print 2", 0},
      {"csv,,csv", "screen", "1", "csv screen 1", 0},
      {"png,gif,tiff", nullptr, nullptr, "png screen 1", 2},
      {"gif", nullptr, nullptr, "screen 1", 1},
      {nullptr, "glossy", nullptr, "png csv screen 1", 1},
      {nullptr, nullptr, "0", "png csv screen 1", 1},
      {nullptr, nullptr, "9", "png csv screen 1", 1},
      {nullptr, nullptr, "-1", "png csv screen 1", 1},
      {nullptr, nullptr, "3.5", "png csv screen 1", 1},
      {nullptr, nullptr, "99999999999999999999", "png csv screen 1", 1},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    const ChartFileOptions o = parse_chart_options(c.formats, c.style, c.scale, err);
    const std::string label = std::string(c.formats ? c.formats : "-") + " / " + (c.style ? c.style : "-") +
                              " / " + (c.scale ? c.scale : "-");
    EXPECT_EQ(summary(o), c.expected) << label;
    const std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.warnings) << label << ": " << text;
  }
}

TEST(ChartSettings, AnUnusableValueIsShownEscaped) {
  std::ostringstream err;
  parse_chart_options("png,\x1b]0;x\x07", "\x9b", "\x1b[2J", err);
  const std::string text = err.str();
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
  EXPECT_NE(text.find("\\x1B]0;x\\x07"), std::string::npos) << text;
  EXPECT_NE(text.find("NUMLAB_CHART_STYLE=\\x9B"), std::string::npos) << text;
  EXPECT_NE(text.find("NUMLAB_CHART_SCALE=\\x1B[2J"), std::string::npos) << text;
}

}  // namespace
}  // namespace numlab::graphics
