// The print style: a chart on a white page, for reports and slides. Each panel that its
// chart described is laid out anew inside the chart's frame, as a plotting library lays
// out its axes: round ticks, tick labels beside the box, axis names centred on their axes,
// the title centred above the box and the legend under the title, so that no text touches
// another, the box or the frame. The curves and markers are the screen's own drawing
// calls, mapped from the screen's box into the new one and inked from the series styles.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "services/graphics/chart_cairo.hpp"
#include "services/graphics/series_styles.hpp"
#include "services/text/cp866.hpp"

namespace numlab::graphics {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kFont[] = "Liberation Sans";
constexpr double kTitleSize = 16;  // 2 mm when the 640-unit page is 8 cm wide
constexpr double kNameSize = 15;   // axis names
constexpr double kLabelSize = 14;  // tick labels
constexpr double kLegendSize = 14;
constexpr double kFrameWidth = 1.0;
constexpr double kCurveWidth = 2.0;
constexpr double kMarkerWidth = 1.2;
constexpr double kMarkerRadius = 2.6;
constexpr double kTickLength = 4;
constexpr double kPad = 6;  // inside the frame
constexpr std::size_t kMaxTicks = 8;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGridGrey{170, 170, 170};

void use_ink(cairo_t* cr, Rgb rgb, std::span<const double> dashes, double width) {
  set_source(cr, rgb);
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  cairo_set_line_width(cr, width);
}

Rgb ink_of(std::uint8_t colour) {
  const SeriesStyle* style = style_of_colour(colour);
  return style ? style->ink : kBlack;
}

std::span<const double> dashes_of(std::uint8_t colour) {
  const SeriesStyle* style = style_of_colour(colour);
  return style ? style->dash.dashes() : std::span<const double>();
}

double num(Real r) {
  return static_cast<double>(r.to_long_double());
}

// The measures kept while a page is drawn, when its drawer keeps them.
PrintTextMeasures* kept_measures = nullptr;

cairo_text_extents_t extents(cairo_t* cr, double size, const std::string& text) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  if (!kept_measures) {
    cairo_text_extents(cr, text.c_str(), &e);
    return e;
  }
  PrintTextMeasures::Key key{size, text};
  const auto at = kept_measures->measures.find(key);
  if (at != kept_measures->measures.end()) return at->second;
  cairo_text_extents(cr, text.c_str(), &e);
  kept_measures->measures.emplace(std::move(key), e);
  return e;
}

// The texts of one page, placed and logged.
class Texts {
 public:
  Texts(cairo_t* cr, PrintLog* log) : cr_(cr), log_(log) {}

  // Horizontal text with its ink's box at the place asked: x by where (0 left end, 0.5
  // middle, 1 right end of the ink), y with the ink's top at top, or centred on middle.
  void at_top(double size, const std::string& text, double x, double where, double top, std::size_t panel,
              PrintedRole role) {
    const cairo_text_extents_t e = extents(cr_, size, text);
    show(size, text, x - where * e.width - e.x_bearing, top - e.y_bearing, panel, role);
  }
  void at_middle(double size, const std::string& text, double x, double where, double middle,
                 std::size_t panel, PrintedRole role) {
    const cairo_text_extents_t e = extents(cr_, size, text);
    show(size, text, x - where * e.width - e.x_bearing, middle - e.y_bearing - e.height / 2, panel, role);
  }
  // Text reading upwards, its ink's left edge at left and its middle at middle.
  void upwards(double size, const std::string& text, double left, double middle, std::size_t panel) {
    const cairo_text_extents_t e = extents(cr_, size, text);
    // Turned a quarter left, text space (u, v) lands on (bx + v, by - u).
    const double bx = left - e.y_bearing;
    const double by = middle + e.x_bearing + e.width / 2;
    cairo_save(cr_);
    cairo_translate(cr_, bx, by);
    cairo_rotate(cr_, -kPi / 2);
    set_source(cr_, kBlack);
    cairo_move_to(cr_, 0, 0);
    show_text(cr_, text);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    logged(text,
           {bx + e.y_bearing, by - e.x_bearing - e.width, bx + e.y_bearing + e.height, by - e.x_bearing},
           panel, PrintedRole::y_name);
  }

 private:
  void show(double size, const std::string& text, double x, double baseline, std::size_t panel,
            PrintedRole role) {
    const cairo_text_extents_t e = extents(cr_, size, text);
    set_source(cr_, kBlack);
    cairo_move_to(cr_, x, baseline);
    show_text(cr_, text);
    cairo_new_path(cr_);
    logged(text,
           {x + e.x_bearing, baseline + e.y_bearing, x + e.x_bearing + e.width,
            baseline + e.y_bearing + e.height},
           panel, role);
  }
  void logged(const std::string& text, PrintBox ink, std::size_t panel, PrintedRole role) {
    if (log_) log_->texts.push_back({text, ink, panel, role});
  }

  cairo_t* cr_;
  PrintLog* log_;
};

// --- Ticks ------------------------------------------------------------------------

struct Ticks {
  std::vector<double> values;
  std::vector<std::string> labels;
  double widest = 0;
};

std::string tick_label(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s.starts_with('-')) {
    if (s.find_first_not_of("-0.") == std::string::npos) return s.substr(1);  // no "-0"
    return "\u2212" + s.substr(1);                                            // a minus sign, not a hyphen
  }
  return s;
}

// Multiples of a step of 1, 2 or 5 times a power of ten inside [lo, hi]: the smallest step
// that gives at most kMaxTicks ticks with labels spaced apart on an axis of the length;
// room(step, labels) says whether they are. Counts never step below 1.
template <typename Room>
Ticks round_ticks(cairo_t* cr, double lo, double hi, bool whole, Room room) {
  if (lo > hi) std::swap(lo, hi);
  Ticks best;
  if (!(hi > lo) || !std::isfinite(hi - lo)) return best;
  const double span = hi - lo;
  double magnitude = std::pow(10.0, std::floor(std::log10(span / kMaxTicks)));
  static constexpr double kMantissas[] = {1, 2, 5};
  for (int tries = 0; tries < 30; ++tries) {
    const double step = kMantissas[tries % 3] * magnitude;
    if (tries % 3 == 2) magnitude *= 10;
    if (whole && step < 1) continue;
    const double first = std::ceil(lo / step - 1e-9), last = std::floor(hi / step + 1e-9);
    if (last - first + 1 > static_cast<double>(kMaxTicks)) continue;
    // Multiples beyond what a count holds exactly: a range far narrower than its values.
    if (std::fabs(first) > 1e15 || std::fabs(last) > 1e15) return best;
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    Ticks t;
    for (auto k = static_cast<long long>(first); k <= static_cast<long long>(last); ++k) {
      const double v = static_cast<double>(k) * step;
      t.values.push_back(v);
      t.labels.push_back(tick_label(v, decimals));
      t.widest = std::max(t.widest, extents(cr, kLabelSize, t.labels.back()).width);
    }
    if (!room(step, t)) continue;
    if (t.values.size() >= 2 || tries >= 27) return t;
    if (best.values.empty()) best = t;  // one tick: kept unless a longer step shows two
  }
  return best;
}

// --- One panel --------------------------------------------------------------------

struct Panel {
  PlotPanel described;
  std::vector<const PointSet*> sets;
  std::size_t strokes_begin = 0, strokes_end = 0;
};

struct Layout {
  PrintBox frame, box;
  Ticks x, y;
  std::vector<std::vector<std::size_t>> legend_rows;  // sets by row
  double title_top = 0, legend_top = 0;
};

constexpr double kSample = 26, kSampleGap = 5, kEntryGap = 16, kLegendRow = 18;

std::string name_of(const PointSet& set, std::size_t k) {
  return set.name.empty() ? "set " + std::to_string(k + 1) : set.name;
}

double entry_width(cairo_t* cr, const PointSet& set, std::size_t k) {
  return kSample + kSampleGap + extents(cr, kLegendSize, name_of(set, k)).x_advance;
}

double cap_height(cairo_t* cr, double size) {
  return extents(cr, size, "0").height;
}

// Where everything of a panel goes. The vertical layout comes first (it needs no ticks),
// then the Y ticks, whose widest label sets the box's left edge, then the X ticks, whose
// last label may pull the right edge in.
Layout lay_out(cairo_t* cr, const Panel& p, bool with_legend) {
  const PlotPanel& d = p.described;
  Layout l;
  l.frame = {d.left + 0.5, d.top + 0.5, d.right + 0.5, d.bottom + 0.5};
  const std::string title = cp866_to_utf8(p.sets.front()->title);
  const std::string x_name = cp866_to_utf8(p.sets.front()->x_name);
  const std::string y_name = cp866_to_utf8(p.sets.front()->y_name);
  const double inner_left = l.frame.x0 + kPad, inner_right = l.frame.x1 - kPad;

  double y = l.frame.y0 + kPad;
  l.title_top = y;
  if (!title.empty()) y += extents(cr, kTitleSize, title).height + 6;
  if (with_legend) {
    double row_width = 0;
    l.legend_rows.emplace_back();
    for (std::size_t k = 0; k < p.sets.size(); ++k) {
      const double w = entry_width(cr, *p.sets[k], k);
      if (!l.legend_rows.back().empty() && row_width + kEntryGap + w > inner_right - inner_left) {
        l.legend_rows.emplace_back();
        row_width = 0;
      }
      row_width += (l.legend_rows.back().empty() ? 0 : kEntryGap) + w;
      l.legend_rows.back().push_back(k);
    }
    l.legend_top = y;
    y += kLegendRow * static_cast<double>(l.legend_rows.size()) + 2;
  }
  const double label_height = cap_height(cr, kLabelSize);
  l.box.y0 = y + label_height / 2 + 3;
  double bottom = l.frame.y1 - kPad;
  if (!x_name.empty()) bottom -= extents(cr, kNameSize, x_name + "Mg").height + 6;
  l.box.y1 = bottom - label_height - kTickLength - 3;

  const double height = l.box.y1 - l.box.y0;
  l.y = round_ticks(cr, num(d.ymin), num(d.ymax), d.whole_y, [&](double step, const Ticks&) {
    return step / std::fabs(num(d.ymax) - num(d.ymin)) * height >= label_height + 8;
  });
  double left = inner_left;
  if (!y_name.empty()) left += extents(cr, kNameSize, y_name).height + 10;
  l.box.x0 = left + l.y.widest + kTickLength + 3;

  l.box.x1 = inner_right - 2;
  for (int pass = 0; pass < 3; ++pass) {
    const double width = l.box.x1 - l.box.x0;
    const double span = std::fabs(num(d.xmax) - num(d.xmin));
    l.x = round_ticks(cr, num(d.xmin), num(d.xmax), d.whole_x,
                      [&](double step, const Ticks& t) { return step / span * width >= t.widest + 12; });
    if (l.x.values.empty()) break;
    // The label of the tick nearest the right edge must stay inside the frame.
    const double lo = std::min(num(d.xmin), num(d.xmax));
    const std::size_t last = d.xmin < d.xmax ? l.x.values.size() - 1 : 0;
    const double at = l.box.x0 + (l.x.values[last] - lo) / span * width;
    const double over = at + extents(cr, kLabelSize, l.x.labels[last]).width / 2 - (inner_right);
    if (over <= 0) break;
    l.box.x1 -= over + 1;
  }
  return l;
}

double map_x(const PlotPanel& d, const PrintBox& b, double v) {
  return b.x0 + (v - num(d.xmin)) / (num(d.xmax) - num(d.xmin)) * (b.x1 - b.x0);
}
double map_y(const PlotPanel& d, const PrintBox& b, double v) {
  return b.y1 - (v - num(d.ymin)) / (num(d.ymax) - num(d.ymin)) * (b.y1 - b.y0);
}

void stroke_rectangle(cairo_t* cr, const PrintBox& b) {
  use_ink(cr, kBlack, {}, kFrameWidth);
  cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  cairo_stroke(cr);
}

void grid_and_ticks(cairo_t* cr, const Panel& p, const Layout& l, Texts& texts, std::size_t index) {
  const PlotPanel& d = p.described;
  static const double kGridDots[] = {1, 2};
  for (int axis = 0; axis < 2; ++axis) {
    const Ticks& t = axis == 0 ? l.x : l.y;
    for (std::size_t i = 0; i < t.values.size(); ++i) {
      const double at = axis == 0 ? map_x(d, l.box, t.values[i]) : map_y(d, l.box, t.values[i]);
      const bool on_edge = axis == 0 ? std::fabs(at - l.box.x0) < 0.5 || std::fabs(at - l.box.x1) < 0.5
                                     : std::fabs(at - l.box.y0) < 0.5 || std::fabs(at - l.box.y1) < 0.5;
      if (!on_edge) {
        use_ink(cr, kGridGrey, kGridDots, 0.6);
        if (axis == 0) {
          cairo_move_to(cr, at, l.box.y0);
          cairo_line_to(cr, at, l.box.y1);
        } else {
          cairo_move_to(cr, l.box.x0, at);
          cairo_line_to(cr, l.box.x1, at);
        }
        cairo_stroke(cr);
      }
      use_ink(cr, kBlack, {}, kFrameWidth);
      if (axis == 0) {
        cairo_move_to(cr, at, l.box.y1);
        cairo_line_to(cr, at, l.box.y1 + kTickLength);
        cairo_stroke(cr);
        texts.at_top(kLabelSize, t.labels[i], at, 0.5, l.box.y1 + kTickLength + 3, index,
                     PrintedRole::x_label);
      } else {
        cairo_move_to(cr, l.box.x0, at);
        cairo_line_to(cr, l.box.x0 - kTickLength, at);
        cairo_stroke(cr);
        texts.at_middle(kLabelSize, t.labels[i], l.box.x0 - kTickLength - 3, 1, at, index,
                        PrintedRole::y_label);
      }
    }
  }
}

// The centre of a text of the width over the box, moved in as far as the frame needs.
double centred(const Layout& l, double width) {
  const double lo = l.frame.x0 + kPad + width / 2, hi = l.frame.x1 - kPad - width / 2;
  return std::clamp((l.box.x0 + l.box.x1) / 2, lo, std::max(lo, hi));
}

void names_and_title(cairo_t* cr, const Panel& p, const Layout& l, Texts& texts, std::size_t index) {
  const std::string title = cp866_to_utf8(p.sets.front()->title);
  const std::string x_name = cp866_to_utf8(p.sets.front()->x_name);
  const std::string y_name = cp866_to_utf8(p.sets.front()->y_name);
  if (!title.empty()) {
    // A title wider than the frame is set smaller until it fits.
    double size = kTitleSize;
    const double room = l.frame.x1 - l.frame.x0 - 2 * kPad;
    const double width = extents(cr, size, title).width;
    if (width > room) size *= room / width;
    texts.at_top(size, title, centred(l, extents(cr, size, title).width), 0.5, l.title_top, index,
                 PrintedRole::title);
  }
  if (!x_name.empty()) {
    const cairo_text_extents_t e = extents(cr, kNameSize, x_name);
    const cairo_text_extents_t full = extents(cr, kNameSize, x_name + "Mg");
    // Names with and without descenders stand on one baseline.
    const double baseline = l.frame.y1 - kPad - (full.height + full.y_bearing);
    texts.at_top(kNameSize, x_name, centred(l, e.width), 0.5, baseline + e.y_bearing, index,
                 PrintedRole::x_name);
  }
  if (!y_name.empty()) texts.upwards(kNameSize, y_name, l.frame.x0 + kPad, (l.box.y0 + l.box.y1) / 2, index);
}

void marker(cairo_t* cr, double x, double y, std::uint8_t colour) {
  use_ink(cr, ink_of(colour), {}, kMarkerWidth);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, kMarkerRadius, 0, 2 * kPi);
  cairo_stroke(cr);
}

void legend(cairo_t* cr, const Panel& p, const Layout& l, Texts& texts, std::size_t index) {
  for (std::size_t row = 0; row < l.legend_rows.size(); ++row) {
    double width = 0;
    for (std::size_t k : l.legend_rows[row])
      width += (width > 0 ? kEntryGap : 0) + entry_width(cr, *p.sets[k], k);
    double x = centred(l, width) - width / 2;
    const double middle = l.legend_top + kLegendRow * (static_cast<double>(row) + 0.5);
    for (std::size_t k : l.legend_rows[row]) {
      const PointSet& set = *p.sets[k];
      if (set.markers) {
        for (double t : {0.15, 0.5, 0.85}) marker(cr, x + t * kSample, middle, set.color);
      } else {
        use_ink(cr, ink_of(set.color), dashes_of(set.color), kCurveWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x + 1, middle);
        cairo_line_to(cr, x + kSample - 1, middle);
        cairo_stroke(cr);
      }
      const std::string name = name_of(set, k);
      texts.at_middle(kLegendSize, name, x + kSample + kSampleGap, 0, middle, index, PrintedRole::legend);
      x += entry_width(cr, set, k) + kEntryGap;
    }
  }
}

// A line wholly to one side of the screen's box, such as a stroke of a legend the chart
// drew under its frame.
bool outside(const PlotPanel& d, int x1, int y1, int x2, int y2) {
  return std::max(x1, x2) < d.box_left || std::min(x1, x2) > d.box_right || std::max(y1, y2) < d.box_top ||
         std::min(y1, y2) > d.box_bottom;
}

// The curves and markers a panel drew, from the screen's box into the layout's, clipped to
// the box (what the chart drew outside it, such as a legend of its own, stays out).
void data(cairo_t* cr, const ScreenView& screen, const Panel& p, const Layout& l) {
  const PlotPanel& d = p.described;
  const double sx = (l.box.x1 - l.box.x0) / std::max(1, d.box_right - d.box_left);
  const double sy = (l.box.y1 - l.box.y0) / std::max(1, d.box_bottom - d.box_top);
  const auto px = [&](int x) { return l.box.x0 + (x - d.box_left) * sx; };
  const auto py = [&](int y) { return l.box.y0 + (y - d.box_top) * sy; };
  cairo_save(cr);
  constexpr double kOver = kMarkerRadius + kMarkerWidth;  // half a curve or a marker past the edge
  cairo_rectangle(cr, l.box.x0 - kOver, l.box.y0 - kOver, l.box.x1 - l.box.x0 + 2 * kOver,
                  l.box.y1 - l.box.y0 + 2 * kOver);
  cairo_clip(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const std::span<const Stroke> strokes(screen.strokes);
  for (std::size_t i = p.strokes_begin; i < p.strokes_end;) {
    const Stroke& s = strokes[i];
    if (s.kind == Stroke::Kind::circle) {
      if (!outside(d, s.x1, s.y1, s.x1, s.y1)) marker(cr, px(s.x1), py(s.y1), s.color);
      ++i;
      continue;
    }
    if (s.kind != Stroke::Kind::line || s.dotted || !style_of_colour(s.color) ||
        outside(d, s.x1, s.y1, s.x2, s.y2)) {
      ++i;
      continue;
    }
    // A polyline is one path, so that its dashes run on across its points.
    use_ink(cr, ink_of(s.color), dashes_of(s.color), s.thick ? 2 * kCurveWidth : kCurveWidth);
    cairo_move_to(cr, px(s.x1), py(s.y1));
    std::size_t j = i;
    for (; j < p.strokes_end; ++j) {
      const Stroke& n = strokes[j];
      if (n.kind != Stroke::Kind::line || n.color != s.color || n.dotted || n.thick != s.thick) break;
      if (j > i && (n.x1 != strokes[j - 1].x2 || n.y1 != strokes[j - 1].y2)) break;
      cairo_line_to(cr, px(n.x2), py(n.y2));
    }
    cairo_stroke(cr);
    i = j;
  }
  cairo_restore(cr);
}

// The panels the sets describe, in the order drawn: sets one after another with the same
// panel are one panel, and a panel's drawing calls are those after the previous panel's
// up to the last of its sets.
std::vector<Panel> described_panels(const ScreenView& screen) {
  std::vector<Panel> panels;
  std::size_t done = 0;
  for (const PointSet& set : screen.point_sets) {
    if (!set.panel) continue;
    const PlotPanel& d = *set.panel;
    if (!(d.xmin != d.xmax) || !(d.ymin != d.ymax) || d.box_right <= d.box_left || d.box_bottom <= d.box_top)
      continue;
    if (panels.empty() || !(panels.back().described == d)) {
      if (!panels.empty()) done = panels.back().strokes_end;
      panels.push_back({d, {}, done, done});
    }
    panels.back().sets.push_back(&set);
    panels.back().strokes_end =
        std::max(panels.back().strokes_end, std::min(set.strokes_before, screen.strokes.size()));
  }
  return panels;
}

// --- A screen that did not describe its panels: its calls again, on white ----------

void redraw(cairo_t* cr, const ScreenView& screen) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  std::vector<PrintBox> taken;
  for (const Stroke& s : screen.strokes) {
    switch (s.kind) {
      case Stroke::Kind::rectangle:
        stroke_rectangle(cr, {std::min(s.x1, s.x2) + 0.5, std::min(s.y1, s.y2) + 0.5,
                              std::max(s.x1, s.x2) + 0.5, std::max(s.y1, s.y2) + 0.5});
        break;
      case Stroke::Kind::line: {
        static const double kGridDots[] = {1, 2};
        if (s.dotted)
          use_ink(cr, kGridGrey, kGridDots, 0.6);
        else
          use_ink(cr, ink_of(s.color), {}, style_of_colour(s.color) ? kCurveWidth : kFrameWidth);
        cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
        cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
        cairo_stroke(cr);
        break;
      }
      case Stroke::Kind::circle: marker(cr, s.x1 + 0.5, s.y1 + 0.5, s.color); break;
      case Stroke::Kind::text: {
        const std::string text = cp866_to_utf8(s.text);
        const cairo_text_extents_t e = extents(cr, kLabelSize, text);
        const PrintBox ink{s.x1 + e.x_bearing, s.y1 + 4 - e.height / 2, s.x1 + e.x_bearing + e.width,
                           s.y1 + 4 + e.height / 2};
        if (std::any_of(taken.begin(), taken.end(), [&](const PrintBox& b) { return b.meets(ink); })) break;
        taken.push_back(ink);
        set_source(cr, kBlack);
        cairo_move_to(cr, s.x1, s.y1 + 4 - e.y_bearing - e.height / 2);
        show_text(cr, text);
        cairo_new_path(cr);
        break;
      }
    }
  }
}

}  // namespace

void draw_print_style(cairo_t* cr, const ScreenView& screen, PrintLog* log, PrintTextMeasures* measures,
                      SelectFont select_font) {
  struct Keep {
    explicit Keep(PrintTextMeasures* m) { kept_measures = m; }
    ~Keep() { kept_measures = nullptr; }
  } keep(measures);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (select_font)
    select_font(cr, kFont);
  else
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Unhinted metrics: the same layout on every page, PNG, SVG or PDF, at every scale.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  const std::vector<Panel> panels = described_panels(screen);
  if (panels.empty()) {
    redraw(cr, screen);
    return;
  }
  Texts texts(cr, log);
  const bool legends = screen.point_sets.size() > 1;
  for (std::size_t index = 0; index < panels.size(); ++index) {
    const Panel& p = panels[index];
    const Layout l = lay_out(cr, p, legends);
    stroke_rectangle(cr, l.frame);
    grid_and_ticks(cr, p, l, texts, index);
    data(cr, screen, p, l);
    stroke_rectangle(cr, l.box);
    names_and_title(cr, p, l, texts, index);
    if (legends) legend(cr, p, l, texts, index);
    if (log) {
      PrintedPanel logged{l.frame, l.box, l.x.values, l.y.values, l.x.labels, l.y.labels, {}, {}};
      if (legends) {
        for (std::size_t k = 0; k < p.sets.size(); ++k) {
          logged.legend.push_back(name_of(*p.sets[k], k));
          logged.legend_colours.push_back(p.sets[k]->color);
        }
      }
      log->panels.push_back(std::move(logged));
    }
  }
}

bool print_layout(const ScreenView& screen, PrintLog& log) {
  log = {};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
  cairo_t* cr = cairo_create(surface);
  draw_print_style(cr, screen, &log);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return drawn;
}

}  // namespace numlab::graphics
