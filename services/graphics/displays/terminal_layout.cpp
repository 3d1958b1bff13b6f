#include "services/graphics/displays/terminal_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "services/text/setting_text.hpp"

namespace numlab::graphics {
namespace {

constexpr int kPlotRows = 4;   // rows a stretch with curves gets at the least
constexpr int kMaxRows = 240;  // the largest terminal size_needed looks at

bool is_blank(char32_t c) {
  return c == U' ' || c == 0 || c == 0xA0;
}

}  // namespace

std::optional<TerminalPixels> parse_terminal_pixels(std::string_view value) {
  if (value.empty()) return std::nullopt;
  constexpr std::string_view kWords[] = {"kitty", "iterm2", "sixels", "symbols"};
  constexpr TerminalPixels kForms[] = {TerminalPixels::kitty, TerminalPixels::iterm2, TerminalPixels::sixels,
                                       TerminalPixels::symbols};
  if (const std::optional<std::size_t> place = setting_word(value, kWords)) return kForms[*place];
  static bool warned = false;  // the factory may ask more than once per run
  if (warned) return std::nullopt;
  warned = true;
  std::fputs(setting_warning("NUMLAB_TERMINAL_PIXELS", value, kWords,
                             "the form the terminal is detected to show is used")
                 .c_str(),
             stderr);
  return std::nullopt;
}

CanvasPlace fit_canvas(const TerminalSize& terminal, bool pixel_image) {
  const int cols = std::max(terminal.cols, 1);
  const int rows = std::max(pixel_image && terminal.rows > 1 ? terminal.rows - 1 : terminal.rows, 1);
  // Terminals that do not report their cell size almost all have cells twice as high as wide.
  const double cell_w = terminal.cell_width > 0 ? terminal.cell_width : 1.0;
  const double cell_h = terminal.cell_width > 0 && terminal.cell_height > 0 ? terminal.cell_height : 2.0;
  const double aspect = static_cast<double>(kScreenWidth) / kScreenHeight;  // width : height in pixels
  // Columns needed for a given number of rows, so that the picture keeps its shape.
  int fit_rows = rows;
  int fit_cols = static_cast<int>(std::lround(fit_rows * cell_h * aspect / cell_w));
  if (fit_cols > cols) {
    fit_cols = cols;
    fit_rows = std::clamp(static_cast<int>(std::lround(fit_cols * cell_w / (aspect * cell_h))), 1, rows);
  }
  // Symbols take up to a quarter more width where the terminal has it, up to a cell for
  // each of the screen's character cells across: the chart's texts then fit in the
  // cells they had on the screen (at 80 x 24, the whole terminal).
  if (!pixel_image) {
    const int across = kScreenWidth / kScreenGlyph;
    fit_cols = std::min(cols, std::max(fit_cols, std::min(across, fit_cols + fit_cols / 4)));
  }
  fit_cols = std::max(fit_cols, 1);
  return {(cols - fit_cols) / 2, (rows - fit_rows) / 2, fit_cols, fit_rows};
}

// --- What a screen holds ---------------------------------------------------------

ScreenFacts::ScreenFacts(const ScreenView& screen, Cp866Decoder decode) : colors_(screen.raster.pixels()) {
  take_texts(screen, decode);
  mark_series_colours(screen);
  scan_rows();
  find_groups();
  find_lines();
}

void ScreenFacts::take_texts(const ScreenView& screen, Cp866Decoder decode) {
  for (const TextRun& run : screen.texts) {
    std::u32string decoded;
    for (char ch : run.text) decoded += decode(static_cast<unsigned char>(ch));
    // Texts are written as characters, so their cells are cleared from the picture; not
    // those of blanks, which draw nothing on the screen and leave what lies under them (the
    // frame's side under the blanks before a label).
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      if (!is_blank(decoded[i]))
        clear_glyph_cell(screen.raster, run.x + kScreenGlyph * static_cast<int>(i), run.y);
    }
    const auto first = std::find_if_not(decoded.begin(), decoded.end(), is_blank);
    if (first == decoded.end()) continue;
    // The glyphs' middle line must be on the screen.
    if (run.y + kScreenGlyph / 2 < 0 || run.y + kScreenGlyph / 2 >= kScreenHeight) continue;
    const auto last = std::find_if_not(decoded.rbegin(), decoded.rend(), is_blank).base();
    Text t;
    t.text.assign(first, last);
    t.x = run.x;
    t.y = run.y;
    t.width = kScreenGlyph * static_cast<int>(decoded.size());
    t.lead = static_cast<int>(first - decoded.begin());
    t.color = run.color;
    t.right_aligned = t.lead > 0 || t.text.find_first_not_of(U"0123456789.+-E") == std::u32string::npos;
    texts_.push_back(std::move(t));
    text_colors_[run.color] = true;
  }
}

void ScreenFacts::mark_series_colours(const ScreenView& screen) {
  // A colour a point set names is a curve's, though a legend writes a name in it; not
  // the colour of the numbers, which is the grid's.
  bool label_colors[256] = {};
  for (const Text& t : texts_)
    label_colors[t.color] =
        label_colors[t.color] || t.text.find_first_not_of(U"0123456789.+-E") == std::u32string::npos;
  for (const PointSet& set : screen.point_sets)
    if (!label_colors[set.color]) text_colors_[set.color] = false;
}

// Where something is drawn and where curves are, row by row, and the colours of curves.
void ScreenFacts::scan_rows() {
  drawn_sums_.assign(static_cast<std::size_t>(kScreenWidth + 1) * (kScreenHeight + 1), 0);
  curve_rows_.assign(kScreenHeight + 1, 0);
  drawn_rows_.assign(kScreenHeight + 1, 0);
  int first = kScreenHeight, end = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    bool curve = false, drawn = false;
    int in_row = 0;
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t c = color_at(x, y);
      in_row += c != 0;
      drawn = drawn || c != 0;
      curve = curve || (c != 0 && !text_colors_[c]);
      drawn_sums_[static_cast<std::size_t>(y + 1) * (kScreenWidth + 1) + x + 1] =
          drawn_sums_[static_cast<std::size_t>(y) * (kScreenWidth + 1) + x + 1] + in_row;
    }
    curve_rows_[y + 1] = curve_rows_[y] + curve;
    drawn_rows_[y + 1] = drawn_rows_[y] + drawn;
    if (drawn) first = std::min(first, y), end = y + 1;
  }
  for (const Text& t : texts_) {
    first = std::min(first, std::max(t.y, 0));
    end = std::max(end, std::min(t.y + kScreenGlyph, kScreenHeight));
  }
  if (first < end) first_row_ = first, end_row_ = end;
  bool seen[256] = {};
  for (const std::uint8_t c : colors_) seen[c] = true;
  for (int c = 1; c < 256; ++c)
    if (seen[c] && !text_colors_[c]) curve_colors_.push_back(static_cast<std::uint8_t>(c));
}

void ScreenFacts::clear_glyph_cell(const Raster& raster, int x0, int y0) {
  const int x1 = std::max(x0, 0), x2 = std::min(x0 + kScreenGlyph, kScreenWidth);
  const int y1 = std::max(y0, 0), y2 = std::min(y0 + kScreenGlyph, kScreenHeight);
  if (x1 >= x2 || y1 >= y2) return;
  // A line that runs through the cell (the frame's side through a label's first digit)
  // is kept: a whole column or row of the cell in one colour, which goes on beyond the
  // cell at both ends. No glyph of the font fills its cell's height or width.
  auto through = [&](int x, int y, int dx, int dy) {
    const std::uint8_t c = raster.at(x, y);
    if (c == 0) return false;
    const int bx = x - dx, by = y - dy, ax = x + dx * kScreenGlyph, ay = y + dy * kScreenGlyph;
    if (bx < 0 || by < 0 || ax >= kScreenWidth || ay >= kScreenHeight) return false;
    if (raster.at(bx, by) != c || raster.at(ax, ay) != c) return false;
    for (int k = 1; k < kScreenGlyph; ++k)
      if (raster.at(x + dx * k, y + dy * k) != c) return false;
    return true;
  };
  std::vector<std::uint8_t> kept(static_cast<std::size_t>(kScreenGlyph * kScreenGlyph), 0);
  if (y1 == y0 && y2 == y0 + kScreenGlyph) {
    for (int x = x1; x < x2; ++x)
      if (through(x, y0, 0, 1))
        for (int y = y1; y < y2; ++y) kept[static_cast<std::size_t>((y - y0) * kScreenGlyph + x - x0)] = 1;
  }
  if (x1 == x0 && x2 == x0 + kScreenGlyph) {
    for (int y = y1; y < y2; ++y)
      if (through(x0, y, 1, 0))
        for (int x = x1; x < x2; ++x) kept[static_cast<std::size_t>((y - y0) * kScreenGlyph + x - x0)] = 1;
  }
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (!kept[static_cast<std::size_t>((y - y0) * kScreenGlyph + x - x0)])
        colors_[static_cast<std::size_t>(y) * kScreenWidth + x] = 0;
    }
  }
}

int ScreenFacts::count(const std::vector<int>& sums, int y1, int y2) {
  y1 = std::clamp(y1, 0, kScreenHeight);
  y2 = std::clamp(y2, y1, kScreenHeight);
  return sums[y2] - sums[y1];
}

int ScreenFacts::drawn_count(int x1, int x2, int y1, int y2) const {
  x1 = std::clamp(x1, 0, kScreenWidth);
  x2 = std::clamp(x2, x1, kScreenWidth);
  y1 = std::clamp(y1, 0, kScreenHeight);
  y2 = std::clamp(y2, y1, kScreenHeight);
  auto at = [&](int x, int y) { return drawn_sums_[static_cast<std::size_t>(y) * (kScreenWidth + 1) + x]; };
  return at(x2, y2) - at(x1, y2) - at(x2, y1) + at(x1, y1);
}

void ScreenFacts::find_groups() {
  auto numeric = [](const Text& t) {
    return t.text.find_first_not_of(U"0123456789.+-E") == std::u32string::npos;
  };
  // Rows of labels first: two numbers at one height, then columns: two ending at one x.
  for (const bool column : {false, true}) {
    std::map<int, std::vector<int>> by_key;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const Text& t = texts_[i];
      if (t.group < 0 && numeric(t)) by_key[column ? t.x + t.width : t.y].push_back(static_cast<int>(i));
    }
    for (auto& [key, members] : by_key) {
      auto along = [&](int i) { return column ? texts_[i].y : texts_[i].x; };
      std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return along(a) < along(b); });
      // Labels of different axes may line up (the Y labels of two panels): a gap of more
      // than twice the closest spacing parts them.
      int closest = kScreenWidth + kScreenHeight;
      for (std::size_t i = 1; i < members.size(); ++i)
        closest = std::min(closest, along(members[i]) - along(members[i - 1]));
      std::vector<int> run;
      for (std::size_t i = 0; i <= members.size(); ++i) {
        if (i == members.size() || (!run.empty() && along(members[i]) - along(run.back()) > 2 * closest)) {
          if (run.size() >= 2) {
            for (int m : run) texts_[m].group = static_cast<int>(groups_.size());
            groups_.push_back({column, run});
          }
          run.clear();
        }
        if (i < members.size()) run.push_back(members[i]);
      }
    }
  }
}

void ScreenFacts::find_lines() {
  std::vector<Line> bands;
  for (const Text& t : texts_) {
    if (t.group >= 0 && groups_[t.group].column) continue;  // Y labels stand level with the grid
    const int top = std::max(t.y, 0), bottom = std::min(t.y + kScreenGlyph, kScreenHeight);
    if (!curve_in_rows(top, bottom)) bands.push_back({top, bottom});
  }
  std::sort(bands.begin(), bands.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
  for (const Line& band : bands) {
    if (!lines_.empty() && band.top < lines_.back().bottom)
      lines_.back().bottom = std::max(lines_.back().bottom, band.bottom);
    else
      lines_.push_back(band);
  }
}

// --- Rows ------------------------------------------------------------------------

std::vector<int> row_edges(const ScreenFacts& facts, int rows) {
  // The stretches between the lines, and the lines themselves, top to bottom.
  struct Piece {
    int top = 0, bottom = 0;
    bool line = false;
    int least = 0, rows = 0;
    double quota = 0;
  };
  std::vector<Piece> pieces;
  int at = facts.first_row();
  auto stretch = [&](int top, int bottom) {
    if (bottom <= top) return;
    Piece p{top, bottom};
    if (facts.curve_in_rows(top, bottom))
      p.least = std::clamp((bottom - top) / kScreenGlyph, 1, kPlotRows);
    else
      p.least = facts.drawn_in_rows(top, bottom) ? 1 : 0;
    pieces.push_back(p);
  };
  for (const ScreenFacts::Line& line : facts.lines()) {
    stretch(at, line.top);
    pieces.push_back({line.top, line.bottom, true, 1, 1, 1.0});
    at = line.bottom;
  }
  stretch(at, facts.end_row());
  int spare = rows, length = 0;
  for (const Piece& p : pieces) {
    spare -= p.line ? 1 : p.least;
    if (!p.line) length += p.bottom - p.top;
  }
  if (spare < 0) return {};
  // The rows left over go to the stretches by their heights, largest remainders first.
  const int free_rows = rows - static_cast<int>(facts.lines().size());
  int given = 0;
  for (Piece& p : pieces) {
    if (p.line) continue;
    p.quota = length > 0 ? static_cast<double>(p.bottom - p.top) * free_rows / length : 0;
    p.rows = std::max(p.least, static_cast<int>(p.quota));
    given += p.rows;
  }
  while (given != free_rows && length > 0) {
    Piece* best = nullptr;
    for (Piece& p : pieces) {
      if (p.line || (given > free_rows && p.rows <= p.least)) continue;
      const double gap = given < free_rows ? p.quota - p.rows : p.rows - p.quota;
      if (best == nullptr || gap > (given < free_rows ? best->quota - best->rows : best->rows - best->quota))
        best = &p;
    }
    if (best == nullptr) return {};
    best->rows += given < free_rows ? 1 : -1;
    given += given < free_rows ? 1 : -1;
  }
  // A stretch without rows (nothing drawn in it) joins the row after it.
  std::vector<int> edges{0};
  for (const Piece& p : pieces) {
    for (int i = 1; i <= p.rows; ++i) edges.push_back(p.top + (p.bottom - p.top) * i / p.rows);
  }
  edges.resize(static_cast<std::size_t>(rows) + 1, kScreenHeight);
  edges.back() = kScreenHeight;
  return edges;
}

std::optional<TerminalSize> size_needed(const ScreenFacts& facts, const TerminalSize& terminal,
                                        std::u32string_view ellipsis, bool with_status) {
  for (int rows = fit_canvas(terminal, false).rows + 1; rows <= kMaxRows; ++rows) {
    // Just the canvas, with as many columns as its shape asks for.
    TerminalSize bigger{1 << 20, rows, terminal.cell_width, terminal.cell_height};
    bigger.cols = fit_canvas(bigger, false).cols;
    if (lay_out_symbols(facts, bigger, ellipsis, with_status).fits) return bigger;
  }
  return std::nullopt;
}

}  // namespace numlab::graphics
