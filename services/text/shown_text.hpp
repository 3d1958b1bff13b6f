#pragma once
// Text from outside the program (a setting's value, a path made from one) shown in a
// message: on one line, cut to a sane length, and unable to act on the terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace numlab {

// Control bytes (C0, DEL, the C1 controls of UTF-8) and bytes that are not well-formed
// UTF-8 become \xNN; everything else stays as it is. Past `limit` bytes of the text the
// rest is cut off and "..." follows.
std::string shown_text(std::string_view text, std::size_t limit = 200);

}  // namespace numlab
