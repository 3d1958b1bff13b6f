// The display modules: where the programs look for them, what a module that is missing,
// broken or without its entry gives, that headless runs never load them, and that every
// program that shows charts has all that each module needs from it.

#include "services/graphics/display_modules.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.hpp"

namespace numlab::graphics {
namespace {

namespace fs = std::filesystem;

TEST(DisplayModuleDir, IsLibNumlabBesideTheFolderOfTheProgram) {
  // This test lives in tests/, the programs in bin/: both reach the same folder.
  EXPECT_EQ(display_module_dir(), (fs::path(NUMLAB_BIN_DIR) / ".." / "lib" / "numlab").lexically_normal());
}

TEST(LoadDisplayEntry, NothingUnlessTheFileLoadsAndHasTheEntry) {
  // A library this test surely has, as the positive case: libm, found through cos.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &info), 0);
  const fs::path libm(info.dli_fname);
  ASSERT_NE(load_display_entry(libm.parent_path(), libm.filename().c_str(), "cos"), nullptr);

  const fs::path dir = fs::temp_directory_path() / ("numlab_modules_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "libjunk.so") << "not a library\n";
  struct Case {
    fs::path dir;
    std::string file;
    const char* entry;
  };
  const Case cases[] = {
      {fs::path(), libm.filename().string(), "cos"},                        // no folder
      {dir, "libnumlab_window_display.so", "numlab_window_display_entry"},  // missing
      {dir, "libjunk.so", "numlab_window_display_entry"},                   // not a library
      {libm.parent_path(), libm.filename().string(), "numlab_terminal_display_entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir.string() + " " + c.file + " " + c.entry);
    EXPECT_EQ(load_display_entry(c.dir, c.file.c_str(), c.entry), nullptr);
  }
  fs::remove_all(dir);
}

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

fs::path module_dir() {
  return (fs::path(NUMLAB_BIN_DIR) / ".." / "lib" / "numlab").lexically_normal();
}

std::vector<fs::path> built_modules() {
  std::vector<fs::path> modules;
  for (const char* file : {"libnumlab_terminal_display.so", "libnumlab_window_display.so"}) {
    if (fs::exists(module_dir() / file)) modules.push_back(module_dir() / file);
  }
  return modules;
}

// The dynamic loader's trace (LD_DEBUG=files) names each object whose initialisers run.
bool initialised(const std::string& trace, const std::string& object) {
  return trace.find("calling init: " + object) != std::string::npos;
}

TEST(DisplayModulesInARun, HeadlessRunsMapNeitherLibrary) {
  for (const ChartProgram& p : kChartPrograms) {
    for (const char* graphics : {"image", "auto"}) {
      SCOPED_TRACE(std::string(p.name) + " NUMLAB_GRAPHICS=" + graphics);
      // No terminal and no display server (the runner takes both away).
      const testing::ProcessResult r = testing::run_process(
          testing::program_path(p.name),
          testing::with_input(p.input, {{"NUMLAB_GRAPHICS", graphics}, {"LD_DEBUG", "files"}}));
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      ASSERT_TRUE(initialised(r.err, "/")) << "no loader trace:\n" << r.err;
      for (const char* library : {"libnumlab_", "libchafa", "libSDL2", "libglib"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library << " in\n" << r.err;
    }
  }
}

TEST(DisplayModulesInARun, NamingTheWindowLoadsItsModuleWhichCannotOpenWithoutADisplay) {
  const fs::path module = module_dir() / "libnumlab_window_display.so";
  if (!fs::exists(module)) GTEST_SKIP() << "this build has no window display";
  const testing::ProcessResult r = testing::run_process(
      testing::program_path("lagrange_point"),
      testing::with_input("2.5\n\n\n\n", {{"NUMLAB_GRAPHICS", "window"}, {"LD_DEBUG", "files"}}));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(initialised(r.err, module.string())) << r.err;
}

TEST(DisplayModulesInARun, EveryChartProgramHasAllThatEachModuleNeeds) {
  const std::vector<fs::path> modules = built_modules();
  if (modules.empty()) GTEST_SKIP() << "this build has no terminal or window display";
  // Preloaded and bound at once, a module stops the program at start-up with "symbol
  // lookup error" when the program lacks (or does not export) a symbol it needs.
  std::string asan_options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  asan_options += ":verify_asan_link_order=0";  // the module comes before the runtime
  for (const ChartProgram& p : kChartPrograms) {
    for (const fs::path& module : modules) {
      SCOPED_TRACE(std::string(p.name) + " with " + module.filename().string());
      const testing::ProcessResult r = testing::run_process(
          testing::program_path(p.name), testing::with_input(p.input, {{"NUMLAB_GRAPHICS", "image"},
                                                                       {"LD_PRELOAD", module.string()},
                                                                       {"LD_BIND_NOW", "1"},
                                                                       {"ASAN_OPTIONS", asan_options}}));
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err.find("symbol"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace numlab::graphics
