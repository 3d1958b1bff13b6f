// The chart window of nozzle_study on an Xvfb screen, resized to shapes other than the
// screen's: the picture is scaled to fit and centred between black bars; the next chart's
// window keeps the size; F11 (with a window manager to carry it out) makes it fullscreen
// and back; and under LANG=C the title the desktop reads is still whole.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_displays.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/running_program.hpp"
#include "tests/support/shell.hpp"
#include "tests/support/x_window.hpp"

namespace numlab::testing {
namespace {

// The text of one property as xprop prints it ('NAME(TYPE) = "..."'), its octal and
// backslash escapes undone; "-" when the window lacks it.
std::string property(const VirtualScreen& screen, const std::string& id, const std::string& name) {
  const std::string line = screen.x("LANG=C LC_ALL=C xprop -id " + id + " " + name);
  const auto open = line.find('"'), close = line.rfind('"');
  if (open == std::string::npos || close == open) return "-";
  std::string text;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] != '\\' || i + 1 >= close) {
      text += line[i];
    } else if (line[i + 1] >= '0' && line[i + 1] <= '7' && i + 3 < close) {
      text += static_cast<char>(std::stoi(line.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += line[++i];
    }
  }
  return text;
}

// The one window of nozzle_study; empty while there is none or more than one.
std::string the_window(const VirtualScreen& screen) {
  const std::string ids = screen.x("xdotool search --class nozzle_study");
  if (ids.empty() || ids.find('\n') + 1 != ids.size()) return "";
  return ids.substr(0, ids.size() - 1);
}

class WindowResize : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kWindowBuilt) GTEST_SKIP() << "built without SDL2: no window display";
    for (const char* tool : {"Xvfb", "xwd", "xdotool", "xprop"})
      if (!have_tool(tool))
        GTEST_SKIP() << tool << " is missing (Debian packages xvfb, x11-apps, xdotool, x11-utils)";
    screen_ = std::make_unique<VirtualScreen>("1600x1200x24", 4000, 2500);
    ASSERT_FALSE(screen_->display.empty()) << "Xvfb did not start";
    out_file_ = (dir_.path / "out.txt").string();
    // The C locale: the console's charset is ASCII, the window's title stays UTF-8.
    program_ = std::make_unique<RunningProgram>(
        program_path("nozzle_study"),
        std::vector<std::string>{"DISPLAY=" + screen_->display, "NUMLAB_GRAPHICS=window", "LANG=C",
                                 "LC_ALL=", "LC_CTYPE="},
        out_file_);
  }

  void TearDown() override {
    if (window_manager_ > 0) kill(window_manager_, SIGTERM);  // it also ends with the screen
  }

  const VirtualScreen& screen() const { return *screen_; }
  std::string output() const { return read_file(out_file_); }

  // Answers the questions up to the first chart; the id of its window once it is titled,
  // empty when it never is.
  std::string first_chart_window() const {
    program_->type("2\n1\n");
    std::string id;
    const bool shown = eventually([&] {
      id = the_window(*screen_);
      return !id.empty() && property(*screen_, id, "_NET_WM_NAME").find("Profile") != std::string::npos;
    });
    return shown ? id : "";
  }

  // Past the second chart: Enter for the other two and the closing one; the run ends well.
  void finish_the_run() const {
    program_->type("\n\n\n\n");
    ASSERT_TRUE(eventually([&] { return program_->exit_code() >= 0; })) << output();
    EXPECT_EQ(program_->exit_code(), 0);
  }

  // Starts evilwm on the screen, a small window manager that carries out fullscreen
  // requests; false when it is not installed or does not come up.
  bool start_window_manager() {
    if (!have_tool("evilwm")) return false;
    window_manager_ =
        static_cast<pid_t>(std::strtol(screen_->x("evilwm >/dev/null 2>&1 & echo $!").c_str(), nullptr, 10));
    return window_manager_ > 0 && eventually([&] {
             return screen_->x("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
           });
  }

  std::unique_ptr<RunningProgram> program_;

 private:
  TempDir dir_;
  std::unique_ptr<VirtualScreen> screen_;
  std::string out_file_;
  pid_t window_manager_ = -1;
};

TEST_F(WindowResize, TheScreenKeepsItsShapeBetweenBlackBarsAndTheTitleStaysWhole) {
  const VirtualScreen& screen = this->screen();
  const std::string id = first_chart_window();
  ASSERT_FALSE(id.empty()) << output();
  const std::string title = "nozzle_study \u2014 Profile of the Nozzle \u2014 Enter: continue";
  EXPECT_EQ(property(screen, id, "_NET_WM_NAME"), title);
  EXPECT_EQ(property(screen, id, "WM_NAME"), title);

  const graphics::Rgb white{255, 255, 255}, yellow = graphics::palette_rgb(14), black{};
  struct Case {
    int width, height;
    Geometry picture;  // where the screen lands inside the window
  };
  const Case cases[] = {
      {1500, 800, {216, 0, 1067, 800}},   // wider than 4:3: bars left and right
      {900, 1100, {0, 212, 900, 675}},    // taller: bars above and below
      {1280, 960, {0, 0, 1280, 960}},     // 4:3 exactly: no bars
      {1000, 1000, {0, 125, 1000, 750}},  // square
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    screen.x("xdotool windowsize " + id + " " + std::to_string(c.width) + " " + std::to_string(c.height));
    Geometry g;
    ASSERT_TRUE(eventually([&] { return window_geometry(screen, id, g) && g.width == c.width; }));
    ASSERT_EQ(g.height, c.height);
    const Geometry picture{g.x + c.picture.x, g.y + c.picture.y, c.picture.width, c.picture.height};
    Screenshot shot;
    auto pixel = [&](int sx, int sy) { return screen_pixel(shot, picture, sx, sy); };
    // Repainted at the new size once the frame's far corner is where the scale puts it.
    ASSERT_TRUE(eventually([&] {
      return parse_xwd(screen.x("xwd -root -silent"), shot) && pixel(600, 450) == white &&
             pixel(1, 1) == white;
    })) << output();
    for (auto [sx, sy] : {std::pair{600, 1}, {1, 450}, {51, 31}, {51, 420}, {570, 420}})
      EXPECT_EQ(pixel(sx, sy), white) << sx << "," << sy;
    EXPECT_EQ(pixel(570, 31), yellow);  // the profile's end, the box's top right corner
    // The frame's lines are one screen pixel wide, whatever their width in the window.
    for (auto [sx, sy] : {std::pair{0, 240}, {2, 240}, {599, 240}, {601, 240}, {300, 0}, {300, 2}})
      EXPECT_EQ(pixel(sx, sy), black) << sx << "," << sy;
    // The bars are black from the window's edge to the picture's.
    for (int y : {0, c.height / 2, c.height - 1}) {
      for (int x = 0; x < c.picture.x; x += 7) EXPECT_EQ(shot.at(g.x + x, g.y + y), black) << x << "," << y;
      for (int x = c.picture.x + c.picture.width; x < c.width; x += 7)
        EXPECT_EQ(shot.at(g.x + x, g.y + y), black) << x << "," << y;
    }
    for (int x : {0, c.width / 2, c.width - 1}) {
      for (int y = 0; y < c.picture.y; y += 7) EXPECT_EQ(shot.at(g.x + x, g.y + y), black) << x << "," << y;
      for (int y = c.picture.y + c.picture.height; y < c.height; y += 7)
        EXPECT_EQ(shot.at(g.x + x, g.y + y), black) << x << "," << y;
    }
  }

  // The next chart's window opens at the size the last one was left at.
  program_->type("\n");
  std::string next;
  ASSERT_TRUE(eventually([&] {
    next = the_window(screen);
    return !next.empty() && next != id;
  })) << output();
  ASSERT_TRUE(
      eventually([&] { return property(screen, next, "_NET_WM_NAME").find("Mach") != std::string::npos; }));
  EXPECT_EQ(property(screen, next, "_NET_WM_NAME"),
            "nozzle_study \u2014 Disposition of  Mach number by the axis \u2014 Enter: continue");
  Geometry g;
  ASSERT_TRUE(window_geometry(screen, next, g));
  EXPECT_EQ(g.width, 1000);
  EXPECT_EQ(g.height, 1000);

  finish_the_run();
}

TEST_F(WindowResize, SmallerThanTheScreenEveryLineStaysVisible) {
  // With no window manager to keep the least size the window asks for, a window made
  // smaller shows the screen shrunk by area: no frame or box line drops out.
  const VirtualScreen& screen = this->screen();
  const std::string id = first_chart_window();
  ASSERT_FALSE(id.empty()) << output();
  const graphics::Rgb white{255, 255, 255};
  for (const std::pair<int, int>& size : {std::pair{320, 240}, {400, 300}, {213, 160}}) {
    const int width = size.first, height = size.second;
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    screen.x("xdotool windowsize " + id + " " + std::to_string(width) + " " + std::to_string(height));
    Geometry g;
    ASSERT_TRUE(eventually([&] { return window_geometry(screen, id, g) && g.width == width; }));
    Screenshot shot;
    // White within a pixel of where the screen pixel lands.
    auto white_near = [&](int sx, int sy) {
      const int wx = sx * width / 640, wy = sy * height / 480;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = std::clamp(wx + dx, 0, width - 1), y = std::clamp(wy + dy, 0, height - 1);
          if (shot.at(g.x + x, g.y + y) == white) return true;
        }
      }
      return false;
    };
    ASSERT_TRUE(eventually([&] {
      return parse_xwd(screen.x("xwd -root -silent"), shot) && white_near(600, 450) && white_near(1, 1);
    })) << output();
    for (int at = 60; at < 560; at += 37) {
      for (const int y : {1, 31, 420, 450})
        EXPECT_TRUE(white_near(at, y)) << "the line at y " << y << ", x " << at;
    }
    for (int at = 40; at < 420; at += 29) {
      for (const int x : {1, 51, 570, 600})
        EXPECT_TRUE(white_near(x, at)) << "the line at x " << x << ", y " << at;
    }
  }
  program_->type("\n");
  finish_the_run();
}

TEST_F(WindowResize, EnterHeldDownGoesOnByOneChart) {
  const VirtualScreen& screen = this->screen();
  const std::string id = first_chart_window();
  ASSERT_FALSE(id.empty()) << output();
  // Held for longer than the keyboard's repeat delay: its repeats reach this window and,
  // once it goes, the next one.
  screen.x("xdotool windowfocus --sync " + id + " keydown Return sleep 1.5 keyup Return");
  std::string next;
  ASSERT_TRUE(eventually([&] {
    next = the_window(screen);
    return !next.empty() && next != id &&
           property(screen, next, "_NET_WM_NAME").find("Mach") != std::string::npos;
  })) << output();
  // Let go, it stays at the second chart.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < settle)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(the_window(screen), next);
  EXPECT_NE(property(screen, next, "_NET_WM_NAME").find("Mach"), std::string::npos);
  // A new press goes on by one.
  screen.x("xdotool windowfocus --sync " + next + " key Return");
  ASSERT_TRUE(eventually([&] {
    const std::string third = the_window(screen);
    return !third.empty() &&
           property(screen, third, "_NET_WM_NAME").find("from Mach number") != std::string::npos;
  })) << output();
  finish_the_run();
}

TEST_F(WindowResize, F11MakesTheWindowFullscreenAndBackAndTheNextChartKeepsIt) {
  if (!start_window_manager()) GTEST_SKIP() << "evilwm is missing (Debian package evilwm)";
  const VirtualScreen& screen = this->screen();
  const std::string id = first_chart_window();
  ASSERT_FALSE(id.empty()) << output();
  Geometry g;
  ASSERT_TRUE(window_geometry(screen, id, g));
  const Geometry windowed = g;
  EXPECT_EQ(windowed.width, 1440);

  // Fullscreen: the whole 1600 x 1200 screen, the picture 2.5 times its size.
  screen.x("xdotool windowfocus --sync " + id + " key F11");
  ASSERT_TRUE(eventually([&] { return window_geometry(screen, id, g) && g.width == 1600; })) << output();
  EXPECT_EQ(g.height, 1200);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  const graphics::Rgb white{255, 255, 255}, black{};
  Screenshot shot;
  auto pixel = [&](int sx, int sy) { return screen_pixel(shot, g, sx, sy); };
  ASSERT_TRUE(eventually([&] {
    return parse_xwd(screen.x("xwd -root -silent"), shot) && pixel(600, 450) == white &&
           pixel(601, 450) == black;
  })) << output();
  EXPECT_EQ(pixel(51, 420), white);
  EXPECT_EQ(pixel(52, 419), black);

  // F11 again: the window as it was.
  screen.x("xdotool windowfocus --sync " + id + " key F11");
  ASSERT_TRUE(eventually([&] { return window_geometry(screen, id, g) && g.width == windowed.width; }));
  EXPECT_EQ(g.height, windowed.height);

  // Fullscreen once more; the next chart opens fullscreen too.
  screen.x("xdotool windowfocus --sync " + id + " key F11");
  ASSERT_TRUE(eventually([&] { return window_geometry(screen, id, g) && g.width == 1600; }));
  program_->type("\n");
  std::string next;
  ASSERT_TRUE(eventually([&] {
    next = the_window(screen);
    return !next.empty() && next != id && window_geometry(screen, next, g) && g.width == 1600;
  })) << output();
  EXPECT_EQ(g.height, 1200);

  finish_the_run();
}

}  // namespace
}  // namespace numlab::testing
