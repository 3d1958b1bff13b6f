// Chart files in every format and both styles, read back by outside programs: librsvg
// renders each SVG, poppler reads and renders each PDF; a screen-style SVG lies on the
// pixels of the screen; scaled PNGs; settings that cannot be used. The console output is
// always that of a run without chart files.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "services/graphics/raster.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

namespace numlab::testing {
namespace {

namespace fs = std::filesystem;
using graphics::Rgb;

const std::string kStudyInput = "2\n1\n\n\n\n\n\n";  // fixed data, bisection, four charts
const std::string kSplineInput = "\n\n";             // the table's wait, then the chart
const char* kStudyTitles[] = {"Profile of the Nozzle", "Disposition of  Mach number by the axis",
                              "Gasdynamic function,s from Mach number", "Gasdynamic function,s by the axis"};

std::string tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
  return "/usr/bin/" + name;
}

ProcessResult run_tool(const std::string& name, std::vector<std::string> args) {
  ProcessOptions options;
  options.args = std::move(args);
  return run_process(tool(name), options);
}

ProcessResult run_program(const std::string& program, const std::string& input,
                          std::map<std::string, std::string> env) {
  env["NUMLAB_GRAPHICS"] = "image";
  return run_process(program_path(program), with_input(input, std::move(env)));
}

int distance(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Whether s is the colour c over black at a coverage of half or more, as a smoothed line
// that crosses a pixel leaves it.
bool covered_by(Rgb s, Rgb c) {
  const double sc = s.r * c.r + s.g * c.g + s.b * c.b, cc = c.r * c.r + c.g * c.g + c.b * c.b;
  const double a = sc / cc;
  const double dr = s.r - a * c.r, dg = s.g - a * c.g, db = s.b - a * c.b;
  return a >= 0.5 && dr * dr + dg * dg + db * db <= 40.0 * 40.0;
}

// One run of each charting program per style, saving every format.
class ChartFormats : public ::testing::Test {
 protected:
  struct Run {
    TempDir dir;
    ProcessResult study, spline;
  };
  static void SetUpTestSuite() {
    plain_study_ = new ProcessResult(run_program("nozzle_study", kStudyInput, {}));
    plain_spline_ = new ProcessResult(run_program("spline_study", kSplineInput, {}));
    for (const char* style : {"screen", "print"}) {
      Run* run = new Run;
      const std::map<std::string, std::string> env = {{"NUMLAB_CHARTS", run->dir.path.string()},
                                                      {"NUMLAB_CHART_FORMATS", "png,svg,pdf,csv"},
                                                      {"NUMLAB_CHART_STYLE", style}};
      run->study = run_program("nozzle_study", kStudyInput, env);
      run->spline = run_program("spline_study", kSplineInput, env);
      runs_[style] = run;
    }
  }
  static void TearDownTestSuite() {
    for (auto& [style, run] : runs_) delete run;
    runs_.clear();
    delete plain_study_;
    delete plain_spline_;
  }
  static fs::path file(const std::string& style, const std::string& name) {
    return runs_[style]->dir.path / name;
  }

  static inline std::map<std::string, Run*> runs_;
  static inline ProcessResult* plain_study_ = nullptr;
  static inline ProcessResult* plain_spline_ = nullptr;
};

TEST_F(ChartFormats, EveryFormatUnderOneNumberAndTheConsoleAsWithout) {
  for (const auto& [style, run] : runs_) {
    EXPECT_EQ(run->study.out, plain_study_->out) << style;
    EXPECT_EQ(run->spline.out, plain_spline_->out) << style;
    EXPECT_EQ(run->study.err + run->spline.err, "") << style;
    EXPECT_EQ(run->study.exit_code + run->spline.exit_code, 0) << style;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(run->dir.path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int n = 1; n <= 4; ++n)
      for (const char* suffix : {".csv", ".pdf", ".png", ".svg"})
        expected.push_back("nozzle_study-" + std::to_string(n) + suffix);
    for (const char* suffix : {".csv", ".pdf", ".png", ".svg"})
      expected.push_back(std::string("spline_study-1") + suffix);
    EXPECT_EQ(names, expected) << style;
  }
}

TEST_F(ChartFormats, LibrsvgRendersEverySvg) {
  for (const auto& [style, run] : runs_) {
    for (const auto& entry : fs::directory_iterator(run->dir.path)) {
      if (entry.path().extension() != ".svg") continue;
      const fs::path out = entry.path().string() + ".rendered.png";
      const ProcessResult r = run_tool("rsvg-convert", {"-o", out.string(), entry.path().string()});
      EXPECT_EQ(r.exit_code, 0) << entry.path() << r.err;
      const RgbImage image = read_png(out);
      EXPECT_EQ(image.width, 640) << entry.path();
      EXPECT_EQ(image.height, 480) << entry.path();
      fs::remove(out);
    }
  }
}

// poppler finds the texts of every PDF; the print style adds the legends' names; each
// page renders at 640 x 480 points.
TEST_F(ChartFormats, PopplerReadsAndRendersEveryPdf) {
  const std::vector<std::string> legends = {"p/p₀", "ρ/ρ₀", "a/a₀", "T/T₀"};
  for (const auto& [style, run] : runs_) {
    for (int n = 1; n <= 4; ++n) {
      const fs::path pdf = file(style, "nozzle_study-" + std::to_string(n) + ".pdf");
      const ProcessResult text = run_tool("pdftotext", {pdf.string(), "-"});
      ASSERT_EQ(text.exit_code, 0) << pdf << text.err;
      const std::string title = kStudyTitles[n - 1];
      // Words of the title (pdftotext may join or split the blanks of a monospace run).
      EXPECT_NE(text.out.find(title.substr(0, title.find(' '))), std::string::npos) << pdf << text.out;
      // The screen's labels; the print style's round ticks.
      EXPECT_NE(text.out.find(style == "print" ? "0.2" : "0.00"), std::string::npos) << pdf;
      for (const std::string& name : legends)
        EXPECT_EQ(text.out.find(name) != std::string::npos, style == "print" && n >= 3) << pdf << " " << name;

      const fs::path page = run->dir.path / ("page-" + std::to_string(n));
      const ProcessResult render =
          run_tool("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf.string(), page.string()});
      ASSERT_EQ(render.exit_code, 0) << pdf << render.err;
      const RgbImage image = read_png(page.string() + ".png");
      EXPECT_EQ(image.width, 640) << pdf;
      EXPECT_EQ(image.height, 480) << pdf;
      // Screen style: a black page; print style: a white one.
      EXPECT_EQ(image.at(620, 470), style == "print" ? (Rgb{255, 255, 255}) : (Rgb{0, 0, 0})) << pdf;
      fs::remove(page.string() + ".png");
    }
    const ProcessResult spline = run_tool("pdftotext", {file(style, "spline_study-1.pdf").string(), "-"});
    ASSERT_EQ(spline.exit_code, 0);
    EXPECT_NE(spline.out.find("Eps(Xi)"), std::string::npos) << spline.out;
    for (const char* name : {"cubic spline", "relative error"})
      EXPECT_EQ(spline.out.find(name) != std::string::npos, style == "print") << style << " " << name;
  }
}

// A screen-style SVG rendered at 640 x 480 lies on the screen's own pixels: the frame and
// the box are white where the raster has them, each curve pixel of the raster has its
// colour within one pixel, and what is black around every lit pixel stays black.
TEST_F(ChartFormats, ScreenStyleSvgLiesOnTheRasterPixels) {
  for (int n = 1; n <= 4; ++n) {
    const std::string base = "nozzle_study-" + std::to_string(n);
    const RgbImage raster = read_png(file("screen", base + ".png"));
    const fs::path rendered = file("screen", base + ".rendered.png");
    ASSERT_EQ(
        run_tool("rsvg-convert", {"-o", rendered.string(), file("screen", base + ".svg").string()}).exit_code,
        0);
    const RgbImage svg = read_png(rendered);
    ASSERT_EQ(raster.width, 640);
    ASSERT_EQ(svg.width, 640);
    ASSERT_EQ(svg.height, 480);

    const Rgb white{255, 255, 255};
    int frame = 0, frame_white = 0;
    for (const auto& [x1, y1, x2, y2] : {std::array{1, 1, 600, 450}, std::array{51, 31, 570, 420}}) {
      for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) {
          if (x != x1 && x != x2 && y != y1 && y != y2) continue;
          if (raster.at(x, y) != white) continue;
          ++frame;
          frame_white += distance(svg.at(x, y), white) <= 60 ? 1 : 0;
        }
      }
    }
    EXPECT_GT(frame, 3000) << n;
    EXPECT_GE(frame_white * 100, frame * 99) << n << ": " << frame_white << " of " << frame;

    int curve = 0, curve_near = 0, dark = 0, dark_kept = 0;
    for (int y = 1; y < 479; ++y) {
      for (int x = 1; x < 639; ++x) {
        const Rgb c = raster.at(x, y);
        bool lit_near = false;
        for (int dy = -2; dy <= 2; ++dy) {
          for (int dx = -2; dx <= 2; ++dx) {
            const int px = std::clamp(x + dx, 0, 639), py = std::clamp(y + dy, 0, 479);
            lit_near = lit_near || raster.at(px, py) != Rgb{0, 0, 0};
          }
        }
        if (!lit_near) {
          ++dark;
          dark_kept += distance(svg.at(x, y), Rgb{0, 0, 0}) <= 30 ? 1 : 0;
        }
        if (c == white || c == Rgb{0, 0, 0}) continue;
        ++curve;
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) near = near || covered_by(svg.at(x + dx, y + dy), c);
        curve_near += near ? 1 : 0;
      }
    }
    EXPECT_GT(curve, 400) << n;
    EXPECT_GE(curve_near * 100, curve * 97) << n << ": " << curve_near << " of " << curve;
    EXPECT_GE(dark_kept * 1000, dark * 998) << n << ": " << dark_kept << " of " << dark;
    fs::remove(rendered);
  }
}

// The screen style enlarges by whole pixels, exactly; the print style is drawn anew at
// the size, on white.
TEST(ChartScale, ScreenPixelsEnlargedExactlyPrintDrawnAtTheSize) {
  TempDir plain, screen, print;
  run_program("spline_study", kSplineInput, {{"NUMLAB_CHARTS", plain.path.string()}});
  const ProcessResult big = run_program(
      "spline_study", kSplineInput, {{"NUMLAB_CHARTS", screen.path.string()}, {"NUMLAB_CHART_SCALE", "3"}});
  EXPECT_EQ(big.err, "");
  const ProcessResult printed = run_program(
      "spline_study", kSplineInput,
      {{"NUMLAB_CHARTS", print.path.string()}, {"NUMLAB_CHART_SCALE", "2"}, {"NUMLAB_CHART_STYLE", "print"}});
  EXPECT_EQ(printed.err, "");

  const RgbImage one = read_png(plain.path / "spline_study-1.png");
  const RgbImage three = read_png(screen.path / "spline_study-1.png");
  ASSERT_EQ(one.width, 640);
  ASSERT_EQ(three.width, 1920);
  ASSERT_EQ(three.height, 1440);
  int mismatched = 0;
  for (int y = 0; y < 1440; ++y)
    for (int x = 0; x < 1920; ++x) mismatched += three.at(x, y) == one.at(x / 3, y / 3) ? 0 : 1;
  EXPECT_EQ(mismatched, 0);

  const RgbImage two = read_png(print.path / "spline_study-1.png");
  ASSERT_EQ(two.width, 1280);
  ASSERT_EQ(two.height, 960);
  EXPECT_EQ(two.at(1270, 950), (Rgb{255, 255, 255}));
  // The frame is a dark line two pixels wide at twice the size.
  EXPECT_LE(distance(two.at(600, 3), Rgb{0, 0, 0}), 120);
  int vermillion = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 1280; ++x) vermillion += distance(two.at(x, y), Rgb{0xD5, 0x5E, 0x00}) <= 30 ? 1 : 0;
  EXPECT_GT(vermillion, 2000);  // the function's polyline, thick
}

struct BadSetting {
  std::map<std::string, std::string> env;
  std::string warning;             // a part of the one line on standard error
  std::vector<std::string> files;  // what the chart became
};

TEST(ChartSettings, ValuesThatCannotBeUsedWarnOnceAndTheRestGoesOn) {
  const ProcessResult plain = run_program("spline_study", kSplineInput, {});
  const std::vector<BadSetting> cases = {
      {{{"NUMLAB_CHART_FORMATS", "png,gif,csv"}},
       "NUMLAB_CHART_FORMATS: \"gif\" is not one of png, svg, pdf, csv",
       {"spline_study-1.csv", "spline_study-1.png"}},
      {{{"NUMLAB_CHART_FORMATS", "svg, \x1b[31mjpeg"}},
       "\" \\x1B[31mjpeg\" is not one of",
       {"spline_study-1.svg"}},
      {{{"NUMLAB_CHART_FORMATS", ","}},
       "NUMLAB_CHART_FORMATS: \"\" is not one of png, svg, pdf, csv; no chart files are saved",
       {}},
      {{{"NUMLAB_CHART_STYLE", "glossy"}},
       "NUMLAB_CHART_STYLE=\"glossy\" is not one of screen, print",
       {"spline_study-1.csv", "spline_study-1.png"}},
      {{{"NUMLAB_CHART_SCALE", "9"}},
       "NUMLAB_CHART_SCALE=\"9\" is not one of 1, 2, 3, 4, 5, 6, 7, 8",
       {"spline_study-1.csv", "spline_study-1.png"}},
      {{{"NUMLAB_CHART_SCALE", "2x"}},
       "NUMLAB_CHART_SCALE=\"2x\" is not",
       {"spline_study-1.csv", "spline_study-1.png"}},
  };
  for (const BadSetting& c : cases) {
    TempDir dir;
    std::map<std::string, std::string> env = c.env;
    env["NUMLAB_CHARTS"] = dir.path.string();
    const ProcessResult r = run_program("spline_study", kSplineInput, env);
    const std::string label = c.env.begin()->second;
    EXPECT_EQ(r.out, plain.out) << label;
    EXPECT_EQ(r.exit_code, 0) << label;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << label << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << label << ": " << r.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.files) << label;
    // A bad scale or style leaves the screen's own image.
    if (c.env.begin()->first != "NUMLAB_CHART_FORMATS") {
      const RgbImage image = read_png(dir.path / "spline_study-1.png");
      EXPECT_EQ(image.width, 640) << label;
      EXPECT_EQ(image.at(620, 470), (Rgb{0, 0, 0})) << label;
    }
  }
}

}  // namespace
}  // namespace numlab::testing
