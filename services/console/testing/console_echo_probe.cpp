// A small program over the real console for the terminal tests: it reads what its mode
// asks for and writes back what it got.
//   reals (default)  "? ", read a real, "got " and its plain text; again until stopped
//   ints             the same with integers
//   wait             "wait", wait_enter, "done"
//   silent           "wait", wait_enter with echo off, "done"
//   tick             "wait", wait_enter whose tick ends it on the fifth call, "ticks 5"
//   screen           enter the alternate screen and hide the cursor, then as reals
//   fault CODE       run_error(CODE)
//   text             a code page 866 line
//   bug [screen]     "before", then a std::out_of_range escapes the body (after entering
//                    the alternate screen and hiding the cursor when "screen" is given)

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "services/console/console.hpp"
#include "services/console/program.hpp"
#include "services/console/terminal.hpp"

namespace {

void read_reals_forever() {
  for (;;) {
    numlab::write_text("? ");
    numlab::Real value = numlab::read_real();
    numlab::end_read();
    numlab::write_text("got ");
    numlab::write_real(value, 17, -1);
    numlab::write_line();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "reals";
  return numlab::run_program([&] {
    if (mode == "reals") {
      read_reals_forever();
    } else if (mode == "ints") {
      for (;;) {
        numlab::write_text("? ");
        const std::int16_t value = numlab::read_int();
        numlab::end_read();
        numlab::write_text("got ");
        numlab::write_int(value, 0);
        numlab::write_line();
      }
    } else if (mode == "wait" || mode == "silent") {
      numlab::write_line("wait");
      numlab::wait_enter(numlab::WaitOptions{.echo = mode == "wait", .tick = {}});
      numlab::write_line("done");
    } else if (mode == "tick") {
      numlab::write_line("wait");
      int ticks = 0;
      numlab::wait_enter(numlab::WaitOptions{.echo = true, .tick = [&ticks] { return ++ticks == 5; }});
      numlab::write_text("ticks ");
      numlab::write_int(ticks, 0);
      numlab::write_line();
    } else if (mode == "screen") {
      numlab::terminal::enter_alternate_screen(STDOUT_FILENO);
      numlab::terminal::hide_cursor(STDOUT_FILENO);
      read_reals_forever();
    } else if (mode == "fault") {
      numlab::run_error(static_cast<std::uint16_t>(std::atoi(argc > 2 ? argv[2] : "0")));
    } else if (mode == "text") {
      numlab::write_line("\x8F\xE0\xA8\xA2\xA5\xE2");
    } else if (mode == "bug") {
      numlab::write_line("before");
      if (argc > 2 && std::string_view(argv[2]) == "screen") {
        numlab::terminal::enter_alternate_screen(STDOUT_FILENO);
        numlab::terminal::hide_cursor(STDOUT_FILENO);
      }
      throw std::out_of_range("probe index beyond its array");
    }
  });
}
