// The display modules' loader: where the programs look for them, what a module that is
// missing, damaged, without its entry or of another interface version gives, and the
// table a module is handed.

#include "services/graphics/display_modules.hpp"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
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

// A copy of a file, cut after size bytes or changed at one offset.
void copy_cut(const fs::path& from, const fs::path& to, std::size_t size) {
  const std::string bytes = testing::read_file(from);
  std::ofstream(to, std::ios::binary) << bytes.substr(0, size);
}
void copy_changed(const fs::path& from, const fs::path& to, std::size_t offset, char byte) {
  std::string bytes = testing::read_file(from);
  bytes.at(offset) = byte;
  std::ofstream(to, std::ios::binary) << bytes;
}

// Where the last loadable segment of an ELF file ends in the file.
std::size_t end_of_segments(const fs::path& file) {
  const std::string bytes = testing::read_file(file);
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  std::size_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// A module that is missing is no display, silently; one that is there but damaged, of
// another version or without its entry is no display either, with one line that says
// why. None of them is mapped before its file has been read: a file cut short would
// crash the loader (SIGBUS).
TEST(LoadDisplayEntry, NothingUnlessTheFileIsWholeOfThisVersionAndHasTheEntry) {
  const testing::TempDir temp;
  const fs::path& dir = temp.path;
  ASSERT_FALSE(dir.empty());
  const fs::path good = kTestModules / kThisVersion;
  const std::size_t segments_end = end_of_segments(good);
  ASSERT_GT(segments_end, 4096u);
  std::ofstream(dir / "libjunk.so") << "not a library\n";
  copy_cut(good, dir / "header_only.so", sizeof(Elf64_Ehdr));
  copy_cut(good, dir / "first_page.so", 4096);
  copy_cut(good, dir / "last_byte_cut.so", segments_end - 1);
  copy_changed(good, dir / "other_machine.so", offsetof(Elf64_Ehdr, e_machine), 0x28);
  copy_changed(good, dir / "32_bit.so", EI_CLASS, ELFCLASS32);
  ASSERT_EQ(mkfifo((dir / "fifo.so").c_str(), 0600), 0);
  fs::create_directory(dir / "folder.so");
  struct Case {
    fs::path dir;
    std::string file;
    const char* entry;
    std::string why;  // in the warning; empty: no warning
  };
  const Case cases[] = {
      {fs::path(), kThisVersion, kEntry, ""},                          // no folder
      {dir, "libnumlab_window_display.so", kEntry, ""},                // not installed
      {dir, "libjunk.so", kEntry, "not an ELF file"},                  // not a library
      {dir, "header_only.so", kEntry, "program headers"},              // cut short
      {dir, "first_page.so", kEntry, "the file is cut short"},         // cut short
      {dir, "last_byte_cut.so", kEntry, "the file is cut short"},      // cut short
      {dir, "other_machine.so", kEntry, "built for another machine"},  //
      {dir, "32_bit.so", kEntry, "not a shared object of this program's kind"},
      {dir, "fifo.so", kEntry, "not a regular file"},
      {dir, "folder.so", kEntry, "not a regular file"},
      {kTestModules, kOtherVersion, kEntry,
       "interface version " + std::to_string(kDisplayInterfaceVersion + 1) + ", where this program has " +
           std::to_string(kDisplayInterfaceVersion)},
      {kTestModules, kThisVersion, "numlab_no_display_entry", "numlab_no_display_entry is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.entry);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_display_entry(c.dir, c.file.c_str(), c.entry), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.why.empty()) {
      EXPECT_EQ(err, "");
      continue;
    }
    const std::string path = (c.dir / c.file).string();
    EXPECT_EQ(err.rfind("numlab: cannot use the display module \"" + path + "\": ", 0), 0u) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
}

}  // namespace
}  // namespace numlab::graphics
