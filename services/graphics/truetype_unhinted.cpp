#include "services/graphics/truetype_unhinted.hpp"

#include <array>
#include <cstdint>
#include <map>

namespace numlab::graphics {
namespace {

// Big-endian fields, read within the bytes given (a read past the end gives nothing).
struct Bytes {
  std::string_view data;
  [[nodiscard]] bool has(std::size_t at, std::size_t n) const {
    return at <= data.size() && n <= data.size() - at;
  }
  [[nodiscard]] std::uint32_t u16(std::size_t at) const {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 8) |
           static_cast<unsigned char>(data[at + 1]);
  }
  [[nodiscard]] std::uint32_t u32(std::size_t at) const { return (u16(at) << 16) | u16(at + 2); }
};

void put16(std::string& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<char>((v >> 8) & 0xFF);
  out[at + 1] = static_cast<char>(v & 0xFF);
}
void put32(std::string& out, std::size_t at, std::uint32_t v) {
  put16(out, at, v >> 16);
  put16(out, at + 2, v & 0xFFFF);
}
void append16(std::string& out, std::uint32_t v) {
  out.append(2, '\0');
  put16(out, out.size() - 2, v);
}
void append32(std::string& out, std::uint32_t v) {
  out.append(4, '\0');
  put32(out, out.size() - 4, v);
}

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
std::uint32_t checksum(std::string_view table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < table.size() ? static_cast<unsigned char>(table[i + k]) : 0U);
    sum += word;
  }
  return sum;
}

constexpr std::array<std::string_view, 7> kHintingTables = {"fpgm", "prep", "cvt ", "hdmx",
                                                            "LTSH", "VDMX", "DSIG"};

// One glyph's outline without its instructions; nothing when it does not hold together.
std::optional<std::string> glyph_without_instructions(std::string_view glyph) {
  const Bytes g{glyph};
  if (glyph.empty()) return std::string();
  if (!g.has(0, 10)) return std::nullopt;
  const auto contours = static_cast<std::int16_t>(g.u16(0));
  if (contours >= 0) {
    // Header, the contours' last points, the instructions' length and the instructions,
    // then flags and coordinates.
    const std::size_t length_at = 10 + 2 * static_cast<std::size_t>(contours);
    if (!g.has(length_at, 2)) return std::nullopt;
    const std::size_t after = length_at + 2 + g.u16(length_at);
    if (!g.has(after, 0)) return std::nullopt;
    std::string out(glyph.substr(0, length_at));
    append16(out, 0);
    out.append(glyph.substr(after));
    return out;
  }
  // A composite: components one after another; instructions, when a component's flags
  // say so, follow the last one.
  constexpr std::uint32_t kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040,
                          kTwoByTwo = 0x0080, kInstructions = 0x0100;
  std::string out(glyph.substr(0, 10));
  std::size_t at = 10;
  for (bool more = true; more;) {
    if (!g.has(at, 4)) return std::nullopt;
    const std::uint32_t flags = g.u16(at);
    std::size_t size = 4 + ((flags & kWords) != 0 ? 4 : 2);
    if ((flags & kScale) != 0) size += 2;
    if ((flags & kXYScale) != 0) size += 4;
    if ((flags & kTwoByTwo) != 0) size += 8;
    if (!g.has(at, size)) return std::nullopt;
    const std::size_t flags_at = out.size();
    out.append(glyph.substr(at, size));
    put16(out, flags_at, flags & ~kInstructions);
    at += size;
    more = (flags & kMore) != 0;
  }
  return out;
}

using Tables = std::map<std::string, std::string_view>;  // by tag: sorted, as the directory must be

// The file's tables; nothing when it is not a TrueType font or a table lies past its end.
std::optional<Tables> read_tables(std::string_view font) {
  const Bytes f{font};
  if (!f.has(0, 12) || (f.u32(0) != 0x00010000 && f.u32(0) != 0x74727565 /* 'true' */)) return std::nullopt;
  const std::size_t count = f.u16(4);
  if (!f.has(12, 16 * count)) return std::nullopt;
  Tables tables;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::uint32_t offset = f.u32(record + 8), length = f.u32(record + 12);
    if (!f.has(offset, length)) return std::nullopt;
    tables[std::string(font.substr(record, 4))] = font.substr(offset, length);
  }
  for (const char* needed : {"head", "maxp", "loca", "glyf"})
    if (!tables.contains(needed)) return std::nullopt;
  return tables;
}

// The outlines again, each at a four-byte boundary, and their long offsets.
bool rewrite_outlines(const Tables& tables, std::string& glyf, std::string& loca) {
  const Bytes head{tables.at("head")}, maxp{tables.at("maxp")}, offsets{tables.at("loca")};
  if (!head.has(0, 54) || !maxp.has(0, 6)) return false;
  const std::size_t glyphs = maxp.u16(4);
  const bool long_offsets = static_cast<std::int16_t>(head.u16(50)) == 1;
  if (!offsets.has(0, (glyphs + 1) * (long_offsets ? 4 : 2))) return false;
  auto offset = [&](std::size_t i) -> std::size_t {
    return long_offsets ? offsets.u32(4 * i) : 2 * offsets.u16(2 * i);
  };
  const std::string_view outlines = tables.at("glyf");
  for (std::size_t i = 0; i <= glyphs; ++i) {
    append32(loca, static_cast<std::uint32_t>(glyf.size()));
    if (i == glyphs) break;
    const std::size_t from = offset(i), to = offset(i + 1);
    if (to < from || to > outlines.size()) return false;
    const std::optional<std::string> outline = glyph_without_instructions(outlines.substr(from, to - from));
    if (!outline) return false;
    glyf += *outline;
    glyf.append((4 - glyf.size() % 4) % 4, '\0');
  }
  return true;
}

// The directory (the tables by tag), then each table at a four-byte boundary; the head
// table's adjustment makes the whole file's checksum.
std::string write_font(std::uint32_t version, const Tables& tables) {
  const std::size_t n = tables.size();
  std::size_t power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, ++log2;
  std::string out;
  append32(out, version);
  append16(out, static_cast<std::uint32_t>(n));
  append16(out, static_cast<std::uint32_t>(16 * power));
  append16(out, static_cast<std::uint32_t>(log2));
  append16(out, static_cast<std::uint32_t>(16 * n - 16 * power));
  std::size_t offset = 12 + 16 * n, head_at = 0;
  for (const auto& [tag, table] : tables) {
    out += tag;
    append32(out, checksum(table));
    append32(out, static_cast<std::uint32_t>(offset));
    append32(out, static_cast<std::uint32_t>(table.size()));
    offset += (table.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, table] : tables) {
    if (tag == "head") head_at = out.size();
    out += table;
    out.append((4 - out.size() % 4) % 4, '\0');
  }
  put32(out, head_at + 8, 0xB1B0AFBAU - checksum(out));
  return out;
}

}  // namespace

std::optional<std::string> truetype_without_hinting(std::string_view font) {
  std::optional<Tables> tables = read_tables(font);
  std::string glyf, loca;
  if (!tables || !rewrite_outlines(*tables, glyf, loca)) return std::nullopt;
  std::string head((*tables)["head"]), maxp((*tables)["maxp"]);
  put32(head, 8, 0);   // the whole file's checksum adjustment, set when written
  put16(head, 50, 1);  // long offsets
  if (Bytes{maxp}.u32(0) == 0x00010000 && maxp.size() >= 28) put16(maxp, 26, 0);  // the largest instructions
  for (std::string_view tag : kHintingTables) tables->erase(std::string(tag));
  (*tables)["glyf"] = glyf;
  (*tables)["loca"] = loca;
  (*tables)["head"] = head;
  (*tables)["maxp"] = maxp;
  return write_font(Bytes{font}.u32(0), *tables);
}

}  // namespace numlab::graphics
