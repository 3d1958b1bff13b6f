/*
 * Checks how a display is chosen for charts, from the words of the graphics setting down to the
 * device built from the environment. The terminfo tests write small compiled entries into a
 * temporary folder and read them back, so colour counts and the alternate screen are known in
 * advance. Display kinds are compared by dynamic type against what a factory makes. Environment
 * variables are shared by the whole process, so the tests that depend on them set or unset them
 * before the call that reads them.
 */
#include "services/graphics/select_display.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "services/graphics/display_factories.hpp"
#include "services/text/setting_text.hpp"

namespace numlab::graphics {
namespace {

TEST(GraphicsSetting, KnownValuesAndTheUnknownOne) {
  struct Case {
    const char* value;
    DisplayChoice choice;
    bool complains;
  };
  // Matching is exact: a capital letter or a trailing blank makes a word unknown. The last value
  // carries an escape sequence and a newline, to see that the warning still stays on one line.
  const Case cases[] = {
      {nullptr, DisplayChoice::automatic, false},
      {"", DisplayChoice::automatic, false},
      {"auto", DisplayChoice::automatic, false},
      {"image", DisplayChoice::image, false},
      {"none", DisplayChoice::none, false},
      {"terminal", DisplayChoice::terminal, false},
      {"window", DisplayChoice::window, false},
      {"Window", DisplayChoice::none, true},
      {"sixels", DisplayChoice::none, true},
      {"image ", DisplayChoice::none, true},
      {"x\x1b]0;t\x07\nnumlab: y", DisplayChoice::none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    std::ostringstream err;
    EXPECT_EQ(parse_graphics_setting(c.value, err), c.choice);
    if (c.complains) {
      const std::string line = err.str();
      // The value with a newline inside must also give a count of 1, which holds only if that
      // newline is escaped and the one ending the warning is real.
      EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
      for (const char* name : {"auto", "image", "none", "terminal", "window"})
        EXPECT_NE(line.find(name), std::string::npos) << name;
      // The value as shown_setting gives it: no byte of it reaches the console raw.
      EXPECT_EQ(line.rfind("numlab: NUMLAB_GRAPHICS=" + shown_setting(c.value) + " is not one of ", 0), 0u)
          << line;
    } else {
      EXPECT_TRUE(err.str().empty());
    }
  }
}

// Whether display is of the same kind as the one the factory makes.
bool same_kind(const std::unique_ptr<Display>& display, std::unique_ptr<Display> (*factory)()) {
  // Null is no kind at all, and it must be ruled out before the dereference below.
  if (!display) return false;
  const std::unique_ptr<Display> made = factory();
  // typeid gives the dynamic type only for an expression of polymorphic class type; applied to the
  // unique_ptrs it would compare equal for any two displays.
  const Display& a = *display;
  const Display& b = *made;
  return typeid(a) == typeid(b);
}

class DisplayChoiceTest : public ::testing::Test {
 protected:
  // No display server: auto must not pick a window in these tests.
  void SetUp() override {
    // These stay unset after the test, so later tests in the same process run without them too.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
};

TEST_F(DisplayChoiceTest, WithoutATerminalAutoAndImageStayInMemory) {
  for (DisplayChoice c : {DisplayChoice::automatic, DisplayChoice::image}) {
    auto d = make_display(c, "prog", /*stdout_is_terminal=*/false);
    EXPECT_TRUE(same_kind(d, &make_headless_display));
    EXPECT_TRUE(d->open());
  }
  // image means the raster even on a terminal.
  EXPECT_TRUE(same_kind(make_display(DisplayChoice::image, "prog", true), &make_headless_display));
}

TEST_F(DisplayChoiceTest, NoneAndDisplaysNotBuiltCannotOpen) {
  EXPECT_FALSE(make_display(DisplayChoice::none, "prog", true)->open());
  // A null from the factory means that display is not built in, and make_display then falls back
  // to the unopenable one. Where it is built in, the check is skipped because the outcome depends
  // on the machine.
  if (!make_terminal_display("prog", TerminalUse::any)) {
    EXPECT_TRUE(same_kind(make_display(DisplayChoice::terminal, "prog", true), &make_unopenable_display));
  }
  if (!make_window_display("prog", WindowUse::any)) {
    EXPECT_TRUE(same_kind(make_display(DisplayChoice::window, "prog", true), &make_unopenable_display));
  }
}

TEST_F(DisplayChoiceTest, DeviceFromTheEnvironment) {
  struct Case {
    const char* value;
    bool opens;
    bool complains;
  };
  const Case cases[] = {{"image", true, false}, {"none", false, false}, {"bogus", false, true}};
  // With a charts folder set, make_graphics_device would wrap the display in a saving one and keep
  // its file numbering in a static for the rest of the process.
  unsetenv("NUMLAB_CHARTS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("NUMLAB_GRAPHICS", c.value, 1);
    ::testing::internal::CaptureStderr();
    // The setting is read and warned about while the device is made, so standard error is captured
    // around this call alone.
    auto device = make_graphics_device("prog");
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::int16_t driver = 0, mode = 0;
    device->InitGraph(driver, mode, "");
    EXPECT_EQ(device->GraphResult() == 0, c.opens);
    EXPECT_EQ(err.empty(), !c.complains) << err;
    device->CloseGraph();
  }
  unsetenv("NUMLAB_GRAPHICS");
}

// A compiled terminfo entry: colors (number 13) when given, smcup (string 28) when
// alternate; 16-bit numbers (legacy) or 32-bit ones.
std::string terminfo_entry(std::optional<int> colors, bool alternate, bool wide_numbers) {
  std::string out;
  auto u16 = [&](int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  const std::string names = "t|a test entry";
  u16(wide_numbers ? 01036 : 0432);
  // The size counts the NUL that ends the names.
  u16(static_cast<int>(names.size()) + 1);
  u16(3);   // booleans
  u16(14);  // numbers, up to max_colors
  u16(29);  // strings, up to enter_ca_mode
  u16(9);   // string table: "\E[?1049h" and its NUL
  out += names;
  out += '\0';
  out += std::string(3, '\1');
  // Numbers must start on an even byte. The present sizes add up to 30 and need no padding, but a
  // names text one character longer would.
  if (out.size() % 2) out += '\0';
  for (int i = 0; i < 14; ++i) {
    const int v = i == 13 && colors ? *colors : -1;
    u16(v & 0xFFFF);
    // The upper half repeats the sign: -1 becomes 0xFFFF twice, which the reader joins to -1 and
    // turns into 0 colours, while 256 gets an upper half of 0.
    if (wide_numbers) u16(v < 0 ? 0xFFFF : 0);
  }
  // Offset 0 points at the start of the string table, where smcup is written; 0xFFFF marks a
  // string as absent.
  for (int i = 0; i < 29; ++i) u16(i == 28 && alternate ? 0 : 0xFFFF);
  out += std::string("\x1b[?1049h") + '\0';
  return out;
}

class Terminfo : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/numlab_terminfo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void add(const std::string& name, const std::string& entry, bool hex_folder = false) const {
    // 63 is the hexadecimal code of 'c', so an entry put there is found only if its name starts
    // with that letter.
    const std::string sub = hex_folder ? "63" : name.substr(0, 1);
    std::filesystem::create_directories(dir_ + "/" + sub);
    std::ofstream(dir_ + "/" + sub + "/" + name, std::ios::binary) << entry;
  }
  // The first folder does not exist, so each successful lookup also shows that the search moves on
  // to the next one.
  std::vector<std::string> dirs() const { return {dir_ + "/none", dir_}; }
  std::string dir_;
};

TEST_F(Terminfo, ReadsColoursAndTheAlternateScreenInBothForms) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit numbers" : "16-bit numbers");
    // The second pass overwrites the same files with the wide form.
    add("colour", terminfo_entry(256, true, wide));
    add("mono", terminfo_entry(std::nullopt, true, wide));
    add("console", terminfo_entry(8, false, wide));
    add("cube", terminfo_entry(88, true, wide), /*hex_folder=*/true);
    const auto colour = read_terminfo("colour", dirs());
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->colors, 256);
    EXPECT_TRUE(colour->alternate_screen);
    const auto mono = read_terminfo("mono", dirs());
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->colors, 0);
    const auto console = read_terminfo("console", dirs());
    ASSERT_TRUE(console);
    EXPECT_EQ(console->colors, 8);
    EXPECT_FALSE(console->alternate_screen);
    // The folder "c" exists but holds no such entry, so this is found only through the hexadecimal
    // folder tried after it.
    ASSERT_TRUE(read_terminfo("cube", dirs()));
    EXPECT_EQ(read_terminfo("cube", dirs())->colors, 88);
    EXPECT_FALSE(read_terminfo("missing", dirs()));
    EXPECT_FALSE(read_terminfo("../etc/passwd", dirs()));
  }
  // The file opens, but its first two bytes, 'n' and 'o', make 0x6F6E, which is neither magic
  // number.
  add("broken", "not an entry");
  EXPECT_FALSE(read_terminfo("broken", dirs()));
}

TEST_F(Terminfo, AutoLeavesOutTerminalsWithoutColour) {
  add("colour", terminfo_entry(256, true, false));
  add("mono", terminfo_entry(std::nullopt, true, false));
  add("console", terminfo_entry(8, false, false));
  struct Case {
    const char* term;
    bool shows;
  };
  // "console" sits exactly on the threshold of 8 colours, "mono" counts as 0, and a terminal with
  // no entry gets the benefit of the doubt.
  const Case cases[] = {{nullptr, false},  {"", false},      {"dumb", false},        {"mono", false},
                        {"console", true}, {"colour", true}, {"not-installed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    EXPECT_EQ(terminal_shows_charts(c.term, dirs()), c.shows);
  }
  // The system's own entries, where they are installed (ncurses-base).
  const std::vector<std::string> system = terminfo_dirs();
  for (const Case& c :
       {Case{"dumb", false}, Case{"vt100", false}, Case{"xterm-256color", true}, Case{"linux", true}}) {
    // A missing entry would count as showing charts and fail the vt100 case; "dumb" is refused by
    // name before a lookup.
    if (std::string(c.term) != "dumb" && !read_terminfo(c.term, system)) continue;
    EXPECT_EQ(terminal_shows_charts(c.term, system), c.shows) << c.term;
  }
}

// Gives the factory the signature without parameters that same_kind takes.
std::unique_ptr<Display> no_picture_display() {
  return make_no_picture_display(nullptr);
}

TEST_F(DisplayChoiceTest, AutoTellsADumbTerminalThatItShowsNoPicture) {
  const char* was = std::getenv("TERM");
  // The text is copied because setenv may invalidate the pointer getenv returned.
  const std::optional<std::string> term = was ? std::optional<std::string>(was) : std::nullopt;
  setenv("TERM", "dumb", 1);
  EXPECT_TRUE(same_kind(make_display(DisplayChoice::automatic, "prog", true), &no_picture_display));
  // Not on a standard output that is no terminal: nothing of a chart goes there.
  EXPECT_TRUE(same_kind(make_display(DisplayChoice::automatic, "prog", false), &make_headless_display));
  if (make_terminal_display("prog", TerminalUse::any) && read_terminfo("xterm-256color", terminfo_dirs())) {
    setenv("TERM", "xterm-256color", 1);
    // Either terminal mode or a window may win here, depending on the machine, so only the
    // in-memory display is ruled out.
    EXPECT_FALSE(same_kind(make_display(DisplayChoice::automatic, "prog", true), &make_headless_display));
  }
  if (term)
    setenv("TERM", term->c_str(), 1);
  else
    unsetenv("TERM");
}

TEST(NoPictureLine, NamesTheChartTheFileAndThatEnterGoesOn) {
  Raster raster;
  const std::vector<TextRun> texts;
  PointSet profile, spline_a, spline_b, error;
  profile.title = "Profile of the Nozzle ";
  spline_a.title = spline_b.title = "Y(X)";
  error.title = "Eps(Xi)";
  const std::vector<PointSet> one = {profile}, panels = {spline_a, spline_b, error}, none;
  struct Case {
    int n;
    const std::vector<PointSet>* sets;
    std::string saved_as, expected;
  };
  // Covers a trailing blank dropped from a title, a title shared by two point sets named once, the
  // saved-as clause left out for an empty name, and an escape byte in a file name shown as \x1B.
  const Case cases[] = {
      {1, &one, "",
       "numlab: this terminal cannot show chart 1, \"Profile of the Nozzle\"; Enter goes on\r\n"},
      {2, &panels, "out/spline_study-2.png",
       "numlab: this terminal cannot show chart 2, \"Y(X)\" and \"Eps(Xi)\"; saved as "
       "out/spline_study-2.png; "
       "Enter goes on\r\n"},
      {3, &none, "a\x1b]0;b",
       "numlab: this terminal cannot show chart 3; saved as a\\x1B]0;b; Enter goes on\r\n"},
  };
  for (const Case& c : cases) {
    const ScreenView screen{raster, texts, *c.sets};
    EXPECT_EQ(no_picture_line(c.n, screen, c.saved_as), c.expected);
  }
}

}  // namespace
}  // namespace numlab::graphics
