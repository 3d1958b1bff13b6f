#include "services/console/line_editor.hpp"

namespace numlab {
namespace {

constexpr unsigned char kCtrlA = 0x01;
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlD = 0x04;
constexpr unsigned char kCtrlF = 0x06;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kReturn = 0x0D;
constexpr unsigned char kCtrlS = 0x13;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kDelete = 0x7F;  // what most terminals send for Backspace

}  // namespace

void LineEditor::start_line(bool echo) {
  line_.clear();
  echo_ = echo;
  escape_ = Escape::kNone;
}

void LineEditor::append(char c, std::string& screen) {
  if (line_.size() >= kCapacity) return;
  line_ += c;
  if (echo_) screen += c;
}

void LineEditor::erase_last(std::string& screen) {
  if (line_.empty()) return;
  line_.pop_back();
  if (echo_) screen += "\b \b";
}

void LineEditor::clear(std::string& screen) {
  while (!line_.empty()) erase_last(screen);
}

void LineEditor::escape_timeout(std::string& screen) {
  if (escape_ != Escape::kEsc) return;
  escape_ = Escape::kNone;
  clear(screen);
}

bool LineEditor::in_sequence(unsigned char byte, std::string& screen) {
  switch (escape_) {
    case Escape::kNone: return false;
    case Escape::kEsc:
      if (byte == '[') {
        escape_ = Escape::kCsi;
      } else if (byte == 'O') {
        escape_ = Escape::kSs3;
      } else if (byte == kEsc) {
        clear(screen);  // the first was the Esc key; this one waits in its turn
      } else if (byte < 0x20 || byte == kDelete) {
        escape_ = Escape::kNone;  // Esc, then a control key: both count
        clear(screen);
        return false;
      } else {
        escape_ = Escape::kNone;  // Alt with a key: ignored
      }
      return true;
    case Escape::kCsi:
      if (byte == '[') {
        escape_ = Escape::kCsiBracket;  // the Linux console's F1..F5: ESC [ [ A
        return true;
      }
      if (byte >= 0x20 && byte <= 0x3F) return true;  // parameters and intermediates
      escape_ = Escape::kNone;
      if (byte >= 0x40 && byte <= 0x7E) return true;  // the final byte
      return false;                                   // not a sequence after all; the byte counts on its own
    case Escape::kCsiBracket:
    case Escape::kSs3: escape_ = Escape::kNone; return true;
  }
  return false;
}

LineEditor::Event LineEditor::feed(unsigned char byte, std::string& screen) {
  if (in_sequence(byte, screen)) return Event::kNone;
  switch (byte) {
    case kReturn:
    case kLineFeed:
      previous_ = line_;
      line_.clear();
      if (echo_) screen += "\r\n";
      return Event::kLine;
    case kCtrlC: return Event::kInterrupt;
    case kBackspace:
    case kDelete:
    case kCtrlS: erase_last(screen); return Event::kNone;
    case kCtrlA: clear(screen); return Event::kNone;
    case kEsc: escape_ = Escape::kEsc; return Event::kNone;
    case kCtrlD:
      if (line_.size() < previous_.size()) append(previous_[line_.size()], screen);
      return Event::kNone;
    case kCtrlF:
      while (line_.size() < previous_.size() && line_.size() < kCapacity)
        append(previous_[line_.size()], screen);
      return Event::kNone;
    default:
      if (byte >= 0x20) append(static_cast<char>(byte), screen);  // other control keys are ignored
      return Event::kNone;
  }
}

}  // namespace numlab
