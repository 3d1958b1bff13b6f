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
  texts.reserve(12);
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
  // One line, the value escaped (it comes from the environment).
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(parse_terminal_pixels("sixel\x1b]0;x\x07\n"), std::nullopt);
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "numlab: NUMLAB_TERMINAL_PIXELS=\"sixel\\x1B]0;x\\x07\\x0A\" is not one of kitty, iterm2, sixels, "
      "symbols\n");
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
  const FrameStyle style{TerminalPixels::symbols, ColorDepth::indexed_16, &palette_rgb, &append_utf8};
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
    const FrameStyle style{c.pixels, ColorDepth::truecolor, &palette_rgb, &append_utf8};
    EXPECT_EQ(terminal_frame("IMAGE", {3, 0, 10, 5}, style, texts), c.expected);
  }
}

TEST(TerminalPicture, SymbolsGetTheirDotGridWithoutTextsImagesTheCellSize) {
  Raster raster;
  for (int x = 0; x < kScreenWidth; ++x) raster.plot(x, 100, 14);  // a yellow line
  raster.plot(320, 300, 12);                                       // under the text
  const std::vector<TextRun> texts = {{312, 296, 15, "AB"}};
  const std::vector<PointSet> sets;
  const ScreenView screen{raster, texts, sets};
  const CanvasPlace canvas{0, 0, 64, 24};
  struct Case {
    TerminalPixels pixels;
    TerminalSize terminal;
    int width, height, cell_width, cell_height;
    bool text_erased;
  };
  const Case cases[] = {
      {TerminalPixels::symbols, {80, 24, 0, 0}, 64 * 8, 24 * 8, 10, 20, true},
      {TerminalPixels::sixels, {80, 24, 0, 0}, 64 * 10, 24 * 20, 10, 20, false},
      {TerminalPixels::kitty, {80, 24, 9, 18}, 64 * 9, 24 * 18, 9, 18, false},
  };
  for (const Case& c : cases) {
    for (const bool braille : {true, false}) {
      SCOPED_TRACE(std::to_string(c.width) + (braille ? " braille" : " half blocks"));
      const Picture p = terminal_picture(screen, canvas, c.terminal, c.pixels, braille, &palette_rgb);
      ASSERT_EQ(p.width, c.width);
      ASSERT_EQ(p.height, c.height);
      EXPECT_EQ(p.cell_width, c.cell_width);
      EXPECT_EQ(p.cell_height, c.cell_height);
      ASSERT_EQ(p.rgba.size(), static_cast<std::size_t>(p.width) * p.height * 4);
      auto at = [&](int sx, int sy) {  // the picture's pixel over screen pixel (sx, sy)
        const std::size_t i = (static_cast<std::size_t>(sy * p.height / kScreenHeight) * p.width +
                               static_cast<std::size_t>(sx * p.width / kScreenWidth)) *
                              4;
        return std::vector<std::uint8_t>(p.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                                         p.rgba.begin() + static_cast<std::ptrdiff_t>(i + 4));
      };
      EXPECT_EQ(at(200, 100), (std::vector<std::uint8_t>{255, 255, 85, 255}));
      EXPECT_EQ(at(200, 200), (std::vector<std::uint8_t>{0, 0, 0, 255}));
      EXPECT_EQ(at(320, 300)[0], c.text_erased ? 0 : 255);
    }
  }
}

}  // namespace
}  // namespace numlab::graphics
