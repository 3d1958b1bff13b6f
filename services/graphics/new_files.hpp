#pragma once
// Numbered files that appear in a folder only as new regular files, each whole or not at
// all. A set of files (a chart's image and its data) is written first into temporary
// files of the folder, each created with O_CREAT | O_EXCL | O_NOFOLLOW, so no name that
// exists is ever opened: not a file, a symlink (dangling or not), a FIFO or a device.
// Then each is hard-linked onto its final name DIR/<stem>-<n><suffix>; linkat never
// replaces a name, so an existing one (an earlier run's file, another run that got there
// first, anything else) fails with EEXIST and the set tries the next number. The
// temporary names are removed at the end, and on every failure whatever the set had made.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace numlab::graphics {

// How the bytes reach a file descriptor; write(2) unless a test stands in a full disk.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// One file of a set: the end of its name (".png") and its bytes.
struct NewFile {
  std::string_view suffix;
  std::string_view bytes;
};

struct SaveOutcome {
  std::uint64_t number = 0;  // the number the set got; 0 when it failed
  int error = 0;             // errno of the failure
  std::string file;          // the file it failed on, DIR/<stem>-<n><suffix>
};

class NumberedFiles {
 public:
  // The folder is made (with its parents) when it is missing, at the first save.
  NumberedFiles(std::filesystem::path dir, std::string stem, WriteFunction write = {});

  // Saves one set under one number. The first save of a run starts above the highest
  // number any <stem>-<n><suffix> of the folder holds (the suffixes of the set and those
  // given to count_also); every later one above the last number this object took.
  SaveOutcome save(std::span<const NewFile> files);

  // Names with these ends count too when the first number is picked, so that sets of
  // other kinds in the folder never share a number with this run's.
  void count_also(std::vector<std::string> suffixes) { counted_ = std::move(suffixes); }

  // The name of a set's file with number n (no folder).
  std::string name(std::uint64_t n, std::string_view suffix) const;

 private:
  int open_folder(SaveOutcome& outcome);
  std::uint64_t highest_number(int dir_fd, std::span<const NewFile> files) const;
  int write_temporary(int dir_fd, const NewFile& file, std::string& temp_name);
  int claim(int dir_fd, std::span<const std::string> temps, std::span<const NewFile> files,
            std::uint64_t& number, SaveOutcome& outcome);
  void fail(SaveOutcome& outcome, int error, std::uint64_t n, std::string_view suffix) const;

  std::filesystem::path dir_;
  std::string stem_;
  WriteFunction write_;
  std::uint64_t next_ = 0;  // 0 until the folder has been looked at
  std::uint64_t temp_count_ = 0;
  std::vector<std::string> counted_;
};

}  // namespace numlab::graphics
