/*
 * Runs tables of cases through the terminal detection, the charset conversion and the choice of
 * symbols, without opening a terminal. Environments and codesets are passed in, so the locale and
 * TERM of the machine running the tests do not matter. The results do rest on chafa's terminal
 * database and on the sets the system's iconv knows.
 */
#include "services/graphics/displays/terminal_display.hpp"

#include <gtest/gtest.h>

#include <string>

namespace numlab::graphics {
namespace {

TEST(TerminalPixelsDetection, FollowsTheTerminalNamedInTheEnvironment) {
  struct Case {
    std::string variable;
    TerminalPixels expected;
  };
  const Case cases[] = {
      {"TERM=xterm-kitty", TerminalPixels::kitty},     {"TERM_PROGRAM=iTerm.app", TerminalPixels::iterm2},
      {"TERM=foot", TerminalPixels::sixels},           {"TERM=xterm-256color", TerminalPixels::symbols},
      {"TERM=tmux-256color", TerminalPixels::symbols}, {"TERM=linux", TerminalPixels::symbols},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    std::string variable = c.variable;
    // The list ends with nullptr, as detect_terminal_pixels requires, and points into the local
    // copy because environment entries are non-const char*.
    char* envp[] = {variable.data(), nullptr};
    EXPECT_EQ(detect_terminal_pixels(envp), c.expected);
  }
}

TEST(CharsetWriter, WritesCyrillicInTheLocalesSetAndWhatItLacksAsQuestionMarks) {
  struct Case {
    const char* codeset;
    std::string expected;  // of "Сопло — ⠿ ok"
  };
  // One '?' stands for a whole character, not for a byte: in ASCII the five two-byte Cyrillic
  // letters give five marks, and the three-byte dash and braille sign give one each.
  const Case cases[] = {
      {"UTF-8", "\u0421\u043E\u043F\u043B\u043E \u2014 \u283F ok"},
      {"KOI8-R", "\xF3\xCF\xD0\xCC\xCF ? ? ok"},
      {"CP866", "\x91\xAE\xAF\xAB\xAE ? ? ok"},
      {"ISO-8859-5", "\xC1\xDE\xDF\xDB\xDE ? ? ok"},
      {"ANSI_X3.4-1968", "????? ? ? ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    const CharsetWriter writer(c.codeset);
    EXPECT_EQ(writer.convert("\u0421\u043E\u043F\u043B\u043E \u2014 \u283F ok"), c.expected);
  }
}

TEST(CharsetWriter, SymbolsAreTheFinestTheSetAndTheTerminalShow) {
  struct Case {
    const char* codeset;
    const char* term;
    SymbolSet expected;
  };
  // The two UTF-8 rows differ only in TERM: "linux" rules braille out even though the set has it.
  const Case cases[] = {
      {"UTF-8", "xterm-256color", SymbolSet::braille}, {"UTF-8", "linux", SymbolSet::half_blocks},
      {"KOI8-R", "xterm", SymbolSet::half_blocks},     {"CP866", "xterm", SymbolSet::half_blocks},
      {"ISO-8859-5", "xterm", SymbolSet::ascii},       {"ANSI_X3.4-1968", "xterm", SymbolSet::ascii},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + c.term);
    EXPECT_EQ(symbols_for(CharsetWriter(c.codeset), c.term), c.expected);
  }
}

}  // namespace
}  // namespace numlab::graphics
