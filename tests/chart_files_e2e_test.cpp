// Chart files of a whole run into folders that hold traps, earlier runs or another run
// at the same moment, and under a file size limit: the console output is that of a run
// without chart files, every file is new and whole, and nothing outside is touched.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

namespace fs = std::filesystem;

// The fixed data, one root finder, four charts and the closing wait.
std::string study_input(int method) {
  return "2\n" + std::to_string(method) + "\n\n\n\n\n\n";
}

ProcessResult study_run(int method, const fs::path& charts) {
  ProcessOptions options = with_input(study_input(method), {{"NUMLAB_GRAPHICS", "image"}});
  if (!charts.empty()) options.env["NUMLAB_CHARTS"] = charts.string();
  options.timeout = std::chrono::seconds(10);  // a FIFO opened for writing would hang the run
  return run_process(program_path("nozzle_study"), options);
}

std::string chart_file(const fs::path& dir, int n, const char* suffix) {
  return read_file(dir / ("nozzle_study-" + std::to_string(n) + suffix));
}

struct FolderCase {
  const char* name;
  std::function<void(const fs::path& dir, const fs::path& outside)> prepare;
  int first_number;  // of the run's four charts
};

TEST(ChartFilesEndToEnd, TrapsAndEarlierFilesAreLeftAloneAndTheRunNumbersOnAfterThem) {
  const ProcessResult plain = study_run(1, {});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  TempDir reference;
  ASSERT_EQ(study_run(1, reference.path).exit_code, 0);

  const FolderCase cases[] = {
      {"symlink to a private file",
       [](const fs::path& dir, const fs::path& outside) {
         fs::create_symlink(outside / "private", dir / "nozzle_study-1.png");
       },
       2},
      {"dangling symlink",
       [](const fs::path& dir, const fs::path& outside) {
         fs::create_symlink(outside / "made-through-the-link", dir / "nozzle_study-1.csv");
       },
       2},
      {"FIFO",
       [](const fs::path& dir, const fs::path&) { mkfifo((dir / "nozzle_study-1.png").c_str(), 0644); }, 2},
      {"an earlier run",
       [](const fs::path& dir, const fs::path&) { ASSERT_EQ(study_run(1, dir).exit_code, 0); }, 5},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, outside;
    std::ofstream(outside.path / "private") << "private";
    fs::permissions(outside.path / "private", fs::perms::owner_read | fs::perms::owner_write);
    c.prepare(dir.path, outside.path);
    std::map<fs::path, fs::file_type> before;
    for (const auto& entry : fs::directory_iterator(dir.path))
      before[entry.path()] = entry.symlink_status().type();

    const ProcessResult r = study_run(1, dir.path);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(read_file(outside.path / "private") == "private") << "the private file was written";
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside.path / "made-through-the-link")));
    for (const auto& [path, type] : before) EXPECT_EQ(fs::symlink_status(path).type(), type) << path;
    for (int i = 1; i <= 4; ++i) {
      const int n = c.first_number + i - 1;
      for (const char* suffix : {".png", ".csv"})
        EXPECT_TRUE(chart_file(dir.path, n, suffix) == chart_file(reference.path, i, suffix)) << n << suffix;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()),
              static_cast<long>(before.size()) + 8);
  }
}

// Under `ulimit -f` every file is cut short: the run warns once, keeps nothing of them and
// goes on as it would without chart files.
TEST(ChartFilesEndToEnd, AFileSizeLimitWarnsOnceAndTheRunGoesOn) {
  const ProcessResult plain = study_run(1, {});
  TempDir dir;
  ProcessOptions options =
      with_input(study_input(1), {{"NUMLAB_GRAPHICS", "image"}, {"NUMLAB_CHARTS", dir.path.string()}});
  options.args = {"-c", "ulimit -f 1 && exec \"$0\"", program_path("nozzle_study")};
  const ProcessResult r = run_process("/bin/sh", options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.err, "numlab: cannot save a chart (" + (dir.path / "nozzle_study-1.png").string() +
                       ": File too large); the run goes on\n");
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// A folder name too long to show whole is cut short in the warnings, and the reason still
// follows it: the chart's and the result table's.
TEST(ChartFilesEndToEnd, ALongFolderNameIsCutButTheReasonIsKept) {
  const TempDir dir;
  const fs::path charts = dir.path / std::string(300, 'd');  // longer than a name may be
  ProcessOptions options =
      with_input(study_input(1),
                 {{"NUMLAB_GRAPHICS", "image"}, {"NUMLAB_DIALOGUE", "guided"}, {"NUMLAB_CHARTS", charts}});
  const ProcessResult r = run_process(program_path("nozzle_study"), options);
  EXPECT_EQ(r.exit_code, 0);
  const std::string shown = charts.string().substr(0, 300) + "...: File name too long); the run goes on\n";
  EXPECT_EQ(r.err, "numlab: cannot save a chart (" + shown + "numlab: cannot save a result table (" + shown);
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// Four runs into one folder at once, each with its own root finder: sixteen numbers, and
// each image with its data as one run made them.
TEST(ChartFilesEndToEnd, RunsAtOnceIntoOneFolderKeepEveryPairWholeAndTogether) {
  std::map<std::pair<std::string, std::string>, int> expected;  // (image, data) -> how often
  for (int method = 1; method <= 4; ++method) {
    TempDir alone;
    ASSERT_EQ(study_run(method, alone.path).exit_code, 0);
    for (int i = 1; i <= 4; ++i)
      ++expected[{chart_file(alone.path, i, ".png"), chart_file(alone.path, i, ".csv")}];
  }
  TempDir dir;
  std::vector<std::thread> runs;
  std::vector<ProcessResult> results(4);
  for (int method = 1; method <= 4; ++method)
    runs.emplace_back([&, method] { results[method - 1] = study_run(method, dir.path); });
  for (std::thread& run : runs) run.join();
  for (const ProcessResult& r : results) {
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
  }
  std::map<std::pair<std::string, std::string>, int> saved;
  for (int n = 1; n <= 16; ++n) ++saved[{chart_file(dir.path, n, ".png"), chart_file(dir.path, n, ".csv")}];
  EXPECT_TRUE(saved == expected) << saved.size() << " different pairs saved, " << expected.size()
                                 << " made alone";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 32);
}

// Chart numbers of 18 digits and more go on as any other, up to 18446744073709551615; a
// folder that holds that number, or one past it, is full: one warning, the run goes on,
// and nothing is saved under a lower number.
TEST(ChartFilesEndToEnd, NumbersGoOnToTheLargestAndAFullFolderIsSaidOnce) {
  struct Case {
    const char* program;
    const char* input;
    std::string held;                // a file in the folder before the run
    std::vector<std::string> saved;  // the numbers the run's screens get
    bool full;                       // whether the run finds the folder full
  };
  const std::string largest = "18446744073709551615";
  const Case cases[] = {
      {"spline_study", "\n\n", "spline_study-999999999999999999.png", {"1000000000000000000"}, false},
      {"spline_study", "\n\n", "spline_study-1000000000000000000.png", {"1000000000000000001"}, false},
      {"spline_study", "\n\n", "spline_study-9223372036854775807.png", {"9223372036854775808"}, false},
      {"spline_study", "\n\n", "spline_study-" + largest + ".png", {}, true},
      {"nozzle_study",
       "2\n1\n\n\n\n\n\n",
       "nozzle_study-18446744073709551613.csv",
       {"18446744073709551614", largest},
       true},
      {"nozzle_study", "2\n1\n\n\n\n\n\n", "nozzle_study-18446744073709551616.png", {}, true},
      {"nozzle_study", "2\n1\n\n\n\n\n\n", "nozzle_study-" + std::string(40, '9') + ".svg", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const ProcessResult plain =
        run_process(program_path(c.program), with_input(c.input, {{"NUMLAB_GRAPHICS", "image"}}));
    TempDir dir;
    std::ofstream(dir.path / c.held) << "held";
    const ProcessResult r = run_process(
        program_path(c.program),
        with_input(c.input, {{"NUMLAB_GRAPHICS", "image"}, {"NUMLAB_CHARTS", dir.path.string()}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, plain.out);
    std::set<std::string> names, expected = {c.held};
    for (const auto& entry : fs::directory_iterator(dir.path)) names.insert(entry.path().filename());
    for (const std::string& n : c.saved) {
      expected.insert(std::string(c.program) + "-" + n + ".png");
      expected.insert(std::string(c.program) + "-" + n + ".csv");
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(r.err, c.full ? "numlab: cannot save a chart (" + dir.path.string() +
                                  ": the folder is full: no number is left after " + c.program + "-" +
                                  largest + "); the run goes on\n"
                            : "");
  }
}

}  // namespace
}  // namespace numlab::testing
