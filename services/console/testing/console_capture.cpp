/*
 * Runs a body on a console that reads given text or a descriptor and writes into a string, while
 * error lines collect in a second string.
 */
#include "services/console/testing/console_capture.hpp"

#include "services/console/console_binding.hpp"
#include "services/console/program.hpp"

namespace numlab {

// Members are destroyed in reverse order: the binding goes before its console, and the console
// before the string whose address its output was given.
struct ConsoleCapture::State {
  std::string output;
  std::string errors;
  Console console;
  InstalledConsole installed;

  State(std::unique_ptr<LineSource> source, bool utf8)
      : console(std::move(source), std::make_unique<ConsoleOutput>(&output, utf8)), installed(console) {}
};

ConsoleCapture::ConsoleCapture(std::string_view input, bool utf8)
    : state_(std::make_unique<State>(make_text_source(input, utf8), utf8)) {}

ConsoleCapture::ConsoleCapture(InputFd input, bool utf8)
    : state_(std::make_unique<State>(make_stream_source(input.fd, utf8), utf8)) {}

// Defined here, where State is complete, as unique_ptr needs to delete it.
ConsoleCapture::~ConsoleCapture() = default;

int ConsoleCapture::run(const std::function<void()>& body) {
  return run_on_console(state_->console, body, [this](std::string_view line) {
    state_->errors.append(line);
    state_->errors += '\n';
  });
}

const std::string& ConsoleCapture::output() const {
  return state_->output;
}

void ConsoleCapture::clear_output() {
  state_->output.clear();
}

const std::string& ConsoleCapture::errors() const {
  return state_->errors;
}

}  // namespace numlab
