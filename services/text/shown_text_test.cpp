// Outside text in messages.

#include "services/text/shown_text.hpp"

#include <gtest/gtest.h>

namespace numlab {
namespace {

TEST(ShownText, ControlsAndMalformedUtf8AreEscapedTheRestKept) {
  // Some literals are split, as in "\xC2\x9B" "2J", because a hex escape takes in every hex digit
  // after it and would swallow the 2.
  const std::pair<std::string, std::string> cases[] = {
      {"charts/run 1", "charts/run 1"},
      {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
      {"a\nnumlab: forged", "a\\x0Anumlab: forged"},
      {"\x7F\t", "\\x7F\\x09"},
      {"\xD0\x93\xD1\x80\xD0\xB0\xD1\x84\xD0\xB8\xD0\xBA",
       "\xD0\x93\xD1\x80\xD0\xB0\xD1\x84\xD0\xB8\xD0\xBA"},
      {"\xE2\x82\xAC \xF0\x9F\x93\x88", "\xE2\x82\xAC \xF0\x9F\x93\x88"},
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},                              // CSI as a C1 control
      {"\xC2\xA0", "\xC2\xA0"},                      // no-break space is not a control
      {"\xC0\x8A", "\\xC0\\x8A"},                    // overlong line end
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xE2\x82", "\\xE2\\x82"},                    // cut off
      {"\x9B", "\\x9B"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(shown_text(text), shown) << text;
}

// The limit counts bytes of the input, not of the result: two line ends under limit 2 show as
// eight characters before the dots. Text of exactly 200 bytes gets no dots.
TEST(ShownText, LongTextIsCutWithoutSplittingACharacter) {
  EXPECT_EQ(shown_text(std::string(300, 'a')), std::string(200, 'a') + "...");
  EXPECT_EQ(shown_text(std::string(200, 'a')), std::string(200, 'a'));
  // The two-byte character starts at byte 2, below the limit of 3, so it stays whole although it
  // ends at byte 4; only the z is dropped.
  EXPECT_EQ(shown_text("ab\xD0\x96z", 3), "ab\xD0\x96...");
  EXPECT_EQ(shown_text("\n\n\n", 2), "\\x0A\\x0A...");
}

}  // namespace
}  // namespace numlab
