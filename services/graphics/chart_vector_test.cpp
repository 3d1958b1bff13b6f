// The screen style's vector files gather their lines into few paths; the print style's
// PNG, drawn a band at a time, has the pixels of its page drawn whole; a PDF embeds its
// fonts without their hinting.

#include "services/graphics/chart_vector.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "services/graphics/chart_cairo.hpp"
#include "services/graphics/chart_encoder_modules.hpp"
#include "services/graphics/print_log.hpp"
#include "services/graphics/raster_device.hpp"

namespace numlab::graphics {
namespace {

class ImmediateDisplay final : public Display {
 public:
  bool open() override { return true; }
  void show_and_wait(const ScreenView&) override {}
  void close() override {}
};

// A chart as the plotters draw one: frame and box, a dotted grid, labels and a title,
// two curves of many short segments with their sets, and a set of circle markers.
struct Chart {
  RasterDevice device{std::make_unique<ImmediateDisplay>()};
  Chart() {
    std::int16_t driver = 0, mode = 0;
    device.InitGraph(driver, mode, "");
    device.Rectangle(1, 1, 600, 450);
    device.Rectangle(51, 31, 570, 420);
    device.SetLineStyle(kDottedLine, 0, 0);
    for (int x = 51; x <= 570; x += 52)
      device.Line(static_cast<std::int16_t>(x), 31, static_cast<std::int16_t>(x), 420);
    for (int y = 31; y <= 420; y += 39)
      device.Line(51, static_cast<std::int16_t>(y), 570, static_cast<std::int16_t>(y));
    device.SetLineStyle(kSolidLine, 1, 1);
    for (int x = 51; x <= 570; x += 52) device.OutTextXY(static_cast<std::int16_t>(x - 16), 425, "  0.25");
    device.OutTextXY(200, 10, "Gas-dynamic functions");
    std::vector<Real> xs, ys;
    for (int curve = 0; curve < 2; ++curve) {
      device.SetColor(static_cast<std::uint16_t>(28 + curve));
      int last_x = 52, last_y = 40;
      for (int i = 1; i <= 200; ++i) {
        const int x = 52 + i * 517 / 200;
        const int y = 40 + static_cast<int>(370 * (1 - std::exp(-i / (30.0 + 40 * curve))));
        device.Line(static_cast<std::int16_t>(last_x), static_cast<std::int16_t>(last_y),
                    static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        last_x = x;
        last_y = y;
      }
      device.AttachPoints(
          "Gas-dynamic functions", xs, ys,
          SeriesInfo{curve == 0 ? "p/p₀" : "ρ/ρ₀", "M", "GF", static_cast<std::uint16_t>(28 + curve)});
    }
    device.SetColor(10);
    for (int i = 0; i < 40; ++i)
      device.Circle(static_cast<std::int16_t>(60 + 12 * i), static_cast<std::int16_t>(300 - 3 * i), 2);
    device.AttachPoints("Gas-dynamic functions", xs, ys, SeriesInfo{"markers", "M", "GF", 10, true});
  }
  ScreenView view() const {
    return ScreenView{device.raster(), device.texts(), device.point_sets(), device.strokes()};
  }
};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The screen style's lines of one look are one path: the two white rectangles, the
// dotted grid, each curve of 200 segments, the circles. Its texts are texts, each where
// the screen has it, in the 8 x 8 cell's monospace font; no glyph outlines.
TEST(ScreenStyleSvg, LinesOfOneLookAreOnePathAndTextsAreText) {
  const Chart chart;
  std::string svg, error;
  ASSERT_TRUE(render_svg(chart.view(), ChartStyle::screen, svg, error)) << error;
  EXPECT_EQ(count(svg, "<path"), 5u) << svg;
  EXPECT_EQ(count(svg, "<text "), chart.device.texts().size());
  EXPECT_EQ(count(svg, "<symbol"), 0u);
  EXPECT_NE(svg.find("font-family=\"DejaVu Sans Mono\" font-size=\"9.5\" fill=\"#FFFFFF\" "
                     "transform=\"translate(200 17) scale("),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find(">Gas-dynamic functions</text>"), std::string::npos);
  // Markup in a text is escaped.
  Chart marked;
  marked.device.OutTextXY(10, 460, "a<b & \"c\"");
  ASSERT_TRUE(render_svg(marked.view(), ChartStyle::screen, svg, error)) << error;
  EXPECT_NE(svg.find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos) << svg;
}

// The print style's texts are texts too, legends' names among them, in its proportional
// font; the PDF keeps cairo's searchable text.
TEST(PrintStyleSvg, TextsAreTextInTheProportionalFont) {
  const Chart chart;
  std::string svg, error;
  ASSERT_TRUE(render_svg(chart.view(), ChartStyle::print, svg, error)) << error;
  EXPECT_EQ(count(svg, "<symbol"), 0u);
  EXPECT_NE(svg.find("font-family=\"Liberation Sans\" font-size=\"14\""), std::string::npos) << svg;
  // A screen that describes no panel is its calls again on white: its texts, no legend.
  for (const char* text : {">Gas-dynamic functions</text>", ">  0.25</text>"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

// The tables of each TrueType font program embedded in a PDF (cairo deflates them).
std::vector<std::vector<std::string>> embedded_font_tables(const std::string& pdf) {
  std::vector<std::vector<std::string>> fonts;
  for (std::size_t at = pdf.find("/FontFile2"); at != std::string::npos;
       at = pdf.find("/FontFile2", at + 1)) {
    // "/FontFile2 N 0 R" names the stream object "N 0 obj".
    const std::string object = pdf.substr(at + 11, pdf.find(' ', at + 11) - at - 11) + " 0 obj";
    const std::size_t start = pdf.find("stream\n", pdf.find("\n" + object) + 1) + 7;
    const std::size_t end = pdf.find("endstream", start);
    std::string font(1 << 20, '\0');
    uLongf length = font.size();
    if (uncompress(reinterpret_cast<Bytef*>(font.data()), &length,
                   reinterpret_cast<const Bytef*>(pdf.data() + start), end - start) != Z_OK)
      return {};
    std::vector<std::string>& tags = fonts.emplace_back();
    const auto count = static_cast<std::size_t>((static_cast<unsigned char>(font[4]) << 8) |
                                                static_cast<unsigned char>(font[5]));
    for (std::size_t i = 0; i < count; ++i) tags.push_back(font.substr(12 + 16 * i, 4));
  }
  return fonts;
}

// Two panels one above the other, as nozzle_compare's charts: dashed and dotted curves of
// many segments, markers, a legend, and long axis names (the Y names read upwards).
struct TwoPanels {
  RasterDevice device{std::make_unique<ImmediateDisplay>()};
  TwoPanels() {
    std::int16_t driver = 0, mode = 0;
    device.InitGraph(driver, mode, "");
    for (int panel = 0; panel < 2; ++panel) {
      const auto top = static_cast<std::int16_t>(1 + 240 * panel),
                 bottom = static_cast<std::int16_t>(top + 236);
      device.Rectangle(1, top, 638, bottom);
      const auto box_top = static_cast<std::int16_t>(top + 30),
                 box_bottom = static_cast<std::int16_t>(bottom - 30);
      const PlotPanel described{1,   top,        638,        bottom,      61,           box_top,
                                600, box_bottom, Real(0.0L), Real(20.0L), Real(-12.0L), Real(-3.0L)};
      const std::vector<Real> xs = {Real(0.0L), Real(20.0L)}, ys = {Real(-12.0L), Real(-3.0L)};
      for (int curve = 0; curve < 3; ++curve) {
        device.SetColor(static_cast<std::uint16_t>(28 + curve + 3 * panel));
        int last_x = 62, last_y = top + 31;
        for (int i = 1; i <= 120; ++i) {
          const int x = 62 + i * 537 / 120;
          const int y = top + 31 + static_cast<int>(170 * std::fabs(std::sin(i / (9.0 + 4 * curve))));
          device.Line(static_cast<std::int16_t>(last_x), static_cast<std::int16_t>(last_y),
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
          last_x = x;
          last_y = y;
        }
        const std::string name =
            "method " + std::to_string(curve + 1) + " (ρ₀ = " + std::to_string(panel) + ")";
        device.AttachPoints(panel == 0 ? "lg of the error by point" : "residual evaluations by step", xs, ys,
                            SeriesInfo{name, "point of the fixed data", "lg of the largest error, lg err",
                                       static_cast<std::uint16_t>(28 + curve + 3 * panel), false, described});
      }
      device.SetColor(10);
      for (int i = 0; i < 30; ++i)
        device.Circle(static_cast<std::int16_t>(70 + 17 * i), static_cast<std::int16_t>(top + 180 - 4 * i),
                      2);
      device.AttachPoints("markers", xs, ys, SeriesInfo{"nodes", "x", "y", 10, true, described});
    }
  }
  ScreenView view() const {
    return ScreenView{device.raster(), device.texts(), device.point_sets(), device.strokes()};
  }
};

// A PDF's fonts are embedded without the hinting programs (its glyphs are drawn unhinted),
// in both styles; their outlines are there. The print style's legends add a second
// subset: ρ and ₀ are not Latin characters.
TEST(VectorPdf, FontsAreEmbeddedWithoutHinting) {
  const Chart screen;
  const TwoPanels print;
  for (const ChartStyle style : {ChartStyle::screen, ChartStyle::print}) {
    std::string pdf, error;
    ASSERT_TRUE(render_pdf(style == ChartStyle::print ? print.view() : screen.view(), style, pdf, error))
        << error;
    const std::vector<std::vector<std::string>> fonts = embedded_font_tables(pdf);
    ASSERT_EQ(fonts.size(), style == ChartStyle::print ? 2u : 1u);
    for (const std::vector<std::string>& tags : fonts) {
      EXPECT_NE(std::find(tags.begin(), tags.end(), "glyf"), tags.end());
      for (const char* hinting : {"fpgm", "prep", "cvt "})
        EXPECT_EQ(std::find(tags.begin(), tags.end(), hinting), tags.end()) << hinting;
    }
  }
}

// The print PNG is drawn a band of rows at a time; every pixel is the one of the page drawn
// whole on one surface, at scales whose bands' edges cut through texts (the Y names read
// upwards across several bands, and tick labels, names and legends meet edges).
TEST(PrintStylePng, BandsHaveThePixelsOfTheWholePage) {
  const TwoPanels chart;
  std::string why;
  const PngEncoder* encoder = png_encoder(why);
  ASSERT_NE(encoder, nullptr) << why;
  PrintLog log;
  ASSERT_TRUE(print_layout(chart.view(), log));
  ASSERT_EQ(log.panels.size(), 2u);
  for (const int scale : {3, 8}) {
    SCOPED_TRACE(scale);
    std::string png, error;
    ASSERT_TRUE(render_print_png(chart.view(), scale, *encoder, png, error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const int w = 640 * scale, h = 480 * scale;
    ASSERT_EQ(image.width, static_cast<unsigned>(w));
    ASSERT_EQ(image.height, static_cast<unsigned>(h));

    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(page);
    cairo_scale(cr, scale, scale);
    draw_print_style(cr, chart.view());
    ASSERT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_flush(page);
    const unsigned char* data = cairo_image_surface_get_data(page);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(page));
    std::size_t differing = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      const std::uint8_t* got = rgb.data() + static_cast<std::size_t>(y) * 3 * static_cast<std::size_t>(w);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = row[x];
        const std::uint8_t* at = got + 3 * static_cast<std::size_t>(x);
        if (at[0] != ((p >> 16) & 0xFF) || at[1] != ((p >> 8) & 0xFF) || at[2] != (p & 0xFF)) {
          if (differing++ == 0) first_x = x, first_y = y;
        }
      }
    }
    cairo_surface_destroy(page);
    EXPECT_EQ(differing, 0u) << "the first at (" << first_x << ", " << first_y << ")";
  }
}

}  // namespace
}  // namespace numlab::graphics
