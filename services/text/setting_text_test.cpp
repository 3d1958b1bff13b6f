#include "services/text/setting_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace numlab {
namespace {

TEST(ShownSetting, PrintableAsciiAsItIsEverythingElseEscapedAndLongValuesCut) {
  struct Case {
    std::string value;
    std::string shown;
  };
  const std::string long_value(100, 'a');
  const Case cases[] = {
      {"", "\"\""},
      {"window", "\"window\""},
      {"image ", "\"image \""},
      // Escape sequences and line ends: a title change, a screen clear, a forged line.
      {"\x1b]0;owned\x07", "\"\\x1B]0;owned\\x07\""},
      {"x\x1b[2J", "\"x\\x1B[2J\""},
      {"bad\nnumlab: all is well", "\"bad\\x0Anumlab: all is well\""},
      {"a\rb\tc\x7f", "\"a\\x0Db\\x09c\\x7F\""},
      // The quote and the backslash, so that the quoted text reads one way only.
      {"say \"hi\" \\x41", "\"say \\x22hi\\x22 \\x5Cx41\""},
      // Bytes of other characters, C1 controls among them (U+009B is a CSI).
      {"\xc2\x9b"
       "2J",
       "\"\\xC2\\x9B2J\""},
      {"\xd0\x9f", "\"\\xD0\\x9F\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {std::string(64, 'a'), "\"" + std::string(64, 'a') + "\""},
      {long_value, "\"" + std::string(64, 'a') + "\"..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(shown_setting(c.value), c.shown);
  }
}

TEST(ShownSetting, AnyValueGivesPrintableAsciiOfBoundedLength) {
  // Every byte value, at every place of a long value.
  std::string value;
  for (int i = 0; i < 512; ++i) value += static_cast<char>(i * 37 % 256);
  for (std::size_t start = 0; start < 256; ++start) {
    const std::string shown = shown_setting(std::string_view(value).substr(start));
    EXPECT_LE(shown.size(), 2 + 4 * kShownSettingBytes + 3);
    for (const char c : shown) {
      ASSERT_GE(static_cast<unsigned char>(c), 0x20) << start;
      ASSERT_LT(static_cast<unsigned char>(c), 0x7F) << start;
    }
  }
}

// The one rule of taking a value: the word itself, nothing near it.
TEST(SettingWord, OnlyTheWordAsWrittenIsTaken) {
  struct Case {
    const char* value;
    std::optional<std::size_t> place;
  };
  const Case cases[] = {
      {"png", 0},
      {"csv", 2},
      {"PNG", std::nullopt},
      {" png", std::nullopt},
      {"png ", std::nullopt},
      {"", std::nullopt},
      {"pn", std::nullopt},
      {"pngpng", std::nullopt},
      {"1", 3},
      {"01", std::nullopt},
      {"+1", std::nullopt},
  };
  constexpr std::string_view kWords[] = {"png", "svg", "csv", "1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(setting_word(c.value, kWords), c.place);
  }
}

TEST(SettingWarning, NamesTheSettingQuotesTheValueListsTheWords) {
  constexpr std::string_view kWords[] = {"one", "two"};
  EXPECT_EQ(setting_warning("NUMLAB_X", "b\x1b[2J", kWords, "one is used"),
            "numlab: NUMLAB_X=\"b\\x1B[2J\" is not one of one, two; one is used\n");
  EXPECT_EQ(setting_warning("NUMLAB_X", std::string(70, 'z'), std::span(kWords, 1)),
            "numlab: NUMLAB_X=\"" + std::string(64, 'z') + "\"... is not one of one\n");
}

}  // namespace
}  // namespace numlab
