// Code page 866 against Unicode.

#include "services/text/cp866.hpp"

#include <gtest/gtest.h>

namespace numlab {
namespace {

TEST(Cp866, KnownCharacters) {
  const std::pair<unsigned char, char32_t> cases[] = {
      {'A', U'A'},  {0x80, U'А'}, {0x9F, U'Я'}, {0xA0, U'а'}, {0xAF, U'п'}, {0xB0, U'░'},
      {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xDF, U'▀'}, {0xE0, U'р'},
      {0xEF, U'я'}, {0xF0, U'Ё'}, {0xF1, U'ё'}, {0xF8, U'°'}, {0xFC, U'№'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, code_point] : cases) {
    EXPECT_EQ(cp866_to_unicode(byte), code_point) << int{byte};
  }
}

TEST(Cp866, EveryByteGoesThroughUtf8AndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp866(cp866_to_utf8(all)), all);
  for (int b = 0; b < 256; ++b) {  // and no two bytes share a character
    EXPECT_EQ(unicode_to_cp866(cp866_to_unicode(static_cast<unsigned char>(b))),
              static_cast<unsigned char>(b));
  }
}

TEST(Cp866, ForeignAndMalformedUtf8BecomesQuestionMarks) {
  EXPECT_EQ(utf8_to_cp866("a\xE2\x82\254b"),
            "a?b");  // the euro sign is not in the code page
  EXPECT_EQ(utf8_to_cp866("\3205"),
            "?5");  // a broken sequence loses nothing after it
  EXPECT_EQ(utf8_to_cp866("\xFF"), "?");
  EXPECT_EQ(utf8_to_cp866("\xD0"), "?");  // cut off at the end
  EXPECT_EQ(cp866_to_utf8("\x8F\xE0\xA8"), "При");
}

// Only the shortest form of a code point up to U+10FFFF, surrogates excluded, is a
// character; anything else is malformed, one '?' per broken piece, and never the
// character an overlong form spells (C0 83 would be Ctrl-C, C0 B2 a "2").
TEST(Cp866, Utf8IsDecodedStrictly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xC0\x83", "??"},
      {"\xC0\xB2\xC0\xAE\xC0\xB5", "??????"},
      {"\xC1\xBF", "??"},
      {"\xE0\x80\xAF", "???"},
      {"\xE0\x9F\xBF", "???"},
      {"\xF0\x80\x80\xAF", "????"},
      {"\xF0\x8F\xBF\xBF", "????"},
      {"\xED\xA0\x80", "???"},  // the first and the last surrogate
      {"\xED\xBF\xBF", "???"},
      {"\xF4\x90\x80\x80", "????"},  // U+110000
      {"\xF5\x80\x80\x80", "????"},
      {"\xF8\x88\x80\x80\x80", "?????"},
      {"\x80\xBF", "??"},
      // The edges that are well formed: one character each (the code page lacks the last four).
      {"\xC2\xA0", "\xFF"},
      {"\xD0\x9F", "\x8F"},
      {"\xE0\xA0\x80", "?"},
      {"\xED\x9F\xBF", "?"},
      {"\xF0\x90\x80\x80", "?"},
      {"\xF4\x8F\xBF\xBF", "?"},
  };
  for (const auto& [utf8, cp866] : cases) {
    EXPECT_EQ(utf8_to_cp866(std::string(utf8) + "7"), std::string(cp866) + "7")
        << ::testing::PrintToString(utf8);
  }
}

}  // namespace
}  // namespace numlab
