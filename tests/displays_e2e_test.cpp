// The terminal and window displays end to end: nozzle_study on a terminal made by tmux,
// and in a window on an Xvfb screen read back with xwd.

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef NUMLAB_TEST_XLIB
#include <X11/Xlib.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/built_displays.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty.hpp"
#include "tests/support/pty_charts.hpp"
#include "tests/support/running_program.hpp"
#include "tests/support/shell.hpp"
#include "tests/support/tmux.hpp"
#include "tests/support/x_window.hpp"
#include "tests/support/xvfb.hpp"

namespace numlab::testing {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether text (UTF-8) has a braille symbol (U+2800..U+28FF), the cells of the picture.
bool has_braille(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '\xE2' && (text[i + 1] & 0xFC) == ('\xA0' & 0xFC)) return true;
  return false;
}

// The column (0-based, in characters) at which text starts on a line of UTF-8; -1 when
// it is not there.
int column_of(const std::string& line, const std::string& text) {
  const std::size_t at = line.find(text);
  if (at == std::string::npos) return -1;
  int column = 0;
  for (std::size_t i = 0; i < at; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
  return column;
}

TEST(TerminalDisplay, ShowsTheChartAsTextAndGivesTheConsoleBack) {
  if (const char* why = no_terminal_in_tmux()) GTEST_SKIP() << why;
  TmuxTerminal term(nozzle_study_on_the_terminal("echo EXIT=$?; sleep 600"));
  std::string before, chart;
  ASSERT_TRUE(type_to_the_first_chart(term, &before, &chart)) << term.capture();

  // The first chart covers the console: its title, axis names and labels are characters.
  EXPECT_EQ(chart.find("enter your choice"), std::string::npos) << chart;
  EXPECT_TRUE(has_braille(chart)) << chart;  // the picture, as braille dots
  for (const char* label : {"0.00", "0.25", "0.75", "X", "Y"})
    EXPECT_NE(chart.find(label), std::string::npos) << label;
  const std::vector<std::string> chart_lines = lines_of(chart);
  ASSERT_EQ(chart_lines.size(), 24u);
  // The title in the row under the frame's top, the X labels in the row over its bottom.
  EXPECT_NE(chart_lines[1].find("Profile of the Nozzle"), std::string::npos) << chart;
  EXPECT_NE(chart_lines[22].find("0.13"), std::string::npos) << chart;

  // Enter moves on to the next chart (that typed keys are not echoed over a chart is
  // KeysTypedAtAChartAreReadWithoutAnEcho's).
  term.keys("Enter");
  ASSERT_TRUE(term.wait_for("Mach number by the axis")) << term.capture();
  term.keys("Enter");
  ASSERT_TRUE(eventually([&] { return !term.shows("Mach number by the axis"); })) << term.capture();
  term.keys("Enter");
  std::string third;
  ASSERT_TRUE(eventually([&] {
    third = term.capture();
    return third.find("Profile of the Nozzle") == std::string::npos &&
           third.find("Mach number by") == std::string::npos;
  }));
  term.keys("Enter");

  // After the last chart: the console as it was, then the closing text.
  std::string after;
  ASSERT_TRUE(term.wait_for("goodbye", &after)) << term.capture();
  const std::vector<std::string> before_lines = lines_of(before);
  const std::vector<std::string> after_lines = lines_of(after);
  std::size_t asked = 0;
  while (asked < before_lines.size() && before_lines[asked].find("enter your choice") == std::string::npos)
    ++asked;
  ASSERT_LT(asked, before_lines.size());
  ASSERT_GT(after_lines.size(), asked + 1);
  for (std::size_t i = 0; i <= asked; ++i) EXPECT_EQ(after_lines[i], before_lines[i]) << "line " << i;
  EXPECT_EQ(after_lines[asked + 1], "1");  // the typed choice, echoed
  EXPECT_EQ(after.find("Profile of the Nozzle"), std::string::npos) << after;
  EXPECT_FALSE(has_braille(after)) << after;
  term.keys("Enter");
  ASSERT_TRUE(term.wait_for("EXIT=0")) << term.capture();
}

// Keys typed at a chart are read and not echoed. The second chart comes only once the
// program has read "abc" and the Enter after it, and an echo would have been written
// before it: so nothing the program wrote from the first chart to the second may hold
// "abc".
TEST(TerminalDisplay, KeysTypedAtAChartAreReadWithoutAnEcho) {
  if (!kTerminalBuilt) GTEST_SKIP() << "built without libchafa: no terminal display";
  PtyOptions options;
  options.env = {
      {"NUMLAB_GRAPHICS", "terminal"}, {"NUMLAB_TERMINAL_PIXELS", "symbols"}, {"TERM", "xterm-256color"}};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "TERM_PROGRAM", "KITTY_WINDOW_ID", "COLORTERM",
                       "TMUX",    "NUMLAB_CHARTS"};
  PtyProgram program(program_path("nozzle_study"), options);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.expect("if no,enter - 2") && program.type("2\r") &&
              program.expect("enter your choice") && program.type("1\r") &&
              program.expect("Profile of the Nozzle"))
      << program.screen();
  const std::size_t first_chart = program.screen().size();
  ASSERT_TRUE(program.type("abc\r"));
  ASSERT_TRUE(program.expect("Mach number by the axis")) << program.screen().substr(first_chart);
  EXPECT_EQ(program.screen().find("abc", first_chart), std::string::npos)
      << program.screen().substr(first_chart);
  ASSERT_TRUE(program.type("\r\r\r") && program.expect("goodbye") && program.type("\r"));
  EXPECT_EQ(program.wait_exit(), 0);
}

TEST(TerminalDisplay, RedrawsForTheNewSizeWhenTheTerminalIsResized) {
  if (const char* why = no_terminal_in_tmux()) GTEST_SKIP() << why;
  TmuxTerminal term(nozzle_study_on_the_terminal("echo EXIT=$?; sleep 600"));
  ASSERT_TRUE(type_to_the_first_chart(term)) << term.capture();
  term.resize(120, 40);
  // 107 x 40 cells hold the screen at 4:3, from column 6: the title starts at column
  // 6 + 301 / 5.98 of row 1, the X labels stand on row 38, over the frame's bottom.
  std::vector<std::string> lines;
  ASSERT_TRUE(eventually([&] {
    lines = lines_of(term.capture());
    return lines.size() == 40 && column_of(lines[1], "Profile of the Nozzle") == 56;
  })) << term.capture();
  EXPECT_NE(lines[38].find("0.13"), std::string::npos) << lines[38];
  for (int i = 0; i < 4; ++i) term.keys("Enter");
  std::string after;
  ASSERT_TRUE(term.wait_for("goodbye", &after)) << term.capture();
  // Nothing of the picture is left on the console text after the resize.
  EXPECT_FALSE(has_braille(after)) << after;
  EXPECT_NE(after.find("if no,enter - 2"), std::string::npos) << after;
}

TEST(TerminalDisplay, CtrlCDuringTheChartRestoresTheConsoleFirst) {
  if (const char* why = no_terminal_in_tmux()) GTEST_SKIP() << why;
  // After the program: whether the terminal echoes again ("echo", not "-echo").
  TmuxTerminal term(nozzle_study_on_the_terminal(
      "echo EXIT=$?; stty -a | tr ' ' '\\n' | grep -x -e -echo -e echo; echo DONE; sleep 600"));
  ASSERT_TRUE(type_to_the_first_chart(term)) << term.capture();
  // After a resize too (tmux then keeps long picture rows unless the screen is blanked).
  term.resize(120, 40);
  ASSERT_TRUE(eventually([&] {
    const std::vector<std::string> lines = lines_of(term.capture());
    return lines.size() == 40 && column_of(lines[1], "Profile of the Nozzle") == 56;  // redrawn
  }));
  term.keys("C-c");
  std::string after;
  ASSERT_TRUE(term.wait_for("DONE", &after)) << term.capture();
  const std::vector<std::string> lines = lines_of(after);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "enter your choice") ++at;
  ASSERT_LT(at + 4, lines.size()) << after;
  EXPECT_EQ(lines[at + 1], "1");
  EXPECT_EQ(lines[at + 2], "^C");
  EXPECT_EQ(lines[at + 3], "EXIT=255");
  EXPECT_EQ(lines[at + 4], "echo");
  EXPECT_FALSE(has_braille(after)) << after;
  EXPECT_EQ(after.find("Profile of the Nozzle"), std::string::npos) << after;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// The first kitty image in a terminal's output (a=T, f=32: RGBA rows, sent in base64
// chunks), as RGB; false when there is none.
bool first_kitty_image(const std::string& out, int& width, int& height, std::vector<graphics::Rgb>& pixels) {
  const std::size_t start = out.find("\x1b_Ga=T,f=32,");
  if (start == std::string::npos) return false;
  const std::size_t head_end = out.find("\x1b\\", start);
  const std::string head = out.substr(start, head_end - start);
  auto number = [&](const std::string& key) {
    const std::size_t at = head.find("," + key + "=");
    return at == std::string::npos
               ? 0
               : static_cast<int>(std::strtol(head.c_str() + at + key.size() + 2, nullptr, 10));
  };
  width = number("s");
  height = number("v");
  // Chunks "ESC _G m=1;<data> ESC \", the last with m=0 (and perhaps no data); each
  // chunk is base64 on its own, padding included.
  std::string bytes;
  auto decode = [&bytes](std::string_view chunk) {
    int bits = 0, value = 0;
    for (char ch : chunk) {
      int v;
      if (ch >= 'A' && ch <= 'Z')
        v = ch - 'A';
      else if (ch >= 'a' && ch <= 'z')
        v = ch - 'a' + 26;
      else if (ch >= '0' && ch <= '9')
        v = ch - '0' + 52;
      else if (ch == '+')
        v = 62;
      else if (ch == '/')
        v = 63;
      else
        break;  // '=': the chunk's padding
      value = (value << 6 | v) & 0xFFFFFF;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes += static_cast<char>((value >> bits) & 0xFF);
      }
    }
  };
  for (std::size_t at = head_end; (at = out.find("\x1b_Gm=", at)) != std::string::npos;) {
    const std::size_t end = out.find("\x1b\\", at);
    if (end == std::string::npos) break;
    const std::size_t semi = out.find(';', at);
    if (semi < end) decode(std::string_view(out).substr(semi + 1, end - semi - 1));
    const bool last = out[at + 5] == '0';
    at = end;
    if (last) break;
  }
  if (width <= 0 || height <= 0 || bytes.size() < static_cast<std::size_t>(width) * height * 4) return false;
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = {static_cast<std::uint8_t>(bytes[i * 4]), static_cast<std::uint8_t>(bytes[i * 4 + 1]),
                 static_cast<std::uint8_t>(bytes[i * 4 + 2])};
  return true;
}

// Which form reaches the terminal: the setting, else chafa's detection under auto.
TEST(TerminalDisplay, ImagesOrSymbolsAsSetOrDetected) {
  if (!kTerminalBuilt) GTEST_SKIP() << "built without libchafa: no terminal display";
  enum Form { kitty, sixels, iterm2, symbols };
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    Form expected;
  };
  const Case cases[] = {
      {"kitty set",
       {{"NUMLAB_GRAPHICS", "terminal"}, {"NUMLAB_TERMINAL_PIXELS", "kitty"}, {"TERM", "xterm-256color"}},
       kitty},
      {"sixels set",
       {{"NUMLAB_GRAPHICS", "terminal"}, {"NUMLAB_TERMINAL_PIXELS", "sixels"}, {"TERM", "xterm-256color"}},
       sixels},
      {"iterm2 set",
       {{"NUMLAB_GRAPHICS", "terminal"}, {"NUMLAB_TERMINAL_PIXELS", "iterm2"}, {"TERM", "xterm-256color"}},
       iterm2},
      {"symbols set",
       {{"NUMLAB_GRAPHICS", "terminal"}, {"NUMLAB_TERMINAL_PIXELS", "symbols"}, {"TERM", "xterm-kitty"}},
       symbols},
      {"auto, kitty", {{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "xterm-kitty"}}, kitty},
      {"auto, foot", {{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "foot"}}, sixels},
      {"auto, iTerm2",
       {{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}},
       iterm2},
      {"auto, xterm", {{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "xterm-256color"}}, symbols},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = run_charts_on_pty(c.env);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    // Four charts, each on the alternate screen and back.
    EXPECT_EQ(count_of(r.out, "\x1b[?1049h"), 4u);
    EXPECT_EQ(count_of(r.out, "\x1b[?1049l"), 4u);
    const bool has_kitty = r.out.find("\x1b_G") != std::string::npos;
    const bool has_iterm2 = r.out.find("\x1b]1337;File=") != std::string::npos;
    bool has_sixels = false;
    for (std::size_t at = 0; !has_sixels && (at = r.out.find("\x1bP", at)) != std::string::npos; ++at) {
      std::size_t end = at + 2;
      while (end < r.out.size() &&
             (std::isdigit(static_cast<unsigned char>(r.out[end])) || r.out[end] == ';'))
        ++end;
      has_sixels = end < r.out.size() && r.out[end] == 'q';
    }
    EXPECT_EQ(has_kitty, c.expected == kitty);
    EXPECT_EQ(has_sixels, c.expected == sixels);
    EXPECT_EQ(has_iterm2, c.expected == iterm2);
    // Symbols write the chart's texts as characters; images carry them as pixels.
    EXPECT_EQ(r.out.find("Profile of the Nozzle") != std::string::npos, c.expected == symbols);
    if (c.expected != kitty) continue;
    // The image is the chart: 61 x 23 cells of 10 x 20 pixels (the terminal tells no cell
    // size) hold it at 4:3; the box's corners stay white, its top right is the curve's end.
    int w = 0, h = 0;
    std::vector<graphics::Rgb> image;
    ASSERT_TRUE(first_kitty_image(r.out, w, h, image));
    EXPECT_EQ(w, 610);
    EXPECT_EQ(h, 460);
    auto near = [&](int sx, int sy, graphics::Rgb colour) {
      const int cx = sx * w / 640, cy = sy * h / 480;
      for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, h - 1); ++y)
        for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, w - 1); ++x)
          if (image[static_cast<std::size_t>(y) * w + x] == colour) return true;
      return false;
    };
    const graphics::Rgb white{255, 255, 255};
    for (auto [sx, sy] : {std::pair{51, 31}, {51, 420}, {570, 420}, {1, 1}, {600, 450}})
      EXPECT_TRUE(near(sx, sy, white)) << sx << "," << sy;
    EXPECT_TRUE(near(570, 31, graphics::palette_rgb(14)));
    EXPECT_FALSE(near(300, 200, white));
  }
}

// The id of the program's window whose title contains text; empty when there is none.
// (Titles are UTF-8, which xdotool's --name search misses, so windows are found by class.)
std::string window_titled(const VirtualScreen& screen, const std::string& text) {
  std::istringstream ids(screen.x("xdotool search --class nozzle_study"));
  for (std::string id; std::getline(ids, id);) {
    if (id.empty()) continue;
    if (screen.x("xdotool getwindowname " + id).find(text) != std::string::npos) return id;
  }
  return "";
}

#ifdef NUMLAB_TEST_XLIB
// Asks a window to close as a window manager does (WM_DELETE_WINDOW); false when the
// display cannot be reached.
bool ask_window_to_close(const std::string& display, const std::string& id) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(id);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
  return true;
}
#endif

// A program in a window on an X screen of the test's own, its output kept in a file.
class WindowDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kWindowBuilt) GTEST_SKIP() << "built without SDL2: no window display";
    if (!have_tool("Xvfb") || !have_tool("xwd") || !have_tool("xdotool"))
      GTEST_SKIP() << "Xvfb, xwd or xdotool is missing (Debian packages xvfb, x11-apps, xdotool)";
    screen_ = std::make_unique<VirtualScreen>("1600x1200x24", 1000, 3000);
    ASSERT_FALSE(screen_->display.empty()) << "Xvfb did not start";
    out_file = (dir_.path / "out.txt").string();
  }
  std::unique_ptr<RunningProgram> start(const std::string& name) const {
    return std::make_unique<RunningProgram>(
        program_path(name),
        std::vector<std::string>{"DISPLAY=" + screen_->display, "NUMLAB_GRAPHICS=window", "LC_ALL=C.UTF-8"},
        out_file);
  }
  const VirtualScreen& screen() const { return *screen_; }

  std::string out_file;

 private:
  TempDir dir_;
  std::unique_ptr<VirtualScreen> screen_;
};

TEST_F(WindowDisplay, ShowsTheChartInAWindowThatEnterCloses) {
  const VirtualScreen& screen = this->screen();
  const auto running = start("nozzle_study");
  RunningProgram& program = *running;
  program.type("2\n1\n");

  // Titled with the program and the chart.
  std::string id;
  ASSERT_TRUE(eventually([&] {
    id = window_titled(screen, "nozzle_study \u2014 Profile of the Nozzle");
    return !id.empty();
  })) << read_file(out_file);
  EXPECT_EQ(screen.x("xdotool getwindowname " + id),
            "nozzle_study \u2014 Profile of the Nozzle \u2014 Enter: continue\n");
  Geometry g;
  ASSERT_TRUE(window_geometry(screen, id, g));
  // 1600 x 1200 holds the screen 2.25 times with room for a frame.
  EXPECT_EQ(g.width, 1440);
  EXPECT_EQ(g.height, 1080);

  const graphics::Rgb white{255, 255, 255}, yellow = graphics::palette_rgb(14), black{};
  Screenshot shot;
  auto pixel = [&](int sx, int sy) { return screen_pixel(shot, g, sx, sy); };
  // The picture arrives once the window has painted it.
  ASSERT_TRUE(eventually([&] {
    return parse_xwd(screen.x("xwd -root -silent"), shot) && pixel(51, 31) == white;
  })) << read_file(out_file);
  // Corners of the frame and of the plotting box.
  for (auto [sx, sy] : {std::pair{1, 1}, {600, 1}, {1, 450}, {600, 450}, {51, 31}, {51, 420}, {570, 420}})
    EXPECT_EQ(pixel(sx, sy), white) << sx << "," << sy;
  // The profile ends at its largest X and radius, the top right corner of the box.
  EXPECT_EQ(pixel(570, 31), yellow);
  // The curve crosses the box from its left edge to its right edge.
  for (int sx : {51, 150, 300, 450, 569}) {
    bool found = false;
    for (int sy = 31; sy <= 420 && !found; ++sy) found = pixel(sx, sy) == yellow;
    EXPECT_TRUE(found) << "no curve at x " << sx;
  }
  EXPECT_EQ(pixel(300, 200), black);
  EXPECT_EQ(pixel(640 - 1, 480 - 1), black);

  // Enter on the console closes this window; the next chart opens its own.
  program.type("\n");
  ASSERT_TRUE(eventually([&] { return window_titled(screen, "Profile of the Nozzle").empty(); }));
  std::string next;
  ASSERT_TRUE(eventually([&] {
    next = window_titled(screen, "Mach number by the axis");
    return !next.empty();
  }));
  // Enter pressed in the window counts as Enter too.
  screen.x("xdotool windowfocus --sync " + next + " key Return");
  EXPECT_TRUE(eventually([&] { return window_titled(screen, "Mach number by the axis").empty(); }));
#ifdef NUMLAB_TEST_XLIB
  // Closing the window counts as Enter as well.
  std::string third;
  ASSERT_TRUE(eventually([&] {
    third = window_titled(screen, "Gasdynamic function,s from Mach number");
    return !third.empty();
  }));
  ASSERT_TRUE(ask_window_to_close(screen.display, third));
  EXPECT_TRUE(eventually([&] { return window_titled(screen, "from Mach number").empty(); }));
  ASSERT_TRUE(eventually([&] { return !window_titled(screen, "by the axis").empty(); }));
  program.type("\n\n");
#else
  program.type("\n\n\n");
#endif
  ASSERT_TRUE(eventually([&] { return program.exit_code() >= 0; })) << read_file(out_file);
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_NE(read_file(out_file).find("goodbye"), std::string::npos);
  EXPECT_EQ(screen.x("xdotool search --class nozzle_study"), "");
}

TEST_F(WindowDisplay, TheTwoPanelsOfSplineStudyShareOneWindow) {
  const VirtualScreen& screen = this->screen();
  const auto running = start("spline_study");
  RunningProgram& program = *running;
  program.type("\n");  // after the table
  std::string id;
  ASSERT_TRUE(eventually([&] {
    id = screen.x("xdotool search --class spline_study");
    return !id.empty();
  })) << read_file(out_file);
  EXPECT_EQ(std::count(id.begin(), id.end(), '\n'), 1) << "one window for both panels";
  id = id.substr(0, id.find('\n'));
  Geometry g;
  ASSERT_TRUE(window_geometry(screen, id, g));
  EXPECT_EQ(g.width * 3, g.height * 4);
  const graphics::Rgb white{255, 255, 255};
  Screenshot shot;
  auto pixel = [&](int sx, int sy) { return screen_pixel(shot, g, sx, sy); };
  // Both boxes are on the screen when it is shown: upper (51,31)-(570,195), lower
  // (51,260)-(570,420).
  ASSERT_TRUE(eventually([&] {
    return parse_xwd(screen.x("xwd -root -silent"), shot) && pixel(51, 260) == white;
  })) << read_file(out_file);
  for (auto [sx, sy] : {std::pair{51, 31}, {51, 195}, {570, 195}, {51, 260}, {51, 420}, {570, 420}})
    EXPECT_EQ(pixel(sx, sy), white) << sx << "," << sy;
  program.type("\n");
  ASSERT_TRUE(eventually([&] { return program.exit_code() >= 0; })) << read_file(out_file);
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_EQ(screen.x("xdotool search --class spline_study"), "");
}

// A display that cannot be had ends the program at the first chart with exit code 1 and
// no message.
TEST(DisplaysUnavailable, EndTheProgramWithExitCode1AndNoMessage) {
  struct Case {
    const char* graphics;
    const char* why;
  };
  for (const Case& c : {Case{"window", "no DISPLAY"}, Case{"terminal", "no terminal"}}) {
    SCOPED_TRACE(c.graphics);
    ProcessOptions options = with_input("2\n1\n");
    options.env["NUMLAB_GRAPHICS"] = c.graphics;
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    const ProcessResult r = run_process(program_path("nozzle_study"), options);  // no controlling terminal
    ASSERT_FALSE(r.timed_out) << c.why;
    EXPECT_EQ(r.exit_code, 1) << c.why;
    EXPECT_EQ(r.err, "") << c.why;
    const std::string last_line = "enter your choice\r\n";
    ASSERT_GE(r.out.size(), last_line.size());
    EXPECT_EQ(r.out.substr(r.out.size() - last_line.size()), last_line) << c.why;
  }
}

}  // namespace
}  // namespace numlab::testing
