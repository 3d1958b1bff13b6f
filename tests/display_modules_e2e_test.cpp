// The display modules in the programs' runs: headless runs never load them, naming a
// display loads its module, and a module of another interface version is refused and
// taken for a display that is not there.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/graphics/display_modules.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty.hpp"

namespace numlab::testing {
namespace {

namespace fs = std::filesystem;

// The programs that show charts, with typed input that answers every question.
struct ChartProgram {
  const char* name;
  const char* input;
};
const ChartProgram kChartPrograms[] = {
    {"nozzle_study", "2\n1\n\n\n\n\n\n"},
    {"nozzle_bisect", "\n\n\n\n\n\n\n\n"},
    {"spline_study", "\n\n"},
    {"lagrange_point", "2.5\n\n\n\n"},
};
constexpr const char* kLagrangeInput = "2.5\n\n\n\n";

// The dynamic loader's trace (LD_DEBUG=files) names each object whose initialisers run.
bool initialised(const std::string& trace, const std::string& object) {
  return trace.find("calling init: " + object) != std::string::npos;
}

// A copy of a built program in a folder of its own, where it looks for its display
// modules in lib/numlab beside its bin/; module is where a test puts one.
struct ProgramCopy {
  ProgramCopy(const std::string& name, const std::string& module_file) {
    if (tree.path.empty()) return;
    program = tree.path / "bin" / name;
    module = tree.path / "lib" / "numlab" / module_file;
    fs::create_directories(program.parent_path());
    fs::create_directories(module.parent_path());
    fs::copy_file(program_path(name), program);
  }
  bool made() const { return !program.empty() && fs::exists(program); }
  TempDir tree;
  fs::path program, module;
};

TEST(DisplayModulesInARun, HeadlessRunsMapNeitherLibrary) {
  for (const ChartProgram& p : kChartPrograms) {
    for (const char* graphics : {"image", "auto"}) {
      SCOPED_TRACE(std::string(p.name) + " NUMLAB_GRAPHICS=" + graphics);
      // No terminal and no display server (the runner takes both away).
      const ProcessResult r = run_process(
          program_path(p.name), with_input(p.input, {{"NUMLAB_GRAPHICS", graphics}, {"LD_DEBUG", "files"}}));
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      ASSERT_TRUE(initialised(r.err, "/")) << "no loader trace:\n" << r.err;
      for (const char* library : {"libnumlab_", "libchafa", "libSDL2", "libglib"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library << " in\n" << r.err;
    }
  }
}

TEST(DisplayModulesInARun, NamingTheWindowLoadsItsModuleWhichCannotOpenWithoutADisplay) {
  if (!graphics::display_module_built(graphics::DisplayModule::window))
    GTEST_SKIP() << "this build has no window display";
  const fs::path module = graphics::display_module_dir() / "libnumlab_window_display.so";
  const ProcessResult r =
      run_process(program_path("lagrange_point"),
                  with_input(kLagrangeInput, {{"NUMLAB_GRAPHICS", "window"}, {"LD_DEBUG", "files"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(initialised(r.err, module.string())) << r.err;
}

TEST(DisplayModulesInARun, AModuleOfAnotherVersionIsTakenForNone) {
  if (!graphics::display_module_built(graphics::DisplayModule::window))
    GTEST_SKIP() << "this build looks for no window module";
  // A copy of the program, with a test module in its window module's place.
  const ProgramCopy copy("lagrange_point", "libnumlab_window_display.so");
  ASSERT_TRUE(copy.made());
  struct Case {
    const char* file;
    int exit_code;
    bool shown;
  };
  const Case cases[] = {
      {"libnumlab_test_display_this_version.so", 0, true},
      {"libnumlab_test_display_other_version.so", 1, false},  // as if no window display were built
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::copy_file(fs::path(NUMLAB_TEST_MODULE_DIR) / c.file, copy.module,
                  fs::copy_options::overwrite_existing);
    const ProcessResult r =
        run_process(copy.program.string(), with_input(kLagrangeInput, {{"NUMLAB_GRAPHICS", "window"}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err.find("test display: ") != std::string::npos, c.shown) << r.err;
    // The module refused is named once.
    EXPECT_EQ(r.err.find("numlab: cannot use the display module ") != std::string::npos, !c.shown) << r.err;
  }
}

// A terminal display module cut short (a copy or an install that did not finish): runs
// on a terminal used to crash inside dlopen (SIGBUS) with the terminal left raw. Now the
// display counts as absent, one line says why, and auto shows the charts nowhere but in
// memory while the dialogue goes on.
TEST(DisplayModulesInARun, ADamagedModuleIsTakenForNoneWithOneWarning) {
  if (!graphics::display_module_built(graphics::DisplayModule::terminal))
    GTEST_SKIP() << "this build looks for no terminal module";
  const ProgramCopy copy("nozzle_study", "libnumlab_terminal_display.so");
  ASSERT_TRUE(copy.made());
  const std::string whole = read_file(graphics::display_module_dir() / "libnumlab_terminal_display.so");
  std::ofstream(copy.module, std::ios::binary) << whole.substr(0, 8192);

  PtyOptions options;
  options.env = {{"NUMLAB_GRAPHICS", "auto"}, {"TERM", "xterm-256color"}};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "NUMLAB_CHARTS", "NUMLAB_TERMINAL_PIXELS"};
  PtyProgram run(copy.program.string(), options);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.expect("if no,enter - 2") && run.type("2\r"));
  ASSERT_TRUE(run.expect("enter your choice") && run.type("1\r"));
  // Four charts in memory, then the closing text: Enter at each, one at a time.
  for (int i = 0; i < 50 && run.screen().find("goodbye") == std::string::npos; ++i) {
    run.type("\r");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    run.pump_until([&] { return std::chrono::steady_clock::now() > until; });
  }
  ASSERT_TRUE(run.expect("goodbye") && run.type("\r")) << run.screen();
  EXPECT_EQ(run.wait_exit(), 0) << run.screen();
  const std::string warning = "numlab: cannot use the display module \"" + copy.module.string() + "\": ";
  const std::size_t at = run.screen().find(warning);
  ASSERT_NE(at, std::string::npos) << run.screen();
  EXPECT_EQ(run.screen().find(warning, at + 1), std::string::npos) << "one warning only";
  EXPECT_NE(run.screen().find("the file is cut short; going on without it\r\n", at), std::string::npos);
  EXPECT_TRUE(same_modes(run.modes(), run.modes_before()));
}

}  // namespace
}  // namespace numlab::testing
