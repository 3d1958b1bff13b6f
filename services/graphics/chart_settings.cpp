#include "services/graphics/chart_settings.hpp"

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

#include "services/text/shown_text.hpp"

namespace numlab::graphics {
namespace {

constexpr std::size_t kShownLimit = 60;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void parse_formats(std::string_view list, ChartFileOptions& o, std::ostream& err) {
  o.png = o.svg = o.pdf = o.csv = false;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string entry = lower(trimmed(list.substr(0, comma)));
    if (entry == "png") {
      o.png = true;
    } else if (entry == "svg") {
      o.svg = true;
    } else if (entry == "pdf") {
      o.pdf = true;
    } else if (entry == "csv") {
      o.csv = true;
    } else if (!entry.empty()) {
      err << "numlab: NUMLAB_CHART_FORMATS: \"" << shown_text(trimmed(list.substr(0, comma)), kShownLimit)
          << "\" is not one of png, svg, pdf, csv; it is left out\n";
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

ChartFileOptions parse_chart_options(const char* formats, const char* style, const char* scale,
                                     std::ostream& err) {
  ChartFileOptions o;
  if (formats && *formats) parse_formats(formats, o, err);

  const std::string s = lower(trimmed(style ? style : ""));
  if (s == "print") {
    o.style = ChartStyle::print;
  } else if (!s.empty() && s != "screen") {
    err << "numlab: NUMLAB_CHART_STYLE=" << shown_text(style, kShownLimit)
        << " is not screen or print; the screen style is used\n";
  }

  const std::string_view n = trimmed(scale ? scale : "");
  if (!n.empty()) {
    int value = 0;
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
    if (ec == std::errc() && end == n.data() + n.size() && value >= 1 && value <= kLargestChartScale) {
      o.scale = value;
    } else {
      err << "numlab: NUMLAB_CHART_SCALE=" << shown_text(scale, kShownLimit)
          << " is not a whole number from 1 to 8; scale 1 is used\n";
    }
  }
  return o;
}

}  // namespace numlab::graphics
