#pragma once
// Checks of the fields of printed lines: numbers in a fixed layout, a line split at the
// texts between its fields. (In place of regular expressions, whose instantiation took
// most of a test program's compile time and analysis.)

#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace numlab::testing {

// At least one character, each a decimal digit.
inline bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

// Digits, a point and exactly `decimals` digits, a minus first where allowed:
// [0-9]+\.[0-9]{decimals}, or -?[0-9]+\.[0-9]{decimals}.
inline bool is_decimal(std::string_view s, std::size_t decimals, bool minus_allowed) {
  if (minus_allowed && s.starts_with('-')) s.remove_prefix(1);
  const std::size_t point = s.find('.');
  return point != std::string_view::npos && all_digits(s.substr(0, point)) &&
         s.size() - point - 1 == decimals && all_digits(s.substr(point + 1));
}

// The fields of `line` between the given texts: the line starts with the first text and
// holds the others in order after it; the fields are what lies between them and after
// the last one (possibly empty). Nothing when a text is missing.
inline std::optional<std::vector<std::string_view>> fields_between(
    std::string_view line, std::initializer_list<std::string_view> texts) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  bool first = true;
  for (const std::string_view text : texts) {
    const std::size_t found =
        first ? (line.starts_with(text) ? 0 : std::string_view::npos) : line.find(text, at);
    if (found == std::string_view::npos) return std::nullopt;
    if (!first) fields.push_back(line.substr(at, found - at));
    at = found + text.size();
    first = false;
  }
  fields.push_back(line.substr(at));
  return fields;
}

}  // namespace numlab::testing
