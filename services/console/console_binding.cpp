#include "services/console/console_binding.hpp"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>

#include "services/console/line_editor.hpp"
#include "services/console/write_all.hpp"
#include "services/real/fault.hpp"
#include "services/text/cp866.hpp"

namespace numlab {
namespace {

constexpr int kTickMilliseconds = 20;
// Terminals send the bytes of one key together; a lone Esc is one with nothing after it
// for this long.
constexpr std::chrono::milliseconds kKeySequenceTimeout{50};

// Waits until fd has bytes (or has ended), calling the tick at least every 20 ms meanwhile.
// timeout_ms < 0 waits without limit.
enum class Ready { kBytes, kTickEnded, kTimedOut };
Ready wait_readable(int fd, const WaitOptions& options, int timeout_ms) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int wait = timeout_ms;
    if (timeout_ms >= 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
              .count();
      wait = spent >= timeout_ms ? 0 : timeout_ms - static_cast<int>(spent);
    }
    if (options.tick) wait = wait < 0 ? kTickMilliseconds : std::min(wait, kTickMilliseconds);
    pollfd request{fd, POLLIN, 0};
    const int n = ::poll(&request, 1, wait);
    if (n > 0) return Ready::kBytes;  // POLLHUP and POLLERR too: the read tells
    if (n < 0 && errno != EINTR) return Ready::kBytes;
    if (options.tick && options.tick()) return Ready::kTickEnded;
    if (timeout_ms >= 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
              .count();
      if (spent >= timeout_ms) return Ready::kTimedOut;
    }
  }
}

// The place of the 106 report for a line beyond LineSplitter::kLineLimit.
constexpr FaultSite kLongLineSite{0x0003, 0x0004};

// Reads what is there: the count, 0 at the end of input, or kNothingYet when a
// non-blocking input has nothing now. Any other failure raises Fault::console_unreadable.
constexpr std::size_t kNothingYet = static_cast<std::size_t>(-1);
std::size_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
    throw Fault::console_unreadable(errno);
  }
}

class TextSource final : public LineSource {
 public:
  TextSource(std::string_view text, bool utf8) : splitter_(utf8) { splitter_.add(text); }
  std::optional<std::string> take_line(const WaitOptions&) override {
    if (auto line = splitter_.next_line()) return line;
    return splitter_.last_line();
  }

 private:
  LineSplitter splitter_;
};

class StreamSource final : public LineSource {
 public:
  StreamSource(int fd, bool utf8) : fd_(fd), splitter_(utf8) {}
  std::optional<std::string> take_line(const WaitOptions& options) override {
    for (;;) {
      if (auto line = splitter_.next_line()) return line;
      if (ended_) return splitter_.last_line();
      // An input never opened is not waited for: its read fails at once.
      if (fd_ >= 0 && wait_readable(fd_, options, -1) == Ready::kTickEnded) return std::string();
      char buffer[65536];
      const std::size_t got = read_some(fd_, buffer, sizeof buffer);
      if (got == kNothingYet) continue;
      if (got == 0) {
        ended_ = true;  // never read a closed input again
        continue;
      }
      splitter_.add(std::string_view(buffer, got));
    }
  }

 private:
  int fd_;
  LineSplitter splitter_;
  bool ended_ = false;
};

class TerminalSource final : public LineSource {
 public:
  TerminalSource(int fd, bool utf8, ConsoleOutput& screen) : fd_(fd), utf8_(utf8), screen_(screen) {}

  std::optional<std::string> take_line(const WaitOptions& options) override {
    if (ended_) return std::nullopt;
    editor_.start_line(options.echo);
    std::string shown;
    for (;;) {
      // Bytes typed ahead of this line were kept; they are the first keys of it.
      while (!typed_.empty()) {
        const unsigned char byte = static_cast<unsigned char>(typed_.front());
        typed_.erase(0, 1);
        const LineEditor::Event event = editor_.feed(byte, shown);
        show(shown);
        if (event == LineEditor::Event::kLine) return editor_.finished_line();
        // Ends the program as SIGINT would; the entry wrapper writes the "^C".
        if (event == LineEditor::Event::kInterrupt) throw Fault::interrupted();
      }
      const int timeout = editor_.escape_pending() ? static_cast<int>(kKeySequenceTimeout.count()) : -1;
      const Ready ready = wait_readable(fd_, options, timeout);
      if (ready == Ready::kTickEnded) return std::string();
      if (ready == Ready::kTimedOut) {
        editor_.escape_timeout(shown);
        show(shown);
        continue;
      }
      char buffer[256];
      const std::size_t got = read_some(fd_, buffer, sizeof buffer);
      if (got == kNothingYet) continue;
      if (got == 0) {
        ended_ = true;  // the terminal hung up
        return std::nullopt;
      }
      if (utf8_) {
        for (std::size_t i = 0; i < got; ++i) decoder_.feed(static_cast<unsigned char>(buffer[i]), typed_);
      } else {
        typed_.append(buffer, got);
      }
    }
  }

 private:
  void show(std::string& shown) {
    if (shown.empty()) return;
    screen_.write(shown);
    screen_.flush();
    shown.clear();
  }

  int fd_;
  bool utf8_;
  ConsoleOutput& screen_;
  LineEditor editor_;
  Utf8ToCp866Decoder decoder_;
  std::string typed_;  // code page 866 bytes not yet given to the editor
  bool ended_ = false;
};

}  // namespace

void ConsoleOutput::write(std::string_view text) {
  if (failure_ != 0) return;  // a refused output takes nothing more
  std::string& target = capture_ != nullptr ? *capture_ : held_;
  if (utf8_) {
    target += cp866_to_utf8(text);
  } else {
    target.append(text);
  }
}

void ConsoleOutput::flush() {
  flush_quietly();
  if (failure_ != 0) throw Fault::console_unwritable(failure_);
}

void ConsoleOutput::flush_quietly() noexcept {
  if (capture_ != nullptr || held_.empty() || failure_ != 0) return;
  if (!write_all(fd_, held_)) failure_ = errno != 0 ? errno : EIO;
  held_.clear();
}

void LineSplitter::add(std::string_view bytes) {
  // What earlier lines took is dropped once it is most of the buffer: each byte is moved
  // a bounded number of times.
  if (start_ > 0 && start_ >= bytes_.size() - start_) {
    bytes_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  bytes_.append(bytes);
}

std::optional<std::string> LineSplitter::next_line() {
  const std::size_t end = bytes_.find('\n', scanned_);
  if (end == std::string::npos) {
    scanned_ = bytes_.size();
    // One byte more than the bound may still be the CR of the line end.
    if (scanned_ - start_ > kLineLimit + 1) raise_fault(fault_code::kInvalidNumber, kLongLineSite);
    return std::nullopt;
  }
  std::string_view raw(bytes_.data() + start_, end - start_);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  if (raw.size() > kLineLimit) raise_fault(fault_code::kInvalidNumber, kLongLineSite);
  std::string line = finish(raw);
  start_ = scanned_ = end + 1;
  return line;
}

std::optional<std::string> LineSplitter::last_line() {
  if (start_ == bytes_.size()) return std::nullopt;
  const std::string_view raw(bytes_.data() + start_, bytes_.size() - start_);
  if (raw.size() > kLineLimit) raise_fault(fault_code::kInvalidNumber, kLongLineSite);
  std::string line = finish(raw);
  bytes_.clear();
  start_ = scanned_ = 0;
  return line;
}

std::string LineSplitter::finish(std::string_view raw) const {
  return utf8_ ? utf8_to_cp866(raw) : std::string(raw);
}

std::unique_ptr<LineSource> make_text_source(std::string_view text, bool utf8) {
  return std::make_unique<TextSource>(text, utf8);
}

std::unique_ptr<LineSource> make_stream_source(int fd, bool utf8) {
  return std::make_unique<StreamSource>(fd, utf8);
}

std::unique_ptr<LineSource> make_terminal_source(int fd, bool utf8, ConsoleOutput& screen) {
  return std::make_unique<TerminalSource>(fd, utf8, screen);
}

bool locale_is_utf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace numlab
