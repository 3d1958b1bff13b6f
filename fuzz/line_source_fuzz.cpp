// Lines from a file descriptor, as a pipe or a socket brings them: in pieces of any size,
// a UTF-8 sequence or a CR LF cut anywhere, the descriptor blocking or not. The input
// starts with a plan: byte 0 says whether the text is UTF-8 (bit 0), whether the input is
// non-blocking (bit 1), in bits 2..3 how many piece sizes follow (1..4; each 1..256
// bytes, used in turn), and whether a long run of blanks leads the text (bits 4..7 all
// set: the first line then lies near the 1 MiB bound). The rest is the text.
//
// The lines must be a model's: the text split at each LF, one CR before it dropped, an
// unended last line kept, each decoded by a strict UTF-8 decoder written here from the
// table of well-formed sequences (a broken sequence gives one '?' for its longest
// well-formed start, a stray byte one '?'). The same lines come from the scripted-text
// source; a line past the bound is the 106 report at 0003:0004 instead, in both.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "services/console/console_binding.hpp"
#include "services/real/fault.hpp"
#include "services/text/cp866.hpp"

namespace {

constexpr std::size_t kLimit = numlab::LineSplitter::kLineLimit;
constexpr std::size_t kLeadingBlanks = kLimit - 2048;

// The well-formed UTF-8 sequences of more than one byte: their first byte, their length
// and the range of their second byte (any further bytes are 80..BF).
struct Form {
  unsigned char first_low, first_high;
  int length;
  unsigned char second_low, second_high;
};
constexpr Form kForms[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

std::string model_decode(std::string_view raw) {
  std::string out;
  std::size_t i = 0;
  while (i < raw.size()) {
    const auto b = static_cast<unsigned char>(raw[i]);
    if (b < 0x80) {
      out += raw[i++];
      continue;
    }
    const Form* form = nullptr;
    for (const Form& f : kForms)
      if (b >= f.first_low && b <= f.first_high) form = &f;
    if (form == nullptr) {
      out += '?';
      ++i;
      continue;
    }
    int good = 1;  // bytes of a well-formed start
    char32_t code_point = b & (0xFF >> (form->length + 1));
    while (good < form->length && i + static_cast<std::size_t>(good) < raw.size()) {
      const auto c = static_cast<unsigned char>(raw[i + static_cast<std::size_t>(good)]);
      const unsigned char low = good == 1 ? form->second_low : 0x80;
      const unsigned char high = good == 1 ? form->second_high : 0xBF;
      if (c < low || c > high) break;
      code_point = (code_point << 6) | (c & 0x3F);
      ++good;
    }
    if (good == form->length) {
      FUZZ_CHECK(code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF),
                 "the model decoded U+%X", static_cast<unsigned>(code_point));
      out += static_cast<char>(numlab::unicode_to_cp866(code_point).value_or('?'));
    } else {
      out += '?';
    }
    i += static_cast<std::size_t>(good);
  }
  return out;
}

// The lines as the model reads them; a line past the bound ends the list with nullopt.
std::vector<std::optional<std::string>> model_lines(std::string_view text, bool utf8) {
  std::vector<std::optional<std::string>> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (end != std::string_view::npos && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.size() > kLimit) {
      lines.emplace_back(std::nullopt);
      break;
    }
    lines.emplace_back(utf8 ? model_decode(raw) : std::string(raw));
  }
  return lines;
}

// Takes every line from the source and checks it against the model's.
void check_source(numlab::LineSource& source, const std::vector<std::optional<std::string>>& expected,
                  const char* which) {
  for (std::size_t n = 0; n <= expected.size(); ++n) {
    std::optional<std::string> line;
    try {
      line = source.take_line(numlab::WaitOptions{});
    } catch (const numlab::Fault& fault) {
      FUZZ_CHECK(n < expected.size() && !expected[n], "%s: line %zu raised %d", which, n + 1, fault.code());
      FUZZ_CHECK(fault.code() == 106 && fault.site().unit == 3 && fault.site().operation == 4,
                 "%s: the long line raised %d at %04X:%04X", which, fault.code(), fault.site().unit,
                 fault.site().operation);
      return;
    }
    if (n == expected.size()) {
      FUZZ_CHECK(!line, "%s: a line of %zu characters after the last", which, line->size());
      return;
    }
    FUZZ_CHECK(expected[n], "%s: line %zu past the bound was taken (%zu characters)", which, n + 1,
               line ? line->size() : 0);
    FUZZ_CHECK(line, "%s: the input ended at line %zu of %zu", which, n + 1, expected.size());
    FUZZ_CHECK(*line == *expected[n], "%s: line %zu has %zu characters, expected %zu", which, n + 1,
               line->size(), expected[n]->size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const bool non_blocking = (data[0] & 2) != 0;
  const std::size_t piece_count = 1 + ((data[0] >> 2) & 3);
  const bool near_the_bound = (data[0] >> 4) == 0xF;  // one input in 16: each costs 1 MiB
  if (size < 1 + piece_count) return 0;
  std::vector<std::size_t> pieces;
  for (std::size_t i = 0; i < piece_count; ++i) pieces.push_back(std::size_t{data[1 + i]} + 1);
  std::string text(reinterpret_cast<const char*>(data) + 1 + piece_count, size - 1 - piece_count);
  const std::size_t lead = near_the_bound ? kLeadingBlanks : 0;
  text.insert(0, lead, ' ');

  const auto expected = model_lines(text, utf8);

  // A packet socket keeps each write one read: the pieces arrive as cut.
  int fds[2];
  FUZZ_CHECK(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0, "no socket pair");
  if (non_blocking) fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  std::thread writer([&] {
    // The leading blanks go in large pieces; the cuts that matter are in what follows.
    constexpr std::size_t kLargePiece = 65536;
    std::size_t at = 0;
    for (std::size_t n = 0; at < text.size(); ++n) {
      const std::size_t cut = at + kLargePiece <= lead ? kLargePiece : pieces[n % pieces.size()];
      const std::size_t piece = std::min(cut, text.size() - at);
      if (send(fds[1], text.data() + at, piece, MSG_NOSIGNAL) != static_cast<ssize_t>(piece)) break;
      at += piece;
    }
    shutdown(fds[1], SHUT_WR);
  });
  {
    const auto source = numlab::make_stream_source(fds[0], utf8);
    check_source(*source, expected, "descriptor");
  }
  shutdown(fds[0], SHUT_RDWR);  // a writer still sending after a report stops
  writer.join();
  close(fds[0]);
  close(fds[1]);

  const auto scripted = numlab::make_text_source(text, utf8);
  check_source(*scripted, expected, "scripted text");
  return 0;
}
