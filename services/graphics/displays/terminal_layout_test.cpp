#include "services/graphics/displays/terminal_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

TEST(FitCanvas, KeepsTheScreenShapeAndCentres) {
  struct Case {
    TerminalSize terminal;
    bool pixel_image;
    CanvasPlace expected;
  };
  const Case cases[] = {
      // Cells twice as high as wide unless told: 64 x 24 cells hold 4:3.
      {{80, 24, 0, 0}, false, {8, 0, 64, 24}},
      // Images leave the bottom row free.
      {{80, 24, 0, 0}, true, {9, 0, 61, 23}},
      {{200, 50, 0, 0}, false, {33, 0, 133, 50}},
      // A narrow terminal limits the width; the picture is centred vertically.
      {{60, 40, 0, 0}, false, {0, 8, 60, 23}},
      // Square cells, as reported by the terminal.
      {{100, 30, 10, 10}, false, {30, 0, 40, 30}},
      {{100, 30, 9, 18}, false, {10, 0, 80, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal.cols) + "x" + std::to_string(c.terminal.rows));
    EXPECT_EQ(fit_canvas(c.terminal, c.pixel_image), c.expected);
  }
}

// The texts of a single-curve chart in the frame 1, 1, 600, 450, with 11 X labels.
std::vector<TextRun> chart_texts() {
  std::vector<TextRun> texts = {
      {585, 418, 15, "X"}, {46, 11, 15, "Y"}, {301, 16, 15, "Profile of the Nozzle "}};
  const int gx[] = {51, 103, 155, 207, 259, 311, 362, 414, 466, 518, 570};
  const char* labels[] = {"  0.00", "  0.10", "  0.20", "  0.30", "  0.40", "  0.50",
                          "  0.60", "  0.70", "  0.80", "  0.90", "  1.00"};
  for (int j = 0; j < 11; ++j) texts.push_back({gx[j] - 30, 430, 15, labels[j]});
  texts.push_back({1, 28, 15, "100.00"});
  return texts;
}

TEST(PlaceTexts, MapsTextsToTheirCellsWhenThereIsRoom) {
  // 160 x 60 cells: 4 x 8 screen pixels per cell.
  const std::vector<PlacedText> placed =
      place_texts(chart_texts(), {0, 0, 160, 60}, 160, 60, &cp866_to_unicode);
  auto find = [&](const std::u32string& text) -> const PlacedText* {
    for (const PlacedText& p : placed)
      if (p.text == text) return &p;
    return nullptr;
  };
  const PlacedText* title = find(U"Profile of the Nozzle");  // trailing blank dropped
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->row, 2);   // glyph middle 20 / 8
  EXPECT_EQ(title->col, 75);  // first character at 301 / 4
  EXPECT_EQ(title->color, 15);
  // A right-aligned label keeps its right end: 21 + 48 = 69 -> cell 17, minus 4 cells.
  const PlacedText* first_label = find(U"0.00");
  ASSERT_NE(first_label, nullptr);
  EXPECT_EQ(first_label->row, 54);
  EXPECT_EQ(first_label->col, 13);
  const PlacedText* y_label = find(U"100.00");
  ASSERT_NE(y_label, nullptr);
  EXPECT_EQ(y_label->col, 6);  // right end 49 -> cell 12
  EXPECT_EQ(y_label->row, 4);
}

TEST(PlaceTexts, LabelsOfOneRowStayApartAndInsideA80x24Terminal) {
  const CanvasPlace canvas = fit_canvas({80, 24, 0, 0}, false);
  const std::vector<PlacedText> placed = place_texts(chart_texts(), canvas, 80, 24, &cp866_to_unicode);
  std::vector<const PlacedText*> label_row;
  for (const PlacedText& p : placed)
    if (p.row == 21) label_row.push_back(&p);
  // Every X label, whole, and the X axis name, which stands on the same row.
  ASSERT_EQ(label_row.size(), 12u);
  for (std::size_t i = 0; i < label_row.size(); ++i) {
    EXPECT_GE(label_row[i]->col, 0);
    EXPECT_LE(label_row[i]->col + static_cast<int>(label_row[i]->text.size()), 80);
    if (i > 0) {
      // In screen order, with at least one blank between neighbours.
      EXPECT_GE(label_row[i]->col,
                label_row[i - 1]->col + static_cast<int>(label_row[i - 1]->text.size()) + 1);
    }
  }
  EXPECT_EQ(label_row.front()->text, U"0.00");
  EXPECT_EQ(label_row[10]->text, U"1.00");
  EXPECT_EQ(label_row[11]->text, U"X");
}

TEST(PlaceTexts, DecodesCodePage866AndSkipsWhatCannotShow) {
  const std::vector<TextRun> texts = {
      {100, 100, 14, "\x8F\xE0\xAE\xE4\xA8\xAB\xEC"},  // "Профиль"
      {100, 200, 15, "      "},                        // blanks only
      {100, -40, 15, "above the screen"},
  };
  const std::vector<PlacedText> placed = place_texts(texts, {0, 0, 80, 30}, 80, 30, &cp866_to_unicode);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].text, U"Профиль");
  EXPECT_EQ(placed[0].color, 14);
}

TEST(PlaceTexts, TooManyTextsForARowStillStayInsideTheTerminal) {
  std::vector<TextRun> texts;
  for (int i = 0; i < 12; ++i) texts.push_back({i * 50, 100, 15, "123456"});
  for (const PlacedText& p : place_texts(texts, {0, 0, 40, 24}, 40, 24, &cp866_to_unicode)) {
    EXPECT_GE(p.col, 0);
    EXPECT_LE(p.col + static_cast<int>(p.text.size()), 40);
  }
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

TEST(ScreenToRgb, ScalesUpPixelForPixelAndErasesTexts) {
  Raster raster;
  raster.plot(5, 7, 12);
  raster.plot(20, 12, 15);  // under the text below
  raster.plot(40, 12, 10);  // right of it
  const std::vector<TextRun> texts = {{16, 8, 15, "AB"}};
  const std::vector<std::uint8_t> rgb = screen_to_rgb(raster, 1280, 960, &palette_rgb, &texts);
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  EXPECT_EQ(at(10, 14), palette_rgb(12));
  EXPECT_EQ(at(11, 15), palette_rgb(12));
  EXPECT_EQ(at(12, 14), Rgb{});
  EXPECT_EQ(at(40, 24), Rgb{});  // erased: the text is written as characters
  EXPECT_EQ(at(80, 24), palette_rgb(10));
}

TEST(TerminalPixelsSetting, AcceptsTheFourFormsAndDetectsOtherwise) {
  EXPECT_EQ(parse_terminal_pixels("kitty"), TerminalPixels::kitty);
  EXPECT_EQ(parse_terminal_pixels("iterm2"), TerminalPixels::iterm2);
  EXPECT_EQ(parse_terminal_pixels("sixels"), TerminalPixels::sixels);
  EXPECT_EQ(parse_terminal_pixels("symbols"), TerminalPixels::symbols);
  EXPECT_EQ(parse_terminal_pixels(""), std::nullopt);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(parse_terminal_pixels("sixel"), std::nullopt);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("kitty, iterm2, sixels, symbols"),
            std::string::npos);
}

}  // namespace
}  // namespace numlab::graphics
