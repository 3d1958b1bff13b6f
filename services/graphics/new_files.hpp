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
#include <optional>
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

// The largest number a set can get: a folder that holds it, or a name of ours with a
// number past it, is full.
inline constexpr std::uint64_t kLargestFileNumber = UINT64_MAX;

struct SaveOutcome {
  std::uint64_t number = 0;  // the number the set got; 0 when it failed
  int error = 0;             // errno of the failure; 0 when the folder is full
  bool full = false;         // no number is left above the folder's highest
  std::string file;          // the file it failed on, DIR/<stem>-<n><suffix>; the folder when full
  std::string last_name;     // when full: DIR/<stem>-<kLargestFileNumber>
  // Why it failed, for a message: the system's text for the error, or that the folder is full.
  std::string reason() const;
};

class NumberedFiles {
 public:
  // The folder is made (with its parents) when it is missing, at the first save.
  NumberedFiles(std::filesystem::path dir, std::string stem, WriteFunction write = {});

  // Saves one set under one number. The first save of a run starts above the highest
  // number any <stem>-<n><suffix> of the folder holds (the suffixes of the set and those
  // given to count_also); every later one above the last number this object took. When
  // that would be past kLargestFileNumber (a name of ours with a number past it counts as
  // past it), nothing is saved: the folder is full, never numbered again from below.
  SaveOutcome save(std::span<const NewFile> files);

  // Names with these ends count too when the first number is picked, so that sets of
  // other kinds in the folder never share a number with this run's.
  void count_also(std::vector<std::string> suffixes) { counted_ = std::move(suffixes); }

  // The name of a set's file with number n (no folder).
  std::string name(std::uint64_t n, std::string_view suffix) const;

 private:
  int open_folder(SaveOutcome& outcome);
  // The highest number of ours the folder holds; nullopt when one is past the largest.
  std::optional<std::uint64_t> highest_number(int dir_fd, std::span<const NewFile> files) const;
  int write_temporary(int dir_fd, const NewFile& file, std::string& temp_name);
  int claim(int dir_fd, std::span<const std::string> temps, std::span<const NewFile> files,
            std::uint64_t& number, SaveOutcome& outcome);
  void fail(SaveOutcome& outcome, int error, std::uint64_t n, std::string_view suffix) const;
  void fail_full(SaveOutcome& outcome) const;

  std::filesystem::path dir_;
  std::string stem_;
  WriteFunction write_;
  std::uint64_t next_ = 0;  // 0 until the folder has been looked at
  bool full_ = false;       // the number kLargestFileNumber is taken, or one past it exists
  std::uint64_t temp_count_ = 0;
  std::vector<std::string> counted_;
};

}  // namespace numlab::graphics
