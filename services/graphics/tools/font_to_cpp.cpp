// Build-time converter: reads 8 x 8 PC console fonts (PSF1 or PSF2, gzipped, with a
// Unicode table) and writes a C++ source with the 256 glyphs of code page 866.
// Usage: font_to_cpp OUTPUT.cpp FONT.psf.gz [MORE.psf.gz ...]
// A code is looked up in the fonts in the order given; the first font that maps its
// character wins. Codes found in none get the replacement glyph and are listed on
// standard output and in a comment of the generated file.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/text/cp866.hpp"

namespace {

using Glyph = std::array<std::uint8_t, 8>;

struct Font {
  std::string name;
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> by_char;  // first glyph that maps each character
};

std::vector<std::uint8_t> read_gzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 65536> buf{};
  for (;;) {
    const int n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()));
    if (n < 0) {
      gzclose(f);
      throw std::runtime_error("cannot read " + path);
    }
    if (n == 0) break;
    data.insert(data.end(), buf.begin(), buf.begin() + n);
  }
  gzclose(f);
  return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

void need(const std::vector<std::uint8_t>& d, std::size_t end, const std::string& path) {
  if (end > d.size()) throw std::runtime_error(path + ": truncated font");
}

void add_mapping(Font& font, char32_t c, std::size_t glyph) {
  font.by_char.emplace(c, glyph);
}

// count glyphs of 8 rows, each stride bytes long, from d[at]; at moves past them.
std::vector<Glyph> read_glyphs(const std::vector<std::uint8_t>& d, std::size_t& at, std::size_t count,
                               std::size_t stride, const std::string& path) {
  need(d, at + count * stride, path);
  std::vector<Glyph> glyphs;
  for (std::size_t g = 0; g < count; ++g, at += stride) {
    Glyph glyph{};
    for (std::size_t r = 0; r < 8; ++r) glyph[r] = d[at + r];
    glyphs.push_back(glyph);
  }
  return glyphs;
}

Font parse_psf1(const std::vector<std::uint8_t>& d, const std::string& path) {
  need(d, 4, path);
  const std::uint8_t mode = d[2];
  const std::size_t height = d[3];
  const std::size_t count = (mode & 0x01) ? 512 : 256;
  if (height != 8) throw std::runtime_error(path + ": not an 8 x 8 font");
  if (!(mode & 0x02)) throw std::runtime_error(path + ": no Unicode table");
  std::size_t at = 4;
  Font font{path, read_glyphs(d, at, count, height, path), {}};
  // Per glyph: 16-bit characters, then 0xFFFE before combining sequences, 0xFFFF at the end.
  for (std::size_t g = 0; g < count; ++g) {
    bool in_sequence = false;
    for (;;) {
      need(d, at + 2, path);
      const std::uint16_t u = static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE)
        in_sequence = true;
      else if (!in_sequence)
        add_mapping(font, u, g);
    }
  }
  return font;
}

Font parse_psf2(const std::vector<std::uint8_t>& d, const std::string& path) {
  need(d, 32, path);
  const std::uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16), size = le32(d, 20),
                      height = le32(d, 24), width = le32(d, 28);
  if (height != 8 || width != 8 || size != 8) throw std::runtime_error(path + ": not an 8 x 8 font");
  if (!(flags & 0x01)) throw std::runtime_error(path + ": no Unicode table");
  std::size_t at = header;
  Font font{path, read_glyphs(d, at, count, size, path), {}};
  // Per glyph: UTF-8 characters, then 0xFE before combining sequences, 0xFF at the end.
  for (std::uint32_t g = 0; g < count; ++g) {
    bool in_sequence = false;
    for (;;) {
      need(d, at + 1, path);
      const std::uint8_t b = d[at];
      if (b == 0xFF) {
        ++at;
        break;
      }
      if (b == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      need(d, at + len, path);
      char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
      for (int k = 1; k < len; ++k) c = (c << 6) | (d[at + k] & 0x3F);
      at += len;
      if (!in_sequence) add_mapping(font, c, g);
    }
  }
  return font;
}

// What a PC screen shows for 0x01..0x1F and 0x7F: picture characters, not controls.
constexpr char32_t kPcPictures[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00..07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08..0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10..17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18..1F
};

char32_t screen_char(int code) {
  if (code < 0x20) return kPcPictures[code];
  if (code == 0x7F) return 0x2302;  // house
  return numlab::cp866_to_unicode(static_cast<unsigned char>(code));
}

Font load_font(const std::string& path) {
  const auto d = read_gzip(path);
  if (d.size() >= 2 && d[0] == 0x36 && d[1] == 0x04) return parse_psf1(d, path);
  if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86)
    return parse_psf2(d, path);
  throw std::runtime_error(path + ": not a PSF font");
}

std::optional<Glyph> find(const std::vector<Font>& fonts, char32_t c) {
  for (const Font& f : fonts) {
    const auto it = f.by_char.find(c);
    if (it != f.by_char.end()) return f.glyphs[it->second];
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: font_to_cpp OUTPUT.cpp FONT.psf.gz [MORE.psf.gz ...]\n";
    return 2;
  }
  try {
    std::vector<Font> fonts;
    for (int i = 2; i < argc; ++i) fonts.push_back(load_font(argv[i]));

    std::optional<Glyph> fallback = find(fonts, 0xFFFD);
    if (!fallback) fallback = find(fonts, U'?');
    if (!fallback) throw std::runtime_error("the fonts have neither U+FFFD nor '?'");

    std::array<Glyph, 256> table{};
    std::vector<int> missing;
    for (int code = 0; code < 256; ++code) {
      const char32_t c = screen_char(code);
      if (c == 0) continue;  // NUL shows as a blank cell
      auto g = find(fonts, c);
      // Near equivalents that fonts often carry instead.
      if (!g && c == 0x00A0) g = find(fonts, U' ');    // no-break space
      if (!g && c == 0x25BA) g = find(fonts, 0x25B6);  // black right-pointing pointer
      if (!g && c == 0x25C4) g = find(fonts, 0x25C0);  // black left-pointing pointer
      if (!g) {
        missing.push_back(code);
        g = fallback;
      }
      table[static_cast<std::size_t>(code)] = *g;
    }

    std::ofstream out(argv[1]);
    out << "// Generated at build time by font_to_cpp from:";
    for (int i = 2; i < argc; ++i) out << " " << argv[i];
    out << "\n// Code page 866 codes without a glyph in the fonts (replacement glyph):";
    if (missing.empty()) out << " none";
    for (int code : missing) {
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02X", code);
      out << hex;
    }
    out << "\n\n#include \"services/graphics/font.hpp\"\n\nnamespace numlab::graphics {\n\n"
           "const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8 = {{\n";
    for (int code = 0; code < 256; ++code) {
      out << "    {{";
      for (int r = 0; r < 8; ++r) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X",
                      table[static_cast<std::size_t>(code)][static_cast<std::size_t>(r)]);
        out << (r ? ", " : "") << hex;
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", code);
      out << "}},  // " << hex << "\n";
    }
    out << "}};\n\n}  // namespace numlab::graphics\n";
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);

    if (!missing.empty()) {
      std::cout << "font_to_cpp: " << missing.size() << " code page 866 codes use the replacement glyph:";
      for (int code : missing) std::cout << " " << code;
      std::cout << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "font_to_cpp: " << e.what() << "\n";
    return 1;
  }
}
