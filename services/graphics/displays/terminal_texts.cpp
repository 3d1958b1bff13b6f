// Where the texts of a symbol picture go on the terminal: texts that stand alone kept
// whole and apart, labels of an axis thinned until none touches another.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/graphics/displays/terminal_layout.hpp"

namespace numlab::graphics {
namespace {

constexpr int kStepAside = 4;   // cells a text may move either way to keep off a line
constexpr int kLeastLine = 40;  // pixels of a row or column that make a grid line
constexpr int kLeastCut = 8;    // characters a text cut short keeps at the least

// What is taken in each terminal row, with the group of labels it belongs to.
struct Taken {
  int from = 0, to = 0;  // columns [from, to)
  int group = -1;
};

class Placer {
 public:
  Placer(const ScreenFacts& facts, const SymbolLayout& layout, const TerminalSize& terminal)
      : facts_(facts),
        layout_(layout),
        terminal_(terminal),
        taken_(static_cast<std::size_t>(terminal.rows)) {}

  // The terminal row of a text: a Y label's is the row its grid line is drawn in, any
  // other text's the row of its middle.
  int row_of(const ScreenFacts::Text& t) const {
    const std::vector<int>& edges = layout_.row_edges;
    int y = t.y + kScreenGlyph / 2;
    if (in_column(t)) y = grid_line_y(t).value_or(y);
    const int r = static_cast<int>(std::upper_bound(edges.begin(), edges.end(), y) - edges.begin()) - 1;
    return layout_.canvas.row + std::clamp(r, 0, layout_.canvas.rows - 1);
  }

  // As the chart placed it: an X label centred on the column of its grid line, other
  // right-aligned texts keeping their right end, the rest their first character.
  int wanted_col(const ScreenFacts::Text& t) const {
    const double sx = static_cast<double>(kScreenWidth) / layout_.canvas.cols;
    const int m = static_cast<int>(t.text.size());
    if (t.group >= 0 && !in_column(t)) {
      if (const std::optional<int> x = grid_line_x(t))
        return layout_.canvas.col + static_cast<int>(std::floor((*x + 0.5) / sx)) - (m - 1) / 2;
    }
    if (t.right_aligned) return layout_.canvas.col + static_cast<int>(std::lround((t.x + t.width) / sx)) - m;
    return layout_.canvas.col + static_cast<int>(std::lround((t.x + kScreenGlyph * t.lead) / sx));
  }

  // Whether the text's cells hold nothing drawn, beside what lay under its own run on
  // the screen.
  bool over_its_own(const ScreenFacts::Text& t, int row, int col) const {
    return over_its_own(t, row, col, static_cast<int>(t.text.size()));
  }
  // The same for the first m cells of the text.
  bool over_its_own(const ScreenFacts::Text& t, int row, int col, int m) const {
    if (col < 0 || col + m > terminal_.cols || row < 0 || row >= terminal_.rows) return false;
    const int r = row - layout_.canvas.row;
    const int y1 = layout_.row_edges[r], y2 = layout_.row_edges[r + 1];
    const double sx = static_cast<double>(kScreenWidth) / layout_.canvas.cols;
    for (int i = 0; i < m; ++i) {
      const int c = col + i - layout_.canvas.col;
      const int x1 = static_cast<int>(std::floor(c * sx)), x2 = static_cast<int>(std::floor((c + 1) * sx));
      if (facts_.drawn_in(x1, std::min(x2, t.x), y1, y2) ||
          facts_.drawn_in(std::max(x1, t.x + t.width), x2, y1, y2))
        return false;
    }
    return true;
  }

  // Whether m cells from col in row hold nothing drawn at all: a text standing alone
  // keeps clear even of the lines its run crossed on the screen (a title running past
  // the frame).
  bool over_nothing(int row, int col, int m) const {
    if (col < 0 || col + m > terminal_.cols || row < 0 || row >= terminal_.rows) return false;
    const int r = row - layout_.canvas.row;
    const int y1 = layout_.row_edges[r], y2 = layout_.row_edges[r + 1];
    const double sx = static_cast<double>(kScreenWidth) / layout_.canvas.cols;
    const int c1 = col - layout_.canvas.col, c2 = c1 + m;
    return !facts_.drawn_in(static_cast<int>(std::floor(c1 * sx)), static_cast<int>(std::floor(c2 * sx)), y1,
                            y2);
  }

  // Whether [col, col + m) in row keeps a blank from every text there, and a label
  // shares no row with a label of another group.
  bool apart(int row, int col, int m, int group) const {
    for (const Taken& t : taken_[static_cast<std::size_t>(row)]) {
      if (col < t.to + 1 && t.from < col + m + 1) return false;
      if (group >= 0 && t.group >= 0 && t.group != group) return false;
    }
    return true;
  }

  // Whether the text is a label of a column of them (a Y axis).
  bool in_column(const ScreenFacts::Text& t) const {
    return t.group >= 0 && facts_.groups()[static_cast<std::size_t>(t.group)].column;
  }

  // A label's grid line: the screen row beside a Y label, or the column under an X
  // label's characters, in which most is drawn; nothing when no line is there.
  std::optional<int> grid_line_y(const ScreenFacts::Text& t) const {
    std::optional<int> best;
    int most = kLeastLine - 1;
    for (int y = std::max(t.y, 0); y < std::min(t.y + kScreenGlyph, kScreenHeight); ++y) {
      if (const int n = facts_.drawn_count(0, kScreenWidth, y, y + 1); n > most) most = n, best = y;
    }
    return best;
  }
  std::optional<int> grid_line_x(const ScreenFacts::Text& t) const {
    std::optional<int> best;
    int most = kLeastLine - 1;
    for (int x = std::max(t.x + kScreenGlyph * t.lead, 0); x < std::min(t.x + t.width, kScreenWidth); ++x) {
      if (const int n = facts_.drawn_count(x, x + 1, 0, kScreenHeight); n > most) most = n, best = x;
    }
    return best;
  }

  void take(PlacedText text, int group, std::vector<PlacedText>& out) {
    taken_[static_cast<std::size_t>(text.row)].push_back(
        {text.col, text.col + static_cast<int>(text.text.size()), group});
    out.push_back(std::move(text));
  }

 private:
  const ScreenFacts& facts_;
  const SymbolLayout& layout_;
  const TerminalSize& terminal_;
  std::vector<std::vector<Taken>> taken_;
};

// A text that stands alone: where it goes and the column it asks for.
struct Single {
  PlacedText placed;
  int wanted = 0;
};

// Left to right, each text starts at least one blank after the one before it; then
// right to left, each ends one blank before the next and inside the terminal.
void spread_row(std::vector<Single>& items, int term_cols) {
  std::stable_sort(items.begin(), items.end(),
                   [](const Single& a, const Single& b) { return a.wanted < b.wanted; });
  for (std::size_t i = 0; i < items.size(); ++i) {
    int col = items[i].wanted;
    if (i > 0)
      col = std::max(col, items[i - 1].placed.col + static_cast<int>(items[i - 1].placed.text.size()) + 1);
    items[i].placed.col = col;
  }
  for (std::size_t i = items.size(); i-- > 0;) {
    const int m = static_cast<int>(items[i].placed.text.size());
    int limit = term_cols - m;
    if (i + 1 < items.size()) limit = std::min(limit, items[i + 1].placed.col - 1 - m);
    items[i].placed.col = std::max(std::min(items[i].placed.col, limit), 0);
  }
}

// The steps a group of n labels is thinned by, in the order they are tried: those that
// keep both ends first.
std::vector<int> thinning_steps(int n) {
  std::vector<int> steps;
  for (int k = 1; k < std::max(n, 2); ++k)
    if ((n - 1) % k == 0) steps.push_back(k);
  for (int k = 2; k < n; ++k)
    if ((n - 1) % k != 0) steps.push_back(k);
  return steps;
}

// The canvas and the rows it shows; when no size fits, the rows are shared out evenly
// so that the picture is still shown as best it can be.
SymbolLayout canvas_layout(const ScreenFacts& facts, const TerminalSize& terminal, bool with_status) {
  SymbolLayout layout;
  layout.canvas = fit_canvas(terminal, false);
  if (with_status && terminal.rows > 1) {
    // The row under the picture; a picture of the terminal's height gives up its last.
    // Its columns stay: the texts keep the cells they fit in.
    if (layout.canvas.row + layout.canvas.rows >= terminal.rows)
      layout.canvas.rows = terminal.rows - 1 - layout.canvas.row;
    layout.status_row = layout.canvas.row + layout.canvas.rows;
  }
  const int rows = layout.canvas.rows;
  layout.row_edges = row_edges(facts, rows);
  layout.fits = !layout.row_edges.empty();
  if (!layout.fits) {
    layout.row_edges.clear();
    for (int r = 0; r <= rows; ++r) layout.row_edges.push_back(r * kScreenHeight / rows);
  }
  return layout;
}

// The column nearest from where m cells in row hold nothing drawn and keep apart from
// the texts there. Cells are wider than the screen's glyphs: a text may step aside a
// little from a line, and one that runs into a line (a title into the frame) moves left
// through blank cells as far as it must.
std::optional<int> free_col(const Placer& placer, int row, int from, int m) {
  // Where it can, a blank cell after the text too, so that it does not run into a line.
  for (const int clear : {m + 1, m}) {
    auto free = [&](int col) {
      return placer.over_nothing(row, col, clear) && placer.apart(row, col, m, -1);
    };
    for (int step = 0; step <= 2 * kStepAside; ++step) {
      const int col = from + (step % 2 ? -(step + 1) / 2 : step / 2);
      if (free(col)) return col;
    }
    for (int col = from - kStepAside - 1; col >= 0; --col) {
      if (free(col)) return col;
      if (!placer.over_nothing(row, col, 1) || !placer.apart(row, col, 1, -1)) break;
    }
  }
  return std::nullopt;
}

// Texts that stand alone, row by row, moved aside only to keep apart.
void place_singles(const ScreenFacts& facts, const TerminalSize& terminal, std::u32string_view ellipsis,
                   Placer& placer, SymbolLayout& layout) {
  const std::vector<ScreenFacts::Text>& texts = facts.texts();
  std::map<int, std::vector<Single>> by_row;
  for (const ScreenFacts::Text& t : texts) {
    if (t.group >= 0) continue;
    std::u32string text = t.text;
    const int row = placer.row_of(t);
    by_row[row].push_back({PlacedText{0, row, std::move(text), t.color}, placer.wanted_col(t)});
  }
  for (auto& [row, items] : by_row) {
    spread_row(items, terminal.cols);
    for (Single& item : items) {
      const std::u32string whole = item.placed.text;
      bool placed = false;
      // Whole, then cut ever shorter with an ellipsis: a title longer than the frame is
      // wide stays inside it.
      for (std::size_t keep = whole.size(); !placed && keep > 0; --keep) {
        if (keep < whole.size() &&
            (keep < std::min<std::size_t>(kLeastCut, whole.size()) || keep <= ellipsis.size()))
          break;
        std::u32string text =
            keep < whole.size() ? whole.substr(0, keep - ellipsis.size()) + std::u32string(ellipsis) : whole;
        if (const std::optional<int> col =
                free_col(placer, row, item.placed.col, static_cast<int>(text.size()))) {
          item.placed.col = *col;
          item.placed.text = std::move(text);
          placed = true;
        }
      }
      // Nowhere clear of lines (an axis name between the box and the frame): where the
      // chart put it, over the lines there, as on the screen.
      const int m = static_cast<int>(whole.size());
      if (!placed && item.placed.col + m <= terminal.cols && placer.apart(row, item.placed.col, m, -1)) {
        item.placed.text = whole;
        placed = true;
      }
      if (!placed) {
        // Shown as best it can be, but never past the terminal's last column.
        layout.fits = false;
        item.placed.col = std::clamp(item.placed.col, 0, std::max(terminal.cols - 1, 0));
        item.placed.text =
            whole.substr(0, static_cast<std::size_t>(std::max(terminal.cols - item.placed.col, 0)));
      }
      placer.take(std::move(item.placed), -1, layout.texts);
    }
  }
}

using Candidates = std::vector<std::optional<PlacedText>>;

// Where each label of group g may go, if anywhere.
Candidates label_places(const ScreenFacts& facts, const Placer& placer, std::size_t g) {
  const ScreenFacts::Group& group = facts.groups()[g];
  const int n = static_cast<int>(group.members.size());
  Candidates candidates(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const ScreenFacts::Text& t = facts.texts()[group.members[static_cast<std::size_t>(i)]];
    const int row = placer.row_of(t), m = static_cast<int>(t.text.size());
    // A column of labels may step left out of the plot, into the margin.
    for (int shift = 0; shift <= (group.column ? 2 : 0); ++shift) {
      const int col = placer.wanted_col(t) - shift;
      if (placer.over_its_own(t, row, col) && placer.apart(row, col, m, static_cast<int>(g))) {
        candidates[static_cast<std::size_t>(i)] = PlacedText{col, row, t.text, t.color};
        break;
      }
    }
  }
  return candidates;
}

// The labels kept: those of the first thinning step whose placed labels keep apart and
// number at least two (one of a group of one); none when no step does.
std::vector<int> thinned_labels(const Candidates& candidates, bool column) {
  const int n = static_cast<int>(candidates.size());
  for (const int step : thinning_steps(n)) {
    std::vector<int> chosen;
    for (int i = 0; i < n; i += step)
      if (candidates[static_cast<std::size_t>(i)]) chosen.push_back(i);
    bool clash = false;
    for (std::size_t a = 1; a < chosen.size() && !clash; ++a) {
      const PlacedText& p = *candidates[static_cast<std::size_t>(chosen[a - 1])];
      const PlacedText& q = *candidates[static_cast<std::size_t>(chosen[a])];
      const bool touch = q.col < p.col + static_cast<int>(p.text.size()) + 1 &&
                         p.col < q.col + static_cast<int>(q.text.size()) + 1;
      // A column's labels keep a row free between them; a row's, a blank.
      clash = column ? std::abs(p.row - q.row) < 2 : p.row == q.row && touch;
    }
    if (!clash && static_cast<int>(chosen.size()) >= std::min(n, 2)) return chosen;
  }
  return {};
}

}  // namespace

SymbolLayout lay_out_symbols(const ScreenFacts& facts, const TerminalSize& terminal,
                             std::u32string_view ellipsis, bool with_status) {
  SymbolLayout layout = canvas_layout(facts, terminal, with_status);
  Placer placer(facts, layout, terminal);
  place_singles(facts, terminal, ellipsis, placer, layout);
  // Labels, thinned until none touches another.
  for (std::size_t g = 0; g < facts.groups().size(); ++g) {
    Candidates candidates = label_places(facts, placer, g);
    const std::vector<int> kept = thinned_labels(candidates, facts.groups()[g].column);
    if (kept.empty()) layout.fits = false;
    for (const int i : kept)
      placer.take(std::move(*candidates[static_cast<std::size_t>(i)]), static_cast<int>(g), layout.texts);
  }
  return layout;
}

PlacedText status_line(std::u32string_view prompt, int chart, int row, int col, int cols) {
  const std::string number = "Chart " + std::to_string(chart) + " - ";
  std::u32string text(number.begin(), number.end());
  text += prompt;
  if (static_cast<int>(text.size()) > cols) text = prompt;
  text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(cols, 0))));
  return {col + (cols - static_cast<int>(text.size())) / 2, row, std::move(text), 15};
}

}  // namespace numlab::graphics
