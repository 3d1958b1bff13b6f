#pragma once
// In the browser the print style (chart_print.cpp) draws through this header instead of
// cairo's: the few calls of that file, with their meaning there, implemented by an SVG
// writer (print_svg.cpp), texts measured by the page. Only the web build has it on its
// include path; the native print style is drawn by cairo itself.

#include <string>

struct cairo_svg_page;
typedef struct cairo_svg_page cairo_t;
struct cairo_svg_surface;
typedef struct cairo_svg_surface cairo_surface_t;
struct cairo_svg_font_options {};
typedef struct cairo_svg_font_options cairo_font_options_t;

typedef struct {
  double x_bearing, y_bearing, width, height, x_advance, y_advance;
} cairo_text_extents_t;

typedef struct {
  double x, y, width, height;
} cairo_rectangle_t;

typedef enum { CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE } cairo_line_cap_t;
typedef enum { CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL } cairo_line_join_t;
typedef enum { CAIRO_FONT_SLANT_NORMAL } cairo_font_slant_t;
typedef enum { CAIRO_FONT_WEIGHT_NORMAL } cairo_font_weight_t;
typedef enum { CAIRO_HINT_METRICS_DEFAULT, CAIRO_HINT_METRICS_OFF } cairo_hint_metrics_t;
typedef enum { CAIRO_CONTENT_COLOR = 0x1000 } cairo_content_t;
typedef enum { CAIRO_STATUS_SUCCESS = 0, CAIRO_STATUS_NO_MEMORY } cairo_status_t;

// A page of 640 x 480 units whose drawing is kept as SVG (a scratch page when svg is null).
cairo_t* numlab_svg_page_create(std::string* svg);
// The SVG document of what was drawn.
void numlab_svg_page_finish(cairo_t* cr);

cairo_surface_t* cairo_recording_surface_create(cairo_content_t content, const cairo_rectangle_t* extents);
void cairo_surface_destroy(cairo_surface_t* surface);
cairo_t* cairo_create(cairo_surface_t* target);
void cairo_destroy(cairo_t* cr);
cairo_status_t cairo_status(cairo_t* cr);

void cairo_save(cairo_t* cr);
void cairo_restore(cairo_t* cr);
void cairo_translate(cairo_t* cr, double tx, double ty);
void cairo_rotate(cairo_t* cr, double angle);

void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue);
void cairo_set_line_width(cairo_t* cr, double width);
void cairo_set_dash(cairo_t* cr, const double* dashes, int num_dashes, double offset);
void cairo_set_line_cap(cairo_t* cr, cairo_line_cap_t line_cap);
void cairo_set_line_join(cairo_t* cr, cairo_line_join_t line_join);

void cairo_new_path(cairo_t* cr);
void cairo_new_sub_path(cairo_t* cr);
void cairo_move_to(cairo_t* cr, double x, double y);
void cairo_line_to(cairo_t* cr, double x, double y);
void cairo_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2);
void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height);
void cairo_stroke(cairo_t* cr);
void cairo_clip(cairo_t* cr);
void cairo_paint(cairo_t* cr);

void cairo_select_font_face(cairo_t* cr, const char* family, cairo_font_slant_t slant,
                            cairo_font_weight_t weight);
void cairo_set_font_size(cairo_t* cr, double size);
cairo_font_options_t* cairo_font_options_create();
void cairo_font_options_destroy(cairo_font_options_t* options);
void cairo_font_options_set_hint_metrics(cairo_font_options_t* options, cairo_hint_metrics_t hint_metrics);
void cairo_set_font_options(cairo_t* cr, const cairo_font_options_t* options);
void cairo_text_extents(cairo_t* cr, const char* utf8, cairo_text_extents_t* extents);
void cairo_show_text(cairo_t* cr, const char* utf8);
