// The terminal display as a user at an 80 x 24 terminal reads it: every chart of every
// program in a tmux pane, read back with its colours; a terminal too small for a chart;
// a KOI8-R terminal; a terminal without colour under auto.

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/built_displays.hpp"
#include "tests/support/fields.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty.hpp"
#include "tests/support/shell.hpp"
#include "tests/support/tmux.hpp"

namespace numlab::testing {
namespace {

// One cell of the pane: its character (UTF-8) and its foreground colour as tmux wrote
// it ("" for the default).
struct Cell {
  std::string text;
  std::string fg;
};
using Pane = std::vector<std::vector<Cell>>;

// The foreground colour after an SGR sequence's parameters.
void apply_sgr(const std::string& params, std::string& fg) {
  std::vector<std::string> p;
  std::istringstream in(params);
  for (std::string part; std::getline(in, part, ';');) p.push_back(part);
  if (p.empty()) fg.clear();
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i].empty() ? 0 : std::stoi(p[i]);
    if (v == 0 || v == 39) fg.clear();
    if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = p[i];
    if ((v == 38 || v == 48) && i + 1 < p.size()) {
      const std::size_t n = p[i + 1] == "5" ? 2 : 4;
      std::string colour;
      for (std::size_t k = i + 1; k <= i + n && k < p.size(); ++k) colour += p[k] + ";";
      if (v == 38) fg = colour;
      i += n;
    }
  }
}

Pane parse_pane(const std::string& styled) {
  Pane pane(1);
  std::string fg;
  for (std::size_t i = 0; i < styled.size();) {
    const auto c = static_cast<unsigned char>(styled[i]);
    if (c == '\n') {
      pane.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < styled.size() && styled[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < styled.size() && !std::isalpha(static_cast<unsigned char>(styled[end]))) ++end;
      if (end < styled.size() && styled[end] == 'm') apply_sgr(styled.substr(i + 2, end - i - 2), fg);
      i = end + 1;
    } else {
      const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      pane.back().push_back({styled.substr(i, n), fg});
      i += n;
    }
  }
  if (pane.back().empty()) pane.pop_back();
  return pane;
}

bool is_braille(const Cell& cell) {
  return cell.text.size() == 3 && cell.text[0] == '\xE2' && (cell.text[1] & 0xFC) == ('\xA0' & 0xFC);
}

std::string row_text(const std::vector<Cell>& row) {
  std::string text;
  for (const Cell& cell : row) text += cell.text;
  return text;
}

// Runs of characters that are neither blank nor part of the picture, with their columns.
struct Word {
  int from = 0, to = 0;  // [from, to)
  std::string text;
};

std::vector<Word> words_of(const std::vector<Cell>& row) {
  std::vector<Word> words;
  for (int c = 0; c < static_cast<int>(row.size()); ++c) {
    const Cell& cell = row[static_cast<std::size_t>(c)];
    const bool part = cell.text != " " && !is_braille(cell);
    if (part && (words.empty() || words.back().to != c)) words.push_back({c, c, ""});
    if (part) {
      words.back().to = c + 1;
      words.back().text += cell.text;
    }
  }
  return words;
}

bool has_digit(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Chart {
  std::vector<std::string> titles;    // UTF-8, whole, one row each
  int curves = 0;                     // colours the curves show in
  std::vector<std::string> legend{};  // names (ASCII) written in their curves' colours
  // Questions the program asks once this chart is left: text to wait for, keys to type.
  std::vector<std::pair<std::string, std::string>> then{};
};

// The columns at which name stands in the row as a whole (no other character of a text
// right before or after it).
std::vector<int> name_columns(const std::vector<Cell>& row, const std::string& name) {
  auto text_at = [&](int c) {
    return c >= 0 && c < static_cast<int>(row.size()) && row[static_cast<std::size_t>(c)].text != " " &&
           !is_braille(row[static_cast<std::size_t>(c)]);
  };
  std::vector<int> found;
  const int n = static_cast<int>(name.size());
  for (int c = 0; c + n <= static_cast<int>(row.size()); ++c) {
    bool same = !text_at(c - 1) && !text_at(c + n);
    for (int i = 0; i < n && same; ++i)
      same = row[static_cast<std::size_t>(c) + static_cast<std::size_t>(i)].text == name.substr(i, 1);
    if (same) found.push_back(c);
  }
  return found;
}

// The frame's colour: its top-left corner, the first cell of the picture ("" when the
// pane shows no picture).
std::string frame_colour(const Pane& pane) {
  for (const auto& row : pane) {
    const auto corner = std::find_if(row.begin(), row.end(), is_braille);
    if (corner != row.end()) return corner->fg;
  }
  return "";
}

bool has_title(const std::vector<Cell>& row, const Chart& chart) {
  const std::string text = row_text(row);
  return std::any_of(chart.titles.begin(), chart.titles.end(),
                     [&](const std::string& title) { return text.find(title) != std::string::npos; });
}

// The titles, whole, each in a row where no curve is, inside the frame: the frame's side
// is drawn after the title's end in its row.
void check_titles(const Pane& pane, const Chart& chart, const std::string& frame_fg,
                  const std::string& plain) {
  for (const std::string& title : chart.titles) {
    const auto row = std::find_if(pane.begin(), pane.end(), [&](const auto& r) {
      return row_text(r).find(title) != std::string::npos;
    });
    ASSERT_NE(row, pane.end()) << title << "\n" << plain;
    for (const Cell& cell : *row)
      EXPECT_FALSE(is_braille(cell) && cell.fg != frame_fg) << "curve in the row of " << title;
    const std::vector<Word> words = words_of(*row);
    ASSERT_FALSE(words.empty());
    EXPECT_TRUE(is_braille(row->back())) << "the title runs past the frame: " << title << "\n" << plain;
  }
}

// The parameters of each SGR sequence (ESC [ digits and semicolons m) in `text`.
std::vector<std::string> sgr_parameters(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    const std::size_t end = text.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && text[end] == 'm') found.push_back(text.substr(at + 2, end - at - 2));
  }
  return found;
}

// Every number is a whole label, every word keeps a blank from the next, and the Y
// labels, ending in one column, share no row with X labels.
void check_labels(const Pane& pane, const Chart& chart, const std::string& plain) {
  std::map<int, int> number_ends;  // outside the rows of X labels
  std::vector<std::vector<Word>> label_rows;
  std::map<int, std::vector<int>> rows_ending;  // row numbers of the numbers ending in a column
  for (int r = 0; r < static_cast<int>(pane.size()); ++r) {
    const auto& row = pane[static_cast<std::size_t>(r)];
    if (has_title(row, chart)) continue;
    const std::vector<Word> words = words_of(row);
    // The words of the legend's names ("degree 1") are no labels.
    std::set<int> named;
    for (const std::string& name : chart.legend)
      for (const int c : name_columns(row, name))
        for (int k = c; k < c + static_cast<int>(name.size()); ++k) named.insert(k);
    int numbers = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (has_digit(words[i].text) && !named.contains(words[i].from)) {
        EXPECT_TRUE(is_decimal(words[i].text, 2, true)) << "not a whole label: " << words[i].text << "\n"
                                                        << plain;
        ++numbers;
      }
      if (i > 0) {
        bool blank = false;
        for (int c = words[i - 1].to; c < words[i].from; ++c)
          blank = blank || row[static_cast<std::size_t>(c)].text == " ";
        EXPECT_TRUE(blank) << words[i - 1].text << " touches " << words[i].text << "\n" << plain;
      }
    }
    if (numbers >= 3) {
      label_rows.push_back(words);
    } else {
      for (const Word& w : words) {
        if (!has_digit(w.text) || named.contains(w.from)) continue;
        ++number_ends[w.to];
        rows_ending[w.to].push_back(r);
      }
    }
  }
  ASSERT_FALSE(label_rows.empty()) << plain;
  ASSERT_FALSE(number_ends.empty()) << plain;
  const int y_end =
      std::max_element(number_ends.begin(), number_ends.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  EXPECT_GE(number_ends[y_end], 2 * static_cast<int>(chart.titles.size())) << plain;
  // Never on adjacent rows.
  const std::vector<int>& y_rows = rows_ending[y_end];
  for (std::size_t i = 1; i < y_rows.size(); ++i)
    EXPECT_GE(y_rows[i] - y_rows[i - 1], 2) << "Y labels on adjacent rows\n" << plain;
  for (const auto& words : label_rows)
    for (const Word& w : words)
      EXPECT_NE(w.to, y_end) << "a Y label among the X labels: " << w.text << "\n" << plain;
}

// Everything the pane must show of a chart to be legible; last, each curve in a colour
// of its own, none in the grid's.
void check_chart(const Pane& pane, const Chart& chart, const std::string& plain) {
  const std::string frame_fg = frame_colour(pane);
  ASSERT_FALSE(frame_fg.empty()) << plain;
  ASSERT_NO_FATAL_FAILURE(check_titles(pane, chart, frame_fg, plain));
  ASSERT_NO_FATAL_FAILURE(check_labels(pane, chart, plain));
  std::set<std::string> colours;
  for (const auto& row : pane) {
    for (const Cell& cell : row)
      if (is_braille(cell) && cell.fg != frame_fg) colours.insert(cell.fg);
  }
  EXPECT_EQ(static_cast<int>(colours.size()), chart.curves) << plain;
  // A legend's names, each in a curve's colour, no two in the same.
  std::set<std::string> named;
  for (const std::string& name : chart.legend) {
    std::string fg;
    for (const auto& row : pane) {
      if (has_title(row, chart)) continue;
      for (const int c : name_columns(row, name)) fg = row[static_cast<std::size_t>(c)].fg;
    }
    EXPECT_TRUE(colours.contains(fg)) << name << " in " << fg << "\n" << plain;
    EXPECT_TRUE(named.insert(fg).second) << name << " in the colour of another";
  }
}

struct ProgramRun {
  std::string program;
  std::vector<std::pair<std::string, std::string>> answers;  // text to wait for, keys to type
  std::vector<Chart> charts;
};

std::string on_the_terminal(const std::string& program) {
  return "env LC_ALL=C.UTF-8 NUMLAB_GRAPHICS=terminal NUMLAB_TERMINAL_PIXELS=symbols " +
         program_path(program) + "; sleep 600";
}

// Waits for a chart with these titles, other than the one before, drawn whole (the pane
// the same twice running); its pane in *styled and *plain.
bool wait_for_chart(const TmuxTerminal& term, const Chart& chart, const std::string& before,
                    std::string* styled, std::string* plain) {
  return eventually([&] {
    *plain = term.capture();
    for (const std::string& title : chart.titles)
      if (plain->find(title) == std::string::npos) return false;
    if (*plain == before) return false;
    *styled = term.capture_styled();
    return term.capture() == *plain;
  });
}

TEST(TerminalCharts, EveryChartOfEveryProgramIsLegibleAt80x24) {
  if (const char* why = no_terminal_in_tmux()) GTEST_SKIP() << why;
  const Chart profile{{"Profile of the Nozzle"}, 1}, mach{{"Disposition of  Mach number by the axis"}, 1};
  const Chart by_mach{{"Gasdynamic function,s from Mach number"}, 4},
      by_axis{{"Gasdynamic function,s by the axis"}, 4};
  const Chart ru_profile{{"Профиль сопла"}, 1}, ru_mach{{"Распределение числа маха вдоль оси сопла"}, 1};
  const Chart ru_functions{{"Газодинамические функции"}, 4};
  const std::vector<std::string> methods = {"bisection", "Newton", "false position", "chord",
                                            "second method"};
  const std::vector<std::string> interpolants = {"natural",  "clamped",  "degree 1",
                                                 "degree 2", "degree 3", "global"};
  const ProgramRun runs[] = {
      {"nozzle_study",
       {{"if no,enter - 2", "2 Enter"}, {"enter your choice", "1 Enter"}},
       {profile, mach, by_mach, by_axis}},
      {"nozzle_bisect",
       {},
       {ru_profile, ru_mach, ru_functions, ru_functions, ru_profile, ru_mach, ru_functions, ru_functions}},
      {"spline_study", {{"EpsMid", "Enter"}}, {{{"Y(X)", "Eps(Xi)"}, 3}}},
      {"lagrange_point", {{"Enter the point", "2.5 Enter"}}, {{{"Y(X)"}, 1}}},
      {"nozzle_compare",
       {{"if no,enter - 2", "2 Enter"}, {"Which point shall the last chart show", "5 Enter"}},
       {{{"Residual evaluations by point"}, 5, methods},
        {{"lg of the error by point"}, 5, methods},
        {{"lg of the error by step at point 5"}, 5, methods}}},
      {"interp_compare",
       {{"Enter 1, 2 or 3", "1 Enter"}, {"or 320", "80 Enter"}},
       {{{"lg of the largest error against lg h"}, 6, interpolants},
        {{"lg of the error along x for n = 80"},
         5,
         {"natural", "clamped", "degree 1", "degree 2", "degree 3"},
         {{"Which node count shall the last chart show", "20 Enter"}}},
        {{"f and the interpolants for n = 20"}, 4, {"f", "global", "natural", "nodes"}}}},
  };
  for (const ProgramRun& run : runs) {
    SCOPED_TRACE(run.program);
    TmuxTerminal term(on_the_terminal(run.program));
    for (const auto& [text, keys] : run.answers) {
      ASSERT_TRUE(term.wait_for(text)) << term.capture();
      term.keys(keys);
    }
    std::string before;
    for (std::size_t i = 0; i < run.charts.size(); ++i) {
      SCOPED_TRACE("chart " + std::to_string(i + 1));
      std::string styled, plain;
      ASSERT_TRUE(wait_for_chart(term, run.charts[i], before, &styled, &plain)) << term.capture();
      const Pane pane = parse_pane(styled);
      ASSERT_EQ(pane.size(), 24u);
      check_chart(pane, run.charts[i], plain);
      // The exact dialogue's picture as it always was: every row of the terminal, and no
      // status line.
      EXPECT_TRUE(std::any_of(pane.back().begin(), pane.back().end(), is_braille)) << plain;
      EXPECT_EQ(plain.find("Press Enter"), std::string::npos) << plain;
      before = plain;
      term.keys("Enter");
      for (const auto& [text, keys] : run.charts[i].then) {
        ASSERT_TRUE(term.wait_for(text)) << term.capture();
        term.keys(keys);
      }
    }
  }
}

// The guided dialogue's wait on a chart says so in the terminal's last row, which the
// picture gives up: the chart is as legible as in the exact dialogue, nothing of it in
// that row.
TEST(TerminalCharts, TheGuidedDialogueSaysEnterGoesOnInARowUnderTheChart) {
  if (const char* why = no_terminal_in_tmux()) GTEST_SKIP() << why;
  const std::vector<Chart> charts = {{{"Profile of the Nozzle"}, 1},
                                     {{"Disposition of  Mach number by the axis"}, 1},
                                     {{"Gasdynamic function,s from Mach number"}, 4},
                                     {{"Gasdynamic function,s by the axis"}, 4}};
  TmuxTerminal term(
      "env LC_ALL=C.UTF-8 NUMLAB_GRAPHICS=terminal NUMLAB_TERMINAL_PIXELS=symbols "
      "NUMLAB_DIALOGUE=guided " +
      program_path("nozzle_study") + "; sleep 600");
  ASSERT_TRUE(type_to_the_first_chart(term)) << term.capture();
  std::string before;
  for (std::size_t i = 0; i < charts.size(); ++i) {
    SCOPED_TRACE("chart " + std::to_string(i + 1));
    std::string styled, plain;
    ASSERT_TRUE(wait_for_chart(term, charts[i], before, &styled, &plain)) << term.capture();
    Pane pane = parse_pane(styled);
    ASSERT_EQ(pane.size(), 24u) << plain;
    const std::vector<Cell> status = pane.back();
    pane.pop_back();
    check_chart(pane, charts[i], plain);
    // The frame's bottom just above the status line, and nothing of the chart in it.
    EXPECT_TRUE(std::any_of(pane.back().begin(), pane.back().end(), is_braille)) << plain;
    EXPECT_FALSE(std::any_of(status.begin(), status.end(), is_braille)) << plain;
    const std::vector<Word> words = words_of(status);
    ASSERT_FALSE(words.empty()) << plain;
    std::string line = row_text(status).substr(static_cast<std::size_t>(words.front().from));
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, "Chart " + std::to_string(i + 1) + " - Press Enter to go on") << plain;
    // Centred under the picture, in the white of the title.
    EXPECT_LE(std::abs(words.front().from - (80 - words.back().to)), 1) << plain;
    std::string title_fg;
    for (const auto& row : pane) {
      if (row_text(row).find(charts[i].titles[0]) == std::string::npos) continue;
      for (const Word& w : words_of(row))
        if (charts[i].titles[0].starts_with(w.text)) title_fg = row[static_cast<std::size_t>(w.from)].fg;
    }
    ASSERT_FALSE(title_fg.empty()) << plain;
    for (const Word& w : words) EXPECT_EQ(status[static_cast<std::size_t>(w.from)].fg, title_fg) << w.text;
    before = plain;
    term.keys("Enter");
  }
}

TEST(TerminalCharts, ATerminalTooSmallIsToldTheSizeAndGetsTheChartWhenEnlarged) {
  if (const char* why = no_terminal_in_tmux()) GTEST_SKIP() << why;
  TmuxTerminal term(on_the_terminal("nozzle_study"));
  ASSERT_TRUE(type_to_the_first_chart(term)) << term.capture();
  term.resize(40, 12);
  std::string notice;
  ASSERT_TRUE(term.wait_for("This chart needs a terminal of", &notice)) << term.capture();
  EXPECT_EQ(notice.find("Profile of the Nozzle"), std::string::npos) << notice;
  // In the middle of the 12 rows, each line centred in the 40 columns.
  std::vector<std::string> lines;
  std::istringstream in(notice);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[4], "     This chart needs a terminal of") << notice;
  // " *at least C columns x R rows"
  std::string_view size_line = lines[5];
  size_line.remove_prefix(std::min(size_line.find_first_not_of(' '), size_line.size()));
  const auto size = fields_between(size_line, {"at least ", " columns x ", " rows"});
  ASSERT_TRUE(size && all_digits((*size)[0]) && all_digits((*size)[1]) && (*size)[2].empty()) << lines[5];
  EXPECT_EQ(lines[6], "         (this one is 40 x 12).") << notice;
  const int cols = std::stoi(std::string((*size)[0])), rows = std::stoi(std::string((*size)[1]));
  EXPECT_GT(rows, 12);
  EXPECT_LE(rows, 24);
  EXPECT_LE(cols, 80);
  // At the size it asked for, the chart.
  term.resize(cols, rows);
  ASSERT_TRUE(term.wait_for("Profile of the Nozzle")) << term.capture();
  EXPECT_FALSE(term.shows("This chart needs"));
}

// A program on a pseudo-terminal of its own: at each step, once its text has come, Enter
// until the program goes on (the next step's text comes, or after the last the program
// ends).
ProcessResult run_on_pty(const std::string& program, const std::map<std::string, std::string>& env,
                         const std::vector<std::string>& steps) {
  PtyOptions options;
  options.env = env;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "TERM_PROGRAM", "KITTY_WINDOW_ID", "COLORTERM",
                       "TMUX",    "NUMLAB_CHARTS"};
  if (env.contains("NUMLAB_CHARTS")) options.unset_env.pop_back();
  PtyProgram running(program_path(program), options);
  ProcessResult result;
  if (!running.started()) return result;
  bool answered = true;
  for (std::size_t i = 0; i < steps.size() && answered; ++i) {
    answered = running.expect(steps[i]);
    const std::size_t mark = running.screen().size();
    answered = answered && running.enter_until([&] {
      return i + 1 < steps.size() ? running.screen().find(steps[i + 1], mark) != std::string::npos
                                  : running.exited();
    });
  }
  result.exit_code = running.wait_exit();
  result.timed_out = !answered || result.exit_code < 0;
  result.out = running.screen();
  return result;
}

std::string koi8r_to_utf8(const std::string& text) {
  iconv_t converter = iconv_open("UTF-8", "KOI8-R");
  std::string out(text.size() * 3, '\0');
  char* in = const_cast<char*>(text.data());
  char* to = out.data();
  std::size_t left = text.size(), room = out.size();
  iconv(converter, &in, &left, &to, &room);
  iconv_close(converter);
  out.resize(out.size() - room);
  return out;
}

TEST(TerminalCharts, AKoi8RTerminalGetsItsOwnCharacters) {
  if (!kTerminalBuilt) GTEST_SKIP() << "built without libchafa: no terminal display";
  const std::string was = std::setlocale(LC_ALL, nullptr);
  const bool have_locale = std::setlocale(LC_ALL, "ru_RU.KOI8-R") != nullptr;
  std::setlocale(LC_ALL, was.c_str());
  if (!have_locale) GTEST_SKIP() << "no ru_RU.KOI8-R locale (scripts/setup makes it)";
  const ProcessResult r = run_on_pty("nozzle_bisect",
                                     {{"LC_ALL", "ru_RU.KOI8-R"},
                                      {"NUMLAB_GRAPHICS", "terminal"},
                                      {"NUMLAB_TERMINAL_PIXELS", "symbols"},
                                      {"TERM", "xterm-256color"}},
                                     std::vector<std::string>(8, "\x1b[?1049h"));
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0);
  // The first chart's frame, read as the KOI8-R terminal does.
  const std::size_t start = r.out.find("\x1b[?1049h"), end = r.out.find("\x1b[?1049l");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string frame = r.out.substr(start, end - start);
  const std::string shown = koi8r_to_utf8(frame);
  EXPECT_NE(shown.find("Профиль сопла"), std::string::npos);
  EXPECT_NE(frame.find("\xF0\xD2\xCF\xC6\xC9\xCC\xD8 \xD3\xCF\xD0\xCC\xC1"), std::string::npos);  // in KOI8-R
  EXPECT_EQ(frame.find("Профиль"), std::string::npos);  // not in UTF-8
  // The picture in the half blocks KOI8-R has, not in braille it lacks.
  EXPECT_TRUE(shown.find("▀") != std::string::npos || shown.find("▄") != std::string::npos);
  EXPECT_EQ(shown.find("⠉"), std::string::npos);
}

TEST(TerminalCharts, AutoTellsADumbTerminalOfEachChartItCannotShow) {
  const std::string dir = ::testing::TempDir() + "numlab_dumb_charts_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  struct Case {
    std::map<std::string, std::string> env;
    std::string line;
  };
  const std::string begin = "numlab: this terminal cannot show chart 1, \"Y(X)\" and \"Eps(Xi)\"; ";
  const Case cases[] = {
      {{{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "dumb"}}, begin + "Enter goes on\r\n"},
      {{{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "dumb"}, {"NUMLAB_CHARTS", dir}},
       begin + "saved as " + dir + "/spline_study-1.png; Enter goes on\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ProcessResult r = run_on_pty("spline_study", c.env, {"EpsMid", "Enter goes on"});
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, 0);
    // One line, after the table, and no picture: no alternate screen, no colour.
    EXPECT_NE(r.out.find("EpsMid"), std::string::npos);
    EXPECT_EQ(r.out.find(c.line), r.out.rfind(c.line));
    EXPECT_GT(r.out.find(c.line), r.out.find("EpsMid")) << r.out;
    EXPECT_EQ(r.out.find("\x1b["), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::exists(dir + "/spline_study-1.png"));
  std::filesystem::remove_all(dir);
  // A standard output that is no terminal gets the dialogue only, as before.
  const ProcessResult piped = run_process(
      program_path("spline_study"), with_input("\n\n", {{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "dumb"}}));
  ASSERT_FALSE(piped.timed_out);
  EXPECT_EQ(piped.out.find("numlab:"), std::string::npos);
  EXPECT_EQ(piped.err.find("numlab:"), std::string::npos);
}

TEST(TerminalCharts, AutoOnTheLinuxConsoleDrawsHalfBlocksInItsEightColours) {
  if (!kTerminalBuilt) GTEST_SKIP() << "built without libchafa: no terminal display";
  const ProcessResult r =
      run_on_pty("spline_study", {{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "linux"}}, {"EpsMid", "Eps(Xi)"});
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0);
  const std::size_t start = r.out.find("Eps(Xi)");
  ASSERT_NE(start, std::string::npos);
  const std::string chart = r.out.substr(0, r.out.find("\x1b[?1049l", start));
  EXPECT_TRUE(chart.find("\u2580") != std::string::npos || chart.find("\u2584") != std::string::npos);
  for (const char* braille : {"\xE2\xA0", "\xE2\xA1", "\xE2\xA2", "\xE2\xA3"})
    EXPECT_EQ(chart.find(braille), std::string::npos);  // no braille: the console's font has none
  // Foreground colours of the eight only, and the four curves in four of them.
  std::set<std::string> foreground;
  for (const std::string& p : sgr_parameters(chart)) {
    EXPECT_EQ(p.find("38;"), std::string::npos) << p;
    EXPECT_FALSE(p.size() == 2 && p[0] == '9') << p;
    if (p.size() == 2 && p[0] == '3') foreground.insert(p);
  }
  EXPECT_GE(foreground.size(), 4u);  // the grid's and the three curves'
}

}  // namespace
}  // namespace numlab::testing
