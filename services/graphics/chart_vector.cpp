#include "services/graphics/chart_vector.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "services/graphics/chart_cairo.hpp"
#include "services/graphics/chart_encoders.hpp"
#include "services/graphics/truetype_unhinted.hpp"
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

// The screen's lines and circles, gathered into as few paths as the look allows: the
// lines and circles drawn one after another in one colour and line style are one path
// (a file of a few dozen paths rather than one for every segment of every curve). A
// thin solid line runs between pixel centres with square caps, so that an axis-parallel
// one covers exactly its pixels from end to end; one that starts where the last ended
// goes on from it, with a round join. A dotted line keeps butt caps over the pixels the
// raster walks, each a sub-path of its own: the dashes start anew at each, as the
// raster's pattern does at each line. Thick lines stand alone.
class ScreenPen {
 public:
  explicit ScreenPen(cairo_t* cr) : cr_(cr) {}

  void line(const Stroke& s, int x1, int y1, int x2, int y2) {
    const Look look{Look::Kind::line, s.color, s.dotted, s.thick};
    const bool continues = look == look_ && !s.dotted && !s.thick && open_ && x1 == last_x_ && y1 == last_y_;
    if (!(look == look_) || s.thick) begin(look);
    if (s.thick) {
      const bool diagonal = x1 != x2 && y1 != y2;
      cairo_set_line_cap(cr_, diagonal && !s.dotted ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
      line_path(cr_, x1, y1, x2, y2);
    } else if (s.dotted) {
      line_path(cr_, x1, y1, x2, y2);
    } else {
      if (!continues) cairo_move_to(cr_, x1 + 0.5, y1 + 0.5);
      cairo_line_to(cr_, x2 + 0.5, y2 + 0.5);
    }
    open_ = true;
    last_x_ = x2;
    last_y_ = y2;
  }

  void circle(const Stroke& s) {
    const Look look{Look::Kind::circle, s.color, false, false};
    if (!(look == look_)) begin(look);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, s.x1 + 0.5, s.y1 + 0.5, s.x2, 0, 2 * 3.14159265358979323846);
    open_ = false;
  }

  // Strokes what is gathered.
  void finish() {
    if (look_.kind != Look::Kind::none) cairo_stroke(cr_);
    look_ = Look{};
    open_ = false;
  }

 private:
  struct Look {
    enum class Kind : std::uint8_t { none, line, circle } kind = Kind::none;
    std::uint8_t color = 0;
    bool dotted = false, thick = false;
    friend bool operator==(const Look&, const Look&) = default;
  };

  void begin(const Look& look) {
    finish();
    look_ = look;
    static const double kDots[] = {2, 2};  // the raster's 0xCCCC pattern
    set_source(cr_, palette_rgb(look.color));
    cairo_set_dash(cr_, kDots, look.dotted ? 2 : 0, 0);
    cairo_set_line_width(cr_, look.thick ? 3 : 1);
    const bool butt = look.kind == Look::Kind::circle || look.dotted || look.thick;
    cairo_set_line_cap(cr_, butt ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  }

  cairo_t* cr_;
  Look look_{};
  bool open_ = false;
  int last_x_ = 0, last_y_ = 0;
};

void screen_text(cairo_t* cr, const Stroke& s) {
  const std::string text = cp866_to_utf8(s.text);
  cairo_text_extents_t zero;
  cairo_set_font_size(cr, 1);
  cairo_text_extents(cr, "0", &zero);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, zero.x_advance > 0 ? kCell / zero.x_advance : kCell, kMonospaceHeight);
  cairo_set_font_matrix(cr, &m);
  cairo_move_to(cr, s.x1, s.y1 + kBaselineInCell);
  show_text(cr, text);
  cairo_new_path(cr);
}

// SVG holds texts as texts: a viewer sets them in the font named, they stay searchable
// and selectable, and the file carries no glyph outlines. cairo's SVG surface would
// draw every glyph as a path, so the texts are kept aside while cairo draws and put in
// as <text> elements after its drawing. (They are drawn last either way: nothing of a
// chart is drawn over a text.)
struct SvgText {
  double x, y;           // the baseline's start, in px
  double size, stretch;  // font size; the width of the glyphs against their height
  std::string family;
  Rgb color;
  std::string utf8;
};
using SvgTexts = std::vector<SvgText>;
const cairo_user_data_key_t kSvgTextsKey{};

std::uint8_t channel(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

void append_number(std::string& out, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5g", std::abs(v) < 5e-6 ? 0.0 : v);
  out += text;
}

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string svg_text_elements(const SvgTexts& texts) {
  std::string out = "<g xml:space=\"preserve\" stroke=\"none\">\n";
  for (const SvgText& t : texts) {
    char color[8];
    std::snprintf(color, sizeof color, "#%02X%02X%02X", t.color.r, t.color.g, t.color.b);
    out += "<text font-family=\"";
    append_escaped(out, t.family);
    out += "\" font-size=\"";
    append_number(out, t.size);
    out += "\" fill=\"";
    out += color;
    if (std::abs(t.stretch - 1) > 1e-9) {
      // Stretched about the baseline's start.
      out += "\" transform=\"translate(";
      append_number(out, t.x);
      out += " ";
      append_number(out, t.y);
      out += ") scale(";
      append_number(out, t.stretch);
      out += " 1)\">";
    } else {
      out += "\" x=\"";
      append_number(out, t.x);
      out += "\" y=\"";
      append_number(out, t.y);
      out += "\">";
    }
    append_escaped(out, t.utf8);
    out += "</text>\n";
  }
  out += "</g>\n";
  return out;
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

void draw_style(cairo_t* cr, const ScreenView& screen, ChartStyle style, SelectFont select_font = nullptr) {
  if (style == ChartStyle::print)
    draw_print_style(cr, screen, nullptr, nullptr, select_font);
  else
    draw_screen_style(cr, screen, select_font);
}

// --- The print style's pixels, a band of rows at a time -------------------------------
//
// A page of 640·s x 480·s pixels is drawn in bands of rows, each on a surface of its own
// that the drawing is moved up onto, so that at the largest scale no whole page is held.
// Lines and curves come out the same on a band as on the page: cairo strokes the whole
// path and only leaves out the parts off the surface, with the dashes where the page has
// them. Text does not: a text that runs over the edge of the surface cairo draws through
// a mask the size of its glyphs' boxes, which can leave out the last row or column of
// antialiasing of a glyph whose pixels reach past its box; on the page it draws every
// glyph's pixels whole. So a band draws a text that lies within it as cairo would, leaves
// out one that lies wholly off it, and draws one that crosses its edge on a tile of its
// own that holds the whole text (the tile's rows within the band first copied from the
// band, and copied back after), where it comes out as on the page. (The tile takes the
// text's source, font and antialiasing, not a clip: the print style clips no text.)

struct Band {
  cairo_surface_t* surface = nullptr;
  int width = 0, height = 0;  // the page's
  int top = 0, rows = 0;      // of the page, in this band
};
const cairo_user_data_key_t kBandKey{};

// How far past a text's ink box, in pixels, cairo's boxes of its glyphs may reach.
constexpr double kTextMargin = 8;

void copy_rows(const unsigned char* from, std::size_t from_stride, int from_x, unsigned char* to,
               std::size_t to_stride, int to_x, int width, int count) {
  for (int k = 0; k < count; ++k) {
    std::memcpy(to + static_cast<std::size_t>(k) * to_stride + 4 * static_cast<std::size_t>(to_x),
                from + static_cast<std::size_t>(k) * from_stride + 4 * static_cast<std::size_t>(from_x),
                4 * static_cast<std::size_t>(width));
  }
}

// A box in the page's pixels.
struct PixelBox {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

// The ink box of a text at the current point (whose measures are e), in the page's pixels
// (the band's are moved up by its top), widened by kTextMargin.
PixelBox text_box(cairo_t* cr, const Band& band, const cairo_text_extents_t& e, double ux, double uy) {
  PixelBox box;
  for (const double cx : {e.x_bearing, e.x_bearing + e.width}) {
    for (const double cy : {e.y_bearing, e.y_bearing + e.height}) {
      double dx = ux + cx, dy = uy + cy;
      cairo_user_to_device(cr, &dx, &dy);
      dy += band.top;
      box.x0 = std::min(box.x0, dx), box.x1 = std::max(box.x1, dx);
      box.y0 = std::min(box.y0, dy), box.y1 = std::max(box.y1, dy);
    }
  }
  return {box.x0 - kTextMargin, box.y0 - kTextMargin, box.x1 + kTextMargin, box.y1 + kTextMargin};
}

// The text drawn at the user point on a tile of the page's pixels [x0, x1) x [y0, y1),
// whose rows [from, to) are the band's: those rows copied in first and back after.
void text_on_tile(cairo_t* cr, const Band& band, const std::string& utf8, double ux, double uy, int x0,
                  int x1, int y0, int y1, int from, int to) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, x1 - x0, y1 - y0);
  if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(tile);
    cairo_show_text(cr, utf8.c_str());  // cairo's error stands on the page's context
    return;
  }
  unsigned char* band_data = cairo_image_surface_get_data(band.surface);
  const auto band_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(band.surface));
  const auto tile_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(tile));
  unsigned char* band_rows = band_data + static_cast<std::size_t>(from - band.top) * band_stride;
  cairo_surface_flush(band.surface);
  cairo_surface_flush(tile);
  unsigned char* tile_rows =
      cairo_image_surface_get_data(tile) + static_cast<std::size_t>(from - y0) * tile_stride;
  copy_rows(band_rows, band_stride, x0, tile_rows, tile_stride, 0, x1 - x0, to - from);
  cairo_surface_mark_dirty(tile);

  cairo_t* t = cairo_create(tile);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  m.x0 -= x0;
  m.y0 += band.top - y0;
  cairo_set_matrix(t, &m);
  cairo_set_source(t, cairo_get_source(cr));
  cairo_set_font_face(t, cairo_get_font_face(cr));
  cairo_matrix_t font;
  cairo_get_font_matrix(cr, &font);
  cairo_set_font_matrix(t, &font);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_get_font_options(cr, options);
  cairo_set_font_options(t, options);
  cairo_font_options_destroy(options);
  cairo_set_antialias(t, cairo_get_antialias(cr));
  cairo_move_to(t, ux, uy);
  cairo_show_text(t, utf8.c_str());
  const cairo_status_t status = cairo_status(t);
  cairo_destroy(t);
  cairo_surface_flush(tile);
  if (status == CAIRO_STATUS_SUCCESS) {
    copy_rows(tile_rows, tile_stride, 0, band_rows, band_stride, x0, x1 - x0, to - from);
    cairo_surface_mark_dirty(band.surface);
  }
  cairo_surface_destroy(tile);
}

void band_text(cairo_t* cr, const Band& band, const std::string& utf8) {
  if (!cairo_has_current_point(cr)) {
    cairo_show_text(cr, utf8.c_str());
    return;
  }
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  double ux = 0, uy = 0;
  cairo_get_current_point(cr, &ux, &uy);
  const PixelBox box = text_box(cr, band, e, ux, uy);
  const int bottom = band.top + band.rows;
  if (box.y0 >= band.top && box.y1 <= bottom) {
    cairo_show_text(cr, utf8.c_str());
    return;
  }
  // The tile: the text's box within the page, in whole pixels.
  const int x0 = std::max(0, static_cast<int>(std::floor(box.x0)));
  const int x1 = std::min(band.width, static_cast<int>(std::ceil(box.x1)));
  const int y0 = std::max(0, static_cast<int>(std::floor(box.y0)));
  const int y1 = std::min(band.height, static_cast<int>(std::ceil(box.y1)));
  const int from = std::max(y0, band.top), to = std::min(y1, bottom);
  if (x1 > x0 && to > from) text_on_tile(cr, band, utf8, ux, uy, x0, x1, y0, y1, from, to);
  cairo_rel_move_to(cr, e.x_advance, e.y_advance);
}

}  // namespace

void show_text(cairo_t* cr, const std::string& utf8) {
  if (auto* band = static_cast<Band*>(cairo_get_user_data(cr, &kBandKey))) {
    band_text(cr, *band, utf8);
    return;
  }
  auto* texts = static_cast<SvgTexts*>(cairo_get_user_data(cr, &kSvgTextsKey));
  if (!texts) {
    cairo_show_text(cr, utf8.c_str());
    return;
  }
  if (!cairo_has_current_point(cr)) return;
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  cairo_user_to_device(cr, &x, &y);
  cairo_matrix_t font, ctm;
  cairo_get_font_matrix(cr, &font);
  cairo_get_matrix(cr, &ctm);
  const double height = font.yy * ctm.yy, width = font.xx * ctm.xx;
  double r = 0, g = 0, b = 0, a = 1;
  cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
  const char* family = cairo_toy_font_face_get_family(cairo_get_font_face(cr));
  texts->push_back({x, y, height, height != 0 ? width / height : 1, family ? family : "sans-serif",
                    Rgb{channel(r), channel(g), channel(b)}, utf8});
}

void set_source(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void draw_screen_style(cairo_t* cr, const ScreenView& screen, SelectFont select_font) {
  set_source(cr, palette_rgb(0));
  cairo_paint(cr);
  constexpr char kFamily[] = "DejaVu Sans Mono";
  if (select_font)
    select_font(cr, kFamily);
  else
    cairo_select_font_face(cr, kFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  ScreenPen pen(cr);
  for (const Stroke& s : screen.strokes) {
    switch (s.kind) {
      case Stroke::Kind::line: pen.line(s, s.x1, s.y1, s.x2, s.y2); break;
      case Stroke::Kind::rectangle:
        // The raster draws a rectangle as these four lines, each with its own dots.
        pen.line(s, s.x1, s.y1, s.x2, s.y1);
        pen.line(s, s.x2, s.y1, s.x2, s.y2);
        pen.line(s, s.x2, s.y2, s.x1, s.y2);
        pen.line(s, s.x1, s.y2, s.x1, s.y1);
        break;
      case Stroke::Kind::circle: pen.circle(s); break;
      case Stroke::Kind::text:
        pen.finish();
        set_source(cr, palette_rgb(s.color));
        screen_text(cr, s);
        break;
    }
  }
  pen.finish();
}

bool render_svg(const ScreenView& screen, ChartStyle style, std::string& svg, std::string& error) {
  svg.clear();
  cairo_surface_t* surface =
      cairo_svg_surface_create_for_stream(append_bytes, &svg, kScreenWidth, kScreenHeight);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  SvgTexts texts;
  cairo_set_user_data(cr, &kSvgTextsKey, &texts, nullptr);
  draw_style(cr, screen, style);
  if (!finish(cr, surface, error, "SVG")) return false;
  const std::size_t end = svg.rfind("</svg>");
  if (end == std::string::npos) {
    error = "SVG: cairo's drawing has no end";
    return false;
  }
  try {
    svg.insert(end, svg_text_elements(texts));
  } catch (const std::bad_alloc&) {
    error = "SVG: out of memory";
    return false;
  }
  return true;
}

// --- The fonts of a PDF -----------------------------------------------------------------
// cairo embeds a subset of a font's tables for each subset of its glyphs it makes (the
// Latin characters in one, the rest, Cyrillic and Greek, in another), and the hinting
// programs are half of each, though a PDF's glyphs are drawn unhinted. So the face
// fontconfig chooses for a family is made from the same file without them, where that
// file is a TrueType font of one face; any other font is taken as fontconfig gives it.

struct UnhintedFace {
  std::string family;
  std::string font;  // the face's bytes, read by FreeType for as long as the face lives
  cairo_font_face_t* face = nullptr;
};

std::string read_file(const char* path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path, "rb")) {
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// The file and face fontconfig matches for a family, upright and of normal weight (as
// cairo_select_font_face asks for it); false when there is none but a face in a
// collection, or when the configuration slants or emboldens it (which a face made from
// the file alone would not).
bool matched_file(const char* family, std::string& file) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  bool found = false;
  if (FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family)) &&
      FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN) &&
      FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_MEDIUM) &&
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* path = nullptr;
      int index = 0;
      FcBool embolden = FcFalse;
      FcMatrix* matrix = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
          FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && index == 0 &&
          FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) != FcResultMatch &&
          (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) != FcResultMatch || embolden == FcFalse)) {
        file = reinterpret_cast<const char*>(path);
        found = true;
      }
      FcPatternDestroy(match);
    }
  }
  FcPatternDestroy(pattern);
  return found;
}

cairo_font_face_t* make_unhinted_face(UnhintedFace& made) {
  static FT_Library library = nullptr;
  std::string file;
  if ((!library && FT_Init_FreeType(&library) != 0) || !matched_file(made.family.c_str(), file))
    return nullptr;
  std::optional<std::string> font = truetype_without_hinting(read_file(file.c_str()));
  if (!font) return nullptr;
  made.font = std::move(*font);
  FT_Face ft = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(made.font.data()),
                         static_cast<FT_Long>(made.font.size()), 0, &ft) != 0) {
    made.font.clear();
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(ft);
    return nullptr;
  }
  return face;
}

// A face a family, made when first asked for and kept to the process's end (as the
// FreeType faces under it).
void select_pdf_font(cairo_t* cr, const char* family) {
  static std::deque<UnhintedFace> made;  // where each face's bytes stay put
  auto it = std::find_if(made.begin(), made.end(), [&](const UnhintedFace& f) { return f.family == family; });
  if (it == made.end()) {
    made.push_back({family, {}, nullptr});
    made.back().face = make_unhinted_face(made.back());
    it = made.end() - 1;
  }
  if (it->face)
    cairo_set_font_face(cr, it->face);
  else
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

bool render_pdf(const ScreenView& screen, ChartStyle style, std::string& pdf, std::string& error) {
  pdf.clear();
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append_bytes, &pdf, kScreenWidth, kScreenHeight);
  cairo_t* cr = cairo_create(surface);
  draw_style(cr, screen, style, &select_pdf_font);
  return finish(cr, surface, error, "PDF");
}

namespace {

#if defined(__x86_64__)
// Four pixels at a time by a byte shuffle: 0x00RRGGBB in little-endian memory is B, G, R,
// 0, and the shuffle puts R, G, B of each into twelve bytes. Each store writes sixteen
// bytes, the last four of them the next pixels' place, so it stops two pixels short of
// the row's end. Returns how many pixels it made.
[[gnu::target("ssse3")]] int rgb_row_ssse3(const std::uint32_t* from, std::uint8_t* to, int width) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  for (; x + 6 <= width; x += 4, to += 12) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(pixels, order));
  }
  return x;
}
// Eight at a time, the same shuffle in each half of a 32-byte register: each half's
// twelve bytes are stored by a sixteen-byte store, the second over the first's last four.
[[gnu::target("avx2")]] int rgb_row_avx2(const std::uint32_t* from, std::uint8_t* to, int width) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                         5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  for (; x + 10 <= width; x += 8, to += 24) {
    const __m256i rgb =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x)), order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(rgb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 12), _mm256_extracti128_si256(rgb, 1));
  }
  return x;
}
const bool kHasSsse3 = __builtin_cpu_supports("ssse3");
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// One row of cairo's pixels (0x00RRGGBB in native order) as RGB.
void rgb_row(const std::uint32_t* from, std::uint8_t* to, int width) {
  int x = 0;
#if defined(__x86_64__)
  if (kHasAvx2) {
    x = rgb_row_avx2(from, to, width);
    to += 3 * static_cast<std::size_t>(x);
  }
  if (kHasSsse3) {
    const int more = rgb_row_ssse3(from + x, to, width - x);
    x += more;
    to += 3 * static_cast<std::size_t>(more);
  }
#endif
  for (; x < width; ++x, to += 3) {
    const std::uint32_t pixel = from[x];
    to[0] = static_cast<std::uint8_t>(pixel >> 16);
    to[1] = static_cast<std::uint8_t>(pixel >> 8);
    to[2] = static_cast<std::uint8_t>(pixel);
  }
}

// The band's surface, kept for the next chart of the run at the same scale: a run saves
// its charts one after another, and a fresh surface of megabytes costs the system's work
// of mapping and clearing it each time. The drawing paints all of it.
// Its pixels are asked of the system in huge pages where it gives them (a band is
// megabytes, touched whole: a thousand first-touch faults of small pages otherwise).
cairo_surface_t* band_surface(int width, int height) {
  static cairo_surface_t* kept = nullptr;
  if (kept && cairo_image_surface_get_width(kept) == width && cairo_image_surface_get_height(kept) == height)
    return cairo_surface_reference(kept);
  if (kept) cairo_surface_destroy(kept);
  kept = nullptr;
  constexpr std::size_t kHugePage = 2 << 20;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const std::size_t whole_pages = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* pixels = stride > 0 ? std::aligned_alloc(kHugePage, whole_pages) : nullptr;
  if (pixels) {
    madvise(pixels, whole_pages, MADV_HUGEPAGE);
    kept = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width,
                                               height, stride);
    static const cairo_user_data_key_t kPixelsKey{};
    if (cairo_surface_status(kept) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(kept, &kPixelsKey, pixels, &std::free) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(kept);
      std::free(pixels);
      kept = nullptr;
    }
  }
  if (!kept) kept = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  return cairo_surface_reference(kept);
}

// --- The print style's font in a PNG --------------------------------------------------
// A few charts saved as print-style PNGs take less time than fontconfig's start, which
// parses every file of its configuration before it finds a font. Where Debian's
// fonts-liberation2 holds Liberation Sans and fontconfig's configuration is Debian's own,
// the face is made from that file with the options that configuration gives it
// (greyscale antialiasing, slight hinting, the default LCD filter, embedded bitmaps, no
// autohinter): the face and pixels fontconfig would give, without starting it. Anywhere
// else (no such file, a user's or a local configuration, other hinting or antialiasing
// rules, a fontconfig variable in the environment) fontconfig chooses, as it always
// does for SVG and PDF, whose files name their fonts.

constexpr char kLiberationSansFamily[] = "Liberation Sans";
constexpr char kLiberationSansFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

bool path_exists(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0;
}

// Whether fontconfig's configuration can only be Debian's: nothing in the environment,
// no user's or local configuration, and of the rules that set the rendering options
// (conf.d's 10-* and 11-* files) exactly Debian's defaults.
bool stock_fontconfig() {
  for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (std::getenv(variable)) return false;
  const char* home = std::getenv("HOME");
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  const std::string user = config_home && *config_home ? std::string(config_home)
                           : home && *home             ? std::string(home) + "/.config"
                                                       : std::string();
  if (!user.empty() && path_exists(user + "/fontconfig")) return false;
  if (home && *home &&
      (path_exists(std::string(home) + "/.fonts.conf") || path_exists(std::string(home) + "/.fonts.conf.d")))
    return false;
  if (path_exists("/etc/fonts/local.conf")) return false;
  DIR* dir = opendir("/etc/fonts/conf.d");
  if (!dir) return false;
  int defaults = 0;
  bool others = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with("10-") && !name.starts_with("11-")) continue;
    if (name == "10-hinting-slight.conf" || name == "10-yes-antialias.conf" ||
        name == "11-lcdfilter-default.conf")
      ++defaults;
    else if (name != "10-scale-bitmap-fonts.conf")  // bitmap fonts only
      others = true;
  }
  closedir(dir);
  return defaults == 3 && !others;
}

cairo_font_face_t* make_liberation_sans_face() {
  if (!path_exists(kLiberationSansFile) || !stock_fontconfig()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  const bool described =
      FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(kLiberationSansFile)) &&
      FcPatternAddInteger(pattern, FC_INDEX, 0) && FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue) &&
      FcPatternAddBool(pattern, FC_HINTING, FcTrue) &&
      FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_SLIGHT) &&
      FcPatternAddBool(pattern, FC_AUTOHINT, FcFalse) &&
      FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcTrue) &&
      FcPatternAddBool(pattern, FC_VERTICAL_LAYOUT, FcFalse) &&
      FcPatternAddInteger(pattern, FC_LCD_FILTER, FC_LCD_DEFAULT);
  cairo_font_face_t* face = described ? cairo_ft_font_face_create_for_pattern(pattern) : nullptr;
  FcPatternDestroy(pattern);
  if (face && cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    face = nullptr;
  }
  return face;
}

// Made once a process, when first asked for; kept to its end.
void select_print_png_font(cairo_t* cr, const char* family) {
  static cairo_font_face_t* const liberation_sans = make_liberation_sans_face();
  if (liberation_sans && std::string_view(family) == kLiberationSansFamily)
    cairo_set_font_face(cr, liberation_sans);
  else
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

// A band holds about this many bytes of pixels (at scale 8, 204 rows; at scale 3, 546).
constexpr std::size_t kBandBytes = 4 << 20;

struct PrintRows {
  const ScreenView* screen;
  int scale;
  Band band;
  PrintTextMeasures measures{};
};

// Draws the band that starts at the row.
bool draw_band(PrintRows& p, int top, std::string& error) {
  Band& b = p.band;
  b.top = top;
  b.rows = std::min(cairo_image_surface_get_height(b.surface), b.height - top);
  cairo_t* cr = cairo_create(b.surface);
  cairo_translate(cr, 0, -top);
  cairo_scale(cr, p.scale, p.scale);
  cairo_set_user_data(cr, &kBandKey, &b, nullptr);
  draw_print_style(cr, *p.screen, nullptr, &p.measures, &select_print_png_font);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(b.surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(b.surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  error = std::string("PNG: ") + cairo_status_to_string(status);
  b.rows = 0;
  return false;
}

// The page's rows as RGB, each band drawn when the first of its rows is asked for.
bool print_rows(void* context, int y, int count, std::uint8_t* out, std::size_t stride, std::string& error) {
  auto& p = *static_cast<PrintRows*>(context);
  Band& b = p.band;
  const unsigned char* data = cairo_image_surface_get_data(b.surface);
  const auto surface_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(b.surface));
  for (int k = 0; k < count; ++k) {
    const int row = y + k;
    if ((row < b.top || row >= b.top + b.rows) && !draw_band(p, row, error)) return false;
    rgb_row(
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(row - b.top) * surface_stride),
        out + 1 + static_cast<std::size_t>(k) * stride, b.width);
  }
  return true;
}

}  // namespace

bool render_print_png(const ScreenView& screen, int scale, const PngEncoder& encoder, std::string& png,
                      std::string& error) {
  png.clear();
  const int w = kScreenWidth * scale, h = kScreenHeight * scale;
  const int rows =
      static_cast<int>(std::clamp<std::size_t>(kBandBytes / (4 * static_cast<std::size_t>(w)), 1, h));
  PrintRows p{&screen, scale, Band{band_surface(w, rows), w, h, 0, 0}};
  bool made = false;
  const cairo_status_t status = cairo_surface_status(p.band.surface);
  if (status == CAIRO_STATUS_SUCCESS)
    made = encoder.encode(PngPicture{w, h, nullptr, 0, &print_rows, &p}, png, error);
  else
    error = std::string("PNG: ") + cairo_status_to_string(status);
  cairo_surface_destroy(p.band.surface);
  return made;
}

}  // namespace numlab::graphics
