#pragma once
// How the console meets the host: where its text goes (a file descriptor, or a string in
// tests; UTF-8 or code page 866 bytes) and where typed lines come from (a terminal through
// the line editor, a pipe or file, or a scripted text).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/console/console.hpp"
#include "services/real/fault.hpp"

namespace numlab {

// Every write is checked: the first one the output refuses (full, closed, broken: ENOSPC,
// EPIPE, EBADF, EIO, ...) is kept, and from then on the output takes nothing more. A full
// non-blocking output is waited for, never a refusal.
class ConsoleOutput {
 public:
  // To a file descriptor, held until flush(). fd -1 is an output that was never open:
  // its first flush fails with EBADF.
  ConsoleOutput(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}
  // Appended to *capture at once (tests).
  ConsoleOutput(std::string* capture, bool utf8) : capture_(capture), utf8_(utf8) {}

  // Text in code page 866.
  void write(std::string_view text);
  // Sends the held text; raises Fault::console_unwritable when the output has refused it
  // (now or before).
  void flush();
  // The same without raising, for the ways out of the program: failure() tells.
  void flush_quietly() noexcept;
  // The errno of the write the output refused; 0 while everything went out.
  int failure() const { return failure_; }
  bool utf8() const { return utf8_; }

 private:
  int fd_ = -1;
  std::string* capture_ = nullptr;
  bool utf8_ = false;
  int failure_ = 0;
  std::string held_;
};

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next typed line in code page 866, without its line end; nullopt at the end of
  // input. A tick that returns true ends the wait with an empty line. A read that fails
  // other than by the end of input raises Fault::console_unreadable.
  virtual std::optional<std::string> take_line(const WaitOptions& options) = 0;
};

// Lines of a scripted text (LF or CR LF ends a line; the end of the text ends the input).
// Its lines are always at hand, so a tick is never called.
std::unique_ptr<LineSource> make_text_source(std::string_view text, bool utf8);
// Lines as they come from a pipe or file, whole; no echo. fd -1 is an input that was
// never open: reading it fails with EBADF.
std::unique_ptr<LineSource> make_stream_source(int fd, bool utf8);
// Lines typed on a terminal in the console's mode, edited and echoed through `screen`;
// the line editor keeps at most 126 characters of each. A Ctrl-C byte raises
// Fault::interrupted().
std::unique_ptr<LineSource> make_terminal_source(int fd, bool utf8, ConsoleOutput& screen);

// Splits bytes into whole lines: LF or CR LF ends one, UTF-8 is decoded to code page 866
// when asked. Bytes are scanned once and only the line still coming is kept, so reading
// costs time in proportion to the input and memory in proportion to the longest line.
class LineSplitter {
 public:
  // The longest line taken, in bytes before its line end; a longer one ends the program
  // with the 106 report as soon as it passes the bound.
  static constexpr std::size_t kLineLimit = std::size_t{1} << 20;

  explicit LineSplitter(bool utf8) : utf8_(utf8) {}
  void add(std::string_view bytes);
  // A whole line, if one has arrived.
  std::optional<std::string> next_line();
  // At the end of input: the last line if it lacked its line end.
  std::optional<std::string> last_line();

 private:
  std::string finish(std::string_view raw) const;
  std::string bytes_;
  std::size_t start_ = 0;    // where the line still coming starts
  std::size_t scanned_ = 0;  // no line end before here
  bool utf8_;
};

// The console the free functions work on.
class Console {
 public:
  Console(std::unique_ptr<LineSource> source, std::unique_ptr<ConsoleOutput> output);

  void write(std::string_view text) { output_->write(text); }
  void write_line();
  void flush() { output_->flush(); }
  ConsoleOutput& output() { return *output_; }
  void set_source(std::unique_ptr<LineSource> source) { source_ = std::move(source); }

  std::int16_t read_int();
  Real read_real();
  void end_read();
  // In the guided dialogue, a wait whose console shows (echo on) writes kEnterPrompt first.
  void wait_enter(const WaitOptions& options);

  // For the guided dialogue's own reading: the next token, as read_int and read_real take
  // it (at most `limit` characters), new lines taken as needed; nothing at the end of
  // input. drop_pending throws away the rest of the current line.
  std::optional<std::string> take_token(std::size_t limit);
  void drop_pending();

 private:
  bool next_token(std::size_t limit, std::string& token);
  void fail(FaultSite site);

  std::unique_ptr<LineSource> source_;
  std::unique_ptr<ConsoleOutput> output_;
  std::string input_line_;  // the pending line with its CR LF
  std::size_t read_position_ = 0;
  bool failed_ = false;
  FaultSite failure_site_;
};

// The console of this process: the one installed last, or one over standard input and
// output made on first use.
Console& current_console();
// Makes a console current for the life of the object, then puts back the one before.
class InstalledConsole {
 public:
  explicit InstalledConsole(Console& console);
  InstalledConsole(const InstalledConsole&) = delete;
  InstalledConsole& operator=(const InstalledConsole&) = delete;
  ~InstalledConsole();

 private:
  Console* previous_;
};

// Whether the locale's character set is UTF-8 (sets LC_CTYPE from the environment).
bool locale_is_utf8();

}  // namespace numlab
