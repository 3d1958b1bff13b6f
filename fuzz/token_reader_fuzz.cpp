// Reading typed numbers over arbitrary input lines. The input starts with a plan: byte 0
// gives the number of read statements (1 + bits 0..1) and, in bit 2, whether the text is
// UTF-8; then one byte per statement: its reads (1 + bits 0..1), which of them are
// read_real (bits 2..5) and whether a wait for Enter follows it (bit 6). The rest is the
// typed text.
//
// The console is checked against a model built here from the reading rules: the same
// tokens, the same values (a real token's value is the Real nearest its digits, through
// real_from_decimal), and a malformed token or the end of input ends in the 106 report,
// raised by end_read, with the place of the first failed read. UTF-8 lines are decoded
// to code page 866 with the console's own decoder before the model reads them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_check.hpp"
#include "services/console/console.hpp"
#include "services/console/testing/console_capture.hpp"
#include "services/real/fault.hpp"
#include "services/real/real.hpp"
#include "services/real/real_decimal.hpp"
#include "services/text/cp866.hpp"

namespace {

using numlab::Real;

constexpr std::size_t kIntLimit = 32;
constexpr std::size_t kRealLimit = 64;

bool blank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}
int hex_value(char c) {
  if (digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Optional sign, then decimal digits or "$" and hexadecimal digits; signed 32-bit range.
std::optional<std::int32_t> model_int(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == t.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    const int d = base == 16 ? hex_value(t[i]) : (digit(t[i]) ? t[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (magnitude > (1ull << 32)) magnitude = 1ull << 32;  // already out of range
  }
  if (magnitude > (negative ? (1ull << 31) : (1ull << 31) - 1)) return std::nullopt;
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value);
}

// Optional sign; digits, digits "." digits, digits ".", or "." digits (or "." alone, 0);
// optionally E or e, a sign and exponent digits with a value in -63..63.
std::optional<Real> model_real(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (t.substr(i) == ".") return Real();
  std::string digits;
  while (i < t.size() && digit(t[i])) digits += t[i++];
  int fraction_digits = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && digit(t[i])) {
      digits += t[i++];
      ++fraction_digits;
    }
  }
  if (digits.empty()) return std::nullopt;
  int exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) exponent_negative = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    for (; i < t.size(); ++i) {
      if (!digit(t[i])) return std::nullopt;
      exponent = std::min(exponent * 10 + (t[i] - '0'), 1000);
    }
    if (exponent > 63) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  if (i != t.size()) return std::nullopt;
  const std::optional<Real> value = numlab::real_from_decimal(digits, exponent - fraction_digits);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

// The console's input as the rules describe it: scripted lines, whole (LF or CR LF ends
// one), and the pending rest of the current line with its CR LF.
class ModelInput {
 public:
  ModelInput(std::string_view text, bool utf8) {
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view raw = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (end != std::string_view::npos && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      lines_.push_back(utf8 ? numlab::utf8_to_cp866(raw) : std::string(raw));
    }
  }
  // The next token of at most `limit` characters; nullopt at the end of input.
  std::optional<std::string> token(std::size_t limit) {
    for (;;) {
      while (at_ < pending_.size() && blank(pending_[at_])) ++at_;
      if (at_ < pending_.size()) break;
      if (lines_.empty()) return std::nullopt;
      pending_ = lines_.front() + "\r\n";
      lines_.pop_front();
      at_ = 0;
    }
    const std::size_t start = at_;
    while (at_ < pending_.size() && at_ - start < limit && !blank(pending_[at_])) ++at_;
    return pending_.substr(start, at_ - start);
  }
  void wait_enter() {
    pending_.clear();
    at_ = 0;
    if (!lines_.empty()) lines_.pop_front();
  }

 private:
  std::deque<std::string> lines_;
  std::string pending_;
  std::size_t at_ = 0;
};

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

struct Statement {
  int reads = 1;
  unsigned real_mask = 0;
  bool wait_after = false;
};

// A statement's reads after a failed one still run but give nothing to check: the fault
// is reported at the statement's end_read, with the site of the first failed read.
struct ReadState {
  bool failed = false;
  numlab::FaultSite site;
};

void check_read_real(ModelInput& model, ReadState& state) {
  std::optional<std::string> token;
  if (!state.failed) token = model.token(kRealLimit);
  const Real got = numlab::read_real();
  if (state.failed) return;
  const std::optional<Real> want = token ? model_real(*token) : std::nullopt;
  if (!want) {
    state = ReadState{true, numlab::fault_site::kReadReal};
    FUZZ_CHECK(got.is_zero(), "a failed read_real gave %012llx", static_cast<unsigned long long>(got.bits()));
    return;
  }
  FUZZ_CHECK(got == *want, "token \"%s\": read_real %012llx, expected %012llx", printable(*token).c_str(),
             static_cast<unsigned long long>(got.bits()), static_cast<unsigned long long>(want->bits()));
}

void check_read_int(ModelInput& model, ReadState& state) {
  std::optional<std::string> token;
  if (!state.failed) token = model.token(kIntLimit);
  const std::int16_t got = numlab::read_int();
  if (state.failed) return;
  const std::optional<std::int32_t> want = token ? model_int(*token) : std::nullopt;
  if (!want) {
    state = ReadState{true, numlab::fault_site::kReadInt};
    FUZZ_CHECK(got == 0, "a failed read_int gave %d", got);
    return;
  }
  const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*want)));
  FUZZ_CHECK(got == low, "token \"%s\": read_int %d, expected %d", printable(*token).c_str(), got, low);
}

// The reads of statement s and its end_read; false when the program ends there.
bool run_statement(ModelInput& model, const Statement& st, int s) {
  ReadState state;
  for (int r = 0; r < st.reads; ++r) {
    try {
      if (((st.real_mask >> r) & 1) != 0) {
        check_read_real(model, state);
      } else {
        check_read_int(model, state);
      }
    } catch (const numlab::Fault& error) {
      FUZZ_CHECK(false, "read %d of statement %d raised %d before end_read", r, s, error.code());
    }
  }
  try {
    numlab::end_read();
    FUZZ_CHECK(!state.failed, "end_read of statement %d raised nothing after a failed read", s);
  } catch (const numlab::Fault& error) {
    FUZZ_CHECK(error.code() == numlab::fault_code::kInvalidNumber, "end_read raised %d", error.code());
    FUZZ_CHECK(state.failed, "end_read of statement %d raised 106, yet every token was good", s);
    FUZZ_CHECK(error.site().unit == state.site.unit && error.site().operation == state.site.operation,
               "report at %04X:%04X, the first failed read was %04X:%04X", error.site().unit,
               error.site().operation, state.site.unit, state.site.operation);
    return false;
  }
  if (st.wait_after) {
    numlab::wait_enter();
    model.wait_enter();
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int statement_count = 1 + (data[0] & 3);
  const bool utf8 = (data[0] & 4) != 0;
  if (size < 1 + static_cast<std::size_t>(statement_count)) return 0;
  Statement plan[4];
  for (int s = 0; s < statement_count; ++s) {
    const std::uint8_t b = data[1 + s];
    plan[s] = Statement{1 + (b & 3), (b >> 2) & 0xFu, (b & 0x40) != 0};
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + 1 + statement_count,
                              size - 1 - static_cast<std::size_t>(statement_count));

  numlab::ConsoleCapture console(text, utf8);
  ModelInput model(text, utf8);
  for (int s = 0; s < statement_count; ++s) {
    if (!run_statement(model, plan[s], s)) return 0;  // the program ends here
  }
  FUZZ_CHECK(console.output().empty(), "reading scripted input wrote %zu bytes", console.output().size());
  return 0;
}
