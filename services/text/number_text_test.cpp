// Number text: both layouts of a Real, integers in a field, and the token grammar.

#include "services/text/number_text.hpp"

#include <gtest/gtest.h>

namespace numlab {
namespace {

struct RealTextCase {
  long double value;
  int width;
  int decimals;
  const char* text;
};

// Every example of the console's number layouts, and the rules around them.
const RealTextCase kRealTextCases[] = {
    // scientific, the plain form
    {1.4L, 17, -1, " 1.4000000000E+00"},
    {-0.04L, 17, -1, "-4.0000000000E-02"},
    {0.0L, 17, -1, " 0.0000000000E+00"},
    {123456.789L, 17, -1, " 1.2345678900E+05"},
    {9.999999999996L, 17, -1, " 1.0000000000E+01"},
    {1.4L, 20, -1, "    1.4000000000E+00"},  // never more than 11 digits: padded
    {2.5L, 5, -1, " 2.5E+00"},               // never fewer than 2 digits: wider than asked
    {9.96L, 8, -1, " 1.0E+01"},              // carry out of the first digit
    {-2.25L, 8, -1, "-2.3E+00"},             // a tie rounds up (away from zero)
    {1e-38L, 17, -1, " 1.0000000000E-38"},
    {1.7e38L, 17, -1, " 1.7000000000E+38"},
    // fixed
    {0.75L, 6, 2, "  0.75"},
    {0.125L, 6, 2, "  0.13"},
    {3.14159L, 9, 6, " 3.141590"},
    {-1.5L, 9, 6, "-1.500000"},
    {12.3456789L, 9, 6, "12.345679"},
    {0.1234567L, 9, 7, "0.1234567"},
    {0.0004L, 6, 2, "  0.00"},
    {-0.001L, 6, 2, " -0.00"},
    {123.456L, 9, 6, "123.456000"},
    {0.5L, 0, 0, "1"},                              // the rounding digit is the first one
    {-0.4L, 0, 0, "-0"},                            // a negative number rounding to 0 keeps its sign
    {99.5L, 0, 0, "100"},                           // the carry adds an integer digit
    {0.375L, 0, 15, "0.37500000000"},               // more than 11 decimals count as 11
    {123456789.123456L, 0, 6, "123456789.120000"},  // at most 11 significant digits
    {1e20L, 0, 2, "100000000000000000000.00"},
    {0.0L, 6, 2, "  0.00"},
};

TEST(NumberText, RealLayouts) {
  for (const RealTextCase& c : kRealTextCases) {
    EXPECT_EQ(format_real(Real(c.value), c.width, c.decimals), c.text)
        << static_cast<double>(c.value) << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(NumberText, PlainLayoutIsAlwaysSeventeenCharacters) {
  for (long double v : {1e-38L, -3e-20L, 1.0L, -7.77777777777L, 6.02e23L, -1.7e38L}) {
    EXPECT_EQ(format_real(Real(v), 17, -1).size(), 17u) << static_cast<double>(v);
  }
}

TEST(NumberText, DigitsAreCutAtTwelveThenRoundedOnThose) {
  // Only the twelfth cut digit decides: 1.2345678901|4 stays, 1.2345678901|5 rounds up.
  DecimalDigits d;
  const char twelve[] = "123456789014";
  for (int i = 0; i < 12; ++i) d.digits[static_cast<std::size_t>(i)] = twelve[i];
  d.exponent = 0;
  EXPECT_EQ(format_decimal(false, d, 17, -1), " 1.2345678901E+00");
  EXPECT_EQ(format_decimal(true, d, 0, 10), "-1.2345678901");
  d.digits[11] = '5';
  EXPECT_EQ(format_decimal(false, d, 17, -1), " 1.2345678902E+00");
  // A carry all the way through nine digits.
  const char nines[] = "999999999995";
  for (int i = 0; i < 12; ++i) d.digits[static_cast<std::size_t>(i)] = nines[i];
  d.exponent = -3;
  EXPECT_EQ(format_decimal(false, d, 17, -1), " 1.0000000000E-02");
  EXPECT_EQ(format_decimal(false, d, 0, 3), "0.010");
}

TEST(NumberText, FormatRealStopsAt255Characters) {
  EXPECT_EQ(format_real(Real(1.0L), 300, 2).size(), kFormatLimit);
  EXPECT_EQ(format_real(Real(1.0L), 300, 2).substr(251), "1.00");
}

TEST(NumberText, Integers) {
  EXPECT_EQ(format_int(20, 0), "20");
  EXPECT_EQ(format_int(-5, 4), "  -5");
  EXPECT_EQ(format_int(12345, 3), "12345");
  EXPECT_EQ(format_int(-2147483647 - 1, 0), "-2147483648");
}

TEST(NumberText, IntegerTokens) {
  const std::pair<const char*, std::int32_t> valid[] = {
      {"7", 7},
      {"+7", 7},
      {"$7", 7},
      {"-$ff", -255},
      {"$7FFFFFFF", 2147483647},
      {"007", 7},
      {"-2147483648", -2147483647 - 1},
      {"2147483647", 2147483647},
      {"-$80000000", -2147483647 - 1},
      {"$aBc", 2748},
      {"-0", 0},
  };
  for (const auto& [token, value] : valid) {
    EXPECT_EQ(parse_int_token(token), std::optional<std::int32_t>(value)) << token;
  }
  for (const char* token : {"", "+", "-", "$", "+$", "2147483648", "-2147483649", "$80000000", "1.5", "7a",
                            "$g", "1e3", "--1", "$-1", "99999999999999999999999999999999"}) {
    EXPECT_EQ(parse_int_token(token), std::nullopt) << token;
  }
}

TEST(NumberText, RealTokens) {
  const std::pair<const char*, long double> valid[] = {
      {".5", 0.5L},        {"5.", 5.0L},
      {"1e3", 1000.0L},    {"1E+3", 1000.0L},
      {"1000", 1000.0L},   {".", 0.0L},
      {"-.", 0.0L},        {"+.", 0.0L},
      {"-2.5e-1", -0.25L}, {"+7", 7.0L},
      {"1.4", 1.4L},       {"1e-63", 0.0L},  // below the smallest Real: 0
      {"1.7e38", 1.7e38L}, {"0.00000000000000000000000000000000000000000000000000000000000001", 0.0L},
      {"1e038", 1e38L},
  };
  for (const auto& [token, value] : valid) {
    const std::optional<Real> got = parse_real_token(token);
    ASSERT_TRUE(got.has_value()) << token;
    EXPECT_EQ(*got, Real(value)) << token;
  }
  for (const char* token : {"1,5", "1.5x", "-",   "+",  "1e",  "1e+",  "1.5E+99", "1e64", "1e-64", "2e38",
                            "..",  "1..2", ".e5", "e5", "+-1", "1.5.", "$5",      "1 5",  "-.e1",  "1e063"}) {
    EXPECT_EQ(parse_real_token(token), std::nullopt) << token;
  }
}

}  // namespace
}  // namespace numlab
