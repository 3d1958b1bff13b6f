#include "services/graphics/chart_settings.hpp"

#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "services/text/setting_text.hpp"

namespace numlab::graphics {
namespace {

constexpr std::string_view kFormats[] = {"png", "svg", "pdf", "csv"};
constexpr std::string_view kStyles[] = {"screen", "print"};
constexpr std::string_view kScales[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
static_assert(std::size(kScales) == kLargestChartScale);
// How many of a list's entries that cannot be used one warning names.
constexpr std::size_t kNamedEntries = 3;

// The list's entries, comma by comma; each must be a format's name as it is written. All
// that are not (an empty one too) are told of in one line, which also says whether any
// format is left.
void parse_formats(std::string_view list, ChartFileOptions& o, std::ostream& err) {
  o.png = o.svg = o.pdf = o.csv = false;
  bool* const chosen[] = {&o.png, &o.svg, &o.pdf, &o.csv};
  std::vector<std::string_view> unused;
  std::set<std::string_view> seen;
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    if (const std::optional<std::size_t> format = setting_word(entry, kFormats)) {
      *chosen[*format] = true;
    } else if (seen.insert(entry).second) {
      unused.push_back(entry);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  if (unused.empty()) return;
  std::string named;
  for (std::size_t i = 0; i < unused.size() && i < kNamedEntries; ++i) {
    if (i > 0) named += i + 1 == unused.size() ? " and " : ", ";
    named += shown_setting(unused[i]);
  }
  if (unused.size() > kNamedEntries)
    named += " and " + std::to_string(unused.size() - kNamedEntries) + " more";
  const bool one = unused.size() == 1;
  // The line is put together first and written at once, so that no other output splits it.
  const std::string line = "numlab: NUMLAB_CHART_FORMATS: " + named + (one ? " is" : " are") +
                           " not one of " + setting_words(kFormats) + "; " +
                           (!o.any() ? "no chart files are saved"
                            : one    ? "it is left out"
                                     : "they are left out") +
                           '\n';
  err << line << std::flush;
}

}  // namespace

ChartFileOptions parse_chart_options(const char* formats, const char* style, const char* scale,
                                     std::ostream& err) {
  ChartFileOptions o;
  if (formats && *formats) parse_formats(formats, o, err);

  if (style && *style) {
    if (setting_word(style, kStyles) == 1) {
      o.style = ChartStyle::print;
    } else if (!setting_word(style, kStyles)) {
      err << setting_warning("NUMLAB_CHART_STYLE", style, kStyles, "the screen style is used");
    }
  }

  if (scale && *scale) {
    if (const std::optional<std::size_t> place = setting_word(scale, kScales)) {
      o.scale = static_cast<int>(*place) + 1;
    } else {
      err << setting_warning("NUMLAB_CHART_SCALE", scale, kScales, "scale 1 is used");
    }
  }
  return o;
}

}  // namespace numlab::graphics
