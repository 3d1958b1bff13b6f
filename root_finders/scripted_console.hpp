#pragma once
// Test helper: while it lives, the console writes into a string and reads scripted lines.

#include <memory>
#include <string>

#include "services/console_binding.hpp"

namespace numlab::testing {

class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::string input = {})
      : console_(make_text_source(std::move(input), false), std::make_unique<ConsoleOutput>(&out_, false)),
        previous_(install_console(&console_)) {}
  ~ScriptedConsole() { install_console(previous_); }
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  const std::string& out() const { return out_; }

 private:
  std::string out_;
  Console console_;
  Console* previous_;
};

}  // namespace numlab::testing
