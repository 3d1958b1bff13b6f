#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace numlab::graphics {

// A TrueType font (glyf outlines, one font in the file) without what only hinting reads:
// the font and control value programs and their table (fpgm, prep, cvt), the device
// metrics tuned by them (hdmx, LTSH, VDMX), the signature that no longer holds (DSIG),
// and every glyph's instructions. Outlines, metrics, names and the character map are
// kept as they are, so the glyphs drawn unhinted (as vector files draw them) are the
// same. A PDF embeds a subset of the font's tables once for each subset cairo makes; the
// hinting tables are half of it. Returns nothing for a file that is not such a font or
// that does not hold together (a table or a glyph past its end, say).
std::optional<std::string> truetype_without_hinting(std::string_view font);

}  // namespace numlab::graphics
