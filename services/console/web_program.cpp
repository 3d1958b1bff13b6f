// The entry wrapper in the browser: the console writes to the page's console pane and reads
// the page's keys, or the address's scripted input; the exit code goes to the page.

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "services/console/console_binding.hpp"
#include "services/console/dialogue_mode.hpp"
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

// The page passes its "Guided" switch and the address's dialogue= as NUMLAB_DIALOGUE in
// the module's environment; the arguments (the factory's `arguments`) are taken as natively.
int run_program(const ProgramInfo& info, int argc, char** argv, const std::function<void()>& body) {
  const ProgramArguments arguments = parse_program_arguments(argc, argv);
  int code = -1;
  switch (arguments.action) {
    case ProgramArguments::Action::usage:
      web::show_error_line(program_usage(info));
      code = kUsageExit;
      break;
    case ProgramArguments::Action::help:
      web::show_console_text(program_help(info));
      code = 0;
      break;
    case ProgramArguments::Action::version:
      web::show_console_text(program_version(info));
      code = 0;
      break;
    case ProgramArguments::Action::run: break;
  }
  if (code >= 0) {
    web::show_exit_code(code);
    return code;
  }
  if (arguments.guided) {
    set_dialogue_mode(DialogueMode::guided);
  } else {
    std::string warning;
    set_dialogue_mode(parse_dialogue_setting(std::getenv("NUMLAB_DIALOGUE"), warning));
    if (!warning.empty()) web::show_error_line(warning);
  }
  return run_program(body);
}

}  // namespace numlab
