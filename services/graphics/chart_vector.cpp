#include "services/graphics/chart_vector.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "services/graphics/chart_cairo.hpp"
#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

constexpr double kCell = 8;
// The 8 x 8 glyphs stand on a baseline below their seventh row.
constexpr double kBaselineInCell = 7;
constexpr double kMonospaceHeight = 9.5;

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

// A thin line over the pixels the raster walks: axis-parallel lines cover exactly their
// pixels from the first end point on (so the dots of the grid fall where the raster has
// them), others run between the pixel centres.
void line_path(cairo_t* cr, int x1, int y1, int x2, int y2) {
  if (y1 == y2) {
    cairo_move_to(cr, x2 >= x1 ? x1 : x1 + 1, y1 + 0.5);
    cairo_line_to(cr, x2 >= x1 ? x2 + 1 : x2, y1 + 0.5);
  } else if (x1 == x2) {
    cairo_move_to(cr, x1 + 0.5, y2 >= y1 ? y1 : y1 + 1);
    cairo_line_to(cr, x1 + 0.5, y2 >= y1 ? y2 + 1 : y2);
  } else {
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
  }
}

void screen_line(cairo_t* cr, const Stroke& s, int x1, int y1, int x2, int y2) {
  static const double kDots[] = {2, 2};  // the raster's 0xCCCC pattern
  cairo_set_dash(cr, kDots, s.dotted ? 2 : 0, 0);
  const bool diagonal = x1 != x2 && y1 != y2;
  cairo_set_line_cap(cr, diagonal && !s.dotted ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, s.thick ? 3 : 1);
  line_path(cr, x1, y1, x2, y2);
  cairo_stroke(cr);
}

void screen_text(cairo_t* cr, const Stroke& s) {
  const std::string text = cp866_to_utf8(s.text);
  cairo_text_extents_t zero;
  cairo_set_font_size(cr, 1);
  cairo_text_extents(cr, "0", &zero);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, zero.x_advance > 0 ? kCell / zero.x_advance : kCell, kMonospaceHeight);
  cairo_set_font_matrix(cr, &m);
  cairo_move_to(cr, s.x1, s.y1 + kBaselineInCell);
  cairo_show_text(cr, text.c_str());
  cairo_new_path(cr);
}

bool finish(cairo_t* cr, cairo_surface_t* surface, std::string& error, const char* what) {
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  error = std::string(what) + ": " + cairo_status_to_string(status);
  return false;
}

void draw_style(cairo_t* cr, const ScreenView& screen, ChartStyle style) {
  if (style == ChartStyle::print)
    draw_print_style(cr, screen);
  else
    draw_screen_style(cr, screen);
}

}  // namespace

void set_source(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void draw_screen_style(cairo_t* cr, const ScreenView& screen) {
  set_source(cr, palette_rgb(0));
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const Stroke& s : screen.strokes) {
    set_source(cr, palette_rgb(s.color));
    switch (s.kind) {
      case Stroke::Kind::line: screen_line(cr, s, s.x1, s.y1, s.x2, s.y2); break;
      case Stroke::Kind::rectangle:
        // The raster draws a rectangle as these four lines, each with its own dots.
        screen_line(cr, s, s.x1, s.y1, s.x2, s.y1);
        screen_line(cr, s, s.x2, s.y1, s.x2, s.y2);
        screen_line(cr, s, s.x2, s.y2, s.x1, s.y2);
        screen_line(cr, s, s.x1, s.y2, s.x1, s.y1);
        break;
      case Stroke::Kind::circle:
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_new_sub_path(cr);
        cairo_arc(cr, s.x1 + 0.5, s.y1 + 0.5, s.x2, 0, 2 * 3.14159265358979323846);
        cairo_stroke(cr);
        break;
      case Stroke::Kind::text: screen_text(cr, s); break;
    }
  }
}

bool render_svg(const ScreenView& screen, ChartStyle style, std::string& svg, std::string& error) {
  svg.clear();
  cairo_surface_t* surface =
      cairo_svg_surface_create_for_stream(append_bytes, &svg, kScreenWidth, kScreenHeight);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  draw_style(cr, screen, style);
  return finish(cr, surface, error, "SVG");
}

bool render_pdf(const ScreenView& screen, ChartStyle style, std::string& pdf, std::string& error) {
  pdf.clear();
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append_bytes, &pdf, kScreenWidth, kScreenHeight);
  cairo_t* cr = cairo_create(surface);
  draw_style(cr, screen, style);
  return finish(cr, surface, error, "PDF");
}

bool render_png(const ScreenView& screen, ChartStyle style, int scale, std::string& png, std::string& error) {
  png.clear();
  const int w = kScreenWidth * scale, h = kScreenHeight * scale;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  if (style == ChartStyle::print) {
    cairo_scale(cr, scale, scale);
    draw_print_style(cr, screen);
  } else if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        const Rgb c = palette_rgb(screen.raster.at(x / scale, y / scale));
        row[x] = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
      }
    }
    cairo_surface_mark_dirty(surface);
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface, append_bytes, &png);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  error = std::string("PNG: ") + cairo_status_to_string(status);
  png.clear();
  return false;
}

}  // namespace numlab::graphics
