/*
 * Copies text one UTF-8 character at a time, replacing what a terminal could act on or not decode
 * with visible escapes. A strict length check decides whether the bytes at the current position
 * form a character; if not, one byte is escaped and the scan resumes at the next.
 */
#include "services/text/shown_text.hpp"

#include <cstdio>

namespace numlab {
namespace {

bool continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character that starts text, without overlong
// forms, surrogates or values above U+10FFFF; 0 when there is none.
std::size_t character_length(std::string_view text) {
  // Positions past the end read as 0, which is no continuation byte, so a sequence cut off by the
  // end fails the ordinary range checks.
  const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!continuation(at(i))) return 0;
  return length;
}

}  // namespace

std::string shown_text(std::string_view text, std::size_t limit) {
  std::string shown;
  std::size_t i = 0;
  // The limit is tested only where a character starts, so a character begun before it is copied
  // whole and may run up to 3 bytes past it.
  while (i < text.size() && i < limit) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    std::size_t length = character_length(text.substr(i));
    const bool control = byte < 0x20 || byte == 0x7F ||
                         (byte == 0xC2 && length == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    if (length == 0 || control) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
      // Only the first byte is consumed. For C2 9B the 9B then starts no character and is escaped
      // on the next turn.
      length = 1;
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  if (i < text.size()) shown += "...";
  return shown;
}

}  // namespace numlab
