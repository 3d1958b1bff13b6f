// The display modules' loader: where the programs look for them, what a module that is
// missing, broken, without its entry or of another interface version gives, and the
// table a module is handed.

#include "services/graphics/display_modules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/files.hpp"

namespace numlab::graphics {
namespace {

namespace fs = std::filesystem;

const fs::path kTestModules = NUMLAB_TEST_MODULE_DIR;
constexpr const char* kThisVersion = "libnumlab_test_display_this_version.so";
constexpr const char* kOtherVersion = "libnumlab_test_display_other_version.so";
constexpr const char* kEntry = "numlab_window_display_entry";

TEST(DisplayModuleDir, IsLibNumlabBesideTheFolderOfTheProgram) {
  // This test lives in tests/, the programs in bin/: both reach the same folder.
  EXPECT_EQ(display_module_dir(), (fs::path(NUMLAB_BIN_DIR) / ".." / "lib" / "numlab").lexically_normal());
}

TEST(LoadDisplayEntry, AModuleOfThisVersionGivesItsEntryWhichWorksThroughTheTable) {
  const NumlabDisplayEntry entry = load_display_entry(kTestModules, kThisVersion, kEntry);
  ASSERT_NE(entry, nullptr);
  const std::unique_ptr<Display> display(entry(&display_host(), "prog", 4, 0));
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(display->open());
  // A table of another version or size is refused by the module.
  for (const auto& [version, size] : {std::pair{kDisplayInterfaceVersion + 1, sizeof(DisplayHost)},
                                      std::pair{kDisplayInterfaceVersion, sizeof(DisplayHost) - 1}}) {
    DisplayHost other = display_host();
    other.version = version;
    other.size = size;
    EXPECT_EQ(entry(&other, "prog", 4, 0), nullptr) << version << " " << size;
  }
  EXPECT_EQ(entry(nullptr, "prog", 4, 0), nullptr);
}

TEST(LoadDisplayEntry, NothingUnlessTheFileLoadsIsOfThisVersionAndHasTheEntry) {
  const testing::TempDir temp;
  const fs::path& dir = temp.path;
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir / "libjunk.so") << "not a library\n";
  struct Case {
    fs::path dir;
    std::string file;
    const char* entry;
  };
  const Case cases[] = {
      {fs::path(), kThisVersion, kEntry},                       // no folder
      {dir, "libnumlab_window_display.so", kEntry},             // missing
      {dir, "libjunk.so", kEntry},                              // not a library
      {kTestModules, kOtherVersion, kEntry},                    // another interface version
      {kTestModules, kThisVersion, "numlab_no_display_entry"},  // no such entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir.string() + " " + c.file + " " + c.entry);
    EXPECT_EQ(load_display_entry(c.dir, c.file.c_str(), c.entry), nullptr);
  }
}

}  // namespace
}  // namespace numlab::graphics
