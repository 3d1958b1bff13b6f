// The SVG writer behind the browser's cairo.h: each stroke a path in page units, each text
// a text element in the page's proportional font, clipping as clip paths. Texts are
// measured by the page (a canvas's measureText in the same font), so the layout fits the
// font the SVG is shown in.

#include "services/graphics/web_svg/print_svg.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "services/graphics/chart_cairo.hpp"

// clang-format off
EM_JS(void, numlab_page_measure_text, (double size, const char* text, int text_size, double* out), {
  const measured = Module.numlabPage.measureText(size, new TextDecoder().decode(HEAPU8.subarray(text, text + text_size)));
  for (let i = 0; i < 5; ++i) HEAPF64[(out >> 3) + i] = measured[i];
});
// clang-format on

namespace {

// Single quotes around the spaced name, because the list is written inside a double-quoted
// font-family attribute.
constexpr char kFontFamily[] = "'Liberation Sans', Arimo, Arial, Helvetica, sans-serif";

// Same layout as SVG's matrix(a b c d e f): a and b are where the x axis goes, c and d the y axis,
// e and f the shift.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  void apply(double x, double y, double& dx, double& dy) const {
    dx = a * x + c * y + e;
    dy = b * x + d * y + f;
  }
};

// What save and restore carry. The path and the current point stay in the page instead, so a
// restore leaves them alone. The defaults are cairo's own.
struct State {
  Matrix matrix;
  std::string colour = "#000000";
  double line_width = 2;
  std::vector<double> dashes;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  double font_size = 10;
  int clip = 0;  // the clip path's number, 0 none
};

// At most three decimals, without trailing zeros: 12.500 gives 12.5. The decimal point stops the
// stripping, so 100.000 gives 100 and not 1. A tiny negative such as -0.0004 would come out as -0
// and is written as 0.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// For element content only, so quotes stay as they are. Going byte by byte never escapes an
// ampersand twice, and the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += *p;
    }
  }
  return out;
}

}  // namespace

struct cairo_svg_surface {};

// Drawing calls build up path, and stroke or clip turns it into an element at the end of body, so
// elements stand in drawing order. The counter clips never goes back on restore, which keeps every
// clip id unique.
struct cairo_svg_page {
  std::string* svg = nullptr;  // null: a scratch page
  std::string body;
  std::vector<State> saved;
  State state;
  std::string path;
  bool has_point = false;
  double ux = 0, uy = 0;  // the current point in user units
  int clips = 0;

  // The path takes the point already transformed, so a later translate or rotate does not move it.
  // The user-unit copy is kept for texts, which write the matrix themselves. Each point ends in a
  // space, which stroke and clip cut off the end.
  void point(char op, double x, double y) {
    double dx, dy;
    state.matrix.apply(x, y, dx, dy);
    path += op;
    path += number(dx) + ' ' + number(dy) + ' ';
    has_point = true;
    ux = x;
    uy = y;
  }
  std::string clip_attribute() const {
    return state.clip ? " clip-path=\"url(#c" + std::to_string(state.clip) + ")\"" : "";
  }
};

cairo_t* numlab_svg_page_create(std::string* svg) {
  auto* cr = new cairo_svg_page;
  cr->svg = svg;
  return cr;
}

// Fills the caller's string, which must still exist here. The page itself is freed by
// cairo_destroy.
void numlab_svg_page_finish(cairo_t* cr) {
  if (!cr->svg) return;
  *cr->svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" viewBox=\"0 0 640 480\">\n" +
      cr->body + "</svg>\n";
}

cairo_surface_t* cairo_recording_surface_create(cairo_content_t, const cairo_rectangle_t*) {
  return new cairo_svg_surface;
}
void cairo_surface_destroy(cairo_surface_t* surface) {
  delete surface;
}
// The surface is not used: the result is a scratch page, whose state and text measuring work but
// whose drawing is never written out.
cairo_t* cairo_create(cairo_surface_t*) {
  return numlab_svg_page_create(nullptr);
}
void cairo_destroy(cairo_t* cr) {
  delete cr;
}
cairo_status_t cairo_status(cairo_t*) {
  return CAIRO_STATUS_SUCCESS;
}

void cairo_save(cairo_t* cr) {
  cr->saved.push_back(cr->state);
}
void cairo_restore(cairo_t* cr) {
  if (cr->saved.empty()) return;
  cr->state = cr->saved.back();
  cr->saved.pop_back();
}
// The shift goes through the present axes. After a rotation by -pi/2 (a 0, b -1, c 1, d 0), a
// translation by (10, 0) changes f by -10, which is up the page.
void cairo_translate(cairo_t* cr, double tx, double ty) {
  Matrix& m = cr->state.matrix;
  m.e += m.a * tx + m.c * ty;
  m.f += m.b * tx + m.d * ty;
}
void cairo_rotate(cairo_t* cr, double angle) {
  Matrix& m = cr->state.matrix;
  const double c = std::cos(angle), s = std::sin(angle);
  // A copy, since a and b are overwritten before c and d are worked out from their old values.
  const Matrix r = m;
  m.a = r.a * c + r.c * s;
  m.b = r.b * c + r.d * s;
  m.c = -r.a * s + r.c * c;
  m.d = -r.b * s + r.d * c;
}

void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue) {
  char buf[16];
  // Clamped before scaling, so each channel fits two hex digits: 0.5 becomes 127.5, rounded to
  // 128, written 80.
  const auto byte = [](double v) {
    return static_cast<int>(std::lround(std::fmin(1, std::fmax(0, v)) * 255));
  };
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(red), byte(green), byte(blue));
  cr->state.colour = buf;
}
void cairo_set_line_width(cairo_t* cr, double width) {
  cr->state.line_width = width;
}
// A count of zero empties the list, which makes strokes solid again.
void cairo_set_dash(cairo_t* cr, const double* dashes, int num_dashes, double) {
  cr->state.dashes.assign(dashes, dashes + num_dashes);
}
void cairo_set_line_cap(cairo_t* cr, cairo_line_cap_t line_cap) {
  cr->state.cap = line_cap;
}
void cairo_set_line_join(cairo_t* cr, cairo_line_join_t line_join) {
  cr->state.join = line_join;
}

void cairo_new_path(cairo_t* cr) {
  cr->path.clear();
  cr->has_point = false;
}
// Keeps the path but forgets the point, so a following arc starts with a move and not with a line
// from the last shape.
void cairo_new_sub_path(cairo_t* cr) {
  cr->has_point = false;
}
void cairo_move_to(cairo_t* cr, double x, double y) {
  cr->point('M', x, y);
}
void cairo_line_to(cairo_t* cr, double x, double y) {
  cr->point(cr->has_point ? 'L' : 'M', x, y);
}
// Angles grow from angle1 to angle2, so an end below the start is raised by whole turns: 3pi/2 to
// 0 runs to 2pi. With a current point, a line first joins it to the arc's start.
void cairo_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2) {
  while (angle2 < angle1) angle2 += 2 * M_PI;
  const auto at = [&](double angle, char op) {
    cr->point(op, xc + radius * std::cos(angle), yc + radius * std::sin(angle));
  };
  at(angle1, cr->has_point ? 'L' : 'M');
  // In at most half turns, as SVG's arcs cannot draw a whole circle in one.
  const int pieces = std::max(1, static_cast<int>(std::ceil((angle2 - angle1) / M_PI - 1e-9)));
  // The matrix only ever holds turns and shifts, so this length is 1 but for rounding.
  const double r = radius * std::hypot(cr->state.matrix.a, cr->state.matrix.b);
  for (int k = 1; k <= pieces; ++k) {
    const double angle = angle1 + (angle2 - angle1) * k / pieces;
    // Flags 0 and 1: never more than a half turn, and in the direction of growing angles. A full
    // circle has two pieces; the 1e-9 keeps rounding from adding a third.
    cr->path += "A" + number(r) + ' ' + number(r) + " 0 0 1 ";
    double dx, dy;
    cr->state.matrix.apply(xc + radius * std::cos(angle), yc + radius * std::sin(angle), dx, dy);
    cr->path += number(dx) + ' ' + number(dy) + ' ';
    cr->ux = xc + radius * std::cos(angle);
    cr->uy = yc + radius * std::sin(angle);
  }
}
void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height) {
  cr->point('M', x, y);
  cr->point('L', x + width, y);
  cr->point('L', x + width, y + height);
  cr->point('L', x, y + height);
  cr->path += "Z ";
  // Closing returns to the first corner, so the current point must go back there too.
  cr->point('M', x, y);
}
void cairo_stroke(cairo_t* cr) {
  if (!cr->path.empty()) {
    const State& s = cr->state;
    std::string dash;
    if (!s.dashes.empty()) {
      dash = " stroke-dasharray=\"";
      for (std::size_t i = 0; i < s.dashes.size(); ++i) dash += (i ? " " : "") + number(s.dashes[i]);
      dash += '"';
    }
    static const char* const kCaps[] = {"butt", "round", "square"};
    static const char* const kJoins[] = {"miter", "round", "bevel"};
    // Drops the trailing space; the path is not empty here.
    cr->path.pop_back();
    // Width and dashes need no matrix, as turns and shifts keep lengths. The cap and join names
    // are indexed by the enums, so their order must match cairo.h.
    cr->body += "<path d=\"" + cr->path + "\" fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"" +
                number(s.line_width) + "\" stroke-linecap=\"" + kCaps[s.cap] + "\" stroke-linejoin=\"" +
                kJoins[s.join] + '"' + dash + cr->clip_attribute() + "/>\n";
  }
  cairo_new_path(cr);
}
void cairo_clip(cairo_t* cr) {
  // The page's clips are rectangles in page units, one inside another at most: the newest
  // is the one in force.
  if (!cr->path.empty()) {
    cr->path.pop_back();
    // Numbers start at 1, as 0 means no clip. The number is part of the state, so a restore brings
    // the earlier clip back.
    cr->state.clip = ++cr->clips;
    cr->body +=
        "<clipPath id=\"c" + std::to_string(cr->clips) + "\"><path d=\"" + cr->path + "\"/></clipPath>\n";
  }
  cairo_new_path(cr);
}
void cairo_paint(cairo_t* cr) {
  cr->body += "<rect width=\"640\" height=\"480\" fill=\"" + cr->state.colour + "\"/>\n";
}

void cairo_select_font_face(cairo_t*, const char*, cairo_font_slant_t, cairo_font_weight_t) {}
void cairo_set_font_size(cairo_t* cr, double size) {
  cr->state.font_size = size;
}
cairo_font_options_t* cairo_font_options_create() {
  return new cairo_font_options_t;
}
void cairo_font_options_destroy(cairo_font_options_t* options) {
  delete options;
}
void cairo_font_options_set_hint_metrics(cairo_font_options_t*, cairo_hint_metrics_t) {}
void cairo_set_font_options(cairo_t*, const cairo_font_options_t*) {}

void cairo_text_extents(cairo_t* cr, const char* utf8, cairo_text_extents_t* extents) {
  double measured[5] = {0, 0, 0, 0, 0};
  const std::size_t size = std::strlen(utf8);
  // An empty text skips the page and measures zero throughout. The five values come in the order
  // of the struct's fields; the sixth, y_advance, is zero for horizontal text.
  if (size > 0) numlab_page_measure_text(cr->state.font_size, utf8, static_cast<int>(size), measured);
  *extents = {measured[0], measured[1], measured[2], measured[3], measured[4], 0};
}
void cairo_show_text(cairo_t* cr, const char* utf8) {
  // Unlike path points, the position stays in user units and the matrix goes along as a transform,
  // so that the letters turn too.
  const Matrix& m = cr->state.matrix;
  std::string place;
  if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0) {
    place = " x=\"" + number(cr->ux) + "\" y=\"" + number(cr->uy) + '"';
  } else {
    place = " transform=\"matrix(" + number(m.a) + ' ' + number(m.b) + ' ' + number(m.c) + ' ' + number(m.d) +
            ' ' + number(m.e) + ' ' + number(m.f) + ")\" x=\"" + number(cr->ux) + "\" y=\"" + number(cr->uy) +
            '"';
  }
  cr->body += "<text" + place + " font-family=\"" + kFontFamily + "\" font-size=\"" +
              number(cr->state.font_size) + "\" fill=\"" + cr->state.colour + '"' + cr->clip_attribute() +
              ">" + escaped(utf8) + "</text>\n";
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8, &e);
  // Moves the point past the text, so a second text continues where this one ended.
  cr->ux += e.x_advance;
}

namespace numlab::graphics {

// Channels of 0 to 255 survive the trip through fractions: 200 / 255.0 is scaled and rounded back
// to 200.
void set_source(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void show_text(cairo_t* cr, const std::string& utf8) {
  cairo_show_text(cr, utf8.c_str());
}

std::string print_style_svg(const ScreenView& screen) {
  std::string svg;
  cairo_t* cr = numlab_svg_page_create(&svg);
  draw_print_style(cr, screen);
  // Must come before the destroy, which frees the body this copies into svg.
  numlab_svg_page_finish(cr);
  cairo_destroy(cr);
  return svg;
}

}  // namespace numlab::graphics
