#pragma once
// Code page 866, the character set of every console and chart text inside the programs:
// ASCII below 0x80, Cyrillic letters and box-drawing characters above.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numlab {

// The Unicode code point of a code page 866 byte (ASCII bytes map to themselves).
char32_t cp866_to_unicode(unsigned char byte) noexcept;
// The code page 866 byte of a code point; nullopt when the code page has no such character.
std::optional<unsigned char> unicode_to_cp866(char32_t code_point) noexcept;

std::string cp866_to_utf8(std::string_view text);
// Appends the UTF-8 bytes of one code point of the Basic Multilingual Plane.
void append_utf8(std::string& out, char32_t code_point);
// Characters outside code page 866 and malformed UTF-8 become '?'. Decoding is strict:
// an overlong form, a surrogate or a value above U+10FFFF is malformed. Each sequence
// broken off and each byte that starts none gives one '?'.
std::string utf8_to_cp866(std::string_view text);

// Decodes UTF-8 typed a byte at a time into code page 866 bytes.
class Utf8ToCp866Decoder {
 public:
  // Appends the characters this byte completes: none inside a sequence, '?' for a
  // character the code page lacks or a malformed sequence.
  void feed(unsigned char byte, std::string& out);
  // Ends the input: a sequence cut off gives '?'.
  void finish(std::string& out);

 private:
  char32_t code_point_ = 0;
  int pending_ = 0;  // continuation bytes still expected
  // The range the next continuation byte must lie in.
  unsigned char next_low_ = 0x80;
  unsigned char next_high_ = 0xBF;
};

}  // namespace numlab
