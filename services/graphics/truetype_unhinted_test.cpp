// A TrueType font without its hinting: every glyph's outline and advance as before (read
// unhinted by FreeType from both), none of the hinting tables or instructions left, a
// directory whose checksums hold; a file that does not hold together gives nothing.

#include "services/graphics/truetype_unhinted.hpp"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace numlab::graphics {
namespace {

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

std::uint32_t sum_of_words(const std::string& s, std::size_t at, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < length ? static_cast<unsigned char>(s[at + i + k]) : 0U);
    sum += word;
  }
  return sum;
}

struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit Face(const std::string& bytes) {
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
      face = nullptr;
  }
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

struct Outline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  FT_Pos advance = 0;
  bool operator==(const Outline& o) const {
    auto same_points = [&] {
      for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
      return true;
    };
    return points.size() == o.points.size() && same_points() && tags == o.tags && contours == o.contours &&
           advance == o.advance;
  }
};

Outline outline(FT_Face face, FT_UInt glyph) {
  Outline o;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return o;
  const FT_Outline& ol = face->glyph->outline;
  o.points.assign(ol.points, ol.points + ol.n_points);
  o.tags.assign(ol.tags, ol.tags + ol.n_points);
  o.contours.assign(ol.contours, ol.contours + ol.n_contours);
  o.advance = face->glyph->advance.x;
  return o;
}

bool has_table(FT_Face face, const char tag[5]) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]), 0, nullptr, &length) == 0;
}

class FontsOfThePrograms : public ::testing::TestWithParam<const char*> {};

TEST_P(FontsOfThePrograms, KeepEveryOutlineAndLoseTheHinting) {
  const std::string original = read_bytes(GetParam());
  ASSERT_FALSE(original.empty()) << GetParam();
  const std::optional<std::string> unhinted = truetype_without_hinting(original);
  ASSERT_TRUE(unhinted.has_value());
  EXPECT_LT(unhinted->size(), original.size());
  // Nothing is left to take away: each glyph's instructions went in the first pass.
  EXPECT_EQ(truetype_without_hinting(*unhinted), unhinted);

  const Face before(original), after(*unhinted);
  ASSERT_NE(before.face, nullptr);
  ASSERT_NE(after.face, nullptr);
  ASSERT_EQ(after.face->num_glyphs, before.face->num_glyphs);
  for (const char* tag : {"fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX", "DSIG"})
    EXPECT_FALSE(has_table(after.face, tag)) << tag;
  for (const char* tag : {"cmap", "name", "post", "OS/2", "hmtx", "glyf"})
    EXPECT_EQ(has_table(after.face, tag), has_table(before.face, tag)) << tag;
  const auto* maxp = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(after.face, FT_SFNT_MAXP));
  ASSERT_NE(maxp, nullptr);
  EXPECT_EQ(maxp->maxSizeOfInstructions, 0);
  int differing = 0;
  for (FT_UInt g = 0; g < static_cast<FT_UInt>(before.face->num_glyphs); ++g)
    if (!(outline(before.face, g) == outline(after.face, g))) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(FT_Get_Char_Index(after.face, 0x0440), FT_Get_Char_Index(before.face, 0x0440));  // р

  // Each table's checksum, and the whole file's (the head table's adjustment makes it).
  const std::string& f = *unhinted;
  const std::uint32_t tables = (static_cast<unsigned char>(f[4]) << 8) | static_cast<unsigned char>(f[5]);
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (f.compare(record, 4, "head") == 0) continue;  // summed with its adjustment at zero
    EXPECT_EQ(be32(f, record + 4), sum_of_words(f, be32(f, record + 8), be32(f, record + 12)))
        << f.substr(record, 4);
  }
  EXPECT_EQ(sum_of_words(f, 0, f.size()), 0xB1B0AFBAU);
}

INSTANTIATE_TEST_SUITE_P(Debian, FontsOfThePrograms,
                         ::testing::Values("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));

// Every cut of a real font, and a few made-up ones, give nothing or a font FreeType opens
// (run under the sanitizers, no read past an end).
TEST(FontsThatDoNotHoldTogether, GiveNothing) {
  const std::string font = read_bytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  ASSERT_GT(font.size(), 100000U);
  for (std::size_t length = 0; length < font.size(); length += length < 4096 ? 1 : 997) {
    const std::optional<std::string> cut = truetype_without_hinting(std::string_view(font).substr(0, length));
    if (cut) {
      const Face face(*cut);
      EXPECT_NE(face.face, nullptr) << length;
    }
  }
  EXPECT_EQ(truetype_without_hinting(""), std::nullopt);
  EXPECT_EQ(truetype_without_hinting(std::string("OTTO") + std::string(64, '\0')),
            std::nullopt);  // CFF outlines
  EXPECT_EQ(truetype_without_hinting(std::string("ttcf") + std::string(64, '\0')),
            std::nullopt);  // a collection
  // A directory that points past the end.
  std::string bad = font.substr(0, 4096);
  EXPECT_EQ(truetype_without_hinting(bad), std::nullopt);
  EXPECT_NE(truetype_without_hinting(font), std::nullopt);
}

}  // namespace
}  // namespace numlab::graphics
