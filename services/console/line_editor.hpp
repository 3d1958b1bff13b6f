#pragma once
// The keyboard line editor of the console on a terminal: fed one typed byte at a time
// (code page 866; cursor and function keys as the escape sequences terminals send), it
// keeps the line, says what the screen must show, and tells when the line is done.
// It knows nothing of file descriptors or time: the terminal layer feeds it and reports
// when no byte followed a lone Esc within the key-sequence timeout.

#include <cstddef>
#include <string>

namespace numlab {

class LineEditor {
 public:
  static constexpr std::size_t kCapacity = 126;  // characters of a typed line

  enum class Event { kNone, kLine, kInterrupt };

  // Starts a new line. With echo off nothing is shown, Enter included.
  void start_line(bool echo);

  // Appends to `screen` what the byte makes visible (echo, erasing, the line end).
  // kLine: Enter ended the line, now in finished_line(). kInterrupt: Ctrl-C.
  Event feed(unsigned char byte, std::string& screen);

  // An Esc waits to learn whether it starts a key sequence.
  bool escape_pending() const { return escape_ == Escape::kEsc; }
  // Nothing followed the Esc in time: it was the Esc key, which clears the line.
  void escape_timeout(std::string& screen);

  const std::string& line() const { return line_; }
  // The line ended last; Ctrl-D and Ctrl-F copy from it.
  const std::string& finished_line() const { return previous_; }

 private:
  enum class Escape { kNone, kEsc, kCsi, kCsiBracket, kSs3 };

  void append(char c, std::string& screen);
  void erase_last(std::string& screen);
  void clear(std::string& screen);
  // Consumes the byte when it belongs to a key sequence.
  bool in_sequence(unsigned char byte, std::string& screen);

  std::string line_;
  std::string previous_;
  bool echo_ = true;
  Escape escape_ = Escape::kNone;
};

}  // namespace numlab
