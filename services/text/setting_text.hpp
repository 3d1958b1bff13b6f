#pragma once
// Settings from the environment, read and told of by one rule each.
//
// Taking a value: a setting's value is one of its words exactly as they are written
// (lower case, no blanks around it, no other spelling of a number); an empty value is
// the same as none. Anything else is not taken: one warning line says so and the
// setting does what it does without a value.
//
// Showing a value in a message: in double quotes, with every byte that is not printable
// ASCII (control bytes, DEL, the bytes of other characters) and the quote and the
// backslash themselves written as \xNN, and only its first `most` bytes (by default
// kShownSettingBytes), "..." after the closing quote when more followed. File names and
// libraries' messages quoted in a warning are shown the same way. A value taken from the
// environment then stays on its line: it cannot move the cursor, retitle the terminal's
// window or start a line of its own.
//
// Header only, so that the display modules and the console have it too.

#include <cstddef>
#include <optional>
#include <span>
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

// Which of words the value is (its place among them), or nullopt: only the word itself
// counts, not another case of it, nor one with blanks or leading zeros.
inline std::optional<std::size_t> setting_word(std::string_view value,
                                               std::span<const std::string_view> words) {
  std::size_t place = 0;
  for (const std::string_view word : words) {
    if (value == word) return place;
    ++place;
  }
  return std::nullopt;
}

// The words as a warning lists them: "auto, image, none".
inline std::string setting_words(std::span<const std::string_view> words) {
  std::string text;
  for (const std::string_view word : words) {
    if (!text.empty()) text += ", ";
    text += word;
  }
  return text;
}

// The warning line for a value that is not taken, with what happens instead when that
// is not plain from the setting's description:
// numlab: NAME="value" is not one of WORDS[; CONSEQUENCE]
inline std::string setting_warning(std::string_view name, std::string_view value,
                                   std::span<const std::string_view> words,
                                   std::string_view consequence = {}) {
  std::string line =
      "numlab: " + std::string(name) + "=" + shown_setting(value) + " is not one of " + setting_words(words);
  if (!consequence.empty()) line += "; " + std::string(consequence);
  return line + "\n";
}

}  // namespace numlab
