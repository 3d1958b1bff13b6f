// The line editor fed bytes as a terminal sends them.

#include "services/console/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>

namespace numlab {
namespace {

struct Typed {
  std::string line;    // the line when Enter came (or the line so far)
  std::string screen;  // what was echoed
  bool ended = false;
  bool interrupted = false;
};

// Feeds the bytes; a backquote stands for the timeout after a lone Esc.
Typed type(LineEditor& editor, std::string_view keys, bool echo = true) {
  editor.start_line(echo);
  Typed typed;
  for (const char key : keys) {
    if (key == '`') {
      editor.escape_timeout(typed.screen);
      continue;
    }
    const LineEditor::Event event = editor.feed(static_cast<unsigned char>(key), typed.screen);
    if (event == LineEditor::Event::kLine) {
      typed.line = editor.finished_line();
      typed.ended = true;
      return typed;
    }
    if (event == LineEditor::Event::kInterrupt) {
      typed.interrupted = true;
      return typed;
    }
  }
  typed.line = editor.line();
  return typed;
}

TEST(LineEditor, EditingKeys) {
  struct Case {
    const char* keys;
    const char* line;
    const char* screen;
  };
  const Case cases[] = {
      {"12\r", "12", "12\r\n"},
      {"12\n", "12", "12\r\n"},
      {"12\1773\r", "13", "12\b \b3\r\n"},
      {"12\b\b\b3\r", "3", "12\b \b\b \b3\r\n"},   // Backspace on an empty line does nothing
      {"12\0233\r", "13", "12\b \b3\r\n"},         // Ctrl-S
      {"99\x1b`7\r", "7", "99\b \b\b \b7\r\n"},    // a lone Esc clears the line
      {"99\0017\r", "7", "99\b \b\b \b7\r\n"},     // Ctrl-A
      {"4\x1b[D2\r", "42", "42\r\n"},              // cursor left: ignored
      {"4\x1b[15~2\r", "42", "42\r\n"},            // F5
      {"4\x1bOP2\r", "42", "42\r\n"},              // F1 (SS3)
      {"4\x1b[[A2\r", "42", "42\r\n"},             // F1 on the Linux console
      {"4\x1bx2\r", "42", "42\r\n"},               // Alt-x
      {"4\t\x1a\x02\0202\r", "42", "42\r\n"},      // tab, Ctrl-Z and other control keys
      {"55\x1b\r", "", "55\b \b\b \b\r\n"},        // Esc, then Enter at once: both count
      {"\x8F\xE0\r", "\x8F\xE0", "\x8F\xE0\r\n"},  // code page 866 letters are characters
  };
  for (const Case& c : cases) {
    LineEditor editor;
    const Typed typed = type(editor, c.keys);
    EXPECT_TRUE(typed.ended) << c.keys;
    EXPECT_EQ(typed.line, c.line) << c.keys;
    EXPECT_EQ(typed.screen, c.screen) << c.keys;
  }
}

TEST(LineEditor, CopiesFromThePreviousLineAtTheSamePosition) {
  LineEditor editor;
  type(editor, "123.5\r");
  Typed typed = type(editor, "9\x06\r");  // Ctrl-F: the rest
  EXPECT_EQ(typed.line, "923.5");
  EXPECT_EQ(typed.screen, "923.5\r\n");
  typed = type(editor, "\x04\x04\r");  // Ctrl-D: one character each
  EXPECT_EQ(typed.line, "92");
  typed = type(editor, "abc\x04\x06\r");  // nothing left to copy beyond the previous line
  EXPECT_EQ(typed.line, "abc");
  EXPECT_EQ(typed.screen, "abc\r\n");
}

TEST(LineEditor, KeepsAtMost126Characters) {
  LineEditor editor;
  const std::string keys = std::string(130, 'x') + "\r";
  Typed typed = type(editor, keys);
  EXPECT_EQ(typed.line, std::string(126, 'x'));
  EXPECT_EQ(typed.screen, std::string(126, 'x') + "\r\n");  // the ignored ones are not shown
  typed = type(editor, "y\x06\r");                          // copying stops at the capacity too
  EXPECT_EQ(typed.line, "y" + std::string(125, 'x'));
}

TEST(LineEditor, EchoOffShowsNothingButStillEdits) {
  LineEditor editor;
  const Typed typed = type(editor, "ab\177c\r", false);
  EXPECT_EQ(typed.line, "ac");
  EXPECT_EQ(typed.screen, "");
}

TEST(LineEditor, CtrlCInterrupts) {
  LineEditor editor;
  const Typed typed = type(editor, "12\0033\r");
  EXPECT_TRUE(typed.interrupted);
  EXPECT_FALSE(typed.ended);
}

TEST(LineEditor, LoneEscWaitsForItsTimeout) {
  LineEditor editor;
  editor.start_line(true);
  std::string screen;
  editor.feed('5', screen);
  editor.feed(0x1b, screen);
  EXPECT_TRUE(editor.escape_pending());
  EXPECT_EQ(editor.line(), "5");  // not cleared before the timeout says it was the key
  editor.feed('[', screen);
  EXPECT_FALSE(editor.escape_pending());  // a sequence: no timeout any more
}

}  // namespace
}  // namespace numlab
