#include "services/console/web_line_source.hpp"

#include <string>
#include <utility>

#include "services/console/line_editor.hpp"
#include "services/console/web_page.hpp"
#include "services/real/fault.hpp"
#include "services/text/cp866.hpp"

namespace numlab::web {
namespace {

// The code page 866 byte of a typed character; '?' for one the code page lacks.
unsigned char typed_byte(int code_point) {
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  return unicode_to_cp866(static_cast<char32_t>(code_point)).value_or('?');
}

class KeyboardSource final : public LineSource {
 public:
  explicit KeyboardSource(ConsoleOutput& screen) : screen_(screen) {}

  std::optional<std::string> take_line(const WaitOptions& options) override {
    editor_.start_line(options.echo);
    std::string shown;
    for (;;) {
      pending_text().send();  // the question is on the page before the wait
      const int key = next_key(options.tick ? Wait::kChart : options.enter_only ? Wait::kEnter : Wait::kLine);
      if (key == kEscapeAlone) {
        // The page sends keys, not a terminal's byte sequences: its Esc is the Esc key.
        editor_.escape_timeout(shown);
      } else if (key == kContinue) {
        if (options.tick && options.tick()) return std::string();
      } else if (key >= 0) {
        const LineEditor::Event event = editor_.feed(typed_byte(key), shown);
        show(shown);
        if (event == LineEditor::Event::kLine) return editor_.finished_line();
        // Ends the program as SIGINT would; the entry wrapper writes the "^C".
        if (event == LineEditor::Event::kInterrupt) throw Fault::interrupted();
      }
      show(shown);
    }
  }

 private:
  void show(std::string& shown) {
    if (shown.empty()) return;
    screen_.write(shown);
    shown.clear();
  }

  ConsoleOutput& screen_;
  LineEditor editor_;
};

// The address's lines, each shown after the question that read it, as typed input.
class EchoingSource final : public LineSource {
 public:
  explicit EchoingSource(std::unique_ptr<LineSource> lines) : lines_(std::move(lines)) {}

  std::optional<std::string> take_line(const WaitOptions& options) override {
    std::optional<std::string> line = lines_->take_line(options);
    if (line) {
      pending_text().send();  // the question first
      show_input_line(cp866_to_utf8(*line));
    }
    return line;
  }

 private:
  std::unique_ptr<LineSource> lines_;
};

}  // namespace

std::unique_ptr<LineSource> make_echoing_source(std::unique_ptr<LineSource> lines) {
  return std::make_unique<EchoingSource>(std::move(lines));
}

std::unique_ptr<LineSource> make_keyboard_source(ConsoleOutput& screen) {
  return std::make_unique<KeyboardSource>(screen);
}

}  // namespace numlab::web
