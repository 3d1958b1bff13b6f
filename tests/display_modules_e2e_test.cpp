// The display modules in the programs' runs: headless runs never load them, naming a
// display loads its module, and a module of another interface version is refused and
// taken for a display that is not there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/graphics/display_modules.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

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
  const TempDir tree;
  ASSERT_FALSE(tree.path.empty());
  const fs::path program = tree.path / "bin" / "lagrange_point";
  const fs::path module = tree.path / "lib" / "numlab" / "libnumlab_window_display.so";
  fs::create_directories(program.parent_path());
  fs::create_directories(module.parent_path());
  fs::copy_file(program_path("lagrange_point"), program);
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
    fs::copy_file(fs::path(NUMLAB_TEST_MODULE_DIR) / c.file, module, fs::copy_options::overwrite_existing);
    const ProcessResult r =
        run_process(program.string(), with_input(kLagrangeInput, {{"NUMLAB_GRAPHICS", "window"}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err.find("test display: ") != std::string::npos, c.shown) << r.err;
  }
}

}  // namespace
}  // namespace numlab::testing
