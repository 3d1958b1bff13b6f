#include "services/graphics/displays/terminal_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

void write_utf8(std::string& out, std::u32string_view text) {
  for (char32_t c : text) append_utf8(out, c);
}

TEST(FitCanvas, KeepsTheScreenShapeAndCentres) {
  struct Case {
    TerminalSize terminal;
    bool pixel_image;
    CanvasPlace expected;
  };
  const Case cases[] = {
      // Cells twice as high as wide unless told: 64 x 24 cells hold 4:3; symbols take a
      // quarter more, a cell for each of the screen's 80 character cells across.
      {{80, 24, 0, 0}, false, {0, 0, 80, 24}},
      {{100, 24, 0, 0}, false, {10, 0, 80, 24}},
      // Images leave the bottom row free.
      {{80, 24, 0, 0}, true, {9, 0, 61, 23}},
      {{200, 50, 0, 0}, false, {33, 0, 133, 50}},
      // A narrow terminal limits the width; the picture is centred vertically.
      {{60, 40, 0, 0}, false, {0, 8, 60, 23}},
      // Square cells, as reported by the terminal.
      {{100, 30, 10, 10}, false, {25, 0, 50, 30}},
      {{100, 30, 10, 10}, true, {30, 0, 39, 29}},
      {{100, 30, 9, 18}, false, {10, 0, 80, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal.cols) + "x" + std::to_string(c.terminal.rows));
    EXPECT_EQ(fit_canvas(c.terminal, c.pixel_image), c.expected);
  }
}

// A chart laid out as the charts draw one: frame, box, dotted grid at every label, the
// labels (right-aligned in fields of six), the axis names and the title, in white; the
// curves in their colours. left, top, right, bottom: the frame.
struct ChartScreen {
  Raster raster;
  std::vector<TextRun> texts;
  std::vector<PointSet> sets;

  static std::string label(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%6.2f", v);
    return text;
  }
  void rectangle(int x1, int y1, int x2, int y2) {
    for (int x = x1; x <= x2; ++x) raster.plot(x, y1, 15), raster.plot(x, y2, 15);
    for (int y = y1; y <= y2; ++y) raster.plot(x1, y, 15), raster.plot(x2, y, 15);
  }
  // The panel's box, grid and texts; labels run from x_min to x_max and y_max down to y_min.
  void panel(int left, int top, int right, int bottom, double x_min, double x_max, double y_min, double y_max,
             const std::string& title, const std::string& y_name = "Y") {
    const int bl = left + 50, bt = top + 30, br = right - 30, bb = bottom - 30;
    rectangle(left, top, right, bottom);
    rectangle(bl, bt, br, bb);
    texts.push_back({br + 15, bottom - 32, 15, "X"});
    texts.push_back({left + 45, top + 10, 15, y_name});
    texts.push_back({(left + right + 1) / 2, top + 15, 15, title});
    for (int j = 0; j < 11; ++j) {
      const int gx = bl + ((br - bl) * j + 5) / 10, gy = bt + ((bb - bt) * j + 5) / 10;
      for (int y = bt; y <= bb; y += 2) raster.plot(gx, y, 15);
      for (int x = bl; x <= br; x += 2) raster.plot(x, gy, 15);
      texts.push_back({gx - 30, bb + 10, 15, label(x_min + (x_max - x_min) * j / 10)});
      texts.push_back({bl - 50, gy - 3, 15, label(y_max - (y_max - y_min) * j / 10)});
    }
  }
  // A straight curve in colour c from the box's top-left corner to its bottom-right.
  void diagonal(int left, int top, int right, int bottom, std::uint8_t c, int offset = 0) {
    for (int x = left + 50; x <= right - 30; ++x) {
      const int y = top + 30 + (x - left - 50) * (bottom - top - 60) / (right - left - 80) + offset;
      raster.plot(x, std::clamp(y, top + 30, bottom - 30), c);
    }
  }
  ScreenView view() const { return {raster, texts, sets}; }
};

ChartScreen single_chart(double y_max = 0.75) {
  ChartScreen chart;
  chart.panel(1, 1, 600, 450, 0, 0.25, 0.04, y_max, "Profile of the Nozzle ");
  chart.diagonal(1, 1, 600, 450, 14);
  return chart;
}

ChartScreen two_panels() {
  ChartScreen chart;
  chart.panel(1, 1, 600, 225, 1, 7, 64.72, 142.65, "Y(X)");
  chart.panel(1, 230, 600, 450, 1.1, 6.65, 0, 1.1, "Eps(Xi)", "Eps");
  chart.diagonal(1, 1, 600, 225, 12);
  chart.diagonal(1, 230, 600, 450, 14);
  return chart;
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

// The rows each text is on, by its text.
std::multimap<std::string, const PlacedText*> by_text(const SymbolLayout& layout) {
  std::multimap<std::string, const PlacedText*> found;
  for (const PlacedText& p : layout.texts) found.emplace(utf8(p.text), &p);
  return found;
}

// Every two texts of a row keep a blank between them, and all stay inside the terminal.
void expect_apart(const SymbolLayout& layout, const TerminalSize& terminal) {
  for (const PlacedText& a : layout.texts) {
    EXPECT_GE(a.col, 0) << utf8(a.text);
    EXPECT_LE(a.col + static_cast<int>(a.text.size()), terminal.cols) << utf8(a.text);
    for (const PlacedText& b : layout.texts) {
      if (&a == &b || a.row != b.row) continue;
      EXPECT_TRUE(a.col + static_cast<int>(a.text.size()) < b.col ||
                  b.col + static_cast<int>(b.text.size()) < a.col)
          << utf8(a.text) << " and " << utf8(b.text) << " touch in row " << a.row;
    }
  }
}

TEST(SymbolLayout, TitleAndXLabelsGetRowsOfTheirOwnAt80x24) {
  const ChartScreen chart = single_chart();
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  const TerminalSize terminal{80, 24, 0, 0};
  const SymbolLayout layout = lay_out_symbols(facts, terminal);
  ASSERT_TRUE(layout.fits);
  expect_apart(layout, terminal);
  const auto found = by_text(layout);
  ASSERT_EQ(found.count("Profile of the Nozzle"), 1u);
  const PlacedText& title = *found.find("Profile of the Nozzle")->second;
  // The title's row shows screen rows above the box (y 31) and below the frame's top.
  const int r = title.row - layout.canvas.row;
  EXPECT_GT(layout.row_edges[r], 1);
  EXPECT_LE(layout.row_edges[r + 1], 31);
  EXPECT_EQ(found.find("Y")->second->row, title.row);  // the Y axis name stands beside it
  // All 11 X labels, whole; every second Y label, each on its grid line's row, a row
  // free between two; the lowest Y label above the row of X labels.
  const PlacedText& lowest = *found.find("0.04")->second;
  const PlacedText& first_x = *found.find("0.00")->second;
  EXPECT_EQ(first_x.row, lowest.row + 1);
  int x_labels = 0;
  std::vector<int> y_rows;
  for (const PlacedText& p : layout.texts) {
    if (p.row == first_x.row) ++x_labels;
    if (p.col + static_cast<int>(p.text.size()) == lowest.col + 4) y_rows.push_back(p.row);
  }
  EXPECT_EQ(x_labels, 11);
  // Each X label stands over its grid line's column.
  std::vector<const PlacedText*> x_row;
  for (const PlacedText& p : layout.texts)
    if (p.row == first_x.row) x_row.push_back(&p);
  std::sort(x_row.begin(), x_row.end(),
            [](const PlacedText* a, const PlacedText* b) { return a->col < b->col; });
  for (std::size_t j = 0; j < x_row.size(); ++j) {
    const int gx = 51 + (519 * static_cast<int>(j) + 5) / 10;
    const int col = layout.canvas.col + gx * layout.canvas.cols / 640;
    EXPECT_LE(x_row[j]->col, col) << "label " << j;
    EXPECT_GT(x_row[j]->col + static_cast<int>(x_row[j]->text.size()), col) << "label " << j;
  }
  ASSERT_EQ(y_rows.size(), 6u);
  std::sort(y_rows.begin(), y_rows.end());
  for (std::size_t i = 0; i < y_rows.size(); ++i) {
    const int gy = 31 + (389 * 2 * static_cast<int>(i) + 5) / 10;  // the grid line of label 2i
    const int at = y_rows[i] - layout.canvas.row;
    EXPECT_TRUE(layout.row_edges[at] <= gy && gy < layout.row_edges[at + 1]) << "label " << 2 * i;
    if (i > 0) {
      EXPECT_GE(y_rows[i] - y_rows[i - 1], 2);
    }
  }
  // The X labels' row shows nothing of the box (which ends at y 420).
  EXPECT_GE(layout.row_edges[first_x.row - layout.canvas.row], 421);
}

// A chart of five curves whose legend writes each name in its curve's colour, as
// nozzle_compare's does, with the curves' point sets.
ChartScreen legend_chart(const std::vector<std::uint8_t>& curves) {
  ChartScreen chart;
  chart.panel(1, 1, 600, 450, 0, 1, 0, 1, "Legend");
  int x = 8;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    chart.diagonal(1, 1, 600, 450, curves[k], 40 * static_cast<int>(k) - 80);
    for (int dx = 0; dx < 16; ++dx) chart.raster.plot(x + dx, 461, curves[k]);
    chart.texts.push_back({x + 20, 458, curves[k], "name" + std::to_string(k)});
    x += 20 + 40 + 14;
    PointSet set;
    set.color = curves[k];
    chart.sets.push_back(set);
  }
  return chart;
}

TEST(SymbolLayout, ATitleStaysInsideTheFrameWholeOrCutShort) {
  // Begins at the middle and runs past the frame: moved left, whole; longer than the
  // frame is wide: cut, ending in an ellipsis.
  for (const std::string& title :
       {std::string("Disposition of  Mach number by the axis"), std::string(90, 'T')}) {
    SCOPED_TRACE(title);
    ChartScreen chart;
    chart.panel(1, 1, 600, 450, 0, 1, 0, 1, title, "M");
    const ScreenFacts facts(chart.view(), &cp866_to_unicode);
    const TerminalSize terminal{80, 24, 0, 0};
    const SymbolLayout layout = lay_out_symbols(facts, terminal);
    EXPECT_TRUE(layout.fits);
    expect_apart(layout, terminal);
    const auto found = by_text(layout);
    ASSERT_EQ(found.count("M"), 1u);
    const PlacedText& name = *found.find("M")->second;
    const auto shown = std::find_if(layout.texts.begin(), layout.texts.end(),
                                    [&](const PlacedText& p) { return p.row == name.row && &p != &name; });
    ASSERT_NE(shown, layout.texts.end());
    const std::string text = utf8(shown->text);
    if (title.size() <= 60) {
      EXPECT_EQ(text, title);
    } else {
      ASSERT_GE(text.size(), 8u);
      EXPECT_EQ(text.substr(text.size() - 3), "\u2026");
      EXPECT_EQ(text.substr(0, text.size() - 3), title.substr(0, text.size() - 3));
      EXPECT_GE(shown->text.size(), 60u);  // as much of it as the frame holds
    }
    // Too narrow a terminal for any layout: nothing is written past its last column.
    expect_apart(lay_out_symbols(facts, {20, 10, 0, 0}), {20, 10, 0, 0});
    // Inside the frame, whose right side is column 75 at 8 pixels a cell.
    EXPECT_LE(shown->col + static_cast<int>(shown->text.size()), 600 / 8);
  }
}

TEST(SymbolLayout, ALegendFitsAt80x24WithItsNamesWhole) {
  const ChartScreen chart = legend_chart({28, 29, 30, 31, 14});
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  const SymbolLayout layout = lay_out_symbols(facts, {80, 24, 0, 0});
  EXPECT_TRUE(layout.fits);
  expect_apart(layout, {80, 24, 0, 0});
  const auto found = by_text(layout);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(found.count("name" + std::to_string(k)), 1u) << k;
}

TEST(SymbolLayout, ThinsLabelsThatWouldTouchKeepingBothEnds) {
  struct Case {
    const char* name;
    ChartScreen chart;
    std::vector<std::string> shown, dropped;
  };
  ChartScreen wide = single_chart(1234.5);  // Y labels of 7 characters stay in the margin
  ChartScreen wide_x;
  wide_x.panel(1, 1, 600, 450, -1000, 1000, 0, 1, "X of seven characters");
  const Case cases[] = {
      {"two panels: 11 Y labels in 9 rows",
       two_panels(),
       {"142.65", "103.69", "64.72", "1.10", "0.55", "0.00"},
       {"134.85", "127.06", "111.48", "0.99"}},
      {"long Y labels", wide, {"1234.50", "0.04"}, {}},
      {"X labels too long for their spacing",
       wide_x,
       {"-1000.00", "-600.00", "1000.00"},
       {"-800.00", "800.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenFacts facts(c.chart.view(), &cp866_to_unicode);
    const SymbolLayout layout = lay_out_symbols(facts, {80, 24, 0, 0});
    EXPECT_TRUE(layout.fits);
    expect_apart(layout, {80, 24, 0, 0});
    const auto found = by_text(layout);
    for (const std::string& text : c.shown) EXPECT_TRUE(found.contains(text)) << text;
    for (const std::string& text : c.dropped) EXPECT_FALSE(found.contains(text)) << text;
  }
}

TEST(SymbolLayout, TheTwoPanelsKeepTheirAxesApart) {
  const ChartScreen chart = two_panels();
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  // Each panel's Y labels are a group of their own, not one column of 22.
  int columns = 0;
  for (const ScreenFacts::Group& g : facts.groups()) {
    if (!g.column) continue;
    ++columns;
    EXPECT_EQ(g.members.size(), 11u);
  }
  EXPECT_EQ(columns, 2);
  const SymbolLayout layout = lay_out_symbols(facts, {80, 24, 0, 0});
  ASSERT_TRUE(layout.fits);
  const auto found = by_text(layout);
  // Rows, top down: frame, upper title, upper box, its X labels, the frames between,
  // lower title, lower box, its X labels.
  const int upper_title = found.find("Y(X)")->second->row, lower_title = found.find("Eps(Xi)")->second->row;
  const int upper_x = found.find("1.00")->second->row, lower_x = found.find("6.65")->second->row;
  EXPECT_EQ(upper_title, 1);
  EXPECT_LT(found.find("64.72")->second->row, upper_x);
  EXPECT_LT(upper_x, lower_title - 1);
  EXPECT_LT(lower_title, found.find("1.10")->second->row);
  EXPECT_EQ(found.find("Eps")->second->row, lower_title);
  EXPECT_LT(found.find("0.00")->second->row, lower_x);
  for (const int row : {upper_title, lower_title, upper_x, lower_x}) {
    const int r = row - layout.canvas.row;
    EXPECT_FALSE(facts.curve_in_rows(layout.row_edges[r], layout.row_edges[r + 1])) << "row " << row;
  }
}

TEST(SymbolLayout, TooSmallATerminalIsToldTheSizeThatFits) {
  const ChartScreen chart = single_chart();
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  EXPECT_FALSE(lay_out_symbols(facts, {40, 12, 0, 0}).fits);
  const std::optional<TerminalSize> needed = size_needed(facts, {40, 12, 0, 0});
  ASSERT_TRUE(needed.has_value());
  EXPECT_GT(needed->rows, 12);
  EXPECT_LE(needed->rows, 24);
  EXPECT_TRUE(lay_out_symbols(facts, *needed).fits);
  // It is the first such size: one row less, at the screen's shape, does not fit.
  TerminalSize smaller{1 << 20, needed->rows - 1, 0, 0};
  smaller.cols = fit_canvas(smaller, false).cols;
  EXPECT_FALSE(lay_out_symbols(facts, smaller).fits) << smaller.cols << " x " << smaller.rows;
  // Rows too few for the lines of text and the plot: no layout at all.
  EXPECT_TRUE(row_edges(facts, 5).empty());
  EXPECT_EQ(row_edges(facts, 24).size(), 25u);
}

// The guided dialogue's status row: under the picture, where nothing of the chart is; a
// picture of the terminal's height gives up its last row and keeps its columns.
TEST(SymbolLayout, AStatusRowUnderThePictureHoldsNothingOfTheChart) {
  struct Case {
    TerminalSize terminal;
    CanvasPlace canvas;
    int status_row;
  };
  const Case cases[] = {
      {{80, 24, 0, 0}, {0, 0, 80, 23}, 23},
      {{120, 40, 0, 0}, {6, 0, 107, 39}, 39},
      {{80, 40, 0, 0}, {0, 5, 80, 30}, 35},  // the row the picture leaves free below it
      {{200, 60, 0, 0}, {20, 0, 160, 59}, 59},
  };
  for (const ChartScreen& chart : {single_chart(), two_panels(), legend_chart({28, 29, 30, 31, 32, 33})}) {
    const ScreenFacts facts(chart.view(), &cp866_to_unicode);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.terminal.cols) + "x" + std::to_string(c.terminal.rows));
      const SymbolLayout layout = lay_out_symbols(facts, c.terminal, U"\u2026", true);
      EXPECT_EQ(layout.canvas, c.canvas);
      EXPECT_EQ(layout.status_row, c.status_row);
      EXPECT_TRUE(layout.fits);
      expect_apart(layout, c.terminal);
      for (const PlacedText& t : layout.texts) EXPECT_LT(t.row, c.status_row) << utf8(t.text);
      EXPECT_EQ(lay_out_symbols(facts, c.terminal).status_row, -1);
    }
    // A terminal too small: the size it needs keeps the status row too.
    const std::optional<TerminalSize> needed = size_needed(facts, {40, 12, 0, 0}, U"\u2026", true);
    ASSERT_TRUE(needed.has_value());
    EXPECT_TRUE(lay_out_symbols(facts, *needed, U"\u2026", true).fits);
    EXPECT_GE(needed->rows, size_needed(facts, {40, 12, 0, 0})->rows);
  }
  // A terminal of one row has no row to spare.
  const ChartScreen chart = single_chart();
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  EXPECT_EQ(lay_out_symbols(facts, {80, 1, 0, 0}, U"\u2026", true).status_row, -1);
}

TEST(StatusLine, TheChartsNumberAndThePromptCentredWhereTheyFit) {
  struct Case {
    int col, cols;
    std::u32string text;
    int expected_col;
  };
  const Case cases[] = {
      {0, 80, U"Chart 3 - Press Enter to go on", 25},
      {6, 107, U"Chart 3 - Press Enter to go on", 44},
      {0, 25, U"Press Enter to go on", 2},  // the number left out
      {2, 12, U"Press Enter ", 2},          // the prompt cut to the width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    const PlacedText line = status_line(U"Press Enter to go on", 3, 23, c.col, c.cols);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.col, c.expected_col);
    EXPECT_EQ(line.row, 23);
  }
}

// A text's characters leave the picture, lines through them stay: the frame's side under
// a label's first digit, or under the blanks before it.
TEST(ScreenFacts, ClearsTheGlyphsOfTextsButNotTheLinesThroughThem) {
  Raster raster;
  for (int y = 0; y < 200; ++y) raster.plot(1, y, 15);      // the frame's side
  for (int x = 0; x < 300; ++x) raster.plot(x, 147, 15);    // a line through a title
  for (int y = 41; y < 47; ++y) raster.plot(4, y, 15);      // the stem of the "1" at (1, 40)
  for (int x = 100; x < 106; ++x) raster.plot(x, 145, 15);  // a stroke of the title's "T"
  for (int y = 140; y < 148; ++y) raster.plot(120, y, 15);  // a glyph's full column: no line
  const std::vector<TextRun> texts = {
      {1, 40, 15, "142.65"}, {1, 80, 15, "  0.75"}, {100, 143, 15, "Title"}, {120, 140, 15, "|"}};
  const ScreenFacts facts(ScreenView{raster, texts, {}}, &cp866_to_unicode);
  for (const int y : {40, 44, 47, 80, 87}) EXPECT_EQ(facts.color_at(1, y), 15) << "frame at y " << y;
  EXPECT_EQ(facts.color_at(4, 43), 0);  // the glyph
  EXPECT_EQ(facts.color_at(103, 145), 0);
  EXPECT_EQ(facts.color_at(103, 147), 15);  // the line through the title's cells
  EXPECT_EQ(facts.color_at(120, 143), 0);   // a column that ends at the cell's edges
}

TEST(SymbolLayout, DecodesCodePage866AndSkipsWhatCannotShow) {
  Raster raster;
  const std::vector<TextRun> texts = {
      {100, 100, 14, "\x8F\xE0\xAE\xE4\xA8\xAB\xEC"},  // "Профиль"
      {100, 200, 15, "      "},                        // blanks only
      {100, -40, 15, "above the screen"},
  };
  const std::vector<PointSet> sets;
  const ScreenFacts facts({raster, texts, sets}, &cp866_to_unicode);
  const SymbolLayout layout = lay_out_symbols(facts, {80, 30, 0, 0});
  ASSERT_EQ(layout.texts.size(), 1u);
  EXPECT_EQ(layout.texts[0].text, U"Профиль");
  EXPECT_EQ(layout.texts[0].color, 14);
}

TEST(ScreenToRgb, ThinLinesKeepTheirFullColourWhenScaledDown) {
  Raster raster;
  for (int x = 100; x <= 300; ++x) raster.plot(x, 241, 14);  // one pixel high, yellow
  const int w = 512, h = 192;                                // 64 x 24 cells of 8 x 8
  const std::vector<std::uint8_t> rgb = screen_to_rgb(raster, w, h, &palette_rgb);
  const Rgb yellow = palette_rgb(14);
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  const int row = 241 * h / 480;
  EXPECT_EQ(at(100 * w / 640 + 1, row), yellow);
  EXPECT_EQ(at(300 * w / 640 - 1, row), yellow);
  EXPECT_EQ(at(200 * w / 640, row - 1), Rgb{});
  EXPECT_EQ(at(200 * w / 640, row + 1), Rgb{});
  EXPECT_EQ(at(400 * w / 640, row), Rgb{});
}

TEST(ScreenToRgb, ScalesUpPixelForPixel) {
  Raster raster;
  raster.plot(5, 7, 12);
  const std::vector<std::uint8_t> rgb = screen_to_rgb(raster, 1280, 960, &palette_rgb);
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  EXPECT_EQ(at(10, 14), palette_rgb(12));
  EXPECT_EQ(at(11, 15), palette_rgb(12));
  EXPECT_EQ(at(12, 14), Rgb{});
}

TEST(TerminalPixelsSetting, AcceptsTheFourFormsAndDetectsOtherwise) {
  EXPECT_EQ(parse_terminal_pixels("kitty"), TerminalPixels::kitty);
  EXPECT_EQ(parse_terminal_pixels("iterm2"), TerminalPixels::iterm2);
  EXPECT_EQ(parse_terminal_pixels("sixels"), TerminalPixels::sixels);
  EXPECT_EQ(parse_terminal_pixels("symbols"), TerminalPixels::symbols);
  EXPECT_EQ(parse_terminal_pixels(""), std::nullopt);
  // One line, the value escaped (it comes from the environment).
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(parse_terminal_pixels("sixel\x1b]0;x\x07\n"), std::nullopt);
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "numlab: NUMLAB_TERMINAL_PIXELS=\"sixel\\x1B]0;x\\x07\\x0A\" is not one of kitty, iterm2, sixels, "
      "symbols; the form the terminal is detected to show is used\n");
}

TEST(SgrColor, NearestColourOfTheTerminalsDepth) {
  struct Case {
    ColorDepth depth;
    Rgb color;
    bool background;
    const char* expected;
  };
  const Case cases[] = {
      {ColorDepth::truecolor, {255, 85, 85}, false, "\x1b[38;2;255;85;85m"},
      {ColorDepth::truecolor, {0, 0, 0}, true, "\x1b[48;2;0;0;0m"},
      {ColorDepth::indexed_240, {255, 255, 85}, false, "\x1b[38;5;227m"},  // cube 5, 5, 1
      {ColorDepth::indexed_240, {85, 85, 85}, false, "\x1b[38;5;240m"},    // grey ramp, nearer than the cube
      {ColorDepth::indexed_240, {0, 0, 0}, true, "\x1b[48;5;16m"},
      {ColorDepth::indexed_16, {255, 255, 85}, false, "\x1b[93m"},  // bright yellow
      {ColorDepth::indexed_16, {0, 0, 170}, false, "\x1b[34m"},     // blue
      {ColorDepth::fgbg, {0, 0, 0}, true, "\x1b[40m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected + 1);
    EXPECT_EQ(sgr_color(c.depth, c.color, c.background), c.expected);
  }
}

TEST(TerminalFrame, SymbolRowsKeepTheBlackAfterResetsAndTextsGoOverThem) {
  const FrameStyle style{TerminalPixels::symbols, ColorDepth::indexed_16, &palette_rgb, write_utf8};
  const std::vector<PlacedText> texts = {{5, 2, U"Щ1", 14}};
  const std::string frame = terminal_frame("AB\x1b[0mC\nDE", {2, 1, 3, 2}, style, texts);
  EXPECT_EQ(frame,
            "\x1b[0m\x1b[40m\x1b[2J"       // cleared to black
            "\x1b[2;3HAB\x1b[0m\x1b[40mC"  // row 1 of the canvas, black put back
            "\x1b[3;3HDE"                  // row 2
            "\x1b[3;6H\x1b[93m\x1b[40m\xD0\xA9"
            "1"  // the text in yellow, as UTF-8
            "\x1b[0m");
}

TEST(TerminalFrame, AnImageGoesAtTheCanvasCornerWithoutTexts) {
  const std::vector<PlacedText> texts = {{5, 2, U"X", 15}};
  struct Case {
    TerminalPixels pixels;
    const char* expected;
  };
  const Case cases[] = {
      {TerminalPixels::sixels, "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J\x1b[1;4HIMAGE\x1b[0m"},
      // kitty: the images of the frame before are deleted.
      {TerminalPixels::kitty, "\x1b[0m\x1b[48;2;0;0;0m\x1b[2J\x1b_Ga=d\x1b\\\x1b[1;4HIMAGE\x1b[0m"},
  };
  for (const Case& c : cases) {
    const FrameStyle style{c.pixels, ColorDepth::truecolor, &palette_rgb, write_utf8};
    EXPECT_EQ(terminal_frame("IMAGE", {3, 0, 10, 5}, style, texts), c.expected);
  }
}

TEST(TerminalFrame, AStatusLineGoesLastInWhite) {
  const PlacedText status{4, 23, U"Go on", 15};
  struct Case {
    TerminalPixels pixels;
    std::string printed, expected;
  };
  const Case cases[] = {
      {TerminalPixels::symbols, "AB",
       "\x1b[0m\x1b[40m\x1b[2J\x1b[1;1HAB\x1b[3;6H\x1b[93m\x1b[40mX\x1b[24;5H\x1b[97m\x1b[40mGo on\x1b[0m"},
      {TerminalPixels::sixels, "IMAGE",
       "\x1b[0m\x1b[40m\x1b[2J\x1b[1;1HIMAGE\x1b[24;5H\x1b[97m\x1b[40mGo on\x1b[0m"},
  };
  for (const Case& c : cases) {
    const FrameStyle style{c.pixels, ColorDepth::indexed_16, &palette_rgb, write_utf8};
    EXPECT_EQ(terminal_frame(c.printed, {0, 0, 80, 23}, style, {{5, 2, U"X", 14}}, &status), c.expected);
  }
}

TEST(TerminalNotice, SaysWhichSizeIsNeededInTheMiddle) {
  const FrameStyle style{TerminalPixels::symbols, ColorDepth::truecolor, &palette_rgb, write_utf8};
  const std::string notice = terminal_notice({40, 12, 0, 0}, {64, 24, 0, 0}, style);
  EXPECT_EQ(notice.find("\x1b[0m\x1b[48;2;0;0;0m\x1b[2J"), 0u);  // cleared to black
  // Three lines from row 4 (0-based), each centred in the 40 columns.
  EXPECT_NE(notice.find("\x1b[5;6HThis chart needs a terminal of"), std::string::npos) << notice;
  EXPECT_NE(notice.find("\x1b[6;6Hat least 64 columns x 24 rows"), std::string::npos) << notice;
  EXPECT_NE(notice.find("\x1b[7;10H(this one is 40 x 12)."), std::string::npos) << notice;
  // A status line in the last row, below the notice; never over it.
  const PlacedText status{10, 11, U"Press Enter to go on", 15};
  const std::string with_status = terminal_notice({40, 12, 0, 0}, {64, 24, 0, 0}, style, &status);
  EXPECT_EQ(with_status, notice.substr(0, notice.size() - 4) +
                             "\x1b[12;11H\x1b[38;2;255;255;255m\x1b[48;2;0;0;0mPress Enter to go on\x1b[0m");
  const PlacedText over{10, 5, U"Press Enter to go on", 15};
  EXPECT_EQ(terminal_notice({40, 12, 0, 0}, {64, 24, 0, 0}, style, &over), notice);
}

TEST(ImagePicture, TheScreenAtTheTerminalsCellSize) {
  Raster raster;
  for (int x = 0; x < kScreenWidth; ++x) raster.plot(x, 100, 14);
  struct Case {
    TerminalSize terminal;
    int cell_width, cell_height;
  };
  for (const Case& c : {Case{{80, 24, 0, 0}, 10, 20}, Case{{80, 24, 9, 18}, 9, 18}}) {
    const Picture p = image_picture(raster, {0, 0, 64, 24}, c.terminal, &palette_rgb);
    EXPECT_EQ(p.width, 64 * c.cell_width);
    EXPECT_EQ(p.height, 24 * c.cell_height);
    ASSERT_EQ(p.rgba.size(), static_cast<std::size_t>(p.width) * p.height * 4);
    const std::size_t line = (static_cast<std::size_t>(100 * p.height / kScreenHeight) * p.width + 10) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(p.rgba.begin() + static_cast<std::ptrdiff_t>(line),
                                        p.rgba.begin() + static_cast<std::ptrdiff_t>(line + 4)),
              (std::vector<std::uint8_t>{255, 255, 85, 255}));
  }
}

TEST(SymbolPicture, ACellShowsOneCurvesColourAndTheGridOnlyWhereNoCurveIs) {
  ChartScreen chart;
  chart.panel(1, 1, 600, 450, 0, 1, 0, 1, "T");
  chart.diagonal(1, 1, 600, 450, 28);
  chart.diagonal(1, 1, 600, 450, 31, 3);  // just below the first: the same cells
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  const SymbolLayout layout = lay_out_symbols(facts, {80, 24, 0, 0});
  const SymbolColors colors(facts, ColorDepth::truecolor, &palette_rgb);
  const Picture p = symbol_picture(facts, layout, 4, colors);
  ASSERT_EQ(p.width, layout.canvas.cols * 8);
  ASSERT_EQ(p.height, layout.canvas.rows * 8);
  std::set<std::tuple<int, int, int>> colours;
  for (std::size_t i = 0; i < p.rgba.size(); i += 4)
    colours.insert({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]});
  // Black, the grey of frame and grid, and the two curves in their own colours: no blend.
  const Rgb grey = colors.line(15);
  const Rgb first = palette_rgb(28), last = palette_rgb(31);
  EXPECT_EQ(colours,
            (std::set<std::tuple<int, int, int>>{
                {0, 0, 0}, {grey.r, grey.g, grey.b}, {first.r, first.g, first.b}, {last.r, last.g, last.b}}));
}

TEST(SymbolColors, EachCurveKeepsAColourOfItsOwnAndALegendNameTakesItsCurves) {
  struct Case {
    std::vector<std::uint8_t> curves;
    ColorDepth depth;
  };
  const Case cases[] = {
      {{28, 29, 30, 31}, ColorDepth::truecolor},
      {{28, 29, 30, 31}, ColorDepth::indexed_240},
      {{28, 29, 30, 31}, ColorDepth::indexed_16},
      {{28, 29, 30, 31}, ColorDepth::indexed_8},
      {{28, 29, 30, 31, 14}, ColorDepth::truecolor},
      {{28, 29, 30, 31, 14}, ColorDepth::indexed_16},
      {{28, 29, 30, 31, 14}, ColorDepth::indexed_8},
      {{12, 10, 14}, ColorDepth::indexed_8},
      {{28, 29, 30, 31, 32, 33, 34, 35}, ColorDepth::indexed_240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.curves.size()) + " curves at depth " +
                 std::to_string(static_cast<int>(c.depth)));
    const ChartScreen chart = legend_chart(c.curves);
    const ScreenFacts facts(chart.view(), &cp866_to_unicode);
    const SymbolColors colors(facts, c.depth, &palette_rgb);
    EXPECT_FALSE(facts.is_text_color(c.curves.front())) << "a legend's colour taken for the grid's";
    std::set<std::string> seen = {sgr_color(c.depth, colors.line(15), false)};
    for (const std::uint8_t k : c.curves) {
      EXPECT_TRUE(seen.insert(sgr_color(c.depth, colors.line(k), false)).second) << "colour " << int{k};
      // The name and its curve in one colour of the terminal, the curve's given to chafa
      // as the terminal shows it, so that chafa cannot choose another.
      EXPECT_EQ(sgr_color(c.depth, colors.text(k), false), sgr_color(c.depth, colors.line(k), false))
          << "colour " << int{k};
      EXPECT_EQ(shown_color(c.depth, colors.line(k)), colors.line(k)) << "colour " << int{k};
      if (c.depth == ColorDepth::truecolor) {
        EXPECT_EQ(colors.line(k), palette_rgb(k)) << "colour " << int{k};
      }
    }
  }
}

TEST(SymbolColors, APointSetInTheLabelsColourLeavesTheGridGrey) {
  ChartScreen chart = legend_chart({28, 15});
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  EXPECT_TRUE(facts.is_text_color(15));
  EXPECT_FALSE(facts.is_text_color(28));
  EXPECT_EQ(facts.curve_colors(), std::vector<std::uint8_t>{28});
}

TEST(SymbolColors, PlainColoursKeepTheHueOfTheCurve) {
  // With 16 colours: sky blue cyan, orange yellow, reddish purple magenta, blue blue.
  const ChartScreen chart = legend_chart({28, 29, 30, 31});
  const ScreenFacts facts(chart.view(), &cp866_to_unicode);
  const SymbolColors colors(facts, ColorDepth::indexed_16, &palette_rgb);
  const std::pair<std::uint8_t, std::string> expected[] = {
      {28, "\x1b[96m"}, {29, "\x1b[93m"}, {30, "\x1b[95m"}, {31, "\x1b[94m"}};
  for (const auto& [k, sgr] : expected)
    EXPECT_EQ(sgr_color(ColorDepth::indexed_16, colors.line(k), false), sgr) << int{k};
}

}  // namespace
}  // namespace numlab::graphics
