// Chart files in folders as a careless or hostile environment leaves them: names taken by
// links, FIFOs and earlier files, a full disk, a file size limit, two runs at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "services/graphics/chart_csv.hpp"
#include "services/graphics/chart_images.hpp"
#include "services/graphics/encode_png.hpp"
#include "services/graphics/new_files.hpp"
#include "tests/support/files.hpp"

namespace numlab::graphics {
namespace {

namespace fs = std::filesystem;
using numlab::testing::read_file;
using numlab::testing::TempDir;

// What a folder holds: each name with its kind and its bytes (a symlink's target).
std::map<std::string, std::string> folder_state(const fs::path& dir) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const fs::file_status s = entry.symlink_status();
    if (fs::is_symlink(s)) {
      state[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(s)) {
      state[name] = "file " + read_file(entry.path());
    } else if (fs::is_directory(s)) {
      state[name] = "folder";
    } else {
      state[name] = "other";
    }
  }
  return state;
}

// A screen that says which run and which screen it is, in its pixels and in its data.
struct MarkedScreen {
  Raster raster;
  std::vector<TextRun> texts;
  std::vector<PointSet> sets{1};
  MarkedScreen(int run, int screen) {
    raster.plot(0, 0, static_cast<std::uint8_t>(run + 1));
    raster.plot(1, 0, static_cast<std::uint8_t>(screen % 256));
    raster.plot(2, 0, static_cast<std::uint8_t>(screen / 256 + 1));
    sets[0].title = "run " + std::to_string(run) + " screen " + std::to_string(screen);
    sets[0].xs = {Real::from_int(run)};
    sets[0].ys = {Real::from_int(screen)};
  }
  ScreenView view() const { return ScreenView{raster, texts, sets}; }
  std::string png() const {
    std::string bytes, error;
    EXPECT_TRUE(encode_png(raster, bytes, error)) << error;
    return bytes;
  }
  std::string csv() const { return chart_csv(sets); }
};

std::string captured_save(ChartImageFiles& files, const MarkedScreen& screen) {
  ::testing::internal::CaptureStderr();
  files.save(screen.view());
  return ::testing::internal::GetCapturedStderr();
}

struct Trap {
  const char* name;
  std::function<void(const fs::path& at, const fs::path& victim)> make;
};

const Trap kTraps[] = {
    {"symlink to a file", [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }},
    {"dangling symlink",
     [](const fs::path& at, const fs::path& victim) {
       fs::create_symlink(victim.parent_path() / "new", at);
     }},
    {"hard link to a file",
     [](const fs::path& at, const fs::path& victim) { fs::create_hard_link(victim, at); }},
    {"FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
    {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
    {"file", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "someone's"; }},
};

// A name of the next number taken, by anything, after the run has looked at the folder:
// the screen gets the number after it, and the name and what it leads to stay as they were.
TEST(ChartFiles, ATakenNameIsNeverOpenedAndTheScreenTakesTheNextNumber) {
  for (const Trap& trap : kTraps) {
    for (const char* taken : {"prog-2.png", "prog-2.csv"}) {
      SCOPED_TRACE(std::string(trap.name) + " as " + taken);
      TempDir outside, dir;
      const fs::path victim = outside.path / "secret";
      std::ofstream(victim) << "secret";
      fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
      ChartImageFiles files(dir.path, "prog");
      const MarkedScreen first(0, 1), second(0, 2);
      EXPECT_EQ(captured_save(files, first), "");
      trap.make(dir.path / taken, victim);
      auto expected = folder_state(dir.path);

      EXPECT_EQ(captured_save(files, second), "");  // no FIFO is opened: no hang
      EXPECT_EQ(files.saved_screens(), 2);
      expected["prog-3.png"] = "file " + second.png();
      expected["prog-3.csv"] = "file " + second.csv();
      EXPECT_EQ(folder_state(dir.path), expected);  // nothing of number 2, no temporary file
      EXPECT_EQ(folder_state(outside.path), (std::map<std::string, std::string>{{"secret", "file secret"}}));
      EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
    }
  }
}

TEST(ChartFiles, NumbersGoOnAboveEveryNumberTheFolderHolds) {
  TempDir dir;
  {
    ChartImageFiles earlier(dir.path, "prog");
    for (int screen = 1; screen <= 3; ++screen) earlier.save(MarkedScreen(0, screen).view());
  }
  std::ofstream(dir.path / "prog-9.csv") << "a data file alone";
  std::ofstream(dir.path / "prog-12.svg") << "a run that saved only vector files";
  std::ofstream(dir.path / "prog-0100.png") << "not a number of ours";
  std::ofstream(dir.path / "prog-50.png.old") << "nor this";
  std::ofstream(dir.path / "other-70.png") << "nor this";
  std::ofstream(dir.path / ("prog-" + std::string(30, '9') + ".txt")) << "nor a long one of another kind";
  auto expected = folder_state(dir.path);
  ASSERT_EQ(expected.size(), 12u);

  ChartImageFiles files(dir.path, "prog");
  const MarkedScreen a(1, 1), b(1, 2);
  files.save(a.view());
  files.save(b.view());
  expected["prog-13.png"] = "file " + a.png();
  expected["prog-13.csv"] = "file " + a.csv();
  expected["prog-14.png"] = "file " + b.png();
  expected["prog-14.csv"] = "file " + b.csv();
  EXPECT_EQ(folder_state(dir.path), expected);
}

// Numbers of 18 digits and more: counted on as any other up to the largest a number can
// be; a folder that holds that one, or one past it, is full. It is said once, and no
// number below is ever used.
TEST(ChartFiles, NumbersGoOnToTheLargestAndThenTheFolderIsFull) {
  const std::string largest = std::to_string(kLargestFileNumber);  // 18446744073709551615
  const std::string past_it = "18446744073709551616";
  struct Case {
    std::string held;                // the name in the folder
    std::vector<std::string> saved;  // the numbers the run's three screens get
  };
  const Case cases[] = {
      {"prog-999999999999999999.png", {"1000000000000000000", "1000000000000000001", "1000000000000000002"}},
      {"prog-1000000000000000000.png", {"1000000000000000001", "1000000000000000002", "1000000000000000003"}},
      {"prog-9223372036854775807.csv", {"9223372036854775808", "9223372036854775809", "9223372036854775810"}},
      {"prog-18446744073709551613.svg", {"18446744073709551614", largest}},
      {"prog-" + largest + ".png", {}},
      {"prog-" + past_it + ".pdf", {}},
      {"prog-" + std::string(40, '7') + ".png", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    TempDir dir;
    std::ofstream(dir.path / c.held) << "held";
    auto expected = folder_state(dir.path);
    ChartImageFiles files(dir.path, "prog");
    std::string err;
    for (int screen = 1; screen <= 3; ++screen) {
      const MarkedScreen marked(0, screen);
      err += captured_save(files, marked);
      if (static_cast<std::size_t>(screen) <= c.saved.size()) {
        expected["prog-" + c.saved[screen - 1] + ".png"] = "file " + marked.png();
        expected["prog-" + c.saved[screen - 1] + ".csv"] = "file " + marked.csv();
      }
    }
    EXPECT_EQ(files.saved_screens(), static_cast<int>(c.saved.size()));
    EXPECT_EQ(folder_state(dir.path), expected);  // nothing below, no temporary file
    if (c.saved.size() == 3) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, "numlab: cannot save a chart (" + dir.path.string() +
                         ": the folder is full: no number is left after prog-" + largest +
                         "); the run goes on\n");
    }
  }
}

// The largest number taken by another run while this one writes its files: the folder
// is full, not "File exists", and nothing of the set is left behind.
TEST(ChartFiles, TheLargestNumberTakenMeanwhileMakesTheFolderFull) {
  TempDir dir;
  const std::string largest = std::to_string(kLargestFileNumber);
  std::ofstream(dir.path / "prog-18446744073709551614.png") << "held";
  const fs::path taken = dir.path / ("prog-" + largest + ".png");
  NumberedFiles files(dir.path, "prog", [&](int fd, const void* data, std::size_t size) {
    if (!fs::exists(taken)) std::ofstream(taken) << "another run's";
    return ::write(fd, data, size);
  });
  const NewFile png{".png", "picture"};
  const SaveOutcome outcome = files.save(std::span(&png, 1));
  EXPECT_EQ(outcome.number, 0u);
  EXPECT_TRUE(outcome.full);
  EXPECT_EQ(outcome.file, dir.path.string());
  EXPECT_EQ(outcome.reason(), "the folder is full: no number is left after prog-" + largest);
  EXPECT_EQ(folder_state(dir.path).size(), 2u);  // the two held, no temporary file
}

TEST(ChartFiles, AFolderThatIsNoFolderWarnsOnceAndIsLeftAsItWas) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path / "fifo").c_str(), 0644), 0);
  std::ofstream(dir.path / "plain") << "x";
  fs::create_symlink(dir.path / "nowhere", dir.path / "dangling");
  for (const char* name : {"fifo", "plain", "dangling", "plain/charts"}) {
    SCOPED_TRACE(name);
    const auto before = folder_state(dir.path);
    ChartImageFiles files(dir.path / name, "prog");
    const MarkedScreen screen(0, 1);
    const std::string err = captured_save(files, screen) + captured_save(files, screen);
    EXPECT_EQ(files.saved_screens(), 0);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find((dir.path / name).string()), std::string::npos) << err;
    EXPECT_EQ(folder_state(dir.path), before);
  }
}

// A missing folder is made; a name of it that could act on the terminal is shown escaped.
TEST(ChartFiles, AMissingFolderIsMadeAndAWarningShowsItsNameEscaped) {
  TempDir dir;
  ChartImageFiles made(dir.path / "a" / "b", "prog");
  made.save(MarkedScreen(0, 1).view());
  EXPECT_TRUE(fs::is_regular_file(dir.path / "a" / "b" / "prog-1.png"));

  std::ofstream(dir.path / "plain") << "x";
  ChartImageFiles files(dir.path / "plain" / "\x1B[2J\nnumlab: forged", "prog");
  const std::string err = captured_save(files, MarkedScreen(0, 1));
  EXPECT_NE(err.find("plain/\\x1B[2J\\x0Anumlab: forged"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Writes that fail as a full disk, a quota or a size limit would, after `room` bytes.
WriteFunction failing_after(std::size_t room, int error) {
  auto written = std::make_shared<std::size_t>(0);
  return [=](int fd, const void* data, std::size_t size) -> ssize_t {
    const std::size_t fits = std::min(size, room - std::min(room, *written));
    if (fits == 0) {
      errno = error;
      return -1;
    }
    *written += fits;
    return ::write(fd, data, fits);
  };
}

TEST(ChartFiles, AFullDiskLeavesNothingBehindAndTheNextScreenStillGetsItsNumber) {
  const MarkedScreen screen(0, 1);
  const std::size_t png_size = screen.png().size();
  struct Case {
    std::size_t room;
    int error;
    const char* failed_file;
  };
  const Case cases[] = {
      {0, ENOSPC, "prog-1.png"},           {png_size / 2, EDQUOT, "prog-1.png"},
      {png_size - 1, EFBIG, "prog-1.png"}, {png_size, ENOSPC, "prog-1.csv"},
      {png_size + 10, EIO, "prog-1.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    TempDir dir;
    ChartImageFiles files(dir.path, "prog", failing_after(c.room, c.error));
    const std::string err = captured_save(files, screen) + captured_save(files, screen);
    EXPECT_EQ(err, "numlab: cannot save a chart (" + (dir.path / c.failed_file).string() + ": " +
                       std::strerror(c.error) + "); the run goes on\n");
    EXPECT_TRUE(fs::is_empty(dir.path)) << folder_state(dir.path).begin()->first;

    ChartImageFiles later(dir.path, "prog");
    later.save(screen.view());
    EXPECT_EQ(read_file(dir.path / "prog-1.png"), screen.png());
  }
}

// Short writes and interrupted ones still give the whole file.
TEST(ChartFiles, ShortAndInterruptedWritesGiveTheWholeFile) {
  TempDir dir;
  int calls = 0;
  ChartImageFiles files(dir.path, "prog", [&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 97));
  });
  const MarkedScreen screen(0, 1);
  EXPECT_EQ(captured_save(files, screen), "");
  EXPECT_EQ(read_file(dir.path / "prog-1.png"), screen.png());
  EXPECT_EQ(read_file(dir.path / "prog-1.csv"), screen.csv());
  EXPECT_GT(calls, 10);
}

// Runs body in a child process with its standard error into err_file; the child's status.
int in_child(const fs::path& err_file, const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Past the file size limit write reports EFBIG instead of the signal ending the program.
TEST(ChartFiles, AFileSizeLimitIsAFailedScreenNotTheEndOfTheRun) {
  TempDir dir, logs;
  const MarkedScreen screen(0, 1);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  limit.rlim_cur = screen.png().size() / 2;  // inside the image
  const int status = in_child(logs.path / "err", [&] {
    setrlimit(RLIMIT_FSIZE, &limit);
    ChartImageFiles files(dir.path, "prog");
    files.save(screen.view());
    files.save(screen.view());
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(read_file(logs.path / "err"), "numlab: cannot save a chart (" +
                                              (dir.path / "prog-1.png").string() +
                                              ": File too large); the run goes on\n");
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// Two runs into one folder at the same moment: every screen of each saved once, whole,
// its image and its data under one number.
TEST(ChartFiles, TwoRunsAtOnceKeepEveryFileWholeAndEveryPairTogether) {
  TempDir dir, logs;
  constexpr int kScreens = 100;
  std::vector<pid_t> runs;
  for (int run = 0; run < 2; ++run) {
    const pid_t pid = fork();
    if (pid == 0) {
      ChartImageFiles files(dir.path, "prog");
      for (int screen = 0; screen < kScreens; ++screen) files.save(MarkedScreen(run, screen).view());
      _exit(files.saved_screens() == kScreens ? 0 : 1);
    }
    runs.push_back(pid);
  }
  for (pid_t pid : runs) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto state = folder_state(dir.path);
  EXPECT_EQ(state.size(), 4u * kScreens);
  std::set<std::pair<int, int>> seen;
  for (int n = 1; n <= 2 * kScreens; ++n) {
    const std::string csv = read_file(dir.path / ("prog-" + std::to_string(n) + ".csv"));
    // The first row's title reads "run R screen S".
    constexpr std::string_view kHead = "title,series,i,x,y,series_name,x_name,y_name\nrun ";
    ASSERT_TRUE(csv.starts_with(kHead)) << n;
    int run = -1, screen = -1;
    const char* end = csv.data() + csv.size();
    const auto [after_run, run_error] = std::from_chars(csv.data() + kHead.size(), end, run);
    constexpr std::string_view kScreen = " screen ";
    ASSERT_TRUE(run_error == std::errc{} && std::string_view(after_run, end).starts_with(kScreen)) << n;
    ASSERT_TRUE(std::from_chars(after_run + kScreen.size(), end, screen).ec == std::errc{}) << n;
    const MarkedScreen expected(run, screen);
    EXPECT_EQ(csv, expected.csv()) << n;
    EXPECT_EQ(read_file(dir.path / ("prog-" + std::to_string(n) + ".png")), expected.png()) << n;
    EXPECT_TRUE(seen.insert({run, screen}).second) << "run " << run << " screen " << screen << " twice";
  }
  EXPECT_EQ(seen.size(), 2u * kScreens);
}

}  // namespace
}  // namespace numlab::graphics
