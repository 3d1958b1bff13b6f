// The line editor over arbitrary key bytes. The first byte chooses echo; the rest are
// keys, a NUL while an Esc waits standing for the key-sequence timeout. Checked: a line
// never holds more than 126 characters, and what the editor echoes, played on a model
// screen, shows exactly the line (with echo off, nothing is shown); on a line without
// Esc, the line is what a plain model of the editing keys makes of the bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "services/console/line_editor.hpp"

namespace {

// One screen row from the column where the line starts; the echo may only write
// printable characters, backspace over what it wrote, and end with CR LF.
class ModelRow {
 public:
  void play(const std::string& echo) {
    for (const char c : echo) {
      FUZZ_CHECK(!ended_, "echo goes on after the line end");
      const unsigned char byte = static_cast<unsigned char>(c);
      if (byte == '\b') {
        FUZZ_CHECK(cursor_ > 0, "backspace before the start of the line");
        --cursor_;
      } else if (byte == '\r') {
        carriage_return_ = true;
      } else if (byte == '\n') {
        FUZZ_CHECK(carriage_return_, "line feed without carriage return");
        ended_ = true;
      } else {
        FUZZ_CHECK(byte >= 0x20 && !carriage_return_, "echo byte %02x", byte);
        if (cursor_ < cells_.size()) {
          cells_[cursor_] = c;
        } else {
          cells_ += c;
        }
        ++cursor_;
      }
    }
  }
  // What the user sees as the line: the cells before the cursor.
  std::string shown() const { return cells_.substr(0, cursor_); }
  bool ended() const { return ended_; }

 private:
  std::string cells_;
  std::size_t cursor_ = 0;
  bool carriage_return_ = false;
  bool ended_ = false;
};

// The editing keys without key sequences: characters, Backspace (DEL, Ctrl-S), Ctrl-A,
// Ctrl-D and Ctrl-F copying from the previous line; other control keys do nothing.
void model_key(std::string& line, const std::string& previous, unsigned char key) {
  constexpr std::size_t capacity = numlab::LineEditor::kCapacity;
  if (key == 0x08 || key == 0x7F || key == 0x13) {
    if (!line.empty()) line.pop_back();
  } else if (key == 0x01) {
    line.clear();
  } else if (key == 0x04) {
    if (line.size() < previous.size()) line += previous[line.size()];
  } else if (key == 0x06) {
    while (line.size() < previous.size()) line += previous[line.size()];
  } else if (key >= 0x20 && line.size() < capacity) {
    line += static_cast<char>(key);
  }
}

// One run of keys through the editor, beside the model row and the plain model.
class EditorRun {
 public:
  explicit EditorRun(bool echo) : echo_(echo) { editor_.start_line(echo_); }

  void key(unsigned char key) {
    const bool ends_line = key == '\r' || key == '\n';
    if (key == 0x1B) model_holds_ = false;
    if (model_holds_ && !ends_line && key != 0x03) model_key(model_, editor_.finished_line(), key);
    if (key == 0 && editor_.escape_pending()) {
      editor_.escape_timeout(screen_);
      check_line(editor_.line());
      return;
    }
    const numlab::LineEditor::Event event = editor_.feed(key, screen_);
    if (event == numlab::LineEditor::Event::kLine) {
      FUZZ_CHECK(ends_line || !model_holds_, "byte %02x ended the line", key);
      check_line(editor_.finished_line());
      FUZZ_CHECK(!model_holds_ || editor_.finished_line() == model_, "line \"%s\", the keys make \"%s\"",
                 editor_.finished_line().c_str(), model_.c_str());
      FUZZ_CHECK(!echo_ || row_.ended(), "Enter ended the line without CR LF on the screen");
      FUZZ_CHECK(editor_.line().empty(), "a new line starts with \"%s\"", editor_.line().c_str());
      new_line();
      return;
    }
    const bool interrupt = event == numlab::LineEditor::Event::kInterrupt;
    FUZZ_CHECK(!model_holds_ || !ends_line, "Enter did not end the line");
    FUZZ_CHECK(!model_holds_ || interrupt == (key == 0x03), "byte %02x: interrupt %d", key, interrupt);
    check_line(editor_.line());
    FUZZ_CHECK(!model_holds_ || editor_.line() == model_, "line \"%s\", the keys make \"%s\"",
               editor_.line().c_str(), model_.c_str());
    FUZZ_CHECK(!row_.ended(), "the screen ended the line, the editor did not");
    // The program ends at an interrupt; the next run of keys is a fresh line.
    if (interrupt) new_line();
  }

 private:
  void check_line(const std::string& line) {
    FUZZ_CHECK(line.size() <= numlab::LineEditor::kCapacity, "line of %zu characters", line.size());
    if (echo_) {
      row_.play(screen_);
      FUZZ_CHECK(row_.shown() == line, "screen shows \"%s\", line is \"%s\"", row_.shown().c_str(),
                 line.c_str());
    } else {
      FUZZ_CHECK(screen_.empty(), "echo off, yet %zu bytes shown", screen_.size());
    }
    screen_.clear();
  }

  void new_line() {
    editor_.start_line(echo_);
    row_ = ModelRow();
    model_.clear();
    model_holds_ = true;
  }

  const bool echo_;
  numlab::LineEditor editor_;
  ModelRow row_;
  std::string screen_;
  std::string model_;        // the line as the plain model sees it
  bool model_holds_ = true;  // false once an Esc came on this line
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  EditorRun run((data[0] & 1) == 0);
  for (std::size_t i = 1; i < size; ++i) run.key(data[i]);
  return 0;
}
