// The numbered chart files over arbitrary folder states. The input is a list of steps:
// make a name of a small vocabulary (the next numbers, odd look-alikes, the writer's own
// temporary names) as a file, a symlink to a private file, a dangling symlink, a hard
// link, a FIFO or a folder; save a set of two files, with writes that may fail as a full
// disk would after some bytes; or start a later run on the same folder. After every save
// the folder holds exactly what it held before plus, when the save succeeded, the set's
// two files, whole, under the smallest number at or above where the run stands whose two
// names are free, or nothing when the run found a name of ours at or past the largest
// number (the folder is full); the private file and everything outside the folder are
// untouched; a save fails exactly when its writes fail, with their errno, naming the file.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "services/graphics/new_files.hpp"

namespace {

namespace fs = std::filesystem;
using numlab::graphics::NewFile;
using numlab::graphics::NumberedFiles;
using numlab::graphics::SaveOutcome;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::vector<std::string> vocabulary() {
  std::vector<std::string> names = {
      "prog-1.png", "prog-1.csv", "prog-2.png",  "prog-2.csv",     "prog-3.png",
      "prog-3.csv", "prog-4.png", "prog-7.csv",  "prog-01.png",    "prog-1.png.tmp",
      "prog-.png",  "prog-5",     "other-9.png", "prog-2.png.csv", "prog-18446744073709551616.png"};
  // The writer's temporary names: a dot, the stem, the process, a count.
  for (int k = 1; k <= 6; ++k)
    names.push_back(".prog." + std::to_string(getpid()) + "." + std::to_string(k) + ".tmp");
  return names;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every name of the folder with its kind and bytes (a symlink's target).
std::map<std::string, std::string> folder_state(const fs::path& dir) {
  std::map<std::string, std::string> state;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const fs::file_status s = entry.symlink_status();
    std::string& shown = state[entry.path().filename().string()];
    if (fs::is_symlink(s)) {
      shown = "link " + fs::read_symlink(entry.path(), ec).string();
    } else if (fs::is_regular_file(s)) {
      shown = "file " + read_all(entry.path());
    } else {
      shown = fs::is_directory(s) ? "folder" : "other";
    }
  }
  return state;
}

// The number of a name the writer counts as its own: prog-<n>.png or .csv, n without
// leading zeros; UINT64_MAX stands for the largest number and for any past it, both of
// which leave no number above them.
std::optional<std::uint64_t> own_number(const std::string& name) {
  for (const char* suffix : {".png", ".csv"}) {
    if (!name.starts_with("prog-") || !name.ends_with(suffix)) continue;
    const std::string digits = name.substr(5, name.size() - 9);
    if (digits.empty() || digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::uint64_t n = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return parsed.ec == std::errc::result_out_of_range ? UINT64_MAX : n;
  }
  return std::nullopt;
}

void make_entry(const fs::path& at, int kind, const fs::path& outside) {
  std::error_code ec;
  switch (kind) {
    case 0: {
      const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) {
        FUZZ_CHECK(::write(fd, "earlier", 7) == 7, "cannot make %s", at.c_str());
        ::close(fd);
      }
      break;
    }
    case 1: fs::create_symlink(outside / "private", at, ec); break;
    case 2: fs::create_symlink(outside / "absent", at, ec); break;
    case 3: fs::create_hard_link(outside / "private", at, ec); break;
    case 4: ::mkfifo(at.c_str(), 0644); break;
    case 5: fs::create_directory(at, ec); break;
    default: fs::create_symlink(outside, at, ec); break;
  }
}

// A full disk after `room` bytes of one save, reporting `error`.
struct FailingDisk {
  std::size_t room = SIZE_MAX;
  int error = 0;
  std::size_t written = 0;
};

struct Folders {
  fs::path dir, outside;
  Folders() {
    for (fs::path* p : {&dir, &outside}) {
      std::string name = (fs::temp_directory_path() / "numlab_chart_files_fuzz_XXXXXX").string();
      FUZZ_CHECK(mkdtemp(name.data()) != nullptr, "no temporary folder");
      *p = name;
    }
    std::ofstream(outside / "private") << "private";
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::remove_all(outside, ignored);
  }
};

// One fuzz input's folder, disk and run of the writer.
struct Session {
  Folders folders;
  std::map<std::string, std::string> outside_before = folder_state(folders.outside);
  std::shared_ptr<FailingDisk> disk = std::make_shared<FailingDisk>();
  numlab::graphics::WriteFunction write = [disk = disk](int fd, const void* bytes, std::size_t n) -> ssize_t {
    const std::size_t fits = std::min(n, disk->room - std::min(disk->room, disk->written));
    if (fits == 0) {
      errno = disk->error;
      return -1;
    }
    disk->written += fits;
    return ::write(fd, bytes, fits);
  };
  std::unique_ptr<NumberedFiles> files = std::make_unique<NumberedFiles>(folders.dir, "prog", write);
  std::uint64_t next = 0;  // where the run stands; 0 before its first save
  bool full = false;       // the run found a name of ours at or past the largest number

  void start_later_run() {
    files = std::make_unique<NumberedFiles>(folders.dir, "prog", write);
    next = 0;
    full = false;
  }

  // The smallest number at or above the run's that neither file of a set holds; 0 when the
  // folder is full.
  std::uint64_t free_number(const std::map<std::string, std::string>& state) {
    if (next == 0 && !full) {
      std::uint64_t highest = 0;
      for (const auto& [name, kind] : state) {
        if (const auto n = own_number(name)) highest = std::max(highest, *n);
      }
      full = highest == UINT64_MAX;
      next = full ? 0 : highest + 1;
    }
    if (full) return 0;
    std::uint64_t number = next;
    while (state.contains(files->name(number, ".png")) || state.contains(files->name(number, ".csv")))
      ++number;
    return number;
  }

  // One save of a set whose sizes and disk failure the input gives, checked against what
  // the folder must hold afterwards.
  void save(int step, Bytes& in) {
    static const int errors[] = {ENOSPC, EDQUOT, EFBIG, EIO};
    const std::string png(static_cast<std::size_t>(in.byte()) * 8, 'P');
    const std::string csv(static_cast<std::size_t>(in.byte()) * 4, 'C');
    const std::uint8_t failure = in.byte();
    disk->room = (failure & 0x80) ? static_cast<std::size_t>(failure & 0x7F) * 16 : SIZE_MAX;
    disk->error = errors[in.byte() % 4];
    disk->written = 0;

    auto expected = folder_state(folders.dir);
    const std::uint64_t number = free_number(expected);
    const NewFile set[] = {{".png", png}, {".csv", csv}};
    const SaveOutcome outcome = files->save(set);
    if (full) {
      FUZZ_CHECK(outcome.full && outcome.number == 0 && outcome.error == 0, "save %d: number %llu, full %d",
                 step, static_cast<unsigned long long>(outcome.number), static_cast<int>(outcome.full));
    } else if (disk->room >= png.size() + csv.size()) {
      FUZZ_CHECK(outcome.number == number, "save %d got number %llu, not %llu (error %d)", step,
                 static_cast<unsigned long long>(outcome.number), static_cast<unsigned long long>(number),
                 outcome.error);
      expected[files->name(number, ".png")] = "file " + png;
      expected[files->name(number, ".csv")] = "file " + csv;
      next = number + 1;
    } else {
      const char* failed = disk->room < png.size() ? ".png" : ".csv";
      FUZZ_CHECK(outcome.number == 0 && outcome.error == disk->error, "save %d: number %llu, error %d not %d",
                 step, static_cast<unsigned long long>(outcome.number), outcome.error, disk->error);
      FUZZ_CHECK(outcome.file == (folders.dir / files->name(next, failed)).string(), "save %d names %s", step,
                 outcome.file.c_str());
    }
    const auto now = folder_state(folders.dir);
    FUZZ_CHECK(now == expected, "save %d: the folder holds %zu names, %zu expected", step, now.size(),
               expected.size());
    FUZZ_CHECK(folder_state(folders.outside) == outside_before, "save %d changed the outside folder", step);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> names = vocabulary();
  Bytes in(data, size);
  Session session;
  for (int step = 0; step < 24 && !in.empty(); ++step) {
    const std::uint8_t op = in.byte() % 4;
    if (op <= 1) {
      const std::string& name = names[in.byte() % names.size()];
      make_entry(session.folders.dir / name, in.byte() % 7, session.folders.outside);
    } else if (op == 3) {
      session.start_later_run();
    } else {
      session.save(step, in);
    }
  }
  return 0;
}
