/*
 * Saves a group of files under one shared number, giving each its final name only after the
 * contents of all of them are written. A save opens the folder, writes every file under a
 * temporary name, then hard-links the temporaries to their numbered names. A link never replaces
 * an existing name, so a number taken by another run shows up as EEXIST and the next one is tried.
 * The folder is scanned for used numbers before the first claim; after that the next number and
 * the full flag carry over from save to save.
 */
#include "services/graphics/new_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <vector>

namespace numlab::graphics {
namespace {

// Names taken between one try and the next (other runs, or someone making them on
// purpose): how many numbers a set tries before it gives up.
constexpr int kNumberTries = 10000;
constexpr int kTemporaryTries = 100;

// A file past the size limit (ulimit -f) makes write fail with EFBIG instead of ending
// the program; a handler someone else installed is left alone.
void ignore_file_size_signal() {
  struct sigaction now {};
  if (sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
  }
}

// Compares device and inode, without following symbolic links; a name that cannot be examined
// counts as different.
bool same_file(int dir_fd, const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return fstatat(dir_fd, a.c_str(), &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstatat(dir_fd, b.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

NumberedFiles::NumberedFiles(std::filesystem::path dir, std::string stem, WriteFunction write)
    : dir_(std::move(dir)), stem_(std::move(stem)), write_(std::move(write)) {
  // A replacement must keep the contract of write(2): the count of bytes taken, or a negative
  // value with errno set, since write_temporary reads both.
  if (!write_) write_ = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
  ignore_file_size_signal();
}

std::string NumberedFiles::name(std::uint64_t n, std::string_view suffix) const {
  return stem_ + "-" + std::to_string(n) + std::string(suffix);
}

void NumberedFiles::fail(SaveOutcome& outcome, int error, std::uint64_t n, std::string_view suffix) const {
  outcome.number = 0;
  outcome.error = error;
  outcome.file = (dir_ / name(n, suffix)).string();
}

// The error stays 0 because no system call failed; reason() therefore looks at full before it
// turns the error into text.
void NumberedFiles::fail_full(SaveOutcome& outcome) const {
  outcome.number = 0;
  outcome.error = 0;
  outcome.full = true;
  outcome.file = dir_.string();
  outcome.last_name = name(kLargestFileNumber, "");
}

std::string SaveOutcome::reason() const {
  if (full) return "the folder is full: no number is left after " + last_name;
  return std::strerror(error);
}

// The caller closes the descriptor returned; on -1 the outcome already holds the error and the
// folder.
int NumberedFiles::open_folder(SaveOutcome& outcome) {
  std::error_code made;
  std::filesystem::create_directories(dir_, made);
  int fd = -1;
  if (!made) {
    // O_NONBLOCK: a FIFO given as the folder is refused by O_DIRECTORY, never waited on.
    fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    // A folder that may be written but not listed: the files go in, unnumbered by the scan.
    if (fd < 0 && errno == EACCES) fd = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    outcome.error = made ? made.value() : errno;
    outcome.file = dir_.string();
  }
  return fd;
}

std::optional<std::uint64_t> NumberedFiles::highest_number(int dir_fd, std::span<const NewFile> files) const {
  // A second descriptor is needed because closedir closes the one it was given, while dir_fd must
  // still serve the writes and links that follow.
  const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be listed counts as empty: numbering starts at 1, and claim steps over
  // the numbers already taken.
  if (list_fd < 0) return 0;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return 0;
  }
  const std::string prefix = stem_ + "-";
  std::optional<std::uint64_t> highest = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    name.remove_prefix(prefix.size());
    const std::size_t digits = name.find_first_not_of("0123456789");
    // With the stem "plot", "plot-12.png" goes on as digits = 2, while "plot-012.png" and
    // "plot-.png" are passed over, as names this class does not make.
    if (digits == 0 || digits == std::string_view::npos || name[0] == '0') continue;
    bool ours = false;
    for (const NewFile& file : files) ours = ours || name.substr(digits) == file.suffix;
    for (const std::string& suffix : counted_) ours = ours || name.substr(digits) == suffix;
    if (!ours) continue;
    std::uint64_t n = 0;
    const auto parsed = std::from_chars(name.data(), name.data() + digits, n);
    if (parsed.ec == std::errc::result_out_of_range) {
      highest.reset();  // past anything that can be counted: nothing goes above it
      break;
    }
    if (n > *highest) highest = n;
  }
  ::closedir(dir);
  return highest;
}

int NumberedFiles::write_temporary(int dir_fd, const NewFile& file, std::string& temp_name) {
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kTemporaryTries; ++attempt) {
    temp_name = "." + stem_ + "." + std::to_string(::getpid()) + "." + std::to_string(++temp_count_) + ".tmp";
    // O_EXCL refuses a name that already exists, even a symbolic link, so no other file is
    // overwritten; the counter then gives the next try a new name.
    fd = ::openat(dir_fd, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return errno;
  }
  if (fd < 0) return EEXIST;
  int error = 0;
  std::string_view left = file.bytes;
  while (!left.empty() && error == 0) {
    // A write may take only part of the data: if 4096 of 10000 bytes go in, the loop comes round
    // with the remaining 5904.
    const ssize_t put = write_(fd, left.data(), left.size());
    if (put > 0) {
      left.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0) {
      // No progress without an error would otherwise repeat for ever.
      error = EIO;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  // A network file system may report a failed write only here.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlinkat(dir_fd, temp_name.c_str(), 0);
    temp_name.clear();
  }
  return error;
}

// Links the whole set at one number or moves on. If "plot-7.png" is linked but "plot-7.csv"
// already exists, "plot-7.png" is removed again and both are tried at 8. On success number holds
// the one that was won, which may be above the one passed in.
int NumberedFiles::claim(int dir_fd, std::span<const std::string> temps, std::span<const NewFile> files,
                         std::uint64_t& number, SaveOutcome& outcome) {
  std::uint64_t n = number;
  for (int attempt = 0; attempt < kNumberTries; ++attempt) {
    std::size_t linked = 0;
    int error = 0;
    for (; linked < files.size(); ++linked) {
      const std::string final_name = name(n, files[linked].suffix);
      if (::linkat(dir_fd, temps[linked].c_str(), dir_fd, final_name.c_str(), 0) != 0) {
        error = errno;
        break;
      }
    }
    if (linked == files.size()) {
      number = n;
      return 0;
    }
    // Give the number back: remove the names this try made, and only those.
    for (std::size_t i = 0; i < linked; ++i) {
      const std::string final_name = name(n, files[i].suffix);
      if (same_file(dir_fd, final_name, temps[i])) ::unlinkat(dir_fd, final_name.c_str(), 0);
    }
    // Checked before the increment, so that the number never passes the largest one allowed.
    if (error == EEXIST && n == kLargestFileNumber) {
      full_ = true;
      fail_full(outcome);
      return EEXIST;
    }
    if (error == EEXIST) {
      // Only a taken name moves the number on; after EINTR the same number is tried again.
      ++n;
    } else if (error != EINTR) {
      fail(outcome, error, n, files[linked].suffix);
      return error;
    }
  }
  fail(outcome, EEXIST, n, files.empty() ? std::string_view() : files[0].suffix);
  return EEXIST;
}

SaveOutcome NumberedFiles::save(std::span<const NewFile> files) {
  SaveOutcome outcome;
  const int dir_fd = open_folder(outcome);
  if (dir_fd < 0) return outcome;
  // Zero means not scanned yet: a successful scan leaves next_ at 1 or more.
  if (next_ == 0 && !full_) {
    const std::optional<std::uint64_t> highest = highest_number(dir_fd, files);
    full_ = !highest || *highest == kLargestFileNumber;
    if (!full_) next_ = *highest + 1;
  }
  if (full_) {
    fail_full(outcome);
    ::close(dir_fd);
    return outcome;
  }
  std::vector<std::string> temps(files.size());
  int error = 0;
  for (std::size_t i = 0; i < files.size() && error == 0; ++i) {
    error = write_temporary(dir_fd, files[i], temps[i]);
    if (error != 0) fail(outcome, error, next_, files[i].suffix);
  }
  // A failed write or claim leaves next_ as it was, so the next save starts from the same number.
  std::uint64_t number = next_;
  if (error == 0 && claim(dir_fd, temps, files, number, outcome) == 0) {
    outcome.number = number;
    full_ = number == kLargestFileNumber;
    next_ = full_ ? number : number + 1;
  }
  // This runs after success too: the final names are links to the same data, which stays when the
  // temporary names go.
  for (const std::string& temp : temps)
    if (!temp.empty()) ::unlinkat(dir_fd, temp.c_str(), 0);
  ::close(dir_fd);
  return outcome;
}

}  // namespace numlab::graphics
