/*
 * Backs the free read and write functions with whichever Console is installed, or with one over
 * the standard streams. Written text goes to the output, while reads cut blank-separated tokens
 * from one pending line and take another line from the source when it runs out. A read that fails
 * only marks the console. Callers therefore finish a group of reads with end_read, which raises
 * the fault.
 */
#include "services/console/console.hpp"

#include <unistd.h>

#include <algorithm>

#include "services/console/console_binding.hpp"
#include "services/console/dialogue_mode.hpp"
#include "services/real/fault.hpp"
#include "services/text/number_text.hpp"

namespace numlab {
namespace {

// run_error's own place in the report (the reads are 0003:0001 and 0003:0002).
constexpr FaultSite kRunErrorSite{0x0003, 0x0003};

Console* installed = nullptr;

// Codes 32 and below separate tokens: blanks, tabs, line ends, other control characters.
bool is_blank(char c) {
  // Without the unsigned cast, code page 866 letters from 128 up would be negative where char is
  // signed, and would count as blanks.
  return static_cast<unsigned char>(c) <= 32;
}

Console& process_console() {
  // Made on first use when no program wrapper set one up: plain standard streams.
  static Console console = [] {
    const bool utf8 = locale_is_utf8();
    return Console(make_stream_source(STDIN_FILENO, utf8),
                   std::make_unique<ConsoleOutput>(STDOUT_FILENO, utf8));
  }();
  return console;
}

}  // namespace

Console::Console(std::unique_ptr<LineSource> source, std::unique_ptr<ConsoleOutput> output)
    : source_(std::move(source)), output_(std::move(output)) {}

void Console::write_line() {
  output_->write("\r\n");
  output_->flush();
}

void Console::fail(FaultSite site) {
  failed_ = true;
  failure_site_ = site;
}

bool Console::next_token(std::size_t limit, std::string& token) {
  for (;;) {
    while (read_position_ < input_line_.size() && is_blank(input_line_[read_position_])) ++read_position_;
    // A line of blanks alone, its CR LF included, is used up here, so the loop takes another.
    if (read_position_ < input_line_.size()) break;
    output_->flush();  // the question is on the screen before the wait
    std::optional<std::string> line = source_->take_line(WaitOptions{});
    if (!line) return false;
    input_line_ = std::move(*line) + "\r\n";
    read_position_ = 0;
  }
  const std::size_t start = read_position_;
  // A token longer than the limit is split, not refused: with limit 3, "12345" gives "123" and the
  // next call starts at "45".
  const std::size_t end = std::min(input_line_.size(), start + limit);
  while (read_position_ < end && !is_blank(input_line_[read_position_])) ++read_position_;
  token.assign(input_line_, start, read_position_ - start);
  return true;
}

std::int16_t Console::read_int() {
  if (failed_) return 0;  // the statement has failed; its report waits for end_read
  std::string token;
  std::optional<std::int32_t> value;
  if (next_token(kIntTokenLimit, token)) value = parse_int_token(token);
  if (!value) {
    fail(fault_site::kReadInt);
    return 0;
  }
  // Keeps the low 16 bits, so 40000 is delivered as -25536 and 70000 as 4464.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFFu));
}

Real Console::read_real() {
  if (failed_) return Real();
  std::string token;
  std::optional<Real> value;
  if (next_token(kRealTokenLimit, token)) value = parse_real_token(token);
  if (!value) {
    fail(fault_site::kReadReal);
    return Real();
  }
  return *value;
}

void Console::end_read() {
  if (!failed_) return;
  // Cleared before the raise, so a console that outlives the fault can read again. The site is
  // that of the first failure, since later reads return before reaching fail.
  failed_ = false;
  raise_fault(fault_code::kInvalidNumber, failure_site_);
}

void Console::wait_enter(const WaitOptions& options) {
  // Tokens left on the pending line are dropped, so they cannot answer a read after the wait.
  input_line_.clear();
  read_position_ = 0;
  if (options.echo && guided_dialogue()) {
    output_->write(kEnterPrompt);
    output_->write("\r\n");
  }
  output_->flush();
  WaitOptions wait = options;
  wait.enter_only = true;
  (void)source_->take_line(wait);  // at the end of input this returns at once
}

std::optional<std::string> Console::take_token(std::size_t limit) {
  std::string token;
  if (!next_token(limit, token)) return std::nullopt;
  return token;
}

void Console::drop_pending() {
  input_line_.clear();
  read_position_ = 0;
}

Console& current_console() {
  return installed != nullptr ? *installed : process_console();
}

// Installations nest: each remembers the one before, so they must end in reverse order, and the
// console must outlive its installation.
InstalledConsole::InstalledConsole(Console& console) : previous_(installed) {
  installed = &console;
}

InstalledConsole::~InstalledConsole() {
  installed = previous_;
}

void write_text(std::string_view text) {
  current_console().write(text);
}

void write_int(std::int32_t n, int width) {
  current_console().write(format_int(n, width));
}

void write_real(Real x, int width, int decimals) {
  current_console().write(format_real(x, width, decimals));
}

void write_line() {
  current_console().write_line();
}

void write_line(std::string_view text) {
  // The text alone may stay held in the output; the flush in write_line sends it, and a refused
  // write raises there.
  write_text(text);
  write_line();
}

void write_labelled(std::string_view label, Real value) {
  write_text(label);
  write_real(value, 17, -1);
  write_line();
}

std::int16_t read_int() {
  return current_console().read_int();
}

Real read_real() {
  return current_console().read_real();
}

void end_read() {
  current_console().end_read();
}

void wait_enter() {
  current_console().wait_enter(WaitOptions{});
}

void wait_enter(const WaitOptions& options) {
  current_console().wait_enter(options);
}

void run_error(std::uint16_t code) {
  // The code is the caller's but the place is fixed, so the report shows 0003:0003 wherever the
  // call was made.
  raise_fault(code, kRunErrorSite);
}

}  // namespace numlab
