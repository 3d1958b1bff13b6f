/*
 * Runs parse_chart_options on tables of setting values and compares both of its results: the
 * options it returns and the exact text it writes to the error stream. One table covers formats
 * and style, with scales that are accepted; the second test goes through scales that are refused
 * and then every one that is allowed. The options are flattened to a string first, so one
 * comparison covers all their fields. No state passes from one case to the next.
 */
#include "services/graphics/chart_settings.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "services/text/setting_text.hpp"

namespace numlab::graphics {
namespace {

// The formats come out in this fixed order whatever order the list had, so "pdf,svg,png" gives
// "png svg pdf screen 1". Each word brings its own trailing space, and with no format chosen the
// string starts at the style.
std::string summary(const ChartFileOptions& o) {
  std::string s;
  s += o.png ? "png " : "";
  s += o.svg ? "svg " : "";
  s += o.pdf ? "pdf " : "";
  s += o.csv ? "csv " : "";
  s += o.style == ChartStyle::print ? "print " : "screen ";
  return s + std::to_string(o.scale);
}

// A value is taken only as README writes it; everything else is told of in one line,
// quoted, and the setting does what it does without a value.
TEST(ChartSettings, ValuesAreTakenAsWrittenAndEverythingElseIsToldOf) {
  struct Case {
    const char* formats;
    const char* style;
    const char* scale;
    std::string expected;  // formats as "png svg pdf csv" flags, style, scale
    std::string err;
  };
  // Begins with a space and ends in "; " so that a case can put "is" or "are" before it and the
  // outcome after it.
  const char* const kNotFormat = " not one of png, svg, pdf, csv; ";
  // In "a,b,c,d,e,a,png" the second "a" is not counted again: five distinct entries are unusable,
  // three are named and "2 more" stands for d and e. The two empty entries of "png,,csv," are
  // likewise told of once.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "png csv screen 1", ""},
      {"", "", "", "png csv screen 1", ""},
      {"svg", "print", "8", "svg print 8", ""},
      {"pdf,svg,png", "screen", "1", "png svg pdf screen 1", ""},
      {"csv,csv", nullptr, "5", "csv screen 5", ""},
      // Formats: each entry a name as written; the others left out, all in one line.
      {"png,gif,tiff", nullptr, nullptr, "png screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \"gif\" and \"tiff\" are" + std::string(kNotFormat) +
           "they are left out\n"},
      {"gif", nullptr, nullptr, "screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \"gif\" is" + std::string(kNotFormat) + "no chart files are saved\n"},
      {"PNG,csv", nullptr, nullptr, "csv screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \"PNG\" is" + std::string(kNotFormat) + "it is left out\n"},
      {"png, svg", nullptr, nullptr, "png screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \" svg\" is" + std::string(kNotFormat) + "it is left out\n"},
      {",", nullptr, nullptr, "screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \"\" is" + std::string(kNotFormat) + "no chart files are saved\n"},
      {"png,,csv,", nullptr, nullptr, "png csv screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \"\" is" + std::string(kNotFormat) + "it is left out\n"},
      {"a,b,c,d,e,a,png", nullptr, nullptr, "png screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \"a\", \"b\", \"c\" and 2 more are" + std::string(kNotFormat) +
           "they are left out\n"},
      {"png,\x1b[2J\"\\", nullptr, nullptr, "png screen 1",
       "numlab: NUMLAB_CHART_FORMATS: \"\\x1B[2J\\x22\\x5C\" is" + std::string(kNotFormat) +
           "it is left out\n"},
      // Style: screen or print.
      {nullptr, "glossy", nullptr, "png csv screen 1",
       "numlab: NUMLAB_CHART_STYLE=\"glossy\" is not one of screen, print; the screen style is used\n"},
      {nullptr, "Print", nullptr, "png csv screen 1",
       "numlab: NUMLAB_CHART_STYLE=\"Print\" is not one of screen, print; the screen style is used\n"},
      {nullptr, "print ", nullptr, "png csv screen 1",
       "numlab: NUMLAB_CHART_STYLE=\"print \" is not one of screen, print; the screen style is used\n"},
      {nullptr, "\x1b]0;x\x07", nullptr, "png csv screen 1",
       "numlab: NUMLAB_CHART_STYLE=\"\\x1B]0;x\\x07\" is not one of screen, print; the screen style is "
       "used\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    const ChartFileOptions o = parse_chart_options(c.formats, c.style, c.scale, err);
    // A null value is shown as "-", since a std::string cannot be built from a null pointer; an
    // empty value shows as nothing, which keeps the two apart.
    const std::string label = std::string(c.formats ? c.formats : "-") + " / " + (c.style ? c.style : "-") +
                              " / " + (c.scale ? c.scale : "-");
    EXPECT_EQ(summary(o), c.expected) << label;
    EXPECT_EQ(err.str(), c.err) << label;
  }
}

TEST(ChartSettings, AScaleIsOneDigitFrom1To8) {
  for (const char* scale :
       {"0", "9", "-1", "+2", "02", " 2", "2 ", "3.5", "2x", "99999999999999999999", "\xd9\xa2"}) {
    SCOPED_TRACE(scale);
    std::ostringstream err;
    EXPECT_EQ(parse_chart_options(nullptr, nullptr, scale, err).scale, 1);
    // The quoting comes from shown_setting itself, so this checks the rest of the line; the
    // escapes are spelled out in the table above.
    EXPECT_EQ(err.str(), "numlab: NUMLAB_CHART_SCALE=" + shown_setting(scale) +
                             " is not one of 1, 2, 3, 4, 5, 6, 7, 8; scale 1 is used\n");
  }
  for (int scale = 1; scale <= kLargestChartScale; ++scale) {
    std::ostringstream err;
    EXPECT_EQ(parse_chart_options(nullptr, nullptr, std::to_string(scale).c_str(), err).scale, scale);
    EXPECT_EQ(err.str(), "");
  }
}

}  // namespace
}  // namespace numlab::graphics
