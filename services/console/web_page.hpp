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

// The next key the person typed: a Unicode code point (control keys as their ASCII
// codes), or one of the values above. The program sleeps until then (ASYNCIFY).
int next_key();

// The scripted input of the page's address, as bytes; nullopt when the keys are typed.
std::optional<std::string> scripted_input();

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
