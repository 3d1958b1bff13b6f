// The chart file encoders are modules a run loads only for the files it saves: none
// for no files or CSV alone, the PNG module (libpng, ISA-L) for screen-style PNGs, cairo
// only for SVG, PDF and print-style PNGs. A module missing from an install leaves its
// formats out with one warning line; the other files are saved and the run goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "services/graphics/display_modules.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSplineInput = "\n\n";

// The dynamic loader's trace (LD_DEBUG=files) names each object whose initialisers run.
bool initialised(const std::string& trace, const std::string& object) {
  return trace.find("calling init: ") != std::string::npos &&
         trace.find(object, trace.find("calling init: ")) != std::string::npos;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ChartEncoderModules, ARunMapsOnlyTheEncodersOfTheFilesItSaves) {
  struct Case {
    const char* formats;  // nullptr: no NUMLAB_CHARTS
    const char* style;
    bool png, cairo;
  };
  const Case cases[] = {
      {nullptr, "screen", false, false}, {"csv", "screen", false, false}, {"png,csv", "screen", true, false},
      {"png", "print", true, true},      {"svg", "screen", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.formats ? c.formats : "no files") + ", " + c.style);
    TempDir dir;
    std::map<std::string, std::string> env = {
        {"NUMLAB_GRAPHICS", "image"}, {"LD_DEBUG", "files"}, {"NUMLAB_CHART_STYLE", c.style}};
    if (c.formats) {
      env["NUMLAB_CHARTS"] = dir.path.string();
      env["NUMLAB_CHART_FORMATS"] = c.formats;
    }
    const ProcessResult r = run_process(program_path("spline_study"), with_input(kSplineInput, env));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(initialised(r.err, "/")) << "no loader trace:\n" << r.err;
    EXPECT_EQ(initialised(r.err, "libnumlab_png_encoder.so"), c.png) << r.err;
    EXPECT_EQ(initialised(r.err, "libpng16"), c.png || c.cairo) << r.err;  // cairo brings libpng
    EXPECT_EQ(initialised(r.err, "libisal"), c.png) << r.err;
    EXPECT_EQ(initialised(r.err, "libnumlab_vector_encoder.so"), c.cairo) << r.err;
    EXPECT_EQ(initialised(r.err, "libcairo"), c.cairo) << r.err;
  }
}

// A copy of spline_study in a tree of its own, with only the modules given beside it.
struct ProgramCopy {
  explicit ProgramCopy(const std::vector<std::string>& modules) {
    program = tree.path / "bin" / "spline_study";
    fs::create_directories(program.parent_path());
    fs::create_directories(tree.path / "lib" / "numlab");
    fs::copy_file(program_path("spline_study"), program);
    for (const std::string& m : modules)
      fs::copy_file(graphics::display_module_dir() / m, tree.path / "lib" / "numlab" / m);
  }
  TempDir tree;
  fs::path program;
};

TEST(ChartEncoderModules, AMissingModuleLeavesItsFormatsOutWithOneWarning) {
  struct Case {
    std::vector<std::string> modules;
    const char* style;
    const char* formats;
    std::vector<std::string> files;
    std::string warning;
    std::string rest;  // how the warning ends
  };
  const Case cases[] = {
      {{"libnumlab_png_encoder.so"},
       "screen",
       "png,svg,pdf,csv",
       {"spline_study-1.csv", "spline_study-1.png"},
       "numlab: cannot make SVG and PDF files (",
       "; the other chart files are saved\n"},
      {{"libnumlab_png_encoder.so"},
       "print",
       "png,svg,pdf,csv",
       {"spline_study-1.csv"},
       "numlab: cannot make print-style PNG, SVG and PDF files (",
       "; the other chart files are saved\n"},
      {{"libnumlab_vector_encoder.so"},
       "screen",
       "png,svg,pdf,csv",
       {"spline_study-1.csv", "spline_study-1.pdf", "spline_study-1.svg"},
       "numlab: cannot make PNG files (",
       "; the other chart files are saved\n"},
      // Every format asked for needs the missing module: the warning does not promise others.
      {{"libnumlab_png_encoder.so"},
       "screen",
       "svg,pdf",
       {},
       "numlab: cannot make SVG and PDF files (",
       "; no chart files are saved\n"},
  };
  const ProcessResult plain =
      run_process(program_path("spline_study"), with_input(kSplineInput, {{"NUMLAB_GRAPHICS", "image"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules.front() + ", " + c.style);
    const ProgramCopy copy(c.modules);
    TempDir dir;
    const ProcessResult r =
        run_process(copy.program.string(), with_input(kSplineInput, {{"NUMLAB_GRAPHICS", "image"},
                                                                     {"NUMLAB_CHARTS", dir.path.string()},
                                                                     {"NUMLAB_CHART_FORMATS", c.formats},
                                                                     {"NUMLAB_CHART_STYLE", c.style}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(names_in(dir.path), c.files);
    EXPECT_EQ(r.err.rfind(c.warning, 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with(c.rest)) << r.err;
    // The module's reason (its path with it) is told once, for every format it leaves out.
    const std::string reason = "No such file or directory";
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(reason), r.err.rfind(reason)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
}  // namespace numlab::testing
