#pragma once
// The page a program runs in when it is built for the browser: the calls that hand the
// console's text, the exit code and the charts to the page's scripts, and the wait for the
// page's next key. The page's side is the numlabPage object given to the module
// (web/numlab_page.js).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numlab::web {

// What the page sends instead of a key.
inline constexpr int kEscapeAlone = -2;  // after an Esc: it was the Esc key itself
inline constexpr int kContinue = -3;     // the chart's "Continue", a click or Enter on it

// What the program waits for, so that the page can say how to go on.
enum class Wait { kLine = 0, kEnter = 1, kChart = 2 };

// The next key the person typed: a Unicode code point (control keys as their ASCII
// codes), or one of the values above. The program sleeps until then (ASYNCIFY).
int next_key(Wait wait);

// The scripted input of the page's address, as bytes; nullopt when the keys are typed.
std::optional<std::string> scripted_input();
// Whether the page shows each scripted line after the question that read it.
bool echo_scripted_input();
// A line the program read, shown as typed input (UTF-8, without its line end).
void show_input_line(std::string_view utf8);

// Text for the console pane (UTF-8), a line for standard error, the exit code.
void show_console_text(std::string_view utf8);
void show_error_line(std::string_view utf8);
void show_exit_code(int code);

// The console's text not yet shown: the console output appends to text(), send() shows it.
class PendingText {
 public:
  std::string* text() { return &text_; }
  void send();

 private:
  std::string text_;
};
PendingText& pending_text();

}  // namespace numlab::web
