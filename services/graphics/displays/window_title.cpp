/*
 * Joins the program name and a trimmed chart title. Blanks are dropped after the source is chosen,
 * so a first set titled only with spaces gives the program name, not the first text.
 */
#include "services/graphics/displays/window_title.hpp"

namespace numlab::graphics {

std::string window_title(std::string_view program, const ScreenView& screen, Cp866ToUtf8 to_utf8) {
  std::string_view title;
  for (const PointSet& set : screen.point_sets) {
    title = set.title;
    break;
  }
  if (title.empty() && !screen.texts.empty()) title = screen.texts.front().text;
  const auto first = title.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(program);
  title = title.substr(first, title.find_last_not_of(' ') - first + 1);
  return std::string(program) + " \u2014 " + to_utf8(title);
}

}  // namespace numlab::graphics
