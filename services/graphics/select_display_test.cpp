#include "services/graphics/select_display.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <typeinfo>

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
  if (!display) return false;
  const std::unique_ptr<Display> made = factory();
  const Display& a = *display;
  const Display& b = *made;
  return typeid(a) == typeid(b);
}

class DisplayChoiceTest : public testing::Test {
 protected:
  // No display server: auto must not pick a window in these tests.
  void SetUp() override {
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
  unsetenv("NUMLAB_CHARTS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("NUMLAB_GRAPHICS", c.value, 1);
    testing::internal::CaptureStderr();
    auto device = make_graphics_device("prog");
    const std::string err = testing::internal::GetCapturedStderr();
    std::int16_t driver = 0, mode = 0;
    device->InitGraph(driver, mode, "");
    EXPECT_EQ(device->GraphResult() == 0, c.opens);
    EXPECT_EQ(err.empty(), !c.complains) << err;
    device->CloseGraph();
  }
  unsetenv("NUMLAB_GRAPHICS");
}

}  // namespace
}  // namespace numlab::graphics
