// The print style: the screen's drawing calls again on a white page, for reports and
// slides. The geometry is the screen's; what changes is how each call is inked, the font,
// texts that would collide (dropped, as plotting libraries thin their ticks) and the
// legends.

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "services/graphics/chart_cairo.hpp"
#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kFont[] = "Liberation Sans";
constexpr double kTextSize = 16;    // 2 mm when the 640-unit page is 8 cm wide
constexpr double kLegendSize = 14;  // the names inside a legend
constexpr double kFrameWidth = 1.0;
constexpr double kCurveWidth = 2.0;
constexpr double kMarkerWidth = 1.2;
constexpr double kMarkerRadius = 2.6;
constexpr double kPageMargin = 2;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGridGrey{140, 140, 140};
constexpr Rgb kLegendBorder{90, 90, 90};

// Dark inks of the Okabe-Ito set with a dash pattern each, so that curves stay apart
// under the common colour-vision deficiencies and on a grey-scale printer. The lines
// have round caps, which lengthen every dash by the line's width: a dash of almost
// nothing is a round dot.
struct Ink {
  Rgb rgb;
  std::vector<double> dashes;  // empty: solid
};

Ink ink_of(std::uint8_t color) {
  switch (color) {
    case 28: return {{0x00, 0x72, 0xB2}, {}};            // blue, solid
    case 29: return {{0xD5, 0x5E, 0x00}, {7, 3}};        // vermillion, dashed
    case 30: return {{0x00, 0x9E, 0x73}, {9, 3, 2, 3}};  // bluish green, dash-dot
    case 31: return {{0x00, 0x00, 0x00}, {2, 2.5}};      // black, dotted
    case 14: return {{0x00, 0x72, 0xB2}, {}};            // the single curve
    case 12: return {{0xD5, 0x5E, 0x00}, {}};            // a tabulated function
    case 10: return {{0x00, 0x9E, 0x73}, {}};            // markers over it
    default: return {kBlack, {}};
  }
}

// White (and black) on the screen: the frame, the box and the texts. Numbers other
// than the curve colours show as their low four bits.
bool is_frame_color(std::uint8_t color) {
  if (color >= 28 && color <= 31) return false;
  return (color & 15u) == 15 || (color & 15u) == 0;
}

void use_ink(cairo_t* cr, const Ink& ink, double width) {
  set_source(cr, ink.rgb);
  cairo_set_dash(cr, ink.dashes.data(), static_cast<int>(ink.dashes.size()), 0);
  cairo_set_line_width(cr, width);
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A text where the screen had it: a right-aligned field (one that starts with blanks, as
// the numeric labels do) keeps its right end, any other text its left end; it is centred
// on the height of its cells and kept on the page. Dropped when it would touch a text
// already drawn.
void print_text(cairo_t* cr, const Stroke& s, std::vector<Box>& taken) {
  const std::size_t first = s.text.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::size_t last = s.text.find_last_not_of(' ');
  const std::string shown = cp866_to_utf8(std::string_view(s.text).substr(first, last - first + 1));
  cairo_text_extents_t e;
  cairo_text_extents(cr, shown.c_str(), &e);
  double left =
      first > 0 ? s.x1 + 8.0 * static_cast<double>(last + 1) - e.x_advance : static_cast<double>(s.x1);
  left = std::max(kPageMargin, std::min(left, kScreenWidth - kPageMargin - e.x_advance));
  const double middle = s.y1 + 4.0;
  const double baseline = middle - (e.y_bearing + e.height / 2);
  const Box ink{left + e.x_bearing, baseline + e.y_bearing, left + e.x_bearing + e.width,
                baseline + e.y_bearing + e.height};
  for (const Box& b : taken)
    if (b.meets(ink)) return;
  taken.push_back(ink);
  set_source(cr, kBlack);
  cairo_move_to(cr, left, baseline);
  show_text(cr, shown);
  cairo_new_path(cr);
}

void rectangle(cairo_t* cr, const Stroke& s) {
  set_source(cr, kBlack);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, kFrameWidth);
  const double x = std::min(s.x1, s.x2) + 0.5, y = std::min(s.y1, s.y2) + 0.5;
  cairo_rectangle(cr, x, y, std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1));
  cairo_stroke(cr);
}

// The lines of a polyline, joined into one path so that its dashes run on across the
// points; returns the first stroke after them.
std::size_t polyline(cairo_t* cr, std::span<const Stroke> strokes, std::size_t i) {
  const Stroke& first = strokes[i];
  if (first.dotted) {
    set_source(cr, kGridGrey);
    static const double kGridDots[] = {1, 2};
    cairo_set_dash(cr, kGridDots, 2, 0);
    cairo_set_line_width(cr, 0.6);
  } else if (is_frame_color(first.color)) {
    use_ink(cr, {kBlack, {}}, kFrameWidth);
  } else {
    use_ink(cr, ink_of(first.color), first.thick ? 2 * kCurveWidth : kCurveWidth);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, first.x1 + 0.5, first.y1 + 0.5);
  std::size_t j = i;
  for (; j < strokes.size(); ++j) {
    const Stroke& s = strokes[j];
    if (s.kind != Stroke::Kind::line || s.color != first.color || s.dotted != first.dotted ||
        s.thick != first.thick)
      break;
    // A grid line stands alone; a curve goes on where its last segment ended.
    if (j > i && (first.dotted || s.x1 != strokes[j - 1].x2 || s.y1 != strokes[j - 1].y2)) break;
    cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
  }
  cairo_stroke(cr);
  return j;
}

void marker(cairo_t* cr, double x, double y, std::uint8_t color) {
  const Ink ink = ink_of(color);
  use_ink(cr, {ink.rgb, {}}, kMarkerWidth);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, kMarkerRadius, 0, 2 * kPi);
  cairo_stroke(cr);
}

// --- Legends --------------------------------------------------------------------------

constexpr double kRow = 18, kSample = 28, kPad = 6, kInset = 6;

// How much of what a panel drew (curves and markers) lies under a place for its legend.
int covered(std::span<const Stroke> drawn, const Box& place) {
  int hits = 0;
  for (const Stroke& s : drawn) {
    if (s.kind == Stroke::Kind::circle) {
      hits += place.holds(s.x1, s.y1) ? 1 : 0;
    } else if (s.kind == Stroke::Kind::line && !s.dotted && !is_frame_color(s.color)) {
      const double steps = std::max(1.0, std::hypot(s.x2 - s.x1, s.y2 - s.y1) / 2);
      const int last = static_cast<int>(steps);  // every whole k up to steps
      for (int k = 0; k <= last; ++k) {
        const double t = static_cast<double>(k) / steps;
        hits += place.holds(s.x1 + t * (s.x2 - s.x1), s.y1 + t * (s.y2 - s.y1)) ? 1 : 0;
      }
    }
  }
  return hits;
}

void legend(cairo_t* cr, const Stroke& box, std::span<const Stroke> drawn,
            std::span<const PointSet* const> sets) {
  cairo_set_font_size(cr, kLegendSize);
  std::vector<std::string> names;
  double widest = 0;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    names.push_back(sets[k]->name.empty() ? "set " + std::to_string(k + 1) : sets[k]->name);
    cairo_text_extents_t e;
    cairo_text_extents(cr, names.back().c_str(), &e);
    widest = std::max(widest, e.x_advance);
  }
  const double w = kPad + kSample + kPad + widest + kPad;
  const double h = kPad / 2 + kRow * static_cast<double>(sets.size()) + kPad / 2;
  const double bx0 = std::min(box.x1, box.x2), bx1 = std::max(box.x1, box.x2);
  const double by0 = std::min(box.y1, box.y2), by1 = std::max(box.y1, box.y2);
  // Top right, top left, bottom right, bottom left: the first that covers least.
  const Box places[] = {{bx1 - kInset - w, by0 + kInset, bx1 - kInset, by0 + kInset + h},
                        {bx0 + kInset, by0 + kInset, bx0 + kInset + w, by0 + kInset + h},
                        {bx1 - kInset - w, by1 - kInset - h, bx1 - kInset, by1 - kInset},
                        {bx0 + kInset, by1 - kInset - h, bx0 + kInset + w, by1 - kInset}};
  const Box* best = &places[0];
  int least = covered(drawn, places[0]);
  for (const Box& p : places) {
    const int c = covered(drawn, p);
    if (c < least) {
      least = c;
      best = &p;
    }
  }
  const Box& b = *best;
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  set_source(cr, kLegendBorder);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const double y = b.y0 + kPad / 2 + kRow * (static_cast<double>(k) + 0.5);
    const double sx = b.x0 + kPad;
    if (sets[k]->markers) {
      for (double t : {0.15, 0.5, 0.85}) marker(cr, sx + t * kSample, y, sets[k]->color);
    } else {
      use_ink(cr, ink_of(sets[k]->color), kCurveWidth);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      cairo_move_to(cr, sx, y);
      cairo_line_to(cr, sx + kSample, y);
      cairo_stroke(cr);
    }
    cairo_text_extents_t e;
    cairo_text_extents(cr, names[k].c_str(), &e);
    set_source(cr, kBlack);
    cairo_move_to(cr, sx + kSample + kPad, y - (e.y_bearing + e.height / 2));
    show_text(cr, names[k]);
    cairo_new_path(cr);
  }
}

// Every panel of a screen with more than one set gets a legend: the sets attached after a
// panel's plotting box (the last rectangle drawn before them), in their order.
void legends(cairo_t* cr, const ScreenView& screen) {
  if (screen.point_sets.size() < 2) return;
  std::map<std::size_t, std::vector<const PointSet*>> panels;
  for (const PointSet& set : screen.point_sets) {
    const std::size_t end = std::min(set.strokes_before, screen.strokes.size());
    for (std::size_t i = end; i-- > 0;) {
      if (screen.strokes[i].kind == Stroke::Kind::rectangle) {
        panels[i].push_back(&set);
        break;
      }
    }
  }
  for (const auto& [box, sets] : panels) {
    const std::size_t end = std::min(sets.back()->strokes_before, screen.strokes.size());
    const std::span<const Stroke> drawn(screen.strokes.data() + box, end - box);
    legend(cr, screen.strokes[box], drawn, sets);
  }
}

}  // namespace

void draw_print_style(cairo_t* cr, const ScreenView& screen) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kTextSize);
  std::vector<Box> taken;
  const std::span<const Stroke> strokes(screen.strokes);
  for (std::size_t i = 0; i < strokes.size();) {
    const Stroke& s = strokes[i];
    switch (s.kind) {
      case Stroke::Kind::line: i = polyline(cr, strokes, i); continue;
      case Stroke::Kind::rectangle: rectangle(cr, s); break;
      case Stroke::Kind::circle: marker(cr, s.x1 + 0.5, s.y1 + 0.5, s.color); break;
      case Stroke::Kind::text:
        cairo_set_font_size(cr, kTextSize);
        print_text(cr, s, taken);
        break;
    }
    ++i;
  }
  legends(cr, screen);
}

}  // namespace numlab::graphics
