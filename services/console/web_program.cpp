// The entry wrapper in the browser: the console writes to the page's console pane and reads
// the page's keys, or the address's scripted input; the exit code goes to the page.

#include <memory>
#include <string_view>
#include <utility>

#include "services/console/console_binding.hpp"
#include "services/console/program.hpp"
#include "services/console/web_line_source.hpp"
#include "services/console/web_page.hpp"

namespace numlab {

int run_program(const std::function<void()>& body) {
  Console console(nullptr, std::make_unique<ConsoleOutput>(web::pending_text().text(), true));
  if (std::optional<std::string> script = web::scripted_input()) {
    std::unique_ptr<LineSource> lines = make_text_source(*script, true);
    if (web::echo_scripted_input()) lines = web::make_echoing_source(std::move(lines));
    console.set_source(std::move(lines));
  } else {
    console.set_source(web::make_keyboard_source(console.output()));
  }
  const InstalledConsole installed(console);
  const int code = run_on_console(console, body, [](std::string_view line) { web::show_error_line(line); });
  web::pending_text().send();
  web::show_exit_code(code);
  return code;
}

}  // namespace numlab
