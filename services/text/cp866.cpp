#include "services/text/cp866.hpp"

#include <array>

namespace numlab {
namespace {

// Bytes 0x80..0xFF. Capital letters А..Я, small а..п, the block and box characters,
// small р..я, then Ё ё Є є Ї ї Ў ў and a few signs.
// clang-format off
constexpr std::array<char16_t, 128> kUpperHalf = {
    // 0x80 А..П
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    // 0x90 Р..Я
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0 а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0 р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0 Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t cp866_to_unicode(unsigned char byte) noexcept {
  return byte < 0x80 ? char32_t{byte} : char32_t{kUpperHalf[byte - 0x80u]};
}

std::optional<unsigned char> unicode_to_cp866(char32_t code_point) noexcept {
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  // The letters lie in runs; the rest is looked up.
  if (code_point >= 0x0410 && code_point <= 0x043F)
    return static_cast<unsigned char>(0x80 + (code_point - 0x0410));
  if (code_point >= 0x0440 && code_point <= 0x044F)
    return static_cast<unsigned char>(0xE0 + (code_point - 0x0440));
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == code_point) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::string cp866_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) append_utf8(out, cp866_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8_to_cp866(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Utf8ToCp866Decoder decoder;
  for (const char c : text) decoder.feed(static_cast<unsigned char>(c), out);
  decoder.finish(out);
  return out;
}

void Utf8ToCp866Decoder::feed(unsigned char byte, std::string& out) {
  if (pending_ > 0) {
    if (byte >= next_low_ && byte <= next_high_) {
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      next_low_ = 0x80;
      next_high_ = 0xBF;
      if (--pending_ == 0) out += static_cast<char>(unicode_to_cp866(code_point_).value_or('?'));
      return;
    }
    pending_ = 0;  // broken off: report it, then take this byte afresh
    out += '?';
  }
  if (byte < 0x80) {
    out += static_cast<char>(byte);
    return;
  }
  // Only the shortest form of a code point is UTF-8: the ranges allowed for the second
  // byte shut out overlong forms (C0, C1, E0 80..9F, F0 80..8F), the surrogates
  // (ED A0..BF) and values above U+10FFFF (F4 90..BF, F5..FF). A byte that cannot go on
  // the sequence ends it as one '?' and is taken afresh.
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    code_point_ = byte & 0x1F;
    pending_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_point_ = byte & 0x0F;
    pending_ = 2;
    if (byte == 0xE0) next_low_ = 0xA0;
    if (byte == 0xED) next_high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_point_ = byte & 0x07;
    pending_ = 3;
    if (byte == 0xF0) next_low_ = 0x90;
    if (byte == 0xF4) next_high_ = 0x8F;
  } else {
    out += '?';  // a continuation byte on its own, or a byte that never starts a sequence
  }
}

void Utf8ToCp866Decoder::finish(std::string& out) {
  if (pending_ > 0) out += '?';
  pending_ = 0;
}

}  // namespace numlab
