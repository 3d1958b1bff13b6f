#pragma once
// A setting's value as a message shows it: in double quotes, with every byte that is not
// printable ASCII (control bytes, DEL, the bytes of other characters) and the quote and
// the backslash themselves written as \xNN, and only its first `most` bytes (by default
// kShownSettingBytes), "..." after the closing quote when more followed. File names and
// libraries' messages quoted in a warning are shown the same way. A value taken from the environment
// then stays on its line: it cannot move the cursor, retitle the terminal's window or
// start a line of its own. Header only, so that the display modules have it too.

#include <cstddef>
#include <string>
#include <string_view>

namespace numlab {

inline constexpr std::size_t kShownSettingBytes = 64;

inline std::string shown_setting(std::string_view value, std::size_t most = kShownSettingBytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const std::string_view shown = value.substr(0, most);
  std::string text = "\"";
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    }
  }
  text += '"';
  if (shown.size() < value.size()) text += "...";
  return text;
}

}  // namespace numlab
