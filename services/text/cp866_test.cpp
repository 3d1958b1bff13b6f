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

}  // namespace
}  // namespace numlab
